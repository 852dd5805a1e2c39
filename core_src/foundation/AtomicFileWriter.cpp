#include "foundation/AtomicFileWriter.h"

#include "foundation/OwnFiles.h"
#include "foundation/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBufferSize = 64 * 1024;
constexpr int kMaxLinks = 40;
// Temporary names tried per target; after a save the first few are swept.
constexpr int kTemporarySlots = 64;
constexpr int kSweptSlots = 8;
constexpr int kNameMax = 255;

// The file a path leads to: each symbolic link followed (a relative one
// from its own folder); a dangling link gives the path it points to.
QByteArray followLinks(QByteArray path)
{
    for (int depth = 0; depth < kMaxLinks; ++depth) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer - 1);
        if (length <= 0)
            return path;
        const QByteArray next(buffer, int(length));
        if (next.startsWith('/')) {
            path = next;
        } else {
            const int slash = path.lastIndexOf('/');
            path = slash < 0 ? next : path.left(slash + 1) + next;
        }
    }
    return path;
}

mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    return 022;
}

bool haveProcFd()
{
    static const bool present = ::access("/proc/self/fd", X_OK) == 0;
    return present;
}

// Removes `name` when it is a leftover temporary of a killed save: a
// regular file of ours that no live writer holds locked. Where the file
// system refuses locks nothing is removed: no owner can be proven gone.
bool removeIfLeftover(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held;
    // Still the same file under that name: nobody replaced it meanwhile.
    const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
                         && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && unlinkOpenFile(name, fd);
    ::close(fd);
    return removed;
}

int closeChecked(int fd)
{
    // On Linux the descriptor is gone even when close reports EINTR.
    const int result = ::close(fd);
    return result == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const QString& path, Options options)
    : path(path)
    , options(options)
{
}

AtomicFileWriter::~AtomicFileWriter()
{
    cancel();
}

bool AtomicFileWriter::fail(int errnum)
{
    return fail(systemErrorText(errnum));
}

bool AtomicFileWriter::fail(const QString& reason)
{
    cancel();
    error = reason;
    failed = true;
    return false;
}

void AtomicFileWriter::cancel()
{
    // The name goes before the lock, so nobody sees it unheld.
    if (!namedTemporary.isEmpty()) {
        removeOwnName(namedTemporary);
        namedTemporary.clear();
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (holdFd >= 0) {
        ::close(holdFd);
        holdFd = -1;
    }
    locked = false;
    buffer.clear();
}

// Unlinks `name` only while it leads to this writer's file: one another
// writer made under the name since is never removed.
void AtomicFileWriter::removeOwnName(const QByteArray& name) const
{
    unlinkOpenFile(name, holdFd >= 0 ? holdFd : fd);
}

// ".<name>.<slot>.tmp" beside the target; a name too long for that is
// replaced by its hash. The same target always gets the same names, so a
// save meets the leftovers of an earlier, killed one.
QByteArray AtomicFileWriter::temporaryName(int slot) const
{
    const QByteArray tail = '.' + QByteArray::number(slot) + ".tmp";
    QByteArray stem = baseName;
    if (1 + stem.size() + tail.size() > kNameMax)
        stem = QCryptographicHash::hash(baseName, QCryptographicHash::Sha1).toHex();
    return folder + "/." + stem + tail;
}

// Takes the first free temporary name with `make`, removing leftovers on
// the way; names held by live writers are passed over.
bool AtomicFileWriter::claimTemporary(const std::function<bool(const QByteArray&)>& make, QByteArray* claimed)
{
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
        const QByteArray name = temporaryName(slot);
        for (int tries = 0; tries < 3; ++tries) {
            if (make(name)) {
                *claimed = name;
                return true;
            }
            if (errno != EEXIST)
                return fail(errno);
            if (!removeIfLeftover(name))
                break;
        }
    }
    return fail(EEXIST);
}

void AtomicFileWriter::sweepLeftovers() const
{
    for (int slot = 0; slot < kSweptSlots; ++slot) {
        const QByteArray name = temporaryName(slot);
        struct stat info;
        if (::lstat(name.constData(), &info) == 0)
            removeIfLeftover(name);
    }
}

// Every writer holds an exclusive lock on its file from the start, so that
// no sweep takes it; where the file system refuses locks the file stays
// unlocked (and its writer sweeps nothing). A duplicate of `fd` holds the
// file and its lock while the checked close of `fd` runs. False with errno
// when another holds the lock (a sweeper met the new name first) or a
// call fails.
bool AtomicFileWriter::holdOwnFile()
{
    locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && !locksRefused(errno))
        return false;
    holdFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return holdFd >= 0;
}

// Makes the temporary file `name` (O_EXCL) and takes it. False with errno
// EEXIST when the name is taken or a sweeper took the new file before its
// lock (another name is tried then); false with the real errno, the new
// file removed, when anything else fails.
bool AtomicFileWriter::createNamed(const QByteArray& name)
{
    do {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int error = EEXIST;
    if (!holdOwnFile()) {
        // A file a sweeper holds is the sweeper's to remove.
        if (errno != EWOULDBLOCK) {
            error = errno;
            removeOwnName(name);
        }
    } else if (namesOpenFile(name, fd)) {
        return true;
    }
    // Otherwise a sweeper took the name between the open and the lock.
    cancel();
    errno = error;
    return false;
}

bool AtomicFileWriter::open()
{
    cancel();
    failed = false;
    error.clear();
    if (path.isEmpty())
        return fail(ENOENT);
    const bool replaceEntry = options.testFlag(ReplaceEntry);
    const QByteArray resolved = replaceEntry ? QFile::encodeName(path) : followLinks(QFile::encodeName(path));
    target = QFile::decodeName(resolved);
    const int slash = resolved.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : resolved.left(slash);
    baseName = resolved.mid(slash + 1);
    if (baseName.isEmpty())
        return fail(EISDIR);

    struct stat info;
    replacing = !replaceEntry && ::stat(resolved.constData(), &info) == 0;
    targetMissing = false;
    if (replaceEntry) {
        if (::lstat(resolved.constData(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                return fail(EISDIR);
        } else {
            targetMissing = errno == ENOENT;
        }
    } else if (replacing) {
        const QString problem = regularFileProblem(target);
        if (!problem.isEmpty())
            return fail(problem);
        // A file the user made read-only stays as it is.
        if (::faccessat(AT_FDCWD, resolved.constData(), W_OK, AT_EACCESS) != 0)
            return fail(errno);
        targetMode = info.st_mode & 07777;
        targetOwner = info.st_uid;
        targetGroup = info.st_gid;
    } else if (errno != ENOENT) {
        return fail(errno);
    } else {
        targetMissing = true;
    }

    unnamed = false;
    if (haveProcFd()) {
        do {
            fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            unnamed = true;
            if (!holdOwnFile())
                return fail(errno);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return fail(errno);
        }
    }
    if (!unnamed
        && !claimTemporary([this](const QByteArray& name) { return createNamed(name); }, &namedTemporary))
        return false;
    const mode_t mode = modeGiven ? newMode : replacing ? targetMode : (0666 & ~currentUmask());
    if ((!unnamed || replacing || modeGiven) && ::fchmod(fd, mode) != 0)
        return fail(errno);
    if (replacing && ::geteuid() == 0 && (targetOwner != ::geteuid() || targetGroup != ::getegid())) {
        // Root saving a user's file leaves it the user's.
        if (::fchown(fd, targetOwner, targetGroup) != 0) {
            // Not fatal: the content matters more than the owner.
        }
    }
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFileWriter::flushBuffer()
{
    const char* data = buffer.constData();
    qint64 left = buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += written;
        left -= written;
    }
    buffer.clear();
    return true;
}

bool AtomicFileWriter::write(const char* data, qint64 size)
{
    if (failed)
        return false;
    if (fd < 0)
        return fail(EBADF);
    while (size > 0) {
        const qint64 room = kBufferSize - buffer.size();
        const qint64 piece = qMin(room, size);
        buffer.append(data, int(piece));
        data += piece;
        size -= piece;
        if (buffer.size() >= kBufferSize && !flushBuffer())
            return false;
    }
    return true;
}

bool AtomicFileWriter::linkUnnamed(QByteArray* linked)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    const auto link = [this, &procPath](const QByteArray& name) {
        return ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
               || (errno != EEXIST
                   && ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0);
    };
    return claimTemporary(link, linked);
}

bool AtomicFileWriter::linkAsTarget()
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0
           || ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

bool AtomicFileWriter::commit()
{
    if (failed)
        return false;
    if (fd < 0)
        return fail(EBADF);
    if (!flushBuffer())
        return false;
    if (!options.testFlag(Unsynced) && ::fsync(fd) != 0)
        return fail(errno);
    // A new file appears whole under its own name, without a temporary
    // name and a rename; a name taken since the open is replaced as usual.
    const bool linked = unnamed && targetMissing && linkAsTarget();
    if (unnamed && !linked) {
        QByteArray temporary;
        if (!linkUnnamed(&temporary))
            return false;
        namedTemporary = temporary;
    }
    const int closeError = closeChecked(fd);
    fd = -1;
    if (closeError != 0) {
        if (linked)
            removeOwnName(QFile::encodeName(target));
        return fail(closeError);
    }
    if (!linked && ::rename(namedTemporary.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno);
    namedTemporary.clear();
    ::close(holdFd);
    holdFd = -1;
    if (locked)
        sweepLeftovers();
    locked = false;
    if (!options.testFlag(Unsynced)) {
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool AtomicFileWriter::save(const QString& path, const QByteArray& bytes, QString* reason)
{
    AtomicFileWriter writer(path);
    const bool saved = writer.open() && writer.write(bytes) && writer.commit();
    if (!saved && reason)
        *reason = writer.errorString();
    return saved;
}

bool AtomicFileWriter::copy(const QString& source, const QString& target, Options options, QString* reason)
{
    QString problem;
    QFile in;
    if (!openRegularFile(in, source, &problem)) {
        if (reason)
            *reason = problem;
        return false;
    }
    AtomicFileWriter writer(target, options);
    struct stat info;
    if (::fstat(in.handle(), &info) == 0)
        writer.setMode(info.st_mode & 07777);
    bool copied = writer.open();
    char chunk[kBufferSize];
    while (copied) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            writer.fail(in.errorString());
            copied = false;
        } else {
            copied = writer.write(chunk, got);
        }
    }
    copied = copied && writer.commit();
    if (!copied && reason)
        *reason = writer.errorString();
    return copied;
}
