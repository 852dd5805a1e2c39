#pragma once

#include <sys/types.h>

// The guard of a run (Linux): a process between this program and a tool it
// starts (ChildProcess), the child subreaper of the tool, so that every
// process the tool starts stays below it whatever group or session it moves
// to (an orphan comes back to it). A stop (SIGTERM, SIGINT or SIGHUP to the
// guard, or the end of the thread that started it) asks every process below
// it to end (SIGTERM), kills what is left after the grace (SIGKILL) and
// reaps them all; the guard then ends as the tool did and only then, so the
// run's end is heard once nothing of it runs. What it could not end it
// names in its report, and it counts what it could not see. A tool that
// ends by itself ends its guard at once: what it left runs on. The tool
// dies with its guard (its death signal).
//
// Between the launcher and the guard stands the guard's keeper, a
// subreaper too: it hands a stop to the guard and ends as the guard did. A
// guard that ends without telling its keeper that its run is over (a
// SIGKILL) leaves what is left of the run to the keeper, which ends it as
// the guard would have; a keeper that ends first stops the run (the
// guard's death signal).
//
// The keeper starts as the child QProcess forks from a program with
// threads, so everything here is system calls: nothing allocates or takes
// a lock. It forks the guard, which forks the tool; both run the program
// again (guardProgram()) as keeper and guard alone, so that they keep no
// copy of the program's memory, or go on where they are when that fails.
// The tool starts only once both run: one that never does (the program run
// again failed after all) ends the tool before it started, and the run
// ends with that failure.
namespace run_guard {

// After the grace, how long the guard goes on killing before it names
// what is left.
constexpr int killBoundMs = 2000;

// The first line of the report channel: the run has a guard, or its tool
// runs without one (its own group leader; ending its group ends it).
constexpr char guardedMark[] = "guarded";
constexpr char unguardedMark[] = "unguarded";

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

// Called in the child QProcess forked, before the exec: forks the guard,
// which forks the process that becomes the tool, and returns in that one
// once keeper and guard run (its own group leader, its signal mask as it
// was); the child itself becomes the keeper and never returns, nor does
// the guard. `report` (open in the child) receives the mark of the run
// (guardedMark, unguardedMark) and the report of a stop; `launcher` is the
// program that started the run, whose end stops it. Without a process for
// the tool, or where no subreaper can be set, it marks the run unguarded
// and returns in the process that then runs the tool.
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

// The report of a stop: a line "stop <killed> <endedAfterMs>" (0 or 1;
// -1 when some are left), and where some are, a line "<count> <unseen>"
// of the processes not ended, then "<pid> <name>" for each named one.
// Written without blocking; a report that does not fit is cut.
void writeReport(int fd, const StopRecord& record, const NotEnded* left);

} // namespace run_guard
