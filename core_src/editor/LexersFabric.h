#pragma once

#include "Lexer.h"

#include <QMap>
#include <QString>

// The table of lexer descriptions ("default", "console", "verilog", "vhdl",
// "tcl"), built once and shared by every editor.
class LexersFabric
{
public:
    LexersFabric();

    // A copy of the named description; "default" for an unknown name.
    Lexer getLexer(const QString& name) const;
    // The description whose suffixes hold the file's suffix (the text after
    // the last dot of the file name, case-sensitive), in name order; else
    // "default".
    Lexer getLexerForFile(const QString& file) const;

private:
    void initLexers();

    QMap<QString, Lexer> lexersMap;
};
