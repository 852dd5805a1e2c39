#pragma once
// Tcl texts nested deeper than Tcl's parser can take (filesafety's
// TclNesting.h: brackets, braces and array indices past 1,000 levels) are
// refused before Tcl reads them, as a Tcl error of the line where the
// nesting goes too deep.

#include <QByteArray>
#include <QString>

struct Tcl_Interp;

// Why such a text is refused: "brackets, braces or array indices nested
// more than 1000 deep".
QString tooDeepTclReason();

// The line (from 1) where `text` nests too deep; 0 when it does not.
int tclTextTooDeepLine(const QByteArray& text);

// The refusal as a Tcl error: the result "<tooDeepTclReason()>; the <what>
// is not evaluated", -errorline `line`, and an error trace ending "(file
// "<file>" line <line>)" as Tcl's `source` ends one (no location without a
// file). Returns TCL_ERROR.
int refuseTooDeepTcl(Tcl_Interp* interp, int line, const QString& file = QString(), const char* what = "file");

// Makes the interpreter's `source` refuse a regular file nested too deep
// before Tcl reads it (the file is read twice: a file replaced in between is
// read as it then is); anything else goes to Tcl's own command.
void checkSourcedFiles(Tcl_Interp* interp);
