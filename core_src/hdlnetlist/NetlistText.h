#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// Text services of the netlist readers: the file-name rule, reading a file
// safely, and cutting Verilog and VHDL text into statements.
namespace NetlistText {

enum class Language { None, Verilog, Vhdl };

// ".v", ".vh", ".sv": Verilog; ".vhd", ".vhdl": VHDL; any letter case.
Language languageOf(const QString& path);

// Files above this size are refused rather than read into memory.
constexpr qint64 maxFileBytes = qint64(512) << 20;

// The file decoded as UTF-8 up to its first NUL byte. Fails, with a reason
// in `error`, for a missing path, anything but a regular file (a folder, a
// FIFO, a device), an unreadable or an oversized file.
bool readFile(const QString& path, QString* text, QString* error);

// One statement: its text (white space collapsed to single blanks, trimmed)
// and the line it starts on.
struct Statement {
    QString text;
    int line = 0;
    // (offset in `text`, line from there on), one per line break inside.
    QVector<QPair<int, int>> breaks;
    // The line of the character at `offset`.
    int lineAt(int offset) const;
};

// Verilog text cut at ";": comments and attributes "(* ... *)" removed,
// strings and escaped names kept whole (a ";" inside them does not cut),
// empty statements dropped.
QVector<Statement> verilogStatements(const QString& source);

// The lines of a Verilog text with its comments removed (for `define).
QStringList verilogLines(const QString& source);

// VHDL text without "--" comments, cut at ";" outside parentheses and at
// the words "is" and, with `atBegin`, "begin" (any letter case); the text
// after the last cut is dropped.
QVector<Statement> vhdlStatements(const QString& source, bool atBegin);

// The words of a Verilog statement: names and numbers, escaped names (with
// their backslash), and every other character on its own.
QStringList verilogWords(const QString& statement);

// An escaped name without its backslash; other names unchanged.
QString plainName(const QString& word);

// A word that can be a name: a letter, "_" or "\" first.
bool isNameWord(const QString& word);
// Index of the word ")" closing the word "(" at `open`, or -1.
int closingWord(const QStringList& words, int open);

} // namespace NetlistText
