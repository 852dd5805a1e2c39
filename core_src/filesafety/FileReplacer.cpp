#include "filesafety/FileReplacer.h"

#include "filesafety/InterruptedWrite.h"
#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/WriteMark.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesafety {
namespace {

// Read as the program starts, before any thread runs that could make a
// file between the two calls.
const mode_t startUmask = [] {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}();

bool haveProcFd()
{
    static const bool present = ::access("/proc/self/fd", X_OK) == 0;
    return present;
}

int closeChecked(int fd)
{
    // On Linux the descriptor is gone even when close reports EINTR.
    const int result = ::close(fd);
    return result == 0 || errno == EINTR ? 0 : errno;
}

int syncFile(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

mode_t currentUmask()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::string text(4096, '\0');
        const ssize_t got = ::read(fd, &text[0], text.size());
        ::close(fd);
        text.resize(got > 0 ? std::size_t(got) : 0);
        const std::size_t at = text.find("\nUmask:");
        if (at != std::string::npos)
            return mode_t(std::strtoul(text.c_str() + at + 7, nullptr, 8));
    }
    return startUmask;
}

bool FileReplacer::fail(int error)
{
    cancel();
    errnum = error;
    failed = true;
    return false;
}

void FileReplacer::cancel()
{
    // The name goes while the file is still held, so that only this
    // writer's file is ever unlinked.
    if (!temporary.empty()) {
        unlinkOpenFile(temporary, hold >= 0 ? hold : fd);
        temporary.clear();
    }
    if (fd >= 0)
        ::close(fd);
    if (hold >= 0)
        ::close(hold);
    fd = -1;
    hold = -1;
    finished = false;
}

bool FileReplacer::open(const std::string& path, const Options& given)
{
    cancel();
    failed = false;
    inPlace = false;
    errnum = 0;
    kept.clear();
    refusal.clear();
    writeInPlace = false;
    size = 0;
    options = given;
    target = path;
    if (target.empty())
        return fail(ENOENT);
    folder = folderOf(target);
    baseName = baseNameOf(target);
    if (baseName.empty())
        return fail(EISDIR);

    // A file that a writer which is gone left cut is put back whole first;
    // one that cannot be is not replaced (its earlier content stays beside
    // it), nor one another program writes in place or repairs (EBUSY).
    int refused = EIO;
    if (!options.replaceEntry && !resolveInterruptedWrites(target, &refusal, &refused))
        return fail(refused);

    struct stat info;
    replacing = false;
    targetMissing = false;
    if (options.replaceEntry) {
        if (::lstat(target.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                return fail(EISDIR);
        } else {
            targetMissing = errno == ENOENT;
        }
    } else if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        replacing = true;
    } else if (errno != ENOENT) {
        return fail(errno);
    } else {
        targetMissing = true;
    }

    // Every save sweeps the folder, but copies made by the thousand only
    // when it changed since (the folder's listing costs more than a copy).
    sweep = options.sync || sweepDue(folder);
    unnamed = false;
    if (haveProcFd()) {
        do {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            unnamed = true;
        else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(errno);
    }
    // Each change of the folder's entries is this process's own: it makes no
    // reader list the folder again (changeOwnEntries).
    if (!unnamed && !changeOwnEntries(folder, [this] {
            return (fd = createOwnFile(folder, baseName, ".tmp", 0600, &temporary)) >= 0;
        }))
        return fail(errno);
    hold = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (hold < 0)
        return fail(errno);

    if (replacing) {
        // The new file takes the old one's owner and group; where the user
        // may not give it them, the old file is written in place.
        struct stat made;
        if (::fstat(fd, &made) != 0)
            return fail(errno);
        const uid_t owner = info.st_uid != made.st_uid ? info.st_uid : uid_t(-1);
        const gid_t group = info.st_gid != made.st_gid ? info.st_gid : gid_t(-1);
        // A file with other links is written in place too: its new content
        // reaches every link.
        if (info.st_nlink > 1 || ((owner != uid_t(-1) || group != gid_t(-1)) && ::fchown(fd, owner, group) != 0))
            writeInPlace = true;
    }
    if (writeInPlace)
        return true;
    const mode_t mode = options.modeGiven ? options.mode : replacing ? (info.st_mode & 07777) : (0666 & ~currentUmask());
    if ((!unnamed || replacing || options.modeGiven) && ::fchmod(fd, mode) != 0)
        return fail(errno);
    return true;
}

bool FileReplacer::write(const char* data, std::size_t length)
{
    if (failed)
        return false;
    if (fd < 0)
        return fail(EBADF);
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : EIO);
        data += written;
        length -= std::size_t(written);
        size += written;
    }
    return true;
}

bool FileReplacer::nameTemporary(const char* suffix)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(hold);
    const std::string current = temporary;
    const auto name = [this, &procPath, &current](const std::string& candidate) {
        if (!current.empty())
            return ::rename(current.c_str(), candidate.c_str()) == 0;
        return ::linkat(hold, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0
               || (errno != EEXIST
                   && ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0);
    };
    std::string named;
    if (!claimOwnName(folder, baseName, suffix, name, &named))
        return false;
    temporary = named;
    return true;
}

bool FileReplacer::nameOwnTemporary()
{
    return changeOwnEntries(folder, [this] { return nameTemporary(".tmp"); });
}

bool FileReplacer::linkAsTarget()
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(hold);
    return ::linkat(hold, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0
           || (errno != EEXIST
               && ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0);
}

bool FileReplacer::finish()
{
    if (failed)
        return false;
    if (finished)
        return true;
    if (fd < 0)
        return fail(EBADF);
    // Written in place, the new content is kept whole beside the target
    // (see replaceInPlace), synced whatever the options say.
    if ((options.sync || writeInPlace) && ::fsync(fd) != 0)
        return fail(errno);
    // A new file is linked in under the target's own name at the commit.
    if (!writeInPlace && unnamed && !targetMissing && !(nameOwnTemporary() || fail(errno)))
        return false;
    const int closeError = closeChecked(fd);
    fd = -1;
    if (closeError != 0)
        return fail(closeError);
    finished = true;
    return true;
}

bool FileReplacer::commit(FolderSync folderSync)
{
    if (!finish())
        return false;
    if (writeInPlace)
        return changeOwnEntries(folder, [this] { return replaceInPlace(); });
    // A new file appears whole under its own name, without a temporary
    // name and a rename; a name taken since the open is replaced as usual.
    const bool linked = unnamed && targetMissing && temporary.empty()
                        && changeOwnEntries(folder, [this] { return linkAsTarget(); });
    if (!linked && temporary.empty() && !(nameOwnTemporary() || fail(errno)))
        return false;
    if (!linked && !changeOwnEntries(folder, [this] { return ::rename(temporary.c_str(), target.c_str()) == 0; }))
        return fail(errno);
    temporary.clear();
    noteOwnSave(target, hold);
    return replaced(options.sync && folderSync == FolderSync::Now ? syncFolder(folder) : 0);
}

bool FileReplacer::replaced(int error)
{
    cancel();
    inPlace = true;
    sweepIfDue(folder, sweep);
    errnum = error;
    failed = error != 0;
    return !failed;
}

bool FileReplacer::replaceInPlace()
{
    int file;
    do {
        file = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    } while (file < 0 && errno == EINTR);
    if (file < 0)
        return fail(errno);
    // No repair of the file by another program (InterruptedWrite.h), through
    // this name or another, runs between its judgement and its write while
    // this one writes it.
    RepairLock repairs(target);
    if (!repairs.take(file, &refusal)) {
        ::close(file);
        return fail(EBUSY);
    }
    struct stat old;
    const bool known = ::fstat(file, &old) == 0;
    if (!known || !S_ISREG(old.st_mode)) {
        const int error = known ? EINVAL : errno;
        ::close(file);
        return fail(error);
    }
    // Whatever the options say, every step is synced: the old content is at
    // stake. The old content, whole and synced, first in a temporary copy;
    // then the new content (synced when finished) under an own ".new" name
    // and the copy under the same name's ".old", the mark that the target
    // may be cut: from here on a kill leaves what the next reader needs to
    // tell a cut file and put it back (InterruptedWrite.h).
    std::string copyName;
    const int copy = createOwnFile(folder, baseName, ".tmp", 0600, &copyName);
    if (copy < 0) {
        const int error = errno;
        ::close(file);
        return fail(error);
    }
    shareReadingLike(copy, old);
    shareReadingLike(hold, old);
    std::string keptName;
    int error = copyContent(file, copy, old.st_size);
    if (error == 0) {
        markCopyOwner(copy, old);
        error = syncFile(copy);
    }
    if (error == 0 && !nameTemporary(".new"))
        error = errno;
    if (error == 0) {
        const std::string name = temporary.substr(0, temporary.size() - 4) + ".old";
        if (::rename(copyName.c_str(), name.c_str()) == 0)
            keptName = name;
        else
            error = errno;
    }
    if (error == 0)
        error = syncFolder(folder);
    if (error != 0) {
        unlinkOpenFile(keptName.empty() ? copyName : keptName, copy);
        ::close(copy);
        ::close(file);
        return fail(error);
    }
    // The file itself names the copies, for a reader through any of its
    // links (where the file system keeps no such mark, the record of this
    // user's writes in place does): unmarked, nothing is written.
    error = markWriteInPlace(file, target, keptName, &refusal);
    if (error != 0) {
        unlinkOpenFile(keptName, copy);
        ::close(copy);
        ::close(file);
        return fail(error);
    }
    // A longer content first takes its size: until it is written whole, the
    // file then ends in zeros or the old content's end, which no write of a
    // content whole leaves (InterruptedWrite.h tells this writer's cuts so).
    const std::string written = target;
    error = overwrite(file, hold, size, old.st_size, [&written] { tellRepairStep(RepairStep::WritingOver, written); });
    if (error != 0) {
        // The old content back; where even that fails, both copies stay
        // (the next reader puts it back).
        struct stat now;
        const int back = ::fstat(file, &now) == 0 ? overwrite(file, copy, old.st_size, now.st_size, {}) : errno;
        if (back == 0) {
            unmarkWriteInPlace(file, keptName);
            unlinkOpenFile(keptName, copy);
        } else {
            temporary.clear();
        }
        ::close(copy);
        ::close(file);
        fail(error);
        if (back != 0)
            kept = keptName;
        return false;
    }
    // The marks go, the file's first; the new content's name goes with the
    // temporary.
    unmarkWriteInPlace(file, keptName);
    noteOwnSave(target, file);
    unlinkOpenFile(keptName, copy);
    ::close(copy);
    return replaced(closeChecked(file));
}

} // namespace filesafety
