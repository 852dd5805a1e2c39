#pragma once
// Tcl texts nested deeper than Tcl's parser can take (tcltext/TclNesting.h:
// brackets and array indices past 1,000 levels, a brace counting twice) are
// refused before Tcl reads them, as a Tcl error of the line where the
// nesting goes too deep. What a script builds while it runs is refused by
// the interpreter's guard (tcltext/TclGuard.h) where a command would
// evaluate it.

#include <QByteArray>
#include <QString>

struct Tcl_Interp;

// Why such a text is refused: "brackets, braces or array indices nested
// more than 1000 deep (a brace counts twice)".
QString tooDeepTclReason();

// The line (from 1) where `text` nests too deep; 0 when it does not.
int tclTextTooDeepLine(const QByteArray& text);

// The refusal as a Tcl error: the result "<tooDeepTclReason()>; the <what>
// is not evaluated", -errorline `line`, and an error trace ending "(file
// "<file>" line <line>)" as Tcl's `source` ends one (no location without a
// file). Returns TCL_ERROR.
int refuseTooDeepTcl(Tcl_Interp* interp, int line, const QString& file = QString(), const char* what = "file");

// Guards the interpreter (tcltext's guardInterp) with a `source` that reads
// its file as evalTclFile does (RegularFile.h): a FIFO, device or folder is
// refused without waiting on it, a file a stopped save left cut is put back
// first or refused, and the text read is the text evaluated.
void guardTclInterp(Tcl_Interp* interp);
