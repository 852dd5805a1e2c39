#pragma once

#include <QString>

#include <tcl.h>

// Where the running command stands in a sourced file: "(file "<path>" line
// <n>)", as Tcl writes locations in its error traces; empty for a command
// that comes from no file (typed in the console). Leaves the interpreter's
// result as it was.
QString sourceLocation(Tcl_Interp* interp);

// The location of the failure a file load ended with, read from the error
// trace (the innermost file); empty when the trace names no file line.
QString errorLocation(Tcl_Interp* interp, int* line = nullptr);
