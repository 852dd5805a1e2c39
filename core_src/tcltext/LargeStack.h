#pragma once
// The programs' main body runs on a thread of its own whose stack is far
// larger than the user's `ulimit -s`. Tcl recurses on the C stack where no
// bound of its own applies: the text of a list a script nested by a loop
// (`set l [list $l]`), namespaces nested deep, interpreters evaluating in
// their children, its parser and matchers up to the guard's bounds. On this
// stack those meet Tcl's limits (the recursion limit, the guard's bounds) or
// the process's memory first: a list nested N deep needs about N² bytes of
// text but only N small frames.

#include <cstddef>

namespace tcltext {

// The stack the body asks for: address space only, pages are taken as the
// stack grows.
constexpr std::size_t largeStackBytes = std::size_t(1) << 30;
// The least it settles for when the system refuses more (a small `ulimit
// -v`, strict overcommit): below it the body runs on the calling thread.
constexpr std::size_t smallestLargeStackBytes = std::size_t(64) << 20;

// Runs `body(argc, argv)` on a thread with a stack of largeStackBytes
// (halved while the system refuses it, down to smallestLargeStackBytes,
// else on the calling thread) and ends the process with its status, as a
// return from main does: static objects are destroyed and `atexit`
// handlers run on that thread. The calling thread only waits, with every
// signal blocked, so signals meant for the process reach the body's thread.
// Call it first in main(), before any Qt or Tcl object exists: the thread
// becomes Qt's main thread and the one that owns the Tcl interpreters.
[[noreturn]] void runOnLargeStack(int (*body)(int, char**), int argc, char** argv);

// The size of the calling thread's stack; 0 when the system does not tell.
std::size_t currentStackBytes();

} // namespace tcltext
