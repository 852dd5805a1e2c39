#include "filesafety/FolderLook.h"

#include <algorithm>
#include <cerrno>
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

FolderLook lookAt(const std::string& folder, const FolderStamp& stamp, long long seen)
{
    FolderLook look;
    look.stamp = stamp;
    look.since = std::max(stamp.changed, seen);
    // The clock now, where the folder takes an unnamed file (it adds no
    // entry): files changed before the look, even after `seen`, are older.
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        struct stat made;
        if (::fstat(fd, &made) == 0)
            look.since = std::max(look.since, changeTime(made));
        ::close(fd);
    }
    return look;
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
        knowing = memories();
    }
    knowing.erase(std::remove_if(knowing.begin(), knowing.end(),
                                 [&folder](FolderMemoryBase* memory) { return !memory->knows(folder); }),
                  knowing.end());
    if (knowing.empty())
        return change();
    FolderStamp before, after;
    const bool known = folderStamp(folder, &before);
    const bool done = change();
    const int saved = errno;
    if (done && known && folderStamp(folder, &after) && !(after == before))
        for (FolderMemoryBase* memory : knowing)
            memory->follow(folder, before, after);
    errno = saved;
    return done;
}

} // namespace filesafety
