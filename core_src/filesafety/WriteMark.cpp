#include "filesafety/WriteMark.h"

#include "filesafety/OwnFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace filesafety {
namespace {

const char* const kWritingAttribute = "user.terrant.writing";
const char* const kOwnerAttribute = "user.terrant.of";

std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) + '/' + path : path;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

// "<a>:<b>[:<c>...]", decimal.
std::vector<unsigned long long> numbers(const std::string& text)
{
    std::vector<unsigned long long> values;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(':', at), text.size());
        const std::string part = text.substr(at, end - at);
        if (part.empty() || part.size() > 20 || part.find_first_not_of("0123456789") != std::string::npos)
            return {};
        values.push_back(std::strtoull(part.c_str(), nullptr, 10));
        at = end + 1;
    }
    return values;
}

// "<name written through>\0<old copy>[\0<old inode>:<new inode>[:<born>:<links>]]"
bool parseMark(const std::string& value, WritingMark* mark, unsigned long* links = nullptr)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t nul = value.find('\0', at);
        parts.push_back(value.substr(at, nul == std::string::npos ? std::string::npos : nul - at));
        if (nul == std::string::npos)
            break;
        at = nul + 1;
    }
    if (parts.size() < 2 || parts.size() > 3 || !isAbsolute(parts[0]) || !isAbsolute(parts[1]))
        return false;
    *mark = WritingMark();
    mark->writtenAs = parts[0];
    mark->old = parts[1];
    if (parts.size() == 3) {
        const std::vector<unsigned long long> ids = numbers(parts[2]);
        if (ids.size() != 2 && ids.size() != 4)
            return false;
        mark->oldInode = ino_t(ids[0]);
        mark->newInode = ino_t(ids[1]);
        if (ids.size() == 4) {
            mark->born = (long long)ids[2];
            if (links)
                *links = (unsigned long)ids[3];
        }
    }
    return true;
}

// File systems seen to keep no extended attributes: their files are not
// asked for the mark again (the record holds it).
std::mutex& plainMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<dev_t>& plainDevices()
{
    static auto* devices = new std::set<dev_t>;
    return *devices;
}
// Whether any is known: most processes meet none, and ask without a lock.
std::atomic<bool> plainSeen{false};
void notePlain(dev_t device)
{
    std::lock_guard<std::mutex> guard(plainMutex());
    if (plainDevices().size() < 64)
        plainDevices().insert(device);
    plainSeen = true;
}
bool refusesMarks(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// The birth time (ns) of the file open as `fd`, else of the file `path`
// leads to where that is the file `expected`; 0 where the file system
// tells none.
long long bornOf(int fd, const char* path = nullptr, const struct stat* expected = nullptr)
{
    struct statx info;
    const bool got = fd >= 0 ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_INO, &info) == 0
                             : path && ::statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_INO, &info) == 0;
    if (!got || !(info.stx_mask & STATX_BTIME))
        return 0;
    if (fd < 0 && expected
        && (info.stx_ino != expected->st_ino || makedev(info.stx_dev_major, info.stx_dev_minor) != expected->st_dev))
        return 0;
    return (long long)info.stx_btime.tv_sec * 1000000000LL + info.stx_btime.tv_nsec;
}

// The record of this user's in-place writes on file systems without
// extended attributes: below the user's state folder, one file per write
// named by the file's device and inode.
std::string recordFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/terrant/writing";
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.local/state/terrant/writing" : std::string();
}
std::string recordName(dev_t device, ino_t inode)
{
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx", (unsigned long long)device, (unsigned long long)inode);
    return name;
}
bool parseRecordName(const std::string& name, dev_t* device, ino_t* inode)
{
    unsigned long long d = 0, i = 0;
    char tail = 0;
    if (std::sscanf(name.c_str(), "%llx-%llx%c", &d, &i, &tail) != 2)
        return false;
    *device = dev_t(d);
    *inode = ino_t(i);
    return true;
}

// Up to 8 KiB of the regular file `path` (a link not followed).
bool smallText(const std::string& path, std::string* text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    text->assign(8192, '\0');
    const ssize_t got = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::pread(fd, &(*text)[0], text->size(), 0) : -1;
    ::close(fd);
    if (got < 0)
        return false;
    text->resize(std::size_t(got));
    return true;
}

// 0, or the errno of the step that failed (ENOTDIR: something else is in
// the way; EACCES: a folder of another user).
int makeFolders(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    return info.st_uid == ::geteuid() ? 0 : EACCES;
}

// Written whole and synced before its name, and the folder synced: a cut
// record is never read, and after a power cut it stands wherever the write
// may have begun. 0, or the errno of the failed step.
int writeRecord(const std::string& folder, const struct stat& file, const std::string& value)
{
    if (folder.empty())
        return ENOENT;
    if (const int error = makeFolders(folder))
        return error;
    const std::string name = recordName(file.st_dev, file.st_ino);
    std::string temporary;
    const int fd = createOwnFile(folder, name, ".tmp", 0600, &temporary);
    if (fd < 0)
        return errno;
    int error = 0;
    std::size_t done = 0;
    while (done < value.size() && error == 0) {
        const ssize_t n = ::write(fd, value.data() + done, value.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += std::size_t(n);
    }
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), (folder + '/' + name).c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    else
        error = syncFolder(folder);
    ::close(fd);
    return error;
}

// The record of the file `info` (open as `fd`, else reached through
// `path`; neither: its birth time is not asked), as it stands; false for
// none (a record of an earlier file of that inode is removed). It proves
// itself the file's only by a birth time that both tell.
bool readRecord(int fd, const char* path, const struct stat& info, WritingMark* mark, unsigned long* links = nullptr)
{
    const std::string folder = recordFolder();
    if (folder.empty())
        return false;
    const std::string record = folder + '/' + recordName(info.st_dev, info.st_ino);
    std::string text;
    if (!smallText(record, &text))
        return false;
    if (!parseMark(text, mark, links)) {
        ::unlink(record.c_str());
        return false;
    }
    const long long born = fd >= 0 || path ? bornOf(fd, path, &info) : 0;
    if (mark->born != 0 && born != 0 && born != mark->born) {
        ::unlink(record.c_str());
        return false;
    }
    mark->fromRecord = true;
    mark->proven = mark->born != 0 && born == mark->born;
    return true;
}

void removeRecord(const struct stat& info, const std::string& oldCopy)
{
    const std::string folder = recordFolder();
    WritingMark mark;
    if (!folder.empty() && readRecord(-1, nullptr, info, &mark)
        && (mark.old == markSpelling(oldCopy) || baseNameOf(mark.old) == baseNameOf(oldCopy)))
        ::unlink((folder + '/' + recordName(info.st_dev, info.st_ino)).c_str());
}

} // namespace

std::string markSpelling(const std::string& path)
{
    const std::string folder = folderOf(path);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return absolutePath(path);
    const std::string resolved(real);
    std::free(real);
    return (resolved == "/" ? std::string() : resolved) + '/' + baseNameOf(path);
}

bool keepsNoMarks(dev_t device)
{
    if (!plainSeen)
        return false;
    std::lock_guard<std::mutex> guard(plainMutex());
    return plainDevices().count(device) != 0;
}

MarkFound readWritingMark(int fd, const std::string& path, const struct stat& info, WritingMark* mark)
{
    if (keepsNoMarks(info.st_dev))
        return readRecord(fd, path.c_str(), info, mark) ? MarkFound::Mark : MarkFound::None;
    char first[1024];
    std::vector<char> longer;
    char* value = first;
    std::size_t room = sizeof first;
    const auto get = [&] {
        return fd >= 0 ? ::fgetxattr(fd, kWritingAttribute, value, room)
                       : ::getxattr(path.c_str(), kWritingAttribute, value, room);
    };
    ssize_t got = get();
    if (got < 0 && errno == ERANGE) {
        longer.resize(2 * PATH_MAX + 128);
        value = longer.data();
        room = longer.size();
        got = get();
    }
    if (got < 0 && refusesMarks(errno)) {
        notePlain(info.st_dev);
        return readRecord(fd, path.c_str(), info, mark) ? MarkFound::Mark : MarkFound::None;
    }
    // A value too long for any mark of this routine stands there; no value
    // (or none this user may read: nor may the file be read) is none.
    if (got < 0)
        return errno == ERANGE ? MarkFound::Unreadable : MarkFound::None;
    return parseMark(std::string(value, std::size_t(got)), mark) ? MarkFound::Mark : MarkFound::Unreadable;
}

int markWriteInPlace(int fd, const std::string& target, const std::string& oldCopy, std::string* problem)
{
    struct stat file;
    if (::fstat(fd, &file) != 0)
        return 0;
    const std::string writtenAs = markSpelling(target);
    const std::string old = folderOf(writtenAs) + '/' + baseNameOf(oldCopy);
    const std::string newCopy = oldCopy.substr(0, oldCopy.size() - 4) + ".new";
    struct stat oldInfo {}, newInfo {};
    ::lstat(newCopy.c_str(), &newInfo);
    // The copy names the file it was made for.
    const int copy = ::open(oldCopy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (copy >= 0) {
        char given[8];
        if (::fstat(copy, &oldInfo) == 0 && ::fgetxattr(copy, kOwnerAttribute, given, sizeof given) <= 0
            && errno != ERANGE)
            markCopyOwner(copy, file);
        ::close(copy);
    }
    std::string value = writtenAs;
    value += '\0';
    value += old;
    value += '\0';
    value += std::to_string((unsigned long long)oldInfo.st_ino) + ':' + std::to_string((unsigned long long)newInfo.st_ino);
    if (::fsetxattr(fd, kWritingAttribute, value.data(), value.size(), 0) != 0) {
        // No extended attributes here: the record holds the mark, for
        // every name of the file (this user's reads).
        if (refusesMarks(errno)) {
            notePlain(file.st_dev);
            const std::string folder = recordFolder();
            const int error = writeRecord(folder, file, value + ':' + std::to_string(bornOf(fd)) + ':'
                                                          + std::to_string((unsigned long long)file.st_nlink));
            // Unmarked, a stop would leave a cut file that a read through
            // another name takes as whole.
            if (error != 0 && problem)
                *problem = "its file system keeps no extended attributes, and the record of its write in place "
                           "could not be written "
                           + (folder.empty() ? std::string("(neither XDG_STATE_HOME nor HOME names a folder)")
                                             : "in " + folder + " (" + std::strerror(error) + ")")
                           + "; the file keeps its content";
            return error;
        }
        // Attributes kept here, but not this one (no room, a quota): no write
        // in place goes unmarked.
        return errno;
    }
    // Synced: after a power cut the mark stands wherever a write may.
    if (::fsync(fd) == 0 || errno == EINVAL)
        return 0;
    const int error = errno;
    ::fremovexattr(fd, kWritingAttribute);
    return error;
}

void unmarkWriteInPlace(int fd, const std::string& oldCopy)
{
    const int saved = errno;
    struct stat file;
    const bool known = ::fstat(fd, &file) == 0;
    std::vector<char> value(2 * PATH_MAX + 128);
    const ssize_t got = ::fgetxattr(fd, kWritingAttribute, value.data(), value.size());
    WritingMark mark;
    if (got > 0 && parseMark(std::string(value.data(), std::size_t(got)), &mark)) {
        // The copy's own name is the writer's alone: it names the copy
        // also where the folder was moved since.
        struct stat a, b;
        if (markSpelling(mark.old) == markSpelling(oldCopy) || baseNameOf(mark.old) == baseNameOf(oldCopy)
            || (::lstat(mark.old.c_str(), &a) == 0 && ::lstat(oldCopy.c_str(), &b) == 0 && a.st_dev == b.st_dev
                && a.st_ino == b.st_ino))
            ::fremovexattr(fd, kWritingAttribute);
    } else if (got < 0 && refusesMarks(errno) && known) {
        removeRecord(file, oldCopy);
    }
    errno = saved;
}

void markCopyOwner(int copyFd, const struct stat& file)
{
    const std::string owner = std::to_string((unsigned long long)file.st_dev) + ':'
                              + std::to_string((unsigned long long)file.st_ino) + ':'
                              + std::to_string((unsigned long long)file.st_nlink);
    ::fsetxattr(copyFd, kOwnerAttribute, owner.data(), owner.size(), 0);
}

bool copyOwner(int fd, const std::string& path, CopyOwner* owner)
{
    char value[96];
    const ssize_t got = ::fgetxattr(fd, kOwnerAttribute, value, sizeof value - 1);
    if (got > 0) {
        const std::vector<unsigned long long> ids = numbers(std::string(value, std::size_t(got)));
        if (ids.size() != 3)
            return false;
        *owner = CopyOwner{dev_t(ids[0]), ino_t(ids[1]), (unsigned long)ids[2]};
        return true;
    }
    if (got == 0 || !refusesMarks(errno))
        return false;
    // The records name their copies.
    const std::string folder = recordFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return false;
    const std::string wanted = markSpelling(path);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        dev_t device;
        ino_t inode;
        std::string text;
        WritingMark mark;
        unsigned long links = 0;
        if (!parseRecordName(entry->d_name, &device, &inode) || !smallText(folder + '/' + entry->d_name, &text)
            || !parseMark(text, &mark, &links) || mark.old != wanted)
            continue;
        *owner = CopyOwner{device, inode, links};
        found = true;
        break;
    }
    ::closedir(dir);
    return found;
}

int overwrite(int file, int from, off_t size, off_t oldSize, const std::function<void()>& written)
{
    if (size > oldSize && ::ftruncate(file, size) != 0)
        return errno;
    const int error = copyContent(from, file, size, written);
    if (error != 0)
        return error;
    if (::ftruncate(file, size) != 0)
        return errno;
    return ::fsync(file) == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace filesafety
