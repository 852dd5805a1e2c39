#include "foundation/RegularFile.h"

#include "foundation/TextLines.h"

#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"

#include "tcltext/TclSource.h"

#include <QCryptographicHash>
#include <QFile>

#include <tcl.h>

#include <cerrno>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isResource(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

// Why a file of this type cannot be read as a file; empty for a regular one.
QString typeProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return QString();
    if (S_ISDIR(mode))
        return systemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a FIFO, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device, not a regular file");
    return QStringLiteral("Is not a regular file");
}

} // namespace

QString systemErrorText(int errnum)
{
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char* text = strerror_r(errnum, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

QString regularFileProblem(const QString& path)
{
    if (path.isEmpty())
        return systemErrorText(ENOENT);
    if (isResource(path))
        return QFile::exists(path) ? QString() : systemErrorText(ENOENT);
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return systemErrorText(errno);
    return typeProblem(info.st_mode);
}

namespace {

// Why the file `followed` (no link), of status `info`, is not read as
// whole; empty when it may be. `fd`, when not -1, is the reader's
// descriptor of it (a writer in place waited for holds off while it reads).
QString cutProblemOf(const std::string& followed, const struct stat& info, int fd = -1)
{
    std::string cut;
    return filesafety::resolveInterruptedWrites(followed, info, &cut, fd) ? QString() : QFile::decodeName(cut.c_str());
}

} // namespace

QString cutFileProblem(const QString& path)
{
    if (path.isEmpty() || isResource(path))
        return QString();
    std::string cut;
    return filesafety::resolveInterruptedWritesAt(QFile::encodeName(path).constData(), &cut)
               ? QString()
               : QFile::decodeName(cut.c_str());
}

namespace {

// Why `path` (`name` in the file system's encoding) is not read as a
// file: not a regular one (links followed); empty when it may be opened.
// A path that is no link takes one status, left in `*entry` (`*listed`
// whether there was one).
QString typeProblemAt(const QString& path, const QByteArray& name, struct stat* entry, bool* listed)
{
    *listed = !path.isEmpty() && ::lstat(name.constData(), entry) == 0;
    const bool missing = !path.isEmpty() && !*listed && errno == ENOENT;
    if (!*listed || S_ISLNK(entry->st_mode)) {
        const QString problem = regularFileProblem(path);
        if (!problem.isEmpty() && missing)
            cutFileProblem(path); // removed since a save of it stopped: where its content is, told
        return problem;
    }
    return typeProblem(entry->st_mode);
}

// As typeProblemAt, and cut by a stopped save and not put back.
QString readProblem(const QString& path, const QByteArray& name, struct stat* entry, bool* listed)
{
    const QString problem = typeProblemAt(path, name, entry, listed);
    if (!problem.isEmpty())
        return problem;
    if (!*listed || S_ISLNK(entry->st_mode))
        return cutFileProblem(path);
    return cutProblemOf(std::string(name.constData(), std::size_t(name.size())), *entry);
}

} // namespace

int evalTclFile(Tcl_Interp* interp, const QString& path, const char* encoding, FileProblem* refusal)
{
    const QByteArray name = path.toUtf8();
    QByteArray bytes;
    QString problem;
    if (refusal)
        *refusal = {path, 0, FileProblem::Unreadable, QString()};
    if (!readRegularFile(path, maxTclFileBytes, &bytes, &problem)) {
        if (refusal)
            refusal->detail = problem;
        const QByteArray reason = problem.toUtf8();
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", name.constData(), reason.constData()));
        return TCL_ERROR;
    }
    int deep = 0;
    const int code = tcltext::evalFileText(interp, name.constData(), bytes.constData(), std::size_t(bytes.size()),
                                           encoding, &deep);
    if (deep > 0 && refusal)
        *refusal = {path, deep, FileProblem::TclError, QString::fromUtf8(Tcl_GetStringResult(interp))};
    return code;
}

namespace {

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.size = info.st_size;
    stamp.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp currentFileStamp(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || isResource(path) || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileStamp();
    return stampOf(info);
}

namespace {

// `noLink`: a link now at the name is not followed (ELOOP).
int openFile(const QByteArray& name, bool noLink)
{
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noLink ? O_NOFOLLOW : 0));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The descriptor of the regular file `path`, opened for reading, or -1 with
// `*reason`. Checked before the open (opening some devices has effects of
// its own) and again on the descriptor (the path may have changed since),
// but a name this process last read as a regular file, still that file
// unchanged, is opened first: its status on the descriptor is the one look
// (filesafety's seenAsFile); a link that took its place is not followed,
// so that what it leads to is looked at before it is opened. On a regular
// file O_NONBLOCK changes nothing, so it stays. `*info` receives the descriptor's status when given,
// `*direct` whether the name was no link.
int openChecked(const QString& path, QString* reason, struct stat* info = nullptr, bool* direct = nullptr)
{
    bool noLink = false;
    if (!direct)
        direct = &noLink;
    *direct = false;
    struct stat own;
    if (!info)
        info = &own;
    const QByteArray name = QFile::encodeName(path);
    const std::string named(name.constData(), std::size_t(name.size()));
    filesafety::SeenFile seen;
    if (!path.isEmpty() && filesafety::seenAsFile(named, &seen)) {
        const int fd = openFile(name, true);
        // Seen so under this name, which was no link then: the inode and its
        // change time would have moved had a link taken its place.
        if (fd >= 0 && ::fstat(fd, info) == 0 && seen.is(*info)) {
            *direct = true;
            return fd;
        }
        // The same file changed since, the name still no link: judged as at
        // a first read, and read through the descriptor open (a repair puts
        // the content back into the same file).
        struct stat entry;
        if (fd >= 0 && S_ISREG(info->st_mode) && info->st_dev == seen.device && info->st_ino == seen.inode
            && ::lstat(name.constData(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_dev == info->st_dev
            && entry.st_ino == info->st_ino) {
            const QString problem = cutProblemOf(named, entry, fd);
            if (problem.isEmpty() && ::fstat(fd, info) == 0) {
                *direct = true;
                return fd;
            }
            ::close(fd);
            *reason = problem.isEmpty() ? systemErrorText(errno) : problem;
            return -1;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // A path that is no link: one status serves the check and the repair.
    // A link that took its place since is looked at once more.
    struct stat entry;
    bool listed = false;
    QString problem;
    int fd = -1;
    for (int look = 0; look < 2 && fd < 0; ++look) {
        problem = typeProblemAt(path, name, &entry, &listed);
        if (!problem.isEmpty()) {
            *reason = problem;
            return -1;
        }
        fd = openFile(name, listed && !S_ISLNK(entry.st_mode));
        if (fd < 0 && (errno != ELOOP || look == 1 || !listed || S_ISLNK(entry.st_mode))) {
            *reason = systemErrorText(errno);
            return -1;
        }
    }
    problem = ::fstat(fd, info) != 0 ? systemErrorText(errno) : typeProblem(info->st_mode);
    *direct = listed && !S_ISLNK(entry.st_mode) && entry.st_dev == info->st_dev && entry.st_ino == info->st_ino;
    // A stopped save's cut is put back through the descriptor open (a repair
    // writes the same file), and a writer in place is waited for.
    if (problem.isEmpty()) {
        std::string cut;
        const std::size_t changes = filesafety::fileChanges();
        const bool whole = *direct ? filesafety::resolveInterruptedWrites(named, *info, &cut, fd)
                                   : filesafety::resolveInterruptedWritesAt(named, &cut, fd);
        // A file put right, or waited for, is looked at again.
        if (!whole)
            problem = QFile::decodeName(cut.c_str());
        else if (filesafety::fileChanges() != changes && ::fstat(fd, info) != 0)
            problem = systemErrorText(errno);
    }
    if (!problem.isEmpty()) {
        ::close(fd);
        *reason = problem;
        return -1;
    }
    return fd;
}

} // namespace

bool openRegularFile(QFile& file, const QString& path, QString* reason, QIODevice::OpenMode mode)
{
    mode |= QIODevice::ReadOnly;
    if (isResource(path)) {
        file.setFileName(path);
        if (file.open(mode))
            return true;
        *reason = file.errorString();
        return false;
    }
    const int fd = openChecked(path, reason);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        *reason = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
}

bool readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* reason, FileStamp* stamp)
{
    bytes->clear();
    if (stamp)
        *stamp = FileStamp();
    // A QByteArray holds less than 2 GiB.
    maxBytes = qMin<qint64>(maxBytes, std::numeric_limits<int>::max() - 1);
    if (isResource(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *reason = file.errorString();
            return false;
        }
        if (file.size() > maxBytes) {
            *reason = systemErrorText(EFBIG);
            return false;
        }
        *bytes = file.readAll();
        return true;
    }
    struct stat info;
    bool direct = false;
    const int fd = openChecked(path, reason, &info, &direct);
    if (fd < 0)
        return false;
    if (info.st_size > maxBytes) {
        ::close(fd);
        *reason = systemErrorText(EFBIG);
        return false;
    }
    // Read straight into the array, one byte more than the size asks: a
    // short read of a regular file is its end, so a file that keeps its size
    // takes one read. The file may grow while it is read.
    qint64 have = 0;
    qint64 room = qMin<qint64>(info.st_size, maxBytes) + 1;
    bytes->resize(int(room));
    for (;;) {
        // Linux reads at most about 2 GiB at once.
        const qint64 asked = qMin<qint64>(room - have, qint64(1) << 30);
        const ssize_t got = ::read(fd, bytes->data() + have, size_t(asked));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        const int error = got < 0 ? errno : have + got > maxBytes ? EFBIG : 0;
        if (error != 0) {
            ::close(fd);
            *reason = systemErrorText(error);
            bytes->clear();
            return false;
        }
        have += got;
        if (got < asked)
            break;
        if (have == room) {
            room = qMin<qint64>(room * 2, maxBytes + 1);
            bytes->resize(int(room));
        }
    }
    ::close(fd);
    bytes->resize(int(have));
    if (stamp) {
        *stamp = stampOf(info);
        stamp->direct = direct;
    }
    return true;
}

namespace {

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

} // namespace

void DiskCopy::note(const QByteArray& bytes, const FileStamp& now)
{
    stamp = now;
    digest = bytes.size() <= maxDigestBytes ? digestOf(bytes) : QByteArray();
}

void DiskCopy::noteCurrent(const QString& path)
{
    QByteArray bytes;
    QString reason;
    FileStamp now;
    if (readRegularFile(path, maxDigestBytes, &bytes, &reason, &now)) {
        note(bytes, now);
    } else {
        stamp = currentFileStamp(path);
        digest.clear();
    }
}

DiskCopy::State DiskCopy::compare(const QString& path) const
{
    if (!stamp.known())
        return State::Same;
    const FileStamp now = currentFileStamp(path);
    if (!now.known())
        return State::Removed;
    if (now.size != stamp.size)
        return State::Changed;
    if (!digest.isEmpty()) {
        QByteArray bytes;
        QString reason;
        if (readRegularFile(path, maxDigestBytes, &bytes, &reason))
            return digestOf(bytes) == digest ? State::Same : State::Changed;
    }
    // Too large to compare, or not readable now: the time tells.
    return now.modified == stamp.modified ? State::Same : State::Changed;
}
