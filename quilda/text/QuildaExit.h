#pragma once

#include <functional>

// The one way Quilda ends the process on a fatal condition: memory
// exhaustion (status 3), netlist syntax errors (status 1) and broken
// internal records (status 1). The message goes to standard output, as all
// of Quilda's messages do. Tests replace the handler to observe the stop.
using QuildaExitHandler = std::function<void(int status, const char* message)>;

// Writes `message` (when not null) to standard output as it stands and
// flushes it, then calls the installed handler (which may throw to unwind a
// test); when there is none, or it returns, the process exits with `status`.
[[noreturn]] void quildaExit(int status, const char* message = nullptr);

// Installs `handler` (an empty function restores the default) and returns
// the previous one.
QuildaExitHandler setQuildaExitHandler(QuildaExitHandler handler);

// Memory exhaustion: prints "\nERROR: newString(): memory allocation
// problem." and a line end, and stops with status 3.
[[noreturn]] void quildaOutOfMemory();

// Makes memory exhaustion in operator new end the same way (status 3)
// instead of an uncaught std::bad_alloc.
void installQuildaNewHandler();
