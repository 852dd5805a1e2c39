#pragma once
// The guard of every Tcl interpreter of the programs. Tcl's parser, its
// compiler and its matchers recurse on the C stack without a bound of their
// own: a value a script builds while it runs (`catch [string repeat {[}
// 30000]`, a pattern of 30,000 nested groups) ends the process once a
// command hands it to them. In a guarded interpreter each command that
// evaluates a value as a script or an expression, or compiles or matches it
// as a pattern, looks at it first (TclNesting.h, TclPatterns.h) and refuses
// one nested too deep with an error naming the command and the bound:
//   scripts     catch eval uplevel subst time try if while for foreach lmap
//               switch case proc apply `namespace eval/inscope` `info
//               complete` `interp eval` (and a child's `eval`) `dict for/map/
//               update/with/filter` after trace fileevent `chan event`
//               `package ifneeded/unknown` `socket -server` `oo::define`
//               `oo::objdefine`, methods, `self` and `oo::class create/new`;
//   patterns    regexp regsub `lsearch -regexp` `switch -regexp` `array
//               names -regexp` (groups and compile cost), and the glob
//               patterns of `string match` lsearch `switch -glob` case
//               `array names/get/unset` `dict keys/values/filter` `info
//               commands/procs/vars/globals/locals/functions` `namespace
//               children/export/import/forget` `chan names` `file channels`
//               `info class instances/subclasses` `info object vars` (runs
//               of "*") and glob (braces and separators too);
//   expression  expr.
// Their compiled uses meet the same check: a command whose words need it is
// compiled into the bytecode only when those words are literal and pass,
// else it is invoked (and checks them when it runs); bytecode compiled
// before the guard is compiled again. A value Tcl has compiled already (its
// bytecode, expression or pattern is kept in it) is not looked at again.
// `source` reads its file through the program's own routine (the reader)
// and evaluates the text read (TclSource.h). Interpreters made by `interp
// create` get the guard too. Tcl's unsupported commands (`assemble` makes
// bytecode that evaluates any value) are deleted.

#include <tcl.h>

#include <cstddef>
#include <functional>
#include <string>

namespace tcltext {

// The deepest namespaces and interpreters the guard lets a script make:
// 1,000 namespaces are as deep as a script's own `namespace eval`s reach
// within Tcl's limit of nested evaluations (made in 35 ms, deleted in 200
// KB of stack); 100 interpreters in one another take about 35 MB.
constexpr int namespaceNestingLimit = 1000;
constexpr int interpNestingLimit = 100;

// Reads the whole file at `path` (the file system's encoding) for `source`:
// false, with why in `*reason`, when it is not read.
using TclFileReader = std::function<bool(const std::string& path, std::string* bytes, std::string* reason)>;

// Guards `interp` (see above); `source` reads with `reader` (without one it
// reads no file). Call once the interpreter is set up (after Tcl_Init),
// before it evaluates anything it was given. A second call changes nothing.
void guardInterp(Tcl_Interp* interp, TclFileReader reader = {});
bool isGuarded(Tcl_Interp* interp);
// Whether a command (as Tcl_GetCommandInfo gives it) is one of Tcl's that
// the guard took the place of: Tcl's own command, its client data the
// guard's.
bool isGuardedCommand(const Tcl_CmdInfo& info);

// Evaluates `script` as Tcl_EvalEx does (a typed command, a line of the
// standard input), unless it nests too deep: then TCL_ERROR as
// refuseTooDeep(interp, line, nullptr, "command").
int evalScript(Tcl_Interp* interp, const char* script, std::size_t size, int flags = 0);

} // namespace tcltext
