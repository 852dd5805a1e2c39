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

// A file's text and the damage found in its bytes.
struct FileText {
    // The bytes up to the first NUL byte, decoded as UTF-8; a VHDL file
    // that is not valid UTF-8 as ISO 8859-1 (VHDL's own character set).
    QString text;
    // The line of the first NUL byte; 0 when there is none.
    int nulLine = 0;
    // The lines (1-based, ascending) that are not valid UTF-8, in a file
    // decoded as UTF-8; their bad bytes read as U+FFFD.
    QVector<int> notUtf8Lines;
};

// Read through readRegularFile: a file that a stopped save left cut is put
// back first, the user told. Fails, with a reason in `error`, for a missing
// path, anything but a regular file (a folder, a FIFO, a device), an
// unreadable or an oversized file, and one that may be cut and stays so.
bool readFile(const QString& path, Language language, FileText* file, QString* error);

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
// the words "is" and, with `atBegin`, "begin" (any letter case); strings,
// character literals and extended identifiers are kept whole, as written.
// The text after the last cut is not a statement: it goes to `rest`, when
// given (empty when the file ends with a cut).
QVector<Statement> vhdlStatements(const QString& source, bool atBegin, Statement* rest = nullptr);

// VHDL extended identifiers: "\a b\" from a backslash to the closing one,
// a doubled backslash inside standing for one. The index after the one at
// `i`; when its line (or `text`) ends first, the index of that end and
// `closed` false.
int extendedNameEnd(const QString& text, int i, bool* closed = nullptr);
// VHDL names: extended identifiers (written with their backslashes) are
// equal only as written, basic ones in any letter case, and an extended
// identifier is never a basic one.
bool sameVhdlName(const QString& a, const QString& b);
// The key of a VHDL name in a table: basic identifiers in lower case,
// extended ones as written.
QString vhdlKey(const QString& name);

// The words of a Verilog statement: names and numbers, escaped names (with
// their backslash), and every other character on its own.
QStringList verilogWords(const QString& statement);

// An escaped name without its backslash; other names unchanged.
QString plainName(const QString& word);

// The name rule of both readers, the word characters of the whole program
// (`charIsWord`): a name starts with a letter (ASCII, or an upper- or
// lower-case letter of another script) or "_" and goes on with letters,
// digits (ASCII and other scripts' digits and number characters), "_" and
// "$". Every scan of names, bounds and literals takes these two, so none
// stops on a character that one takes and the other refuses. A surrogate
// pair (a character beyond U+FFFF) is no name character.
bool isNameStart(QChar c);
bool isNameChar(QChar c);
// The index after the name characters from `i` on (`i` when there is none).
int nameEnd(const QString& text, int i);
// The UTF-16 units of the character at `i`: 2 for a surrogate pair, else 1.
int characterLength(const QString& text, int i);
// Digits of a number: ASCII only.
bool isAsciiDigit(QChar c);
// The blanks of both languages: space, tab, line feed, carriage return,
// form feed and vertical tab.
bool isBlank(QChar c);

// Where the statements of a file hold a character no name, number or
// operator may hold, and why: outside strings, escaped names, VHDL
// extended identifiers and character literals every character is ASCII or
// a name character; a word of name characters that holds others than ASCII
// starts as a name does and is no number; a VHDL extended identifier closes
// on its own line.
struct LexicalFault {
    enum Kind {
        None,
        Character,         // `character` is no part of a name, a number or an operator
        NameStart,         // the name `word` starts with `character`
        NumberDigit,       // the number `word` holds `character`
        OpenExtendedName,  // the extended identifier `word` is not closed on its line
    };
    Kind kind = None;
    int line = 0;
    QString word;
    QString character; // "U+0416 'Ж'"; blanks, marks and unprintable characters by their code only
};
LexicalFault lexicalFault(const QVector<Statement>& statements, Language language);

// A word that can be a name: a name start or "\" first.
bool isNameWord(const QString& word);
// Index of the word ")" closing the word "(" at `open`, or -1.
int closingWord(const QStringList& words, int open);

} // namespace NetlistText
