/*
 * Keeps each recovery copy as one file in a single folder and finds, reads, replaces and takes
 * over those files. The object holds only the folder's path, so each call looks at the disk afresh
 * and sees what other processes did. prepare() comes before the first write(), which does not make
 * the folder itself. Listing reads headers alone, while load() reads a whole copy; claim() joins a
 * rename, load() and write() to move a copy to a new owner.
 */
#include "recovery/RecoveryStore.h"

#include "filesafety/FileReplacer.h"
#include "filesafety/OwnFiles.h"
#include "foundation/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recovery {

namespace {

const QString kSuffix = QStringLiteral(".copy");

// Lets a caller fail in one statement; `reason` may be null, as remove() allows by default.
bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

// Whether `name` may be a copy's name: no folder, no hidden file (the
// routine's temporary files are), the suffix.
bool copyLikeName(const QString& name)
{
    return name.size() > kSuffix.size() && name.endsWith(kSuffix) && !name.startsWith(QLatin1Char('.'))
           && !name.contains(QLatin1Char('/'));
}

} // namespace

QString defaultFolder()
{
    // A relative value counts as unset and falls through to HOME. The empty result at the end is
    // what prepare() refuses as no absolute path.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.startsWith(QLatin1Char('/')))
        return state + QStringLiteral("/terrant/recovery");
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(QLatin1Char('/')))
        return home + QStringLiteral("/.local/state/terrant/recovery");
    return QString();
}

bool RecoveryStore::prepare(QString* reason) const
{
    if (!root.startsWith(QLatin1Char('/')))
        return refuse(reason, QStringLiteral("no state folder (neither XDG_STATE_HOME nor HOME names one)"));
    const QByteArray path = encodedPath(root);
    // Makes the folders from the top down, one at each slash and one at the end: "/a/b" gives "/a"
    // at 2, then "/a/b" at 4. Starting at 1 skips the leading slash.
    for (int at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path.at(at) != '/')
            continue;
        const QByteArray part = path.left(at);
        // EEXIST also comes back when a plain file has the name, so the checks after the loop
        // decide whether the last part is a folder.
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return refuse(reason, QStringLiteral("%1: %2").arg(QFile::decodeName(part), systemErrorText(errno)));
    }
    struct stat info;
    // stat() follows links, so a link to a folder is judged by the folder's own type, owner and
    // mode.
    if (::stat(path.constData(), &info) != 0)
        return refuse(reason, systemErrorText(errno));
    if (!S_ISDIR(info.st_mode))
        return refuse(reason, QStringLiteral("it is no folder"));
    if (info.st_uid != ::geteuid())
        return refuse(reason, QStringLiteral("it belongs to %1, not to this user")
                                  .arg(QString::fromStdString(filesafety::userName(info.st_uid))));
    // Unsaved work is nobody else's to read.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return refuse(reason, QStringLiteral("others may enter it, and its mode cannot be narrowed: %1")
                                  .arg(systemErrorText(errno)));
    return true;
}

QString RecoveryStore::copyName(const QString& program, const filesafety::ProcessOwner& owner, quint64 serial)
{
    return program + QLatin1Char('-') + QString::fromStdString(filesafety::ownerTag(owner)) + QLatin1Char('-')
           + QString::number(serial) + kSuffix;
}

bool RecoveryStore::write(const QString& name, const RecoveryCopy& copy, QString* reason) const
{
    // A name such as "../x.copy" would lead out of the folder; its leading dot and its slash both
    // refuse it.
    if (!copyLikeName(name))
        return refuse(reason, QStringLiteral("%1 is no name of a copy").arg(name));
    const QByteArray bytes = encodeCopy(copy);
    filesafety::FileReplacer replacer;
    filesafety::FileReplacer::Options options;
    options.replaceEntry = true;
    options.modeGiven = true;
    options.mode = 0600;
    bool written = replacer.open(encodedPath(pathOf(name)).toStdString(), options);
    std::size_t done = 0;
    // In pieces: the routine's write takes any size, a piece bounds what
    // one call holds the disk for.
    constexpr std::size_t piece = 4 << 20;
    // 10 MiB goes out as 4, 4 and 2 MiB. A failed piece ends the loop, and the commit below is
    // then skipped.
    while (written && done < std::size_t(bytes.size())) {
        const std::size_t size = std::min(piece, std::size_t(bytes.size()) - done);
        written = replacer.write(bytes.constData() + done, size);
        done += size;
    }
    // A copy in place whose folder could not be synced still holds the work.
    written = written && (replacer.commit() || replacer.targetReplaced());
    if (!written) {
        // The text is taken before cancel(), while the replacer still holds the failure; its own
        // wording goes before the system's error text.
        const QString why = replacer.problem().empty() ? systemErrorText(replacer.error())
                                                       : QString::fromStdString(replacer.problem());
        replacer.cancel();
        return refuse(reason, why);
    }
    return true;
}

bool RecoveryStore::remove(const QString& name, QString* reason) const
{
    if (!copyLikeName(name))
        return refuse(reason, QStringLiteral("%1 is no name of a copy").arg(name));
    if (::unlink(encodedPath(pathOf(name)).constData()) != 0 && errno != ENOENT)
        return refuse(reason, systemErrorText(errno));
    return true;
}

bool RecoveryStore::readEntry(const QString& name, Entry* entry, QString* reason) const
{
    const QString path = pathOf(name);
    struct stat info;
    // lstat() does not follow links, so a link in the folder is refused even when it points to a
    // good copy.
    if (::lstat(encodedPath(path).constData(), &info) != 0)
        return refuse(reason, systemErrorText(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return refuse(reason, QStringLiteral("not a regular file of this user"));
    QFile file;
    if (!openRegularFile(file, path, reason))
        return false;
    // Reading no more than the header's bound keeps a listing cheap, however large the contents
    // are.
    const QByteArray head = file.read(maxHeaderBytes);
    CopyHeader header;
    if (!decodeHeader(head, &header, reason))
        return false;
    const qint64 size = file.size();
    // The sizes must agree exactly: a 300-byte header that gives 1000 bytes of content needs a
    // file of 1300. At 1299 the content is cut, at 1301 there is too much.
    if (size != header.headerBytes + header.contentBytes)
        return refuse(reason, size < header.headerBytes + header.contentBytes
                                  ? QStringLiteral("its content is cut")
                                  : QStringLiteral("it holds more than its content"));
    entry->name = name;
    entry->copy = header.copy;
    entry->contentBytes = header.contentBytes;
    entry->fate = filesafety::ownerFate(header.copy.owner);
    return true;
}

QList<RecoveryStore::Entry> RecoveryStore::list(const QString& program, QList<Refused>* refused) const
{
    QList<Entry> entries;
    QStringList names;
    // A folder that cannot be opened, for example one not made yet, gives an empty list and no
    // refusal.
    if (DIR* dir = ::opendir(encodedPath(root).constData())) {
        while (const dirent* item = ::readdir(dir)) {
            const QString name = QFile::decodeName(item->d_name);
            if (copyLikeName(name))
                names << name;
            // The bound counts the names of all programs, since the program is known only once a
            // header is read.
            if (names.size() >= maxEntries)
                break;
        }
        ::closedir(dir);
    }
    // readdir() promises no order. The sort goes by characters, so serial 10 comes before serial
    // 2.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        Entry entry;
        QString reason;
        if (!readEntry(name, &entry, &reason)) {
            // Reported whichever program was asked for, because an unreadable header cannot tell
            // whose copy it is.
            if (refused)
                refused->append({name, reason});
            continue;
        }
        if (program.isEmpty() || entry.copy.program == program)
            entries << entry;
    }
    return entries;
}

QList<RecoveryStore::Entry> RecoveryStore::leftBehind(const QString& program, QList<Refused>* refused) const
{
    QList<Entry> gone;
    for (const Entry& entry : list(program, refused))
        if (entry.fate == filesafety::OwnerFate::Gone)
            gone << entry;
    return gone;
}

bool RecoveryStore::load(const QString& name, RecoveryCopy* copy, QString* reason) const
{
    if (!copyLikeName(name))
        return refuse(reason, QStringLiteral("%1 is no name of a copy").arg(name));
    QByteArray bytes;
    if (!readRegularFile(pathOf(name), maxHeaderBytes + maxContentBytes, &bytes, reason))
        return false;
    return decodeCopy(bytes, copy, reason);
}

bool RecoveryStore::claim(const QString& from, const QString& to, const filesafety::ProcessOwner& owner,
                          RecoveryCopy* copy, QString* reason) const
{
    if (!copyLikeName(from) || !copyLikeName(to))
        return refuse(reason, QStringLiteral("%1 is no name of a copy").arg(copyLikeName(from) ? to : from));
    const QByteArray source = encodedPath(pathOf(from));
    const QByteArray target = encodedPath(pathOf(to));
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // EINVAL is what a file system without the flag answers, ENOSYS a kernel without the call.
    // Other errors, such as EEXIST for a taken name, are final.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // No renameat2 here: a link never replaces a name either.
        result = ::link(source.constData(), target.constData());
        if (result == 0 && ::unlink(source.constData()) != 0) {
            // The second unlink() may overwrite errno, so the first error is kept for the message.
            // Dropping the new link leaves the copy under its old name alone.
            const int error = errno;
            ::unlink(target.constData());
            errno = error;
            result = -1;
        }
    }
    if (result != 0)
        return refuse(reason, systemErrorText(errno));
    // Read only after the rename, when the entry is already this caller's. A failure from here on
    // does not undo the rename: the file stays as `to`.
    if (!load(to, copy, reason))
        return false;
    // Only the owner changes; the program, the base and the time of the last change are written
    // back as they were read.
    copy->owner = owner;
    return write(to, *copy, reason);
}

} // namespace recovery
