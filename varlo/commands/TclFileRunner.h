#pragma once

#include <QString>

#include <tcl.h>

#include <functional>
#include <vector>

// One word of a command as it stands in the file's text (not terminated).
struct TclWord {
    const char* text;
    int length;
};

// A command the runner may call on a line's words directly: used while the
// command the line names is still the object command (`objProc`,
// `clientData`) with no execution trace, so a file that renames or redefines
// it gets Tcl's own dispatch. `words` starts with the command's name.
using TclWordProc = int (*)(ClientData clientData, Tcl_Interp* interp, int count, const TclWord* words);
struct TclDirectCommand {
    Tcl_ObjCmdProc* objProc;
    ClientData clientData;
    TclWordProc wordProc;
};

// Evaluates a Tcl file at the global level as `source -encoding utf-8` does,
// from the text that the file routine read once (foundation/RegularFile.h:
// a FIFO, device or folder is refused without waiting on it, a file a
// stopped save left cut is put back first or refused); the same reading:
// UTF-8 whatever the locale, a leading byte-order mark
// dropped, ^Z ends the text; `info script` names the file meanwhile; an
// error's trace ends with "(file "<path>" line <n>)"), for files of many plain commands: a command
// whose words need no substitution is invoked with its words as they stand,
// without compiling the file (through its word procedure when `direct` has
// one for it); any other command is evaluated by Tcl from its text.
// The commands run learn their file and line through sourceLocation
// (TclLocation.h); `info frame` shows the calling script's frame, not one of
// the file's. A
// text nested too deep for Tcl's parser (foundation/TclDepth.h) runs no
// command: TCL_ERROR naming its line.
// `linesRead`, when given, learns the text's line count before the run.
// Returns the Tcl completion code; the result is the last command's.
int runTclFile(Tcl_Interp* interp, const QString& path, const std::vector<TclDirectCommand>& direct = {},
               const std::function<void(int lines)>& linesRead = {});
