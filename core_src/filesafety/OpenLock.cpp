#include "filesafety/OpenLock.h"

#include "filesafety/LockBytes.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filesafety {

namespace {

struct Shared {
    int fd = -1;
    int holders = 0;
};

// The marks this process holds, by device and inode: one descriptor each.
// Never destroyed: a project held by a static owner lets its mark go after
// every other static of this file is gone.
std::mutex marksMutex;
std::map<std::pair<dev_t, ino_t>, Shared>& marks()
{
    static auto* held = new std::map<std::pair<dev_t, ino_t>, Shared>;
    return *held;
}

bool regularKey(int fd, std::pair<dev_t, ino_t>* key)
{
    struct stat status;
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    *key = {status.st_dev, status.st_ino};
    return true;
}

} // namespace

bool OpenLock::hold(int fd)
{
    std::pair<dev_t, ino_t> now;
    if (!regularKey(fd, &now)) {
        release();
        return false;
    }
    if (held() && key.device == now.first && key.inode == now.second)
        return true;
    release();
    std::lock_guard<std::mutex> lock(marksMutex);
    Shared& shared = marks()[now];
    if (shared.holders == 0) {
        shared.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // The copy shares the reader's open file and so its lock against
        // writers, which would outlive the read: let go of that one.
        struct flock reading = byteLock(F_UNLCK, kRepairLockByte);
        if (shared.fd >= 0)
            ::fcntl(shared.fd, F_OFD_SETLK, &reading);
        struct flock range = byteLock(F_RDLCK, kOpenMarkByte);
        if (shared.fd < 0 || ::fcntl(shared.fd, F_OFD_SETLK, &range) != 0) {
            if (shared.fd >= 0)
                ::close(shared.fd);
            marks().erase(now);
            return false;
        }
    }
    ++shared.holders;
    key.device = now.first;
    key.inode = now.second;
    return true;
}

void OpenLock::release()
{
    if (!held())
        return;
    std::lock_guard<std::mutex> lock(marksMutex);
    const auto found = marks().find({key.device, key.inode});
    key = Key();
    if (found == marks().end() || --found->second.holders > 0)
        return;
    struct flock range = byteLock(F_UNLCK, kOpenMarkByte);
    ::fcntl(found->second.fd, F_OFD_SETLK, &range);
    ::close(found->second.fd);
    marks().erase(found);
}

OpenElsewhere openElsewhere(int fd)
{
    std::pair<dev_t, ino_t> key;
    if (!regularKey(fd, &key))
        return OpenElsewhere::Unknown;
    std::lock_guard<std::mutex> lock(marksMutex);
    // Through this process's own descriptor, its own mark meets nothing.
    const auto own = marks().find(key);
    const int through = own != marks().end() ? own->second.fd : fd;
    struct flock range = byteLock(F_WRLCK, kOpenMarkByte);
    if (::fcntl(through, F_OFD_GETLK, &range) != 0)
        return OpenElsewhere::Unknown;
    if (range.l_type == F_UNLCK)
        return OpenElsewhere::No;
    // Another program's lock over the whole file hides whether a mark is
    // there too.
    return range.l_type == F_RDLCK && range.l_start == kOpenMarkByte && range.l_len == 1 ? OpenElsewhere::Yes
                                                                                        : OpenElsewhere::Unknown;
}

} // namespace filesafety
