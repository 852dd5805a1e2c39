/* Preloaded (LD_PRELOAD) into a program to make it see a file system that
 * refuses locks, as NFS without a lock service does: flock() and the lock
 * commands of fcntl() fail with ENOLCK. With NO_O_TMPFILE=1 in the
 * environment, opening with O_TMPFILE fails with EOPNOTSUPP too, as on a
 * file system without unnamed files. Built without sanitizers. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>

static int tmpfileRefused(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    const char* value = getenv("NO_O_TMPFILE");
    return value && strcmp(value, "1") == 0;
}

static int isLockCommand(int cmd)
{
    switch (cmd) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
        return 1;
    default:
        return 0;
    }
}

int flock(int fd, int operation)
{
    (void)fd;
    (void)operation;
    errno = ENOLCK;
    return -1;
}

#define FORWARD_FCNTL(name)                                                   \
    int name(int fd, int cmd, ...)                                            \
    {                                                                         \
        static int (*real)(int, int, ...);                                    \
        va_list args;                                                         \
        va_start(args, cmd);                                                  \
        void* arg = va_arg(args, void*);                                      \
        va_end(args);                                                         \
        if (isLockCommand(cmd)) {                                             \
            errno = ENOLCK;                                                   \
            return -1;                                                        \
        }                                                                     \
        if (!real)                                                            \
            real = (int (*)(int, int, ...))dlsym(RTLD_NEXT, #name);           \
        return real(fd, cmd, arg);                                            \
    }
FORWARD_FCNTL(fcntl)
FORWARD_FCNTL(fcntl64)

/* The open calls: the mode argument is read only when the flags ask for
 * one, as the C library does. */
#define FORWARD_OPEN(name, params, call)                                      \
    int name params                                                           \
    {                                                                         \
        static int (*real) params;                                            \
        mode_t mode = 0;                                                      \
        if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {          \
            va_list args;                                                     \
            va_start(args, flags);                                            \
            mode = (mode_t)va_arg(args, int);                                 \
            va_end(args);                                                     \
        }                                                                     \
        if (tmpfileRefused(flags)) {                                          \
            errno = EOPNOTSUPP;                                               \
            return -1;                                                        \
        }                                                                     \
        if (!real)                                                            \
            real = (int (*) params)dlsym(RTLD_NEXT, #name);                   \
        return real call;                                                     \
    }
FORWARD_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
FORWARD_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
FORWARD_OPEN(openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
FORWARD_OPEN(openat64, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
