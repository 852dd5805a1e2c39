#pragma once
// Tcl's glob matchers and its regular expression compiler as every caller
// in the process reaches them, Tcl's own commands and bytecode too: the
// program defines Tcl_StringCaseMatch, Tcl_StringMatch and TclUniCharMatch
// (TclMatch.h's matchers, which answer as Tcl's do without backtracking),
// and Tcl_GetRegExpFromObj and Tcl_RegExpCompile, which refuse a pattern
// that Tcl's compiler would take too long or too much stack for
// (TclPatterns.h) with Tcl's own kind of error ("couldn't compile regular
// expression pattern: ...") and hand the others to Tcl's. A program that
// links Tcl's shared library gets them in place of Tcl's own: the dynamic
// linker binds Tcl's calls to the program's definitions. They hand every
// call to Tcl's own until the program guards its first interpreter
// (startHooks).

namespace tcltext {

// From now on the program's definitions answer (TclGuard.h's guardInterp
// calls it).
void startHooks();

// Whether Tcl's library calls the program's matchers and compiler (tried
// once, through Tcl's own functions): false where Tcl is linked so that
// its calls stay inside it. The guard then checks the patterns at the
// commands instead (TclGuard.h).
bool matchersHooked();
bool regexpCompilerHooked();

} // namespace tcltext
