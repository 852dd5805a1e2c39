#pragma once
// A mark that a program has a file open for the user (a project file while
// its project is open), which another program can see: an OFD read lock on
// one byte of the file far past any content and apart from the repair
// lock's byte, so it meets no lock on the content. Any number of programs
// may hold it at once; only a look for it (a write-lock probe) meets it.
// Holders in one process share one descriptor: a look from that process
// sees the other processes' marks alone. Where the file system refuses such
// locks (NFS without a lock service) nobody can tell: Unknown.

#include <string>

#include <sys/types.h>

namespace filesafety {

class OpenLock
{
public:
    OpenLock() = default;
    ~OpenLock() { release(); }
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;

    // Holds the mark on the regular file open as `fd` (which the caller
    // keeps and may close), letting go of one held before unless it is the
    // same file; false where the file system refuses the lock.
    bool hold(int fd);
    void release();
    bool held() const { return key.inode != 0; }

private:
    struct Key {
        dev_t device = 0;
        ino_t inode = 0;
    } key;
};

enum class OpenElsewhere { No, Yes, Unknown };
// Whether another process holds the mark on the file open as `fd`.
OpenElsewhere openElsewhere(int fd);

} // namespace filesafety
