#include "foundation/RunGuard.h"

#ifdef __linux__

#include <algorithm>
#include <initializer_list>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

extern char** environ;

namespace run_guard {
namespace {

// The first argument of the program run again as a guard or a keeper.
const char guardName[] = "terrant-run-guard";
const char keeperName[] = "terrant-run-keeper";
std::atomic<const char*> program{"/proc/self/exe"};
constexpr long pidLimit = 4194304;   // the kernel's largest process id, plus one
constexpr int pauseMs = 10;

long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return long(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits at most `ms` for a child's end (SIGCHLD, blocked).
void pauseFor(int ms)
{
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    const timespec wait{ms / 1000, long(ms % 1000) * 1000000};
    sigtimedwait(&child, nullptr, &wait);
}

// The signals a guard waits for; blocked from before the tool's fork on.
sigset_t guardSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int number : {SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&signals, number);
    return signals;
}

bool isStop(int number)
{
    return number == SIGTERM || number == SIGINT || number == SIGHUP;
}

char* putNumber(char* out, long value)
{
    char digits[24];
    int count = 0;
    unsigned long rest = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        *out++ = '-';
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return out;
}

bool getNumber(const char* text, long* value)
{
    if (!text || !*text)
        return false;
    long number = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9' || number > (1L << 40))
            return false;
        number = number * 10 + (*text - '0');
    }
    *value = number;
    return true;
}

// A process as /proc/<pid>/stat gives it.
struct Stat {
    pid_t parent = 0;
    char state = 0;
    char name[17] = {};
};

// Reads /proc/<pid>/stat below the open /proc `proc`; false when the
// process is gone.
bool readStat(int proc, pid_t pid, Stat* out)
{
    char path[32];
    std::memcpy(putNumber(path, pid), "/stat", 6);
    const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    ssize_t size;
    do {
        size = read(fd, text, sizeof text - 1);
    } while (size < 0 && errno == EINTR);
    close(fd);
    if (size <= 0)
        return false;
    text[size] = '\0';
    // "pid (name) state ppid ..."; the name may hold anything.
    const char* nameStart = std::strchr(text, '(');
    const char* nameEnd = std::strrchr(text, ')');
    if (!nameStart || !nameEnd || nameEnd < nameStart)
        return false;
    const size_t length = std::min<size_t>(size_t(nameEnd - nameStart - 1), sizeof out->name - 1);
    std::memcpy(out->name, nameStart + 1, length);
    out->name[length] = '\0';
    const char* field = nameEnd + 1;
    while (*field == ' ')
        ++field;
    out->state = *field;
    if (*field)
        ++field;
    while (*field == ' ')
        ++field;
    long parent = 0;
    while (*field >= '0' && *field <= '9')
        parent = parent * 10 + (*field++ - '0');
    out->parent = pid_t(parent);
    return true;
}

bool ended(char state)
{
    return state == 'Z' || state == 'X';
}

// The processes of the system with their parents, and which of them are
// below this one; kept in memory of its own (mapped, not allocated).
class Tree
{
public:
    explicit Tree(const char* procPath)
    {
        self = getpid();
        proc = open(procPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        void* bits = mmap(nullptr, pidLimit / 8, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        marks = bits == MAP_FAILED ? nullptr : static_cast<unsigned char*>(bits);
        grow();
    }
    ~Tree()
    {
        if (marks)
            munmap(marks, pidLimit / 8);
        if (entries)
            munmap(entries, capacity * sizeof(Entry));
        if (proc >= 0)
            close(proc);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // Reads every process and marks those below this one; false when /proc
    // cannot be read.
    bool scan()
    {
        clearMarks();
        count = 0;
        if (proc < 0 || !marks || !entries || lseek(proc, 0, SEEK_SET) != 0)
            return false;
        alignas(8) char buffer[16384];
        for (;;) {
            const long size = syscall(SYS_getdents64, proc, buffer, sizeof buffer);
            if (size < 0 && errno == EINTR)
                continue;
            if (size <= 0) {
                if (size < 0)
                    return false;
                break;
            }
            for (long offset = 0; offset < size;) {
                // struct linux_dirent64: inode, offset, record length, type, name.
                const char* record = buffer + offset;
                unsigned short length;
                std::memcpy(&length, record + 16, sizeof length);
                offset += length;
                long pid;
                Stat stat;
                if (!getNumber(record + 19, &pid) || pid >= pidLimit || !readStat(proc, pid_t(pid), &stat))
                    continue;
                if (count == capacity && !grow())
                    return false;
                entries[count++] = Entry{pid_t(pid), stat.parent, stat.state};
            }
        }
        mark(self);
        // An orphan's parent is this one; a process may be read before its
        // parent: marks spread until nothing changes.
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < count; ++i) {
                if (!marked(entries[i].pid) && marked(entries[i].parent)) {
                    mark(entries[i].pid);
                    changed = true;
                }
            }
        }
        return true;
    }

    // Calls `what(pid)` for each process below this one that has not ended.
    template <typename What>
    void forEachRunning(What what) const
    {
        for (size_t i = 0; i < count; ++i) {
            if (entries[i].pid != self && marked(entries[i].pid) && !ended(entries[i].state))
                what(entries[i].pid);
        }
    }

    // Sends `number` to `pid` if it is still below this one: a process that
    // took the id of a gone one is not (its pidfd then names it alone).
    // Without a pidfd (none in this kernel, or refused) the check alone
    // stands before the kill.
    bool send(pid_t pid, int number, const SystemCalls& calls) const
    {
        const int fd = calls.openHandle ? calls.openHandle(pid) : openHandle(pid);
        if (fd < 0 && errno == ESRCH)
            return false;
        Stat now;
        const bool below = readStat(proc, pid, &now) && marked(now.parent) && !ended(now.state);
        int result = -1;
        if (below)
            result = calls.send ? calls.send(pid, number) : sendTo(fd, pid, number);
        if (fd >= 0)
            close(fd);
        return result == 0;
    }

    // Whether `pid` was read by the last scan.
    bool seen(pid_t pid) const
    {
        for (size_t i = 0; i < count; ++i) {
            if (entries[i].pid == pid)
                return true;
        }
        return false;
    }

    // How many children of this one the last scan did not read (hidden
    // from it); -1 when its list of children cannot be read.
    int unseenChildren() const
    {
        char path[64];
        char* end = putNumber(path, self);
        std::memcpy(end, "/task/", 6);
        end = putNumber(end + 6, self);
        std::memcpy(end, "/children", 10);
        const int fd = proc < 0 ? -1 : openat(proc, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        char text[4096];
        ssize_t size;
        do {
            size = read(fd, text, sizeof text - 1);
        } while (size < 0 && errno == EINTR);
        close(fd);
        if (size < 0)
            return -1;
        text[size] = '\0';
        int unseen = 0;
        for (const char* at = text; *at;) {
            long pid = 0;
            bool digits = false;
            for (; *at >= '0' && *at <= '9'; ++at, digits = true)
                pid = pid * 10 + (*at - '0');
            if (digits && !seen(pid_t(pid)))
                ++unseen;
            while (*at && (*at < '0' || *at > '9'))
                ++at;
        }
        return unseen;
    }

    int procFolder() const { return proc; }

private:
    struct Entry {
        pid_t pid;
        pid_t parent;
        char state;
    };

    bool grow()
    {
        const size_t bigger = capacity ? capacity * 2 : 4096;
        void* memory = entries ? mremap(entries, capacity * sizeof(Entry), bigger * sizeof(Entry), MREMAP_MAYMOVE)
                               : mmap(nullptr, bigger * sizeof(Entry), PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        entries = static_cast<Entry*>(memory);
        capacity = bigger;
        return true;
    }

    bool marked(pid_t pid) const { return pid > 0 && pid < pidLimit && (marks[pid / 8] >> (pid % 8) & 1); }
    void mark(pid_t pid)
    {
        if (pid > 0 && pid < pidLimit)
            marks[pid / 8] |= static_cast<unsigned char>(1 << (pid % 8));
    }
    void clearMarks()
    {
        if (!marks)
            return;
        for (size_t i = 0; i < count; ++i)
            marks[entries[i].pid / 8] = 0;
        if (self > 0 && self < pidLimit)
            marks[self / 8] = 0;
    }

    pid_t self = 0;
    int proc = -1;
    unsigned char* marks = nullptr;
    Entry* entries = nullptr;
    size_t capacity = 0;
    size_t count = 0;
};

// Reaps every child that has ended; true once none is left. `child` goes
// to 0 once it is reaped.
bool reapAll(void (*reaped)(pid_t, int), pid_t* child = nullptr)
{
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG | __WALL);
        if (pid > 0) {
            if (child && *child == pid)
                *child = 0;
            if (reaped)
                reaped(pid, status);
            continue;
        }
        if (pid == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == ECHILD;
    }
}

// The child whose end this process waits for (the guard's tool, the
// keeper's guard) and that end.
struct Awaited {
    pid_t pid = 0;
    int status = 0;
    bool ended = false;
};
Awaited awaited;

void heard(pid_t pid, int status)
{
    if (pid == awaited.pid) {
        awaited.status = status;
        awaited.ended = true;
    }
}

bool stopPending()
{
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1
           || sigismember(&pending, SIGHUP) == 1;
}

void setDisposition(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// Ends as the tool ended: with its exit code, or by its signal (without a
// core: the signal only tells how the tool ended).
[[noreturn]] void exitAs(int status)
{
    if (WIFEXITED(status))
        _exit(WEXITSTATUS(status));
    const int number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0);
    // Stop requests still pending go.
    for (const int stop : {SIGTERM, SIGINT, SIGHUP})
        setDisposition(stop, SIG_IGN);
    setDisposition(number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    kill(getpid(), number);
    _exit(128 + number);
}

// Every descriptor goes but `keep` and `alsoKeep` (-1: none); the
// standard ones lead to /dev/null.
void closeAllBut(int keep, int alsoKeep = -1)
{
    const int first = 3;
    const int low = std::min(keep, alsoKeep) >= first ? std::min(keep, alsoKeep) : std::max(keep, alsoKeep);
    const int high = std::max(keep, alsoKeep);
    // Closes [from, to) where it is not empty.
    const auto closeRange = [](int from, long to) {
        return from >= to || syscall(SYS_close_range, unsigned(from), unsigned(to - 1), 0) == 0;
    };
    bool closed;
    if (high < first)
        closed = closeRange(first, long(~0U) + 1);
    else if (low < first || low == high)
        closed = closeRange(first, high) && closeRange(high + 1, long(~0U) + 1);
    else
        closed = closeRange(first, low) && closeRange(low + 1, high) && closeRange(high + 1, long(~0U) + 1);
    if (!closed) {
        rlimit limit{};
        const long last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? long(limit.rlim_cur) : 65536;
        for (long fd = first; fd < last; ++fd) {
            if (fd != keep && fd != alsoKeep)
                close(int(fd));
        }
    }
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) {
        if (fd != keep && fd != alsoKeep && null >= 0 && null != fd)
            dup2(null, fd);
    }
    if (null > 2 && null != keep && null != alsoKeep)
        close(null);
}

// Reads one byte from `fd`; false at its end.
bool readByte(int fd)
{
    char byte = 0;
    ssize_t size;
    do {
        size = read(fd, &byte, 1);
    } while (size < 0 && errno == EINTR);
    return size == 1;
}

void writeAll(int fd, const char* from, const char* to)
{
    while (from < to) {
        const ssize_t written = write(fd, from, size_t(to - from));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        from += written;
    }
}

// Writes one byte to `fd` (another process waits for it) and closes it.
void tell(int fd)
{
    const char byte = 1;
    writeAll(fd, &byte, &byte + 1);
    close(fd);
}

void markRun(int report, const char* text)
{
    char line[16];
    const size_t length = std::strlen(text);
    std::memcpy(line, text, length);
    line[length] = '\n';
    writeAll(report, line, line + length + 1);
}

// Children are reaped by the caller, whatever the program that made it
// did; the signals it waits for are blocked; a closed pipe is no end.
sigset_t waitHere()
{
    setDisposition(SIGPIPE, SIG_IGN);
    setDisposition(SIGCHLD, SIG_DFL);
    const sigset_t waited = guardSignals();
    sigprocmask(SIG_BLOCK, &waited, nullptr);
    return waited;
}

// The guard of `tool`, whose parent is the run's keeper `keeper`: once the
// keeper runs (a byte on `keeperUp`), the run is marked guarded and `ready`
// lets the tool go on. Its end in order (the tool's, or a stop's) it tells
// the keeper with a byte on `done` before it ends.
[[noreturn]] void guard(pid_t tool, int report, int ready, pid_t keeper, int graceMs, int keeperUp, int done)
{
    awaited.pid = tool;
    prctl(PR_SET_NAME, "run-guard");
    // A keeper that never runs: the tool never starts (its end of `ready`
    // closes), and the run ends with the keeper's failure.
    if (!readByte(keeperUp)) {
        close(ready);
        waitpid(tool, nullptr, __WALL);
        _exit(127);
    }
    close(keeperUp);
    markRun(report, guardedMark);
    tell(ready);
    closeAllBut(report, done);
    const sigset_t waited = waitHere();
    // The keeper's end (the death signal, or a parent other than it) stops
    // the run as SIGTERM does. The tool may have ended before this waits (a
    // SIGCHLD pending then goes with the disposition set above).
    bool stop = false;
    for (;;) {
        reapAll(heard);
        stop = stop || stopPending() || getppid() != keeper;
        if (stop || awaited.ended)
            break;
        const timespec second{1, 0};
        stop = isStop(sigtimedwait(&waited, nullptr, &second));
    }
    if (!stop) {
        tell(done);
        exitAs(awaited.status);
    }
    NotEnded left;
    StopRecord record;
    const bool all = endDescendants(graceMs, killBoundMs, &left, awaited.ended ? 0 : tool, nullptr, heard, &record);
    writeReport(report, record, all ? nullptr : &left);
    tell(done);
    exitAs(awaited.ended ? awaited.status : W_EXITCODE(0, SIGKILL));
}

// The keeper of the run whose guard is `guard`: the child of the launcher,
// a subreaper above the guard. It hands a stop (a stop signal, or the
// launcher's end) to the guard and ends as the guard did, once the guard
// has ended. A guard that ended without telling so on `done` (killed) left
// its run to the keeper, which ends whatever of it is left, as the guard
// would have.
[[noreturn]] void keeper(pid_t guard, int report, int keeperUp, int done, pid_t launcher, int graceMs)
{
    awaited.pid = guard;
    prctl(PR_SET_NAME, "run-keeper");
    tell(keeperUp);
    closeAllBut(report, done);
    const sigset_t waited = waitHere();
    bool stop = false;
    bool handed = false;
    for (;;) {
        reapAll(heard);
        if (awaited.ended)
            break;
        stop = stop || stopPending() || getppid() != launcher;
        if (stop && !handed) {
            kill(guard, SIGTERM);
            handed = true;
        }
        const timespec second{1, 0};
        stop = isStop(sigtimedwait(&waited, nullptr, &second)) || stop;
    }
    const int flags = fcntl(done, F_GETFL);
    if (flags >= 0)
        fcntl(done, F_SETFL, flags | O_NONBLOCK);
    if (!readByte(done)) {
        NotEnded left;
        StopRecord record;
        const bool all = endDescendants(graceMs, killBoundMs, &left, 0, nullptr, nullptr, &record);
        writeReport(report, record, all ? nullptr : &left);
    }
    exitAs(awaited.status);
}

// The tool runs without a guard, in the group it leads: the report says
// so, and everything is as it was before become().
void runUnguarded(int report, const sigset_t& before)
{
    prctl(PR_SET_PDEATHSIG, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    markRun(report, unguardedMark);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The same, the descriptors `unused` closed first.
void runUnguarded(int report, const sigset_t& before, std::initializer_list<int> unused)
{
    for (const int fd : unused)
        close(fd);
    runUnguarded(report, before);
}

// In the tool's process: waits until its guard (the parent, `guardPid`)
// runs, then dies with it. A guard that ended before (the program run
// again failed after its exec) ends the tool before it started.
void waitForTheGuard(int ready, pid_t guardPid)
{
    char go = 0;
    ssize_t size;
    do {
        size = read(ready, &go, 1);
    } while (size < 0 && errno == EINTR);
    close(ready);
    if (size == 1) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == guardPid)
            return;
    }
    static const char text[] = "terrant: the run's guard did not start; the tool was not started.\n";
    writeAll(2, text, text + sizeof text - 1);
    _exit(127);
}

// A fork without fork handlers: the child of a program with threads only
// runs system calls.
pid_t forkHere()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return _Fork();
#else
    return fork();
#endif
}

// In the keeper's child, which becomes the run's guard: forks the process
// that becomes the tool and returns in it once the guard runs; never
// returns in the guard. The keeper's end stops the run (the death signal);
// one that has already ended ends this process. Without a process for the
// tool the run is marked unguarded and this process runs the tool.
void becomeGuard(int report, pid_t keeperPid, int graceMs, int keeperUp, int done, const sigset_t& before)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != keeperPid)
        _exit(127);
    int ready[2];
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || pipe2(ready, O_CLOEXEC) != 0) {
        runUnguarded(report, before, {keeperUp, done});
        return;
    }
    const pid_t self = getpid();
    const pid_t tool = forkHere();
    if (tool < 0) {
        runUnguarded(report, before, {ready[0], ready[1], keeperUp, done});
        return;
    }
    if (tool == 0) {
        close(ready[1]);
        close(keeperUp);
        close(done);
        setpgid(0, 0);
        waitForTheGuard(ready[0], self);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    close(ready[0]);
    // Whichever of the two comes first makes the tool's group.
    setpgid(tool, tool);
    char toolText[24], reportText[24], readyText[24], keeperText[24], graceText[24], upText[24], doneText[24];
    putNumber(toolText, tool);
    putNumber(reportText, report);
    putNumber(readyText, ready[1]);
    putNumber(keeperText, keeperPid);
    putNumber(graceText, graceMs);
    putNumber(upText, keeperUp);
    putNumber(doneText, done);
    const char* again = guardProgram();
    if (again && fcntl(report, F_SETFD, 0) == 0 && fcntl(ready[1], F_SETFD, 0) == 0
        && fcntl(keeperUp, F_SETFD, 0) == 0 && fcntl(done, F_SETFD, 0) == 0) {
        char* const arguments[] = {const_cast<char*>(guardName), toolText, reportText, readyText, keeperText,
                                   graceText, upText, doneText, nullptr};
        execve(again, arguments, environ);
    }
    guard(tool, report, ready[1], keeperPid, graceMs, keeperUp, done);
}

} // namespace

void setGuardProgram(const char* path)
{
    program.store(path);
}

const char* guardProgram()
{
    return program.load();
}

int openHandle(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

int sendTo(int handle, pid_t pid, int signal)
{
    if (handle >= 0)
        return int(syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0));
    return kill(pid, signal);
}

void become(int report, pid_t launcher, int graceMs)
{
    const sigset_t waited = guardSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &waited, &before);
    setpgid(0, 0);
    int keeperUp[2], done[2];
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || pipe2(keeperUp, O_CLOEXEC) != 0) {
        runUnguarded(report, before);
        return;
    }
    if (pipe2(done, O_CLOEXEC) != 0) {
        runUnguarded(report, before, {keeperUp[0], keeperUp[1]});
        return;
    }
    // Sent when the thread that started the run ends (with its program).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t self = getpid();
    const pid_t guard = forkHere();
    if (guard < 0) {
        runUnguarded(report, before, {keeperUp[0], keeperUp[1], done[0], done[1]});
        return;
    }
    if (guard == 0) {
        close(keeperUp[1]);
        close(done[0]);
        becomeGuard(report, self, graceMs, keeperUp[0], done[1], before);
        return;
    }
    close(keeperUp[0]);
    close(done[1]);
    char guardText[24], reportText[24], upText[24], doneText[24], launcherText[24], graceText[24];
    putNumber(guardText, guard);
    putNumber(reportText, report);
    putNumber(upText, keeperUp[1]);
    putNumber(doneText, done[0]);
    putNumber(launcherText, launcher);
    putNumber(graceText, graceMs);
    const char* again = guardProgram();
    if (again && fcntl(report, F_SETFD, 0) == 0 && fcntl(keeperUp[1], F_SETFD, 0) == 0
        && fcntl(done[0], F_SETFD, 0) == 0) {
        char* const arguments[] = {const_cast<char*>(keeperName), guardText, reportText, upText, doneText,
                                   launcherText, graceText, nullptr};
        execve(again, arguments, environ);
    }
    keeper(guard, report, keeperUp[1], done[0], launcher, graceMs);
}

bool endDescendants(int graceMs, int boundMs, NotEnded* left, pid_t child, const SystemCalls* given,
                    void (*reaped)(pid_t, int), StopRecord* record)
{
    StopRecord unused;
    StopRecord& noted = record ? *record : unused;
    noted = StopRecord();
    const SystemCalls calls = given ? *given : SystemCalls();
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    Tree tree(calls.proc ? calls.proc : "/proc");
    // The caller's own child, not yet reaped, is safe to signal by its id:
    // it is signalled when the scan did not reach it.
    const auto signalAll = [&tree, &calls, &child](int number) {
        bool reached = false;
        if (tree.scan()) {
            tree.forEachRunning([&](pid_t pid) {
                reached = reached || pid == child;
                tree.send(pid, number, calls);
            });
        }
        if (child > 0 && !reached)
            calls.send ? calls.send(child, number) : kill(child, number);
    };

    const long asked = nowMs();
    const auto allEnded = [&] {
        if (!reapAll(reaped, &child))
            return false;
        noted.endedAfterMs = nowMs() - asked;
        return true;
    };
    signalAll(SIGTERM);
    for (;;) {
        if (allEnded())
            return true;
        if (nowMs() - asked >= graceMs)
            break;
        pauseFor(pauseMs);
    }
    noted.killed = true;
    const long killing = nowMs();
    for (;;) {
        signalAll(SIGKILL);
        if (allEnded())
            return true;
        if (nowMs() - killing >= boundMs)
            break;
        pauseFor(pauseMs);
    }
    if (left) {
        if (tree.scan()) {
            tree.forEachRunning([&tree, left](pid_t pid) {
                if (left->count < namedMax) {
                    Stat stat;
                    left->pids[left->count] = pid;
                    if (readStat(tree.procFolder(), pid, &stat))
                        std::memcpy(left->names[left->count], stat.name, sizeof stat.name);
                }
                ++left->count;
            });
        }
        // Children are left (no ECHILD): those the scan did not read, and at
        // least one when it read none.
        left->unseen = std::max(tree.unseenChildren(), 0);
        if (left->count == 0 && left->unseen == 0)
            left->unseen = 1;
    }
    return false;
}

void writeReport(int fd, const StopRecord& record, const NotEnded* given)
{
    char text[96 + namedMax * 48];
    std::memcpy(text, "stop ", 5);
    char* out = putNumber(text + 5, record.killed ? 1 : 0);
    *out++ = ' ';
    out = putNumber(out, record.endedAfterMs);
    *out++ = '\n';
    if (!given) {
        writeAll(fd, text, out);
        return;
    }
    const NotEnded& left = *given;
    out = putNumber(out, left.count);
    *out++ = ' ';
    out = putNumber(out, left.unseen);
    *out++ = '\n';
    for (int i = 0; i < left.count && i < namedMax; ++i) {
        out = putNumber(out, left.pids[i]);
        *out++ = ' ';
        for (const char* name = left.names[i]; *name; ++name)
            *out++ = *name == '\n' ? '?' : *name;
        *out++ = '\n';
    }
    writeAll(fd, text, out);
}

} // namespace run_guard

namespace {

// The program run again as a guard (run_guard::become) is one before its
// main: glibc hands the arguments to the program's constructors.
__attribute__((constructor)) void runAsGuardWhenAsked(int argc, char** argv, char**)
{
    if (!argv || !argv[0])
        return;
    const bool guard = argc == 8 && std::strcmp(argv[0], run_guard::guardName) == 0;
    const bool keeper = argc == 7 && std::strcmp(argv[0], run_guard::keeperName) == 0;
    if (!guard && !keeper)
        return;
    long numbers[7];
    for (int i = 1; i < argc; ++i) {
        if (!run_guard::getNumber(argv[i], &numbers[i - 1]))
            _exit(127);
    }
    if (guard)
        run_guard::guard(pid_t(numbers[0]), int(numbers[1]), int(numbers[2]), pid_t(numbers[3]), int(numbers[4]),
                         int(numbers[5]), int(numbers[6]));
    run_guard::keeper(pid_t(numbers[0]), int(numbers[1]), int(numbers[2]), int(numbers[3]), pid_t(numbers[4]),
                      int(numbers[5]));
}

} // namespace

#else

namespace run_guard {
void setGuardProgram(const char*) {}
const char* guardProgram()
{
    return nullptr;
}
int openHandle(pid_t)
{
    return -1;
}
int sendTo(int, pid_t, int)
{
    return -1;
}
void become(int, pid_t, int) {}
bool endDescendants(int, int, NotEnded*, pid_t, const SystemCalls*, void (*)(pid_t, int), StopRecord*)
{
    return false;
}
void writeReport(int, const StopRecord&, const NotEnded*) {}
} // namespace run_guard

#endif
