#pragma once
// A Tcl file evaluated from the text that a program's own file routine read
// (Tcl would open it again by name, and wait on a FIFO swapped in between),
// as Tcl's `source` evaluates the file it opens: the bytes decoded from their
// encoding (the system's unless one is named), ended at ^Z, their line ends
// read as Tcl's "auto" translation reads them, a leading byte-order mark
// dropped; `info script` names the file meanwhile and `info frame` gives its
// commands the file and their line; a `return` at its top ends the file as
// it ends `source`; an error's trace ends "(file "<path>" line <n>)". A text
// nested deeper than Tcl's parser takes (TclNesting.h) runs no command.

#include <tcl.h>

#include <cstddef>
#include <string>

namespace tcltext {

// The text `source` reads from the bytes of a file. False, with the
// interpreter's result saying why, when `encoding` is no encoding Tcl knows
// or the bytes are more than Tcl takes in one value.
bool sourceText(Tcl_Interp* interp, const char* bytes, std::size_t size, const char* encoding, std::string* text);

// Evaluates the bytes of the file `path` (as the user named it, UTF-8) at
// the current level, as Tcl's C routine for files evaluates one (each
// command in turn, as Tcl_EvalEx). A text nested too deep: TCL_ERROR as
// refuseTooDeep(..., "file"), its line in `*tooDeepLine` when given (else
// 0 there).
int evalFileText(Tcl_Interp* interp, const char* path, const char* bytes, std::size_t size,
                 const char* encoding = nullptr, int* tooDeepLine = nullptr);

// The same for a command run by Tcl's NRE engine (the `source` command):
// the file's text is compiled and queued; `path` is the file's word. The
// text is `sourceText`'s.
int evalFileTextNR(Tcl_Interp* interp, Tcl_Obj* path, const std::string& text);

// The refusal of a text nested too deep: the result "<tclNestingReason()>;
// the <what> is not evaluated", -errorline `line`, and an error trace
// ending "(file "<file>" line <line>)" as Tcl's `source` ends one (no
// location without a file). Returns TCL_ERROR.
int refuseTooDeep(Tcl_Interp* interp, int line, const char* file = nullptr, const char* what = "file");

} // namespace tcltext
