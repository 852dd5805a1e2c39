#pragma once

#include <sys/types.h>

#include <vector>

// The guard of a run (Linux): a process between this program and a tool it
// starts (ChildProcess), the child subreaper of the tool, so that every
// process the tool starts stays below it whatever group or session it moves
// to (an orphan comes back to it). A stop (SIGTERM, SIGINT or SIGHUP to the
// guard, or the end of the thread that started it) asks every process below
// it to end (SIGTERM), kills what is left after the grace (SIGKILL) and
// reaps them all; the guard then ends as the tool did and only then, so the
// run's end is heard once nothing of it runs. What it could not end it
// names in its report, and it counts what it could not see. A tool that
// ends by itself ends its guard at once: what it left runs on (and comes
// to the launcher, which reaps it once it ends).
//
// The program that starts runs is the child subreaper of its guards while
// it has runs (Adoptions.h): a guard that ends without ending its run (a
// SIGKILL) leaves its children to it. The guard names them on the report
// channel as they come (the tool, then each orphan that comes to it), so
// that the launcher can tell them from other processes it adopts and end
// them (endOrphans).
//
// The guard starts as the child QProcess forks from a program with
// threads, so everything the guard runs is system calls: nothing allocates
// or takes a lock (what only the launcher calls, listChildren and
// endOrphans, does). It forks the tool, then runs the program again (guardProgram())
// as the guard alone, so that it keeps no copy of the program's memory, or
// goes on where it is when that fails. The tool starts only once the guard
// runs: one that never does (the program run again failed after all) ends
// the tool before it started, and the run ends with that failure.
namespace run_guard {

// After the grace, how long the guard goes on killing before it names
// what is left.
constexpr int killBoundMs = 2000;

// The lines of the report channel, each a word and its values: "tool <pid>
// <start>" (the tool's process, its start time as /proc gives it),
// "guarded" once the guard runs, or "unguarded" where the tool runs
// without a guard (its own group leader; ending its group ends it), "child
// <pid> <start>" for each other process that came to the guard, the
// report of a stop (writeReport), and "end" when the guard ends in order.
constexpr char toolMark[] = "tool";
constexpr char guardedMark[] = "guarded";
constexpr char unguardedMark[] = "unguarded";
constexpr char childMark[] = "child";
constexpr char endMark[] = "end";

// A process of a run: its id and its start time (clock ticks since boot).
struct Member {
    long pid = 0;
    unsigned long long start = 0;
};

// A process as /proc/<pid>/stat gives it.
struct ProcessStat {
    pid_t parent = 0;
    pid_t group = 0;
    char state = 0;   // 'Z' or 'X': ended, not yet reaped
    unsigned long long start = 0;
    char name[17] = {};
};

constexpr int namedMax = 16;
// The processes a stop could not end.
struct NotEnded {
    int count = 0;    // all that were seen; the first namedMax are named
    int unseen = 0;   // below the guard but hidden from it (hidepid, another user's); at least
    long pids[namedMax] = {};
    char names[namedMax][17] = {};
};

// How a stop went, by the clock of the process that made it.
struct StopRecord {
    bool killed = false;     // the grace ran out: what was left got SIGKILL
    long endedAfterMs = -1;  // from the request to the end of the last process; -1: some are left
};

// Sends a signal to a process: 0, or -1 with errno.
using Sender = int (*)(pid_t pid, int signal);

// What endDescendants takes from the system; unset parts are the system's.
struct SystemCalls {
    const char* proc = "/proc";
    // A pidfd of a process, or -1 with errno.
    int (*openHandle)(pid_t pid) = nullptr;
    // Replaces the signal through the pidfd (or kill without one).
    Sender send = nullptr;
};

// The program run again as the guard: "/proc/self/exe" until set; null
// keeps the guard in the forked child. Read at each start.
void setGuardProgram(const char* path);
const char* guardProgram();

// A pidfd of `pid` (close-on-exec), or -1 with errno.
int openHandle(pid_t pid);
// Sends `signal` through `handle`, or to `pid` where there is none (-1):
// 0, or -1 with errno.
int sendTo(int handle, pid_t pid, int signal);

// Reads /proc/<pid>/stat (below `proc`, "/proc" when null); false when
// the process is gone or cannot be read.
bool readProcessStat(pid_t pid, ProcessStat* out, const char* proc = nullptr);

// The children of `pid`'s main thread (where orphans come) as /proc lists
// them; false when the list cannot be read.
bool listChildren(pid_t pid, std::vector<pid_t>* out);

// Called in the child QProcess forked, before the exec: the child becomes
// the guard, forks the process that becomes the tool and returns in that
// one once the guard runs (its own group leader, its signal mask as it
// was); it never returns in the guard. `report` (open in the child)
// receives the lines of the run (toolMark, guardedMark, childMark, the
// report of a stop, endMark); `launcher` is the program that started the
// run, whose end stops it. Without a process for the tool, or where no
// subreaper can be set, it marks the run unguarded and returns in the
// process that then runs the tool.
void become(int report, pid_t launcher, int graceMs);

// Ends every process below the calling one, which is their child
// subreaper: SIGTERM to each, SIGKILL to each that has not ended after
// `graceMs` until none is left or `boundMs` more have passed; every ended
// one is reaped. Returns whether none is left; `left` names those that are
// and counts those it could not see. `child`, a child of the caller not
// yet reaped (0: none), is signalled whatever /proc shows; a process is
// otherwise signalled through a pidfd once seen still below the caller,
// so that no other process that took a gone one's id is reached.
// `reaped` hears of each child reaped with its status; `record`, when
// given, how the stop went.
bool endDescendants(int graceMs, int boundMs, NotEnded* left, pid_t child = 0,
                    const SystemCalls* calls = nullptr, void (*reaped)(pid_t pid, int status) = nullptr,
                    StopRecord* record = nullptr);

// Ends what is left of a run whose guard has gone without ending it, in
// the child subreaper the guard's children came to (the caller): a process
// of the run is one of `members`, one of the caller's children in the
// process group `group` (the tool's; 0: none), or a process below one of
// them. Each is asked and then killed as endDescendants does, and those
// that are the caller's children are reaped by their ids: no other child
// of the caller is waited for or signalled. Returns whether none is left;
// `left` names those that are. Not for a forked child: it allocates.
bool endOrphans(const Member* members, int count, pid_t group, int graceMs, int boundMs, NotEnded* left,
                StopRecord* record = nullptr, const SystemCalls* calls = nullptr);

// The report of a stop: a line "stop <killed> <endedAfterMs>" (0 or 1;
// -1 when some are left), and where some are, a line "<count> <unseen>"
// of the processes not ended, then "<pid> <name>" for each named one.
// Written without blocking; a report that does not fit is cut.
void writeReport(int fd, const StopRecord& record, const NotEnded* left);

} // namespace run_guard
