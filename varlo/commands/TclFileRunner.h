#pragma once

#include <QString>

#include <tcl.h>

// Evaluates a Tcl file at the global level as `source` does (same reading:
// system encoding, a leading byte-order mark dropped, ^Z ends the text;
// `info script` names the file meanwhile; an error's trace ends with
// "(file "<path>" line <n>)"), for files of many plain commands: a command
// whose words need no substitution is invoked with its words as they stand,
// without compiling the file; any other command is evaluated by Tcl from
// its text. Commands that ask `info frame` for their file get no file
// location. Returns the Tcl completion code; the result is the last
// command's.
int runTclFile(Tcl_Interp* interp, const QString& path);
