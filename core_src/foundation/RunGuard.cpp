#include "foundation/RunGuard.h"

#ifdef __linux__

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif
#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_close_range
#define SYS_close_range 436
#endif
#ifndef F_GETPIPE_SZ
#define F_GETPIPE_SZ 1032
#endif

extern char** environ;

namespace run_guard {
namespace {

// The first argument of the program run again as a guard.
const char guardName[] = "terrant-run-guard";
std::atomic<const char*> program{"/proc/self/exe"};
constexpr long pidLimit = 4194304;   // the kernel's largest process id, plus one
constexpr int pauseMs = 10;
// How often the guard looks for processes that came to it.
constexpr int lookMs = 100;
// The room a line of the guard's keeps free in the report channel, for the
// report of a stop and the end.
constexpr int reportRoom = 1024;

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

char* putUnsigned(char* out, unsigned long long value)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return out;
}

char* putNumber(char* out, long value)
{
    if (value >= 0)
        return putUnsigned(out, static_cast<unsigned long long>(value));
    *out++ = '-';
    return putUnsigned(out, 0ULL - static_cast<unsigned long long>(value));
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

// Opens the folder of the processes (/proc, or a stand-in of a test's); -1
// when it cannot.
int openProc(const char* path = "/proc")
{
    return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Reads /proc/<pid>/stat below the open /proc `proc`; false when the
// process is gone.
bool readStat(int proc, pid_t pid, ProcessStat* out)
{
    char path[32];
    std::memcpy(putNumber(path, pid), "/stat", 6);
    const int fd = openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[1024];
    ssize_t size;
    do {
        size = read(fd, text, sizeof text - 1);
    } while (size < 0 && errno == EINTR);
    close(fd);
    if (size <= 0)
        return false;
    text[size] = '\0';
    // "pid (name) state ppid pgrp ... starttime ..."; the name may hold
    // anything.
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
    // The fields after the state: the parent (1), the group (2), the start
    // time (19).
    for (int index = 1; index <= 19; ++index) {
        while (*field == ' ')
            ++field;
        if (*field == '-')
            ++field;
        unsigned long long value = 0;
        bool digits = false;
        for (; *field >= '0' && *field <= '9'; ++field, digits = true)
            value = value * 10 + unsigned(*field - '0');
        if (!digits)
            return false;
        if (index == 1)
            out->parent = pid_t(value);
        else if (index == 2)
            out->group = pid_t(value);
        else if (index == 19)
            out->start = value;
    }
    return true;
}

bool ended(char state)
{
    return state == 'Z' || state == 'X';
}

// Calls `what(pid)` for each child of `pid` (its only thread's, or its
// main thread's: where orphans come) that /proc lists; false when the
// list cannot be read.
template <typename What>
bool forEachChildOf(int proc, pid_t pid, What what)
{
    char path[64];
    char* end = putNumber(path, pid);
    std::memcpy(end, "/task/", 6);
    end = putNumber(end + 6, pid);
    std::memcpy(end, "/children", 10);
    const int fd = proc < 0 ? -1 : openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    long number = 0;
    bool digits = false;
    for (;;) {
        const ssize_t size = read(fd, text, sizeof text);
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0) {
            close(fd);
            return false;
        }
        // A number may go on in the next piece.
        for (ssize_t i = 0; i < size; ++i) {
            if (text[i] >= '0' && text[i] <= '9') {
                number = number * 10 + (text[i] - '0');
                digits = true;
            } else if (digits) {
                what(pid_t(number));
                number = 0;
                digits = false;
            }
        }
        if (size == 0)
            break;
    }
    close(fd);
    if (digits)
        what(pid_t(number));
    return true;
}

// A process the last scan read.
struct Entry {
    pid_t pid;
    pid_t parent;
    pid_t group;
    char state;
    unsigned long long start;
};

// The processes of the system with their parents, and which of them are
// of the run (below a root); kept in memory of its own (mapped, not
// allocated).
class Tree
{
public:
    explicit Tree(const char* procPath)
    {
        self = getpid();
        proc = openProc(procPath);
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

    // Reads every process and marks the roots (`isRoot(entry)`; this one
    // too with `withSelf`) and those below them; false when /proc cannot
    // be read.
    template <typename Root>
    bool scan(Root isRoot, bool withSelf)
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
                ProcessStat stat;
                if (!getNumber(record + 19, &pid) || pid >= pidLimit || !readStat(proc, pid_t(pid), &stat))
                    continue;
                if (count == capacity && !grow())
                    return false;
                entries[count++] = Entry{pid_t(pid), stat.parent, stat.group, stat.state, stat.start};
            }
        }
        if (withSelf)
            mark(self);
        for (size_t i = 0; i < count; ++i) {
            if (isRoot(entries[i]))
                mark(entries[i].pid);
        }
        // An orphan's parent is a root; a process may be read before its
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

    // Calls `what(entry)` for each marked process but this one, ended or not.
    template <typename What>
    void forEachMarked(What what) const
    {
        for (size_t i = 0; i < count; ++i) {
            if (entries[i].pid != self && marked(entries[i].pid))
                what(entries[i]);
        }
    }

    // The same for those that have not ended.
    template <typename What>
    void forEachRunning(What what) const
    {
        forEachMarked([&what](const Entry& entry) {
            if (!ended(entry.state))
                what(entry);
        });
    }

    // Sends `number` to the process if it is still the one the scan read
    // (its start time), has not ended and is still below a marked one or
    // this one: a process that took the id of a gone one is not (its pidfd
    // then names it alone). Without a pidfd (none in this kernel, or
    // refused) the check alone stands before the kill.
    bool send(const Entry& entry, int number, const SystemCalls& calls) const
    {
        const int fd = calls.openHandle ? calls.openHandle(entry.pid) : openHandle(entry.pid);
        if (fd < 0 && errno == ESRCH)
            return false;
        ProcessStat now;
        const bool same = readStat(proc, entry.pid, &now) && !ended(now.state) && now.start == entry.start
                          && (marked(now.parent) || now.parent == self);
        int result = -1;
        if (same)
            result = calls.send ? calls.send(entry.pid, number) : sendTo(fd, entry.pid, number);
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
        int unseen = 0;
        if (!forEachChildOf(proc, self, [&](pid_t pid) { unseen += seen(pid) ? 0 : 1; }))
            return -1;
        return unseen;
    }

    int procFolder() const { return proc; }
    pid_t own() const { return self; }

private:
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

// Ends the marked processes of `tree`: SIGTERM to each, SIGKILL to each
// that has not ended after `graceMs` until `allReaped()` or `boundMs`
// more have passed; what is left it names in `left`. `scan()` marks them
// anew; `child` (0: none), a child of the caller not yet reaped, is
// signalled whatever /proc shows; `allReaped` may set it to 0.
template <typename Scan, typename Reap, typename Pause>
bool endMarked(Tree& tree, const SystemCalls& calls, const pid_t& child, int graceMs, int boundMs, NotEnded* left,
               StopRecord& noted, Scan scan, Reap allReaped, Pause pause)
{
    const auto signalAll = [&](int number) {
        bool reached = false;
        if (scan()) {
            tree.forEachRunning([&](const Entry& entry) {
                reached = reached || entry.pid == child;
                tree.send(entry, number, calls);
            });
        }
        if (child > 0 && !reached)
            calls.send ? calls.send(child, number) : kill(child, number);
    };

    const long asked = nowMs();
    const auto allEnded = [&] {
        if (!allReaped())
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
        pause();
    }
    noted.killed = true;
    const long killing = nowMs();
    for (;;) {
        signalAll(SIGKILL);
        if (allEnded())
            return true;
        if (nowMs() - killing >= boundMs)
            break;
        pause();
    }
    if (left && scan()) {
        tree.forEachRunning([&tree, left](const Entry& entry) {
            if (left->count < namedMax) {
                ProcessStat stat;
                left->pids[left->count] = entry.pid;
                if (readStat(tree.procFolder(), entry.pid, &stat))
                    std::memcpy(left->names[left->count], stat.name, sizeof stat.name);
            }
            ++left->count;
        });
    }
    return false;
}

// The child whose end the guard waits for (the tool) and that end.
struct Awaited {
    pid_t pid = 0;
    int status = 0;
    bool ended = false;
};
Awaited awaited;

// The processes that came to the guard and were named on the report
// channel: a bit for each process id, cleared when the guard reaps it.
unsigned char* named = nullptr;

bool isNamed(pid_t pid)
{
    return named && pid > 0 && pid < pidLimit && (named[pid / 8] >> (pid % 8) & 1);
}

void setNamed(pid_t pid, bool on)
{
    if (!named || pid <= 0 || pid >= pidLimit)
        return;
    const auto bit = static_cast<unsigned char>(1 << (pid % 8));
    named[pid / 8] = static_cast<unsigned char>(on ? named[pid / 8] | bit : named[pid / 8] & ~bit);
}

void heard(pid_t pid, int status)
{
    setNamed(pid, false);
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

// Every descriptor goes but `keep`; the standard ones lead to /dev/null.
void closeAllBut(int keep)
{
    const int first = 3;
    // Closes [from, to) where it is not empty.
    const auto closeRange = [](int from, long to) {
        return from >= to || syscall(SYS_close_range, unsigned(from), unsigned(to - 1), 0) == 0;
    };
    const long all = long(~0U) + 1;
    const bool closed = keep < first ? closeRange(first, all) : closeRange(first, keep) && closeRange(keep + 1, all);
    if (!closed) {
        rlimit limit{};
        const long last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? long(limit.rlim_cur) : 65536;
        for (long fd = first; fd < last; ++fd) {
            if (fd != keep)
                close(int(fd));
        }
    }
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) {
        if (fd != keep && null >= 0 && null != fd)
            dup2(null, fd);
    }
    if (null > 2 && null != keep)
        close(null);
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

void writeLine(int report, const char* text)
{
    char line[16];
    const size_t length = std::strlen(text);
    std::memcpy(line, text, length);
    line[length] = '\n';
    writeAll(report, line, line + length + 1);
}

// Writes "<word> <pid> <start>" for the process `pid` on the report
// channel, in one piece, where that leaves the channel's room for the end
// of the report (`room`); false when it is not written.
bool nameProcess(int report, int proc, const char* word, pid_t pid, int room)
{
    ProcessStat stat;
    if (!readStat(proc, pid, &stat))
        return false;
    char line[64];
    const size_t length = std::strlen(word);
    std::memcpy(line, word, length);
    line[length] = ' ';
    char* end = putNumber(line + length + 1, pid);
    *end++ = ' ';
    end = putUnsigned(end, stat.start);
    *end++ = '\n';
    const int size = fcntl(report, F_GETPIPE_SZ);
    int queued = 0;
    if (room > 0 && size > 0 && ioctl(report, FIONREAD, &queued) == 0 && size - queued < int(end - line) + room)
        return false;
    ssize_t written;
    do {
        written = write(report, line, size_t(end - line));
    } while (written < 0 && errno == EINTR);
    return written == end - line;
}

// Names on the report channel each child of the guard not yet named (what
// came to it), so that the launcher knows them should the guard go first.
void nameNewChildren(int report, int proc)
{
    forEachChildOf(proc, getpid(), [&](pid_t pid) {
        if (!isNamed(pid) && nameProcess(report, proc, childMark, pid, reportRoom))
            setNamed(pid, true);
    });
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

// The guard of `tool`, whose parent is `launcher`: the run is marked
// guarded and `ready` lets the tool go on. It ends with "end" on the
// report channel when it ends in order (the tool's end, or a stop's).
[[noreturn]] void guard(pid_t tool, int report, int ready, pid_t launcher, int graceMs)
{
    awaited.pid = tool;
    prctl(PR_SET_NAME, "run-guard");
    writeLine(report, guardedMark);
    tell(ready);
    closeAllBut(report);
    const sigset_t waited = waitHere();
    const int proc = openProc();
    void* bits = mmap(nullptr, pidLimit / 8, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    named = bits == MAP_FAILED ? nullptr : static_cast<unsigned char*>(bits);
    setNamed(tool, true);
    // The launcher's end (the death signal, or a parent other than it)
    // stops the run as SIGTERM does. The tool may have ended before this
    // waits (a SIGCHLD pending then goes with the disposition set above).
    bool stop = false;
    for (;;) {
        reapAll(heard);
        stop = stop || stopPending() || getppid() != launcher;
        if (stop || awaited.ended)
            break;
        nameNewChildren(report, proc);
        const timespec look{0, long(lookMs) * 1000000};
        stop = isStop(sigtimedwait(&waited, nullptr, &look));
    }
    if (!stop) {
        // What the tool left comes to the launcher, which reaps it.
        nameNewChildren(report, proc);
        writeLine(report, endMark);
        exitAs(awaited.status);
    }
    NotEnded left;
    StopRecord record;
    const bool all = endDescendants(graceMs, killBoundMs, &left, awaited.ended ? 0 : tool, nullptr, heard, &record);
    writeReport(report, record, all ? nullptr : &left);
    writeLine(report, endMark);
    exitAs(awaited.ended ? awaited.status : W_EXITCODE(0, SIGKILL));
}

// The tool runs without a guard, in the group it leads: the report says
// so, and everything is as it was before become().
void runUnguarded(int report, const sigset_t& before, std::initializer_list<int> unused = {})
{
    for (const int fd : unused)
        close(fd);
    prctl(PR_SET_PDEATHSIG, 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    writeLine(report, unguardedMark);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// In the tool's process: waits until its guard (the parent, `guardPid`)
// runs. A guard that ended before (the program run again failed after its
// exec) ends the tool before it started. A guard that goes later leaves
// the tool to the launcher, which ends it.
void waitForTheGuard(int ready, pid_t guardPid)
{
    char go = 0;
    ssize_t size;
    do {
        size = read(ready, &go, 1);
    } while (size < 0 && errno == EINTR);
    close(ready);
    if (size == 1 && getppid() == guardPid)
        return;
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

bool readProcessStat(pid_t pid, ProcessStat* out, const char* procPath)
{
    const int proc = openProc(procPath ? procPath : "/proc");
    if (proc < 0)
        return false;
    const bool read = readStat(proc, pid, out);
    close(proc);
    return read;
}

bool listChildren(pid_t pid, std::vector<pid_t>* out)
{
    out->clear();
    const int proc = openProc();
    const bool read = forEachChildOf(proc, pid, [out](pid_t child) { out->push_back(child); });
    if (proc >= 0)
        close(proc);
    return read;
}

void become(int report, pid_t launcher, int graceMs)
{
    const sigset_t waited = guardSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &waited, &before);
    setpgid(0, 0);
    int ready[2];
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || pipe2(ready, O_CLOEXEC) != 0) {
        runUnguarded(report, before);
        return;
    }
    // Sent when the thread that started the run ends (with its program).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != launcher)
        _exit(127);
    const pid_t self = getpid();
    const pid_t tool = forkHere();
    if (tool < 0) {
        runUnguarded(report, before, {ready[0], ready[1]});
        return;
    }
    if (tool == 0) {
        close(ready[1]);
        setpgid(0, 0);
        waitForTheGuard(ready[0], self);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    close(ready[0]);
    // Whichever of the two comes first makes the tool's group.
    setpgid(tool, tool);
    // The launcher knows the tool before the guard runs: should the guard
    // never run, or go, the tool comes to the launcher.
    const int proc = openProc();
    nameProcess(report, proc, toolMark, tool, 0);
    if (proc >= 0)
        close(proc);
    char toolText[24], reportText[24], readyText[24], launcherText[24], graceText[24];
    putNumber(toolText, tool);
    putNumber(reportText, report);
    putNumber(readyText, ready[1]);
    putNumber(launcherText, launcher);
    putNumber(graceText, graceMs);
    const char* again = guardProgram();
    if (again && fcntl(report, F_SETFD, 0) == 0 && fcntl(ready[1], F_SETFD, 0) == 0) {
        char* const arguments[] = {const_cast<char*>(guardName), toolText, reportText, readyText, launcherText,
                                   graceText, nullptr};
        execve(again, arguments, environ);
    }
    guard(tool, report, ready[1], launcher, graceMs);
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
    const pid_t self = tree.own();
    const bool all = endMarked(
        tree, calls, child, graceMs, boundMs, left, noted,
        [&tree, self] { return tree.scan([self](const Entry& entry) { return entry.pid == self; }, true); },
        [reaped, &child] { return reapAll(reaped, &child); }, [] { pauseFor(pauseMs); });
    if (!all && left) {
        // Children are left (no ECHILD): those the scan did not read, and at
        // least one when it read none.
        left->unseen = std::max(tree.unseenChildren(), 0);
        if (left->count == 0 && left->unseen == 0)
            left->unseen = 1;
    }
    return all;
}

bool endOrphans(const Member* members, int count, pid_t group, int graceMs, int boundMs, NotEnded* left,
                StopRecord* record, const SystemCalls* given)
{
    StopRecord unused;
    StopRecord& noted = record ? *record : unused;
    noted = StopRecord();
    const SystemCalls calls = given ? *given : SystemCalls();
    Tree tree(calls.proc ? calls.proc : "/proc");
    const pid_t self = tree.own();
    // The processes of the run seen so far: the named ones, then all that
    // were found below them, so that one whose parent ends is still known
    // when it comes to this one.
    std::unordered_map<pid_t, unsigned long long> known;
    for (int i = 0; i < count; ++i)
        known.emplace(pid_t(members[i].pid), members[i].start);
    const auto scan = [&] {
        const bool read = tree.scan(
            [&](const Entry& entry) {
                const auto found = known.find(entry.pid);
                if (found != known.end())
                    return found->second == entry.start;
                return group > 0 && entry.parent == self && entry.group == group;
            },
            false);
        if (read)
            tree.forEachMarked([&known](const Entry& entry) { known[entry.pid] = entry.start; });
        return read;
    };
    // This one's ended children of the run are reaped by their ids: each is
    // one the scan just found (no one else waits for it).
    const auto allReaped = [&] {
        if (!scan())
            return false;
        bool running = false;
        tree.forEachMarked([&](const Entry& entry) {
            if (!ended(entry.state))
                running = true;
            else if (entry.parent == self)
                waitpid(entry.pid, nullptr, WNOHANG);
        });
        return !running;
    };
    const pid_t none = 0;
    const bool all = endMarked(tree, calls, none, graceMs, boundMs, left, noted, scan, allReaped, [] {
        const timespec pause{0, long(pauseMs) * 1000000};
        nanosleep(&pause, nullptr);
    });
    if (!all && left && left->count == 0)
        left->unseen = 1;
    return all;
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
    if (!argv || !argv[0] || argc != 6 || std::strcmp(argv[0], run_guard::guardName) != 0)
        return;
    long numbers[5];
    for (int i = 1; i < argc; ++i) {
        if (!run_guard::getNumber(argv[i], &numbers[i - 1]))
            _exit(127);
    }
    run_guard::guard(pid_t(numbers[0]), int(numbers[1]), int(numbers[2]), pid_t(numbers[3]), int(numbers[4]));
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
bool readProcessStat(pid_t, ProcessStat*, const char*)
{
    return false;
}
bool listChildren(pid_t, std::vector<pid_t>* out)
{
    out->clear();
    return false;
}
void become(int, pid_t, int) {}
bool endDescendants(int, int, NotEnded*, pid_t, const SystemCalls*, void (*)(pid_t, int), StopRecord*)
{
    return false;
}
bool endOrphans(const Member*, int, pid_t, int, int, NotEnded*, StopRecord*, const SystemCalls*)
{
    return false;
}
void writeReport(int, const StopRecord&, const NotEnded*) {}
} // namespace run_guard

#endif
