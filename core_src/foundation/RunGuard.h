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
// names in its report. A tool that ends by itself ends its guard at once:
// what it left runs on.
//
// The guard starts in the child QProcess forks from a program with threads,
// so everything here is system calls: nothing allocates or takes a lock.
// It then runs the program again ("/proc/self/exe") as the guard alone, so
// that it keeps no copy of the program's memory, or goes on where it is
// when that fails.
namespace run_guard {

// After the grace, how long the guard goes on killing before it names
// what is left.
constexpr int killBoundMs = 2000;

constexpr int namedMax = 16;
// The processes a stop could not end.
struct NotEnded {
    int count = 0;   // all of them; the first namedMax are named
    long pids[namedMax] = {};
    char names[namedMax][17] = {};
};

// Sends a signal to a process: 0, or -1 with errno.
using Sender = int (*)(pid_t pid, int signal);

// Called in the child QProcess forked, before the exec: forks the process
// that becomes the tool and returns in it (its own group leader, its
// signal mask as it was); the child itself becomes the guard of
// `tool`'s run and never returns. `report` (open in the child) receives
// the report of a stop; `launcher` is the program that started the run,
// whose end stops it. Without a process for the tool it returns in the
// child, which then runs the tool unguarded.
void become(int report, pid_t launcher, int graceMs);

// Ends every process below the calling one, which is their child
// subreaper: SIGTERM to each, SIGKILL to each that has not ended after
// `graceMs` until none is left or `boundMs` more have passed; every ended
// one is reaped. Returns whether none is left; `left` names those that are.
// `send` signals a process (by default through a pidfd, so that no other
// process that took a gone one's id is reached); `reaped` hears of each
// child reaped with its status.
bool endDescendants(int graceMs, int boundMs, NotEnded* left, Sender send = nullptr,
                    void (*reaped)(pid_t pid, int status) = nullptr);

// The report of a stop: a line with the count of processes not ended, then
// "<pid> <name>" for each named one. Written without blocking; a report
// that does not fit is cut.
void writeReport(int fd, const NotEnded& left);

} // namespace run_guard
