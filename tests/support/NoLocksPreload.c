/* Preloaded (LD_PRELOAD) into a program to make it see the file systems
 * and machines that saves meet. Built without sanitizers. By default the
 * file system refuses locks, as NFS without a lock service does: flock()
 * and the lock commands of fcntl() fail with ENOLCK. The environment adds:
 *   NO_O_TMPFILE=1            opening with O_TMPFILE fails with EOPNOTSUPP
 *                             (a file system without unnamed files)
 *   PRELOAD_LOCKS=work        locks work (the other settings alone)
 *   PRELOAD_DENY_WRITE_DIR=folder  the folder is one this user may not
 *                             write, root too: a file made in it (open
 *                             with O_TMPFILE, or O_CREAT of a new name)
 *                             fails with EACCES, and so does a check of
 *                             its write access (access, faccessat)
 *   PRELOAD_LOCK_DELAY_MS=n   every lock call takes n ms first (a slow NFS
 *                             lock call)
 *   PRELOAD_CLOCK_SHIFT_S=n   this process's clock (CLOCK_REALTIME, time,
 *                             gettimeofday) runs n seconds ahead of the
 *                             file times, as an NFS client's ahead of its
 *                             server
 *   PRELOAD_SYNC_LOG=file     every fsync and fdatasync, and every rename
 *                             or link that gives a file its name, is a line
 *                             of the file (see sync_log_lines below); with
 *                             PRELOAD_LOG_WRITES=1 also every pwrite and
 *                             ftruncate, and every unnamed file made
 *   PRELOAD_DIR_SYNC_ERRNO=n  a sync of a folder fails with errno n: of
 *                             every folder, or with
 *                             PRELOAD_DIR_SYNC_PATH=folder of that one only
 *   PRELOAD_FILE_SYNC_ERRNO=n a sync of a file fails with errno n: all of
 *                             them, or after PRELOAD_FILE_SYNC_SKIP=k good
 *                             ones, PRELOAD_FILE_SYNC_FAILS=c of them
 *   PRELOAD_KILL_AT_RENAME=1  the process is killed (SIGKILL) as it calls
 *                             rename: a save killed between writing its
 *                             temporary file and putting it in place
 *   PRELOAD_NO_XATTR=1        extended attributes fail with ENOTSUP (a file
 *                             system without them: tmpfs of older kernels,
 *                             NFS before 4.2)
 *   PRELOAD_KILL_AT_STEP=n    the process is killed as it makes its n-th
 *                             (from 1) call of fsync, fdatasync, pwrite,
 *                             ftruncate, rename, link, linkat, unlink, or
 *                             one that sets or removes an extended
 *                             attribute, while the variable is set: a save
 *                             (or a repair) killed at each step
 * A test may call terrantPreloadTimePasses(seconds) (found with dlsym): from
 * then on every clock of the process (monotonic, boot time, real time)
 * reads that many seconds later, as if the time had passed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, #name))

static void killAtStep(void)
{
    static long steps;
    const char* value = getenv("PRELOAD_KILL_AT_STEP");
    if (value && ++steps == strtol(value, NULL, 10))
        raise(SIGKILL);
}

/* Found (dlsym) in a process that has the library loaded: the tests that
 * need it fail without it (tests/support/NoLocksSupport.h). */
int terrantNoLocksPreload(void)
{
    return 1;
}

static long envNumber(const char* name)
{
    const char* value = getenv(name);
    return value ? strtol(value, NULL, 10) : 0;
}

static int tmpfileRefused(int flags)
{
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    const char* value = getenv("NO_O_TMPFILE");
    return value && strcmp(value, "1") == 0;
}

/* Whether `path` (from `dir`) is the folder PRELOAD_DENY_WRITE_DIR names. */
static int isDeniedFolder(int dir, const char* path)
{
    const char* denied = getenv("PRELOAD_DENY_WRITE_DIR");
    struct stat chosen, info;
    if (!denied || !*denied || stat(denied, &chosen) != 0)
        return 0;
    return fstatat(dir, path, &info, 0) == 0 && info.st_dev == chosen.st_dev && info.st_ino == chosen.st_ino;
}

/* Whether an open of `path` with `flags` makes a file in the denied folder. */
static int createDenied(int dir, const char* path, int flags)
{
    char folder[PATH_MAX];
    struct stat info;
    if (!getenv("PRELOAD_DENY_WRITE_DIR"))
        return 0;
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return isDeniedFolder(dir, path);
    if (!(flags & O_CREAT) || fstatat(dir, path, &info, 0) == 0)
        return 0;
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else if (slash == folder)
        folder[1] = '\0';
    else
        *slash = '\0';
    return isDeniedFolder(dir, folder);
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

/* The delay of a lock call; 0 when locks work, else ENOLCK (errno set). */
static int lockCall(void)
{
    const long delay = envNumber("PRELOAD_LOCK_DELAY_MS");
    if (delay > 0) {
        struct timespec pause = {delay / 1000, (delay % 1000) * 1000000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    const char* locks = getenv("PRELOAD_LOCKS");
    if (locks && strcmp(locks, "work") == 0)
        return 0;
    errno = ENOLCK;
    return -1;
}

int flock(int fd, int operation)
{
    if (lockCall() != 0)
        return -1;
    return REAL(flock, int (*)(int, int))(fd, operation);
}

#define FORWARD_FCNTL(name)                                                   \
    int name(int fd, int cmd, ...)                                            \
    {                                                                         \
        static int (*real)(int, int, ...);                                    \
        va_list args;                                                         \
        va_start(args, cmd);                                                  \
        void* arg = va_arg(args, void*);                                      \
        va_end(args);                                                         \
        if (isLockCommand(cmd) && lockCall() != 0)                            \
            return -1;                                                        \
        if (!real)                                                            \
            real = (int (*)(int, int, ...))dlsym(RTLD_NEXT, #name);           \
        return real(fd, cmd, arg);                                            \
    }
FORWARD_FCNTL(fcntl)
FORWARD_FCNTL(fcntl64)

static void logTmpfile(int fd);

/* The open calls: the mode argument is read only when the flags ask for
 * one, as the C library does; `from` is the folder a relative path starts
 * from. */
#define FORWARD_OPEN(name, params, call, from)                               \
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
        if (createDenied(from, path, flags)) {                                \
            errno = EACCES;                                                   \
            return -1;                                                        \
        }                                                                     \
        if (!real)                                                            \
            real = (int (*) params)dlsym(RTLD_NEXT, #name);                   \
        const int fd = real call;                                             \
        if (fd >= 0 && (flags & O_TMPFILE) == O_TMPFILE)                      \
            logTmpfile(fd);                                                   \
        return fd;                                                            \
    }
FORWARD_OPEN(open, (const char* path, int flags, ...), (path, flags, mode), AT_FDCWD)
FORWARD_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode), AT_FDCWD)
FORWARD_OPEN(openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode), dir)
FORWARD_OPEN(openat64, (int dir, const char* path, int flags, ...), (dir, path, flags, mode), dir)

/* Write access to the denied folder, as the kernel answers for it. */
int access(const char* path, int how)
{
    if ((how & W_OK) && isDeniedFolder(AT_FDCWD, path)) {
        errno = EACCES;
        return -1;
    }
    return REAL(access, int (*)(const char*, int))(path, how);
}

int faccessat(int dir, const char* path, int how, int flags)
{
    if ((how & W_OK) && isDeniedFolder(dir, path)) {
        errno = EACCES;
        return -1;
    }
    return REAL(faccessat, int (*)(int, const char*, int, int))(dir, path, how, flags);
}

/* ---- The clock ---------------------------------------------------------- */

static long passedSeconds;

void terrantPreloadTimePasses(long seconds)
{
    __atomic_add_fetch(&passedSeconds, seconds, __ATOMIC_SEQ_CST);
}

static long passed(void)
{
    return __atomic_load_n(&passedSeconds, __ATOMIC_SEQ_CST);
}

int clock_gettime(clockid_t clock, struct timespec* time)
{
    const int result = REAL(clock_gettime, int (*)(clockid_t, struct timespec*))(clock, time);
    if (result != 0)
        return result;
    if (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)
        time->tv_sec += envNumber("PRELOAD_CLOCK_SHIFT_S") + passed();
    else if (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_MONOTONIC_RAW
             || clock == CLOCK_BOOTTIME)
        time->tv_sec += passed();
    return result;
}

int gettimeofday(struct timeval* restrict time, void* restrict zone)
{
    const int result = REAL(gettimeofday, int (*)(struct timeval*, void*))(time, zone);
    if (result == 0 && time)
        time->tv_sec += envNumber("PRELOAD_CLOCK_SHIFT_S") + passed();
    return result;
}

time_t time(time_t* out)
{
    const time_t now = REAL(time, time_t (*)(time_t*))(NULL) + envNumber("PRELOAD_CLOCK_SHIFT_S") + passed();
    if (out)
        *out = now;
    return now;
}

/* ---- Syncs and names ------------------------------------------------------
 * sync_log_lines:
 *   sync file|dir <dev>:<inode> <path>     a sync of a file or folder
 *   name <dev>:<inode> <dev>:<inode> <to>  a file (first id) renamed or
 *                                          linked to <to> in a folder
 *                                          (second id)
 *   write <dev>:<inode>                    a pwrite or ftruncate of a file
 *                                          (PRELOAD_LOG_WRITES=1)
 *   tmpfile <dev>:<inode>                  an unnamed file (O_TMPFILE) made
 *                                          in a folder (PRELOAD_LOG_WRITES=1) */

static void logLine(const char* line)
{
    const char* log = getenv("PRELOAD_SYNC_LOG");
    if (!log || !*log)
        return;
    const int fd = REAL(open, int (*)(const char*, int, ...))(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = write(fd, line, strlen(line));
    (void)written;
    close(fd);
}

static void logSync(int fd, int folder)
{
    struct stat info;
    char path[PATH_MAX] = "?";
    char link[64];
    char line[PATH_MAX + 128];
    if (fstat(fd, &info) != 0)
        return;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 1] = '\0';
    snprintf(line, sizeof line, "sync %s %llu:%llu %s\n", folder ? "dir" : "file", (unsigned long long)info.st_dev,
             (unsigned long long)info.st_ino, path);
    logLine(line);
}

/* 0, or the errno a sync of `fd` is to fail with. */
static int syncFault(int fd, int* folder)
{
    static long fileSyncs;
    struct stat info;
    *folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (*folder) {
        const char* only = getenv("PRELOAD_DIR_SYNC_PATH");
        struct stat chosen;
        if (only && *only && (stat(only, &chosen) != 0 || chosen.st_dev != info.st_dev || chosen.st_ino != info.st_ino))
            return 0;
        return (int)envNumber("PRELOAD_DIR_SYNC_ERRNO");
    }
    const long fault = envNumber("PRELOAD_FILE_SYNC_ERRNO");
    if (!fault)
        return 0;
    const long skip = envNumber("PRELOAD_FILE_SYNC_SKIP");
    const long fails = getenv("PRELOAD_FILE_SYNC_FAILS") ? envNumber("PRELOAD_FILE_SYNC_FAILS") : -1;
    const long index = fileSyncs++;
    return index >= skip && (fails < 0 || index < skip + fails) ? (int)fault : 0;
}

#define FORWARD_SYNC(name)                                                    \
    int name(int fd)                                                          \
    {                                                                         \
        int folder;                                                           \
        killAtStep();                                                         \
        const int fault = syncFault(fd, &folder);                             \
        logSync(fd, folder);                                                  \
        if (fault) {                                                          \
            errno = fault;                                                    \
            return -1;                                                        \
        }                                                                     \
        return REAL(name, int (*)(int))(fd);                                  \
    }
FORWARD_SYNC(fsync)
FORWARD_SYNC(fdatasync)

/* The file `from` names (dir, path; AT_EMPTY_PATH: the descriptor) and the
 * folder `to` lands in, logged once the call succeeded. */
static int nameIds(int fromDir, const char* from, int flags, int toDir, const char* to, char* ids, size_t size)
{
    const int emptyPath = (flags & AT_EMPTY_PATH) && from[0] == '\0';
    struct stat file, folder;
    char toFolder[PATH_MAX];
    if (!getenv("PRELOAD_SYNC_LOG"))
        return 0;
    if (emptyPath ? fstat(fromDir, &file) != 0
                  : fstatat(fromDir, from, &file, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    snprintf(toFolder, sizeof toFolder, "%s", to);
    char* slash = strrchr(toFolder, '/');
    if (!slash)
        snprintf(toFolder, sizeof toFolder, ".");
    else if (slash == toFolder)
        toFolder[1] = '\0';
    else
        *slash = '\0';
    if (fstatat(toDir, toFolder, &folder, 0) != 0)
        return 0;
    snprintf(ids, size, "%llu:%llu %llu:%llu", (unsigned long long)file.st_dev, (unsigned long long)file.st_ino,
             (unsigned long long)folder.st_dev, (unsigned long long)folder.st_ino);
    return 1;
}

static void killAtRename(void)
{
    killAtStep();
    const char* value = getenv("PRELOAD_KILL_AT_RENAME");
    if (value && strcmp(value, "1") == 0)
        raise(SIGKILL);
}

static void logName(const char* ids, const char* to)
{
    char line[PATH_MAX + 128];
    snprintf(line, sizeof line, "name %s %s\n", ids, to);
    logLine(line);
}

int rename(const char* from, const char* to)
{
    killAtRename();
    char ids[96];
    const int known = nameIds(AT_FDCWD, from, 0, AT_FDCWD, to, ids, sizeof ids);
    const int result = REAL(rename, int (*)(const char*, const char*))(from, to);
    if (result == 0 && known)
        logName(ids, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    killAtRename();
    char ids[96];
    const int known = nameIds(fromDir, from, 0, toDir, to, ids, sizeof ids);
    const int result = REAL(renameat, int (*)(int, const char*, int, const char*))(fromDir, from, toDir, to);
    if (result == 0 && known)
        logName(ids, to);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    killAtRename();
    char ids[96];
    const int known = nameIds(fromDir, from, 0, toDir, to, ids, sizeof ids);
    const int result = REAL(renameat2, int (*)(int, const char*, int, const char*, unsigned int))(fromDir, from, toDir,
                                                                                                 to, flags);
    if (result == 0 && known)
        logName(ids, to);
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    killAtStep();
    char ids[96];
    const int known = nameIds(fromDir, from, flags, toDir, to, ids, sizeof ids);
    const int result = REAL(linkat, int (*)(int, const char*, int, const char*, int))(fromDir, from, toDir, to, flags);
    if (result == 0 && known)
        logName(ids, to);
    return result;
}

/* ---- Further steps of a save (PRELOAD_KILL_AT_STEP) ---------------------- */

static void logWrite(int fd)
{
    const char* value = getenv("PRELOAD_LOG_WRITES");
    struct stat info;
    char line[96];
    if (!value || strcmp(value, "1") != 0 || fstat(fd, &info) != 0)
        return;
    snprintf(line, sizeof line, "write %llu:%llu\n", (unsigned long long)info.st_dev, (unsigned long long)info.st_ino);
    logLine(line);
}

/* The folder an unnamed file was made in, by its device and inode: the
 * descriptor's link reads "<folder>/#<inode> (deleted)". */
static void logTmpfile(int fd)
{
    const char* value = getenv("PRELOAD_LOG_WRITES");
    char link[64], path[PATH_MAX], line[128];
    struct stat folder;
    if (!value || strcmp(value, "1") != 0)
        return;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    /* "<folder>/#<inode> (deleted)" */
    char* slash = strrchr(path, '/');
    if (!slash)
        return;
    *slash = '\0';
    if (stat(path[0] ? path : "/", &folder) != 0)
        return;
    snprintf(line, sizeof line, "tmpfile %llu:%llu\n", (unsigned long long)folder.st_dev,
             (unsigned long long)folder.st_ino);
    logLine(line);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    killAtStep();
    logWrite(fd);
    return REAL(pwrite, ssize_t (*)(int, const void*, size_t, off_t))(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    killAtStep();
    logWrite(fd);
    return REAL(pwrite64, ssize_t (*)(int, const void*, size_t, off_t))(fd, data, size, at);
}

int ftruncate(int fd, off_t length)
{
    killAtStep();
    logWrite(fd);
    return REAL(ftruncate, int (*)(int, off_t))(fd, length);
}

int ftruncate64(int fd, off_t length)
{
    killAtStep();
    logWrite(fd);
    return REAL(ftruncate64, int (*)(int, off_t))(fd, length);
}

int unlink(const char* path)
{
    killAtStep();
    return REAL(unlink, int (*)(const char*))(path);
}

int link(const char* from, const char* to)
{
    killAtStep();
    return REAL(link, int (*)(const char*, const char*))(from, to);
}

/* ---- Extended attributes (PRELOAD_NO_XATTR) ---------------------------- */

static int xattrRefused(void)
{
    const char* value = getenv("PRELOAD_NO_XATTR");
    if (!value || strcmp(value, "1") != 0)
        return 0;
    errno = ENOTSUP;
    return 1;
}

#define FORWARD_XATTR(ret, name, params, call)                                \
    ret name params                                                           \
    {                                                                         \
        if (xattrRefused())                                                   \
            return -1;                                                        \
        return REAL(name, ret(*) params) call;                                \
    }
FORWARD_XATTR(ssize_t, getxattr, (const char* path, const char* name, void* value, size_t size),
              (path, name, value, size))
FORWARD_XATTR(ssize_t, lgetxattr, (const char* path, const char* name, void* value, size_t size),
              (path, name, value, size))
FORWARD_XATTR(ssize_t, fgetxattr, (int fd, const char* name, void* value, size_t size), (fd, name, value, size))
/* The calls that change a mark are steps of a save too. */
#define STEP_XATTR(ret, name, params, call)                                   \
    ret name params                                                           \
    {                                                                         \
        killAtStep();                                                         \
        if (xattrRefused())                                                   \
            return -1;                                                        \
        return REAL(name, ret(*) params) call;                                \
    }
STEP_XATTR(int, setxattr, (const char* path, const char* name, const void* value, size_t size, int flags),
           (path, name, value, size, flags))
STEP_XATTR(int, lsetxattr, (const char* path, const char* name, const void* value, size_t size, int flags),
           (path, name, value, size, flags))
STEP_XATTR(int, fsetxattr, (int fd, const char* name, const void* value, size_t size, int flags),
           (fd, name, value, size, flags))
STEP_XATTR(int, removexattr, (const char* path, const char* name), (path, name))
STEP_XATTR(int, lremovexattr, (const char* path, const char* name), (path, name))
STEP_XATTR(int, fremovexattr, (int fd, const char* name), (fd, name))
