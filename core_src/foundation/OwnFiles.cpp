/*
 * Matches a name to an open descriptor by device and inode number, and unlinks the name on that
 * match.
 */
#include "foundation/OwnFiles.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool locksRefused(int errnum)
{
    return errnum == ENOLCK || errnum == EOPNOTSUPP || errnum == ENOSYS || errnum == EINVAL;
}

bool namesOpenFile(const QByteArray& name, int fd)
{
    struct stat open, named;
    // An inode number is unique only within its device, so both must agree.
    return fd >= 0 && ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool unlinkOpenFile(const QByteArray& name, int fd)
{
    // fstat, lstat and unlink can each overwrite errno.
    const int saved = errno;
    const bool removed = namesOpenFile(name, fd) && ::unlink(name.constData()) == 0;
    errno = saved;
    return removed;
}
