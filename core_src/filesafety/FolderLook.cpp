/*
 * Stamps folders by device, inode and change time, and tells the memories registered here of
 * changes this process makes itself. changeOwnEntries takes the stamp before and after a change,
 * hands both to each memory that knows the folder, and records the folder as one written in.
 * fileSystemTime later looks that record up by device to read the file system's own clock. Each of
 * the two shared tables has its own mutex.
 */
#include "filesafety/FolderLook.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace filesafety {
namespace {

std::mutex& memoriesMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<FolderMemoryBase*>& memories()
{
    static auto* all = new std::vector<FolderMemoryBase*>;
    return *all;
}

} // namespace

long long changeTime(const struct stat& info)
{
    // Nanoseconds in one number, so times compare directly: 2 s and 5 ns give 2000000005.
    return (long long)info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
}

bool folderStamp(const std::string& folder, FolderStamp* stamp)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0)
        return false;
    stamp->device = info.st_dev;
    stamp->inode = info.st_ino;
    stamp->changed = changeTime(info);
    return true;
}

FolderLook lookAt(const FolderStamp& stamp, long long seen)
{
    FolderLook look;
    look.stamp = stamp;
    // With a stamp changed at 100, `seen` 130 gives 130, a settled look; `seen` 0 gives 100, which
    // stays unsettled.
    look.since = std::max(stamp.changed, seen);
    return look;
}

namespace {

// Folders this process changed the entries of, one a file system (the
// latest), where it may make an unnamed file to read the file system's
// clock. Only the clock of one file system is compared with its own times.
std::mutex& writtenMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<dev_t, std::string>& written()
{
    static auto* folders = new std::map<dev_t, std::string>;
    return *folders;
}
constexpr std::size_t kMaxDevices = 64;

bool noted(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(writtenMutex());
    for (const auto& entry : written())
        if (entry.second == folder)
            return true;
    return false;
}

void noteWritten(const std::string& folder, dev_t device)
{
    std::lock_guard<std::mutex> guard(writtenMutex());
    auto& folders = written();
    // A device already in the map only has its folder replaced; a 65th device empties the map
    // first.
    if (folders.size() >= kMaxDevices && !folders.count(device))
        folders.clear();
    folders[device] = folder;
}

} // namespace

long long fileSystemTime(dev_t device)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(writtenMutex());
        const auto found = written().find(device);
        if (found == written().end())
            return 0;
        // Copied out, so that the open below runs without the lock.
        folder = found->second;
    }
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;
    struct stat made;
    // The path may lead to another file system by now, whose clock must not be compared with this
    // one's times.
    const bool known = ::fstat(fd, &made) == 0 && made.st_dev == device;
    ::close(fd);
    return known ? changeTime(made) : 0;
}

FolderMemoryBase::FolderMemoryBase()
{
    std::lock_guard<std::mutex> guard(memoriesMutex());
    memories().push_back(this);
}

bool changeOwnEntries(const std::string& folder, const std::function<bool()>& change)
{
    std::vector<FolderMemoryBase*> knowing;
    {
        std::lock_guard<std::mutex> guard(memoriesMutex());
        // A copy, because `change` may create a memory, whose constructor takes this same
        // non-recursive mutex.
        knowing = memories();
    }
    knowing.erase(std::remove_if(knowing.begin(), knowing.end(),
                                 [&folder](FolderMemoryBase* memory) { return !memory->knows(folder); }),
                  knowing.end());
    FolderStamp before, after;
    const bool known = !knowing.empty() && folderStamp(folder, &before);
    const bool done = change();
    const int saved = errno;
    // The second stat is skipped when no memory has a look to move and the folder is already
    // recorded.
    if (done && (known || !noted(folder)) && folderStamp(folder, &after)) {
        noteWritten(folder, after.device);
        if (known && !(after == before))
            for (FolderMemoryBase* memory : knowing)
                memory->follow(folder, before, after);
    }
    // The stats above may overwrite errno, which callers read when `change` fails.
    errno = saved;
    return done;
}

} // namespace filesafety
