#pragma once

#include <QByteArray>
#include <QString>

#include <tcl.h>

// Where the running command stands in a sourced file: "(file "<path>" line
// <n>)", as Tcl writes locations in its error traces; empty for a command
// that comes from no file (typed in the console). Leaves the interpreter's
// result as it was. Safe where no script runs (a command invoked from C):
// Tcl's frames are asked through a script of their own.
QString sourceLocation(Tcl_Interp* interp);

// The location of the failure a file load ended with, read from the error
// trace (the innermost file); empty when the trace names no file line.
QString errorLocation(Tcl_Interp* interp, int* line = nullptr);

// A file whose commands a runner invokes itself, without a frame of Tcl's
// that names their file: while it lives, sourceLocation names `path` and
// the number that `line` holds for the commands run meanwhile (a file that
// Tcl sources from one of them is named itself). Made and ended in nested
// order.
class TclFilePosition
{
public:
    TclFilePosition(Tcl_Interp* interp, const QByteArray& path, const int* line);
    ~TclFilePosition();
    TclFilePosition(const TclFilePosition&) = delete;
    TclFilePosition& operator=(const TclFilePosition&) = delete;

    const QByteArray& path;
    const int* line;
    // The level of the frame a command run meanwhile is called from: the
    // frames above it belong to that command.
    int frameLevel = 0;

private:
    Tcl_Interp* interp;
    TclFilePosition* outer;
};
