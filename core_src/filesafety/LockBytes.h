#pragma once
// The bytes of a file that the module's OFD locks hold: far past any
// content, so that no lock another program takes on the content meets them.

#include <fcntl.h>
#include <sys/types.h>

namespace filesafety {

// The lock of a file's repairs and writes in place.
constexpr off_t kRepairLockByte = off_t(1) << 62;
// The mark of a program that has the file open (OpenLock.h).
constexpr off_t kOpenMarkByte = kRepairLockByte + 1;

// The request of `type` (F_RDLCK, F_WRLCK, F_UNLCK) on the one byte `byte`.
inline struct flock byteLock(short type, off_t byte)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return range;
}

} // namespace filesafety
