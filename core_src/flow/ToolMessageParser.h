#pragma once

#include "flow/LinterMessage.h"

#include <QString>

// Turns one line of tool output into a message: its kind from the first
// kind word (note/info, warning/wrn, error/fatal, in that order of
// precedence) and its location from the first "path[:line[:col|.col]]"
// word that names an existing file. Understands the forms of yosys
// ("f.v:2: ERROR", "at f.v:2.3-2.10"), iverilog ("f.v:2: error"),
// GHDL ("f.vhd:3:5:error") and verilator ("%Error: f.v:2:17:").
class ToolMessageParser
{
public:
    // Relative paths are looked up in `projectDir`, then in `programDir`.
    ToolMessageParser(const QString& projectDir, const QString& programDir);

    LinterMessage parse(const QString& text) const;
    // A checker's "file:line:col: severity: text" line taken apart at its
    // colons (a one-letter first piece is a drive letter); no record (empty
    // `file`) unless the file exists and something follows its name. A
    // message without a kind word is an error when `defaultToError` is set,
    // and so is GHDL's (vhdlKind()).
    LinterMessage parseFields(const QString& line, bool defaultToError = false) const;
    // The existing file `path` names (relative paths as in parse()); empty
    // when there is none.
    QString existingFile(const QString& path) const { return resolve(path); }
    static LinterMessageType severity(const QString& text);
    // GHDL's "file.vhd:line:col: text" names its kind by a first word
    // ("warning:", "note:"); without one the line is an error. Default when
    // `text` holds no such location. Both parse() and parseFields() let it
    // decide over any other word of the line.
    static LinterMessageType vhdlKind(const QString& text);
    // A GHDL line of that form that is an error.
    static bool isUnmarkedVhdlError(const QString& text) { return vhdlKind(text) == Error; }

private:
    QString resolve(const QString& path) const;

    QString projectDir;
    QString programDir;
};
