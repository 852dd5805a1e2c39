#pragma once
// Helpers shared by the libFuzzer harnesses: a private scratch folder that
// is removed however the process ends, input written to files, input split
// into parts, and the bounds of a Tcl evaluation (TclSandbox.h makes the
// interpreter safe). Compiled once, in the library fuzz_support.

#include <tcl.h>

#include <cstddef>
#include <string>
#include <vector>

// Defined by the replay program: goes on with the inputs after the one now
// running, in a fresh process (it does not return).
extern "C" void fuzzReplayGoOn() __attribute__((weak));
// Called by the replay program around each input: a harness that requires
// it (requireRenewalPerInput) and ran an input without renewing the limits
// stops there.
extern "C" void fuzzInputBegins();
extern "C" void fuzzInputEnds();

namespace fuzz {

// A folder of this process below TMPDIR (or /tmp), made on first use and
// removed at exit, or by a watcher process when the process stops on a
// finding.
const std::string& scratchDir();
std::string scratchPath(const std::string& name);

// Runs the rest of the process in the scratch folder, so that a relative
// path a reader makes of its input lands there. The program's own path
// arguments (files, corpus folders, libFuzzer's path flags) are made absolute
// first, and crash files still go to the folder the program started in. The
// per-user folders (HOME, the XDG folders, TMPDIR) move into the scratch
// folder too: what a reader or Qt writes there goes with it.
void enterScratch(int* argc, char*** argv);

// The harness's name: the program's name without "fuzz_" or "replay_".
const std::string& harnessName();

// Makes `folder` (below the scratch folder) an empty current folder.
void enterEmptyFolder(const std::string& folder);

// The bytes of a file; the harness stops when it cannot be read.
std::string readFile(const std::string& path);
// Nothing is written where the path cannot be opened (a folder of that name).
void writeFile(const std::string& path, const std::string& text);
// The input split at lines holding only `marker` (e.g. "----").
std::vector<std::string> splitParts(const std::string& text, const std::string& marker);

// The bounds of one evaluation: a command budget, a time limit beside it,
// counted in the CPU time of the evaluating thread (a compiled loop such as
// `while 1 {}` runs no command and so never spends the budget; a busy
// machine slows the wall clock, not this count), and a bound on the memory it
// takes (checked with the time, every few milliseconds): a loop that doubles
// a value (`set a $a$a`) reaches Tcl's 2 GB bound, past which Tcl ends the
// process, within the time limit. A spent bound ends the whole evaluation
// with an error that no `catch` takes; FUZZ_VERBOSE reports which one.
constexpr int tclCommandBudget = 200000;
constexpr long tclTimeLimitMilliseconds = 1000;
// The CPU time of an evaluation: tclTimeLimitMilliseconds, or FUZZ_TCL_MS
// (a check that judges the command budget alone gives a busy machine more).
long tclTimeLimit();
constexpr std::size_t tclMemoryBound = std::size_t(256) << 20;

// The largest block Tcl may allocate, in every build (TclSandbox.cpp's
// stand-ins of Tcl's allocator; with the sanitizers, their
// max_allocation_size_mb bounds every other allocation alike): Tcl's panic on
// a failed allocation of at least this size ends the input as its value
// bound does (boundStop).
constexpr unsigned long long tclAllocationCap = 256ull << 20;

// Lifts the bounds (to evaluate the harness's own scripts after an input
// spent one).
void clearLimits(Tcl_Interp* interp);
// Allows `commands` more commands, `milliseconds` of CPU time from now on
// and tclMemoryBound more memory.
void renewLimits(Tcl_Interp* interp, int commands = tclCommandBudget, long milliseconds = tclTimeLimit());
// Every input of this harness must renew the limits (the process's one
// interpreter, whose limits would otherwise be spent by earlier inputs).
void requireRenewalPerInput();

// Ends the input as Tcl's value bound does, for a single step that no check
// of the sandbox stops in time: the replay program goes on with the next
// input in a fresh process, a libFuzzer process ends with status 0 (a
// fork-mode campaign goes on with its other jobs).
[[noreturn]] void boundStop(const char* what);

} // namespace fuzz

#include "TclSandbox.h"
