#pragma once

#include "foundation/RunGuard.h"

#include <QVector>

// The processes this program adopts as the child subreaper of its runs
// (Linux). While a guarded run (ChildProcess) is under way this program is
// the child subreaper of its guards, so that a guard that goes without
// ending its run (killed) leaves its processes here, where ChildProcess
// ends those of the run (run_guard::endOrphans). Whatever else comes here
// meanwhile (what a viewer's detached start double-forked, what a tool
// that ended by itself left) is not ended: it is reaped once it has ended.
// Such a child is found in /proc by its parent, this program, and is one
// a run named, or one in a process group other than this program's that
// it does not lead: what this program starts itself (Qt's processes, Tcl's
// exec) stays in its group or leads a group of its own, and is left to
// what waits for it.
namespace adoptions {

// A guarded run starts: the first makes this program the child subreaper
// (before the run's guard is forked).
void runStarted();
// A guarded run has ended: the last ends that (but where this program was
// one before), and the adopted children that have ended are reaped.
void runEnded();
// Processes a run named, now this program's children or soon: reaped once
// they end, not ended.
void adopt(const QVector<run_guard::Member>& members);
// Reaps the adopted children that have ended; a timer calls it while runs
// are under way, and each adopted child's end.
void reap();
// At the application's end: nothing is watched any more.
void stopWatching();

} // namespace adoptions
