#pragma once

#include <QString>

// One word of a Tcl command that means exactly `text` when the file is
// sourced: "{text}" for every name braces hold unchanged, otherwise the
// name with backslashes before every character the parser acts on (no
// substitution of "$", "[" or ";"), on one line.
QString tclWord(const QString& text);
