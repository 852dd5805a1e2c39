/*
 * Reads HDL files and breaks their text into statements and words. readFile decodes the bytes and
 * notes damage; verilogStatements and vhdlStatements scan such text once and feed a
 * StatementBuilder, which collapses blanks and records where source lines break. lexicalFault goes
 * through the finished statements and uses those breaks to name the source line of the first
 * fault. The scanners share the same character tests, so they agree on where a name ends, and
 * nothing is kept between calls.
 */
#include "hdlnetlist/NetlistText.h"

#include "foundation/HdlText.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"

#include "foundation/TextLines.h"

#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace NetlistText {

// Only these six characters count. A no-break space, which QChar::isSpace accepts, is not a blank
// here and so does not separate words.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

bool isNameStart(QChar c)
{
    // The isLetter test bars word characters that may only follow, such as digits.
    return c == QLatin1Char('_') || (charIsWord(c) && c.isLetter());
}

bool isNameChar(QChar c)
{
    // The parameter substitution (HdlText::replaceIdentifier) joins names by
    // the same rule.
    return HdlText::isIdentifierChar(c);
}

int nameEnd(const QString& text, int i)
{
    while (i < text.size() && isNameChar(text.at(i)))
        ++i;
    return i;
}

// `i` must lie inside `text`. Half a pair on its own counts as 1, so a scan that steps by this
// length always moves on.
int characterLength(const QString& text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

namespace {

// A word of verilogWords: name characters and apostrophes (4'b0, 8'hFF).
int wordEnd(const QString& text, int i)
{
    while (i < text.size() && (isNameChar(text.at(i)) || text.at(i) == QLatin1Char('\'')))
        ++i;
    return i;
}

// "U+0416 'Ж'"; blanks, marks and unprintable characters by their code only.
QString describe(const QString& text, int i)
{
    const int length = characterLength(text, i);
    const uint code = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    // Padding makes 7 read "U+0007"; a code beyond U+FFFF keeps its five or six digits.
    QString name = QStringLiteral("U+") + QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    // A combining mark would join the quote before it, and a blank or control character would show
    // nothing useful.
    if (QChar::isPrint(code) && !QChar::isSpace(code) && !QChar::isMark(code))
        name += QStringLiteral(" '") + text.mid(i, length) + QLatin1Char('\'');
    return name;
}

// Index after the string, escaped name or VHDL character literal at `i`,
// or `i` when none starts there.
int skipQuoted(const QString& text, int i, bool vhdl)
{
    const int n = text.size();
    const QChar c = text.at(i);
    if (c == QLatin1Char('"')) {
        ++i;
        while (i < n && text.at(i) != QLatin1Char('"')) {
            // In Verilog a backslash takes the next character with it, so \" does not end the
            // string. VHDL doubles the quote instead: "a""b" is passed as two strings in a row,
            // with the same end.
            if (!vhdl && text.at(i) == QLatin1Char('\\'))
                ++i;
            ++i;
        }
        // A string that is not closed, or ends in a backslash, would otherwise give an index
        // beyond the text.
        return std::min(i + 1, n);
    }
    if (c == QLatin1Char('\\')) {
        // Verilog: to the next blank; VHDL: to the closing backslash.
        if (vhdl)
            return extendedNameEnd(text, i);
        ++i;
        while (i < n && !isBlank(text.at(i)))
            ++i;
        return i;
    }
    if (vhdl && c == QLatin1Char('\'') && i + 1 < n) {
        // Just one character, or one surrogate pair, may stand between the quotes. The mark in
        // clk'event therefore starts no literal, and `i` comes back unchanged.
        const int close = i + 1 + characterLength(text, i + 1);
        if (close < n && text.at(close) == QLatin1Char('\''))
            return close + 1;
    }
    return i;
}

// Why the word at `start` (up to `end`), which holds characters beyond
// ASCII, cannot stand there; kind None when it can.
LexicalFault foreignWordFault(const QString& text, int start, int end, bool vhdl)
{
    // Words of plain ASCII are left at once; the tests below are only for the others.
    int foreign = start;
    while (foreign < end && text.at(foreign).unicode() < 0x80)
        ++foreign;
    if (foreign == end)
        return {};
    const QString word = text.mid(start, end - start);
    const QChar before = start > 0 ? text.at(start - 1) : QChar();
    // A word is part of a number when it starts with a digit or follows the mark before a number's
    // digits: "#" as in VHDL 16#FF#, "'" as in Verilog 8'hFF.
    if (isAsciiDigit(text.at(start)) || before == QLatin1Char(vhdl ? '#' : '\''))
        return {LexicalFault::NumberDigit, 0, word, describe(text, foreign)};
    // What is left here is a name character that may not come first, for example a digit of
    // another script.
    if (!isNameStart(text.at(start)))
        return {LexicalFault::NameStart, 0, word, describe(text, start)};
    return {};
}

// Collects statements while the text is scanned once.
class StatementBuilder
{
public:
    explicit StatementBuilder(QVector<Statement>* out) : out(out) {}

    void newline()
    {
        // Breaks before the first character are not kept, since `startLine` covers them. Scanners
        // call this before `blank`, so the blank that stands for the line feed already belongs to
        // the new line.
        ++line;
        if (!current.isEmpty())
            breaks.append({current.size(), line});
    }
    void blank()
    {
        // No blank goes in front of a statement and no two in a row.
        if (!current.isEmpty() && current.back() != QLatin1Char(' '))
            current += QLatin1Char(' ');
    }
    void add(QChar c)
    {
        // The first character sets the line, so empty lines and comments ahead of a statement do
        // not count as its start.
        if (current.isEmpty())
            startLine = line;
        current += c;
    }
    void add(const QStringRef& text)
    {
        if (current.isEmpty())
            startLine = line;
        current += text;
    }
    void cut()
    {
        while (!current.isEmpty() && current.back() == QLatin1Char(' '))
            current.chop(1);
        // Nothing is stored for an empty statement, so ";;" adds none.
        if (!current.isEmpty())
            out->append({current, startLine, breaks});
        current.clear();
        breaks.clear();
    }
    // The text not yet cut, as a statement would hold it.
    Statement pending() const
    {
        // The trimming is done on a copy, as the builder's own text must stay as it is.
        QString text = current;
        while (!text.isEmpty() && text.back() == QLatin1Char(' '))
            text.chop(1);
        if (text.isEmpty())
            return {};
        return {text, startLine, breaks};
    }
    void drop()
    {
        current.clear();
        breaks.clear();
    }

    int line = 1;

private:
    QVector<Statement>* out;
    QString current;
    QVector<QPair<int, int>> breaks;
    int startLine = 1;
};

// Index after the "*/" (or the end) of a block comment opening at `i`,
// calling `newline` for each line feed inside it.
template <typename OnNewline>
int skipBlockComment(const QString& source, int i, OnNewline newline)
{
    const int n = source.size();
    i += 2;
    while (i < n && !(source.at(i) == QLatin1Char('*') && i + 1 < n && source.at(i + 1) == QLatin1Char('/'))) {
        if (source.at(i) == QLatin1Char('\n'))
            newline();
        ++i;
    }
    return i + 2;
}

} // namespace

int Statement::lineAt(int offset) const
{
    int result = line;
    for (const auto& b : breaks)
        if (b.first <= offset)
            result = b.second;
    return result;
}

Language languageOf(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".v")) || lower.endsWith(QLatin1String(".vh"))
        || lower.endsWith(QLatin1String(".sv")))
        return Language::Verilog;
    if (lower.endsWith(QLatin1String(".vhd")) || lower.endsWith(QLatin1String(".vhdl")))
        return Language::Vhdl;
    return Language::None;
}

bool readFile(const QString& path, Language language, FileText* file, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("File doesn't exist: %1").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("Not a regular file: %1").arg(path);
        return false;
    }
    // Checked ahead of the read, so that an oversized file costs no memory. A file of exactly the
    // limit passes.
    if (info.size() > maxFileBytes) {
        *error = QStringLiteral("File is too large (over %1 MiB): %2").arg(maxFileBytes >> 20).arg(path);
        return false;
    }
    // The one read routine: a file that a stopped save left cut is put
    // back (and the user told) before it is read, or refused.
    QByteArray bytes;
    QString reason;
    // The limit is passed again because the file can grow after the check above; that case gets
    // the same message.
    if (!readRegularFile(path, maxFileBytes, &bytes, &reason)) {
        *error = reason == systemErrorText(EFBIG)
                     ? QStringLiteral("File is too large (over %1 MiB): %2").arg(maxFileBytes >> 20).arg(path)
                     : QStringLiteral("%1 is not read: %2.").arg(path, reason);
        return false;
    }
    *file = FileText();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        file->nulLine = 1 + int(std::count(bytes.cbegin(), bytes.cbegin() + nul, '\n'));
        bytes.truncate(nul);
    }
    // As QString::fromUtf8 decodes (a byte-order mark dropped), counting
    // the bytes that are no UTF-8.
    QTextCodec::ConverterState state;
    file->text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    // With a state given, the decoder holds back a sequence cut off by the end of the bytes and
    // only counts it, so its replacement character is added here.
    if (state.remainingChars > 0)
        file->text += QChar(QChar::ReplacementCharacter);
    const bool utf8 = state.invalidChars == 0 && state.remainingChars == 0;
    // Every byte is a character in ISO 8859-1, so this second decoding cannot fail. It replaces
    // the first one whole, and `notUtf8Lines` stays empty.
    if (!utf8 && language == Language::Vhdl) {
        file->text = QString::fromLatin1(bytes);
        return true;
    }
    if (!utf8) {
        QList<FileProblem> damage;
        splitTextLines(bytes, path, &damage, std::numeric_limits<int>::max());
        // Other kinds of problem in the list do not concern the decoding and are passed over.
        for (const FileProblem& problem : qAsConst(damage))
            if (problem.kind == FileProblem::NotUtf8)
                file->notUtf8Lines << problem.line;
    }
    return true;
}

QVector<Statement> verilogStatements(const QString& source)
{
    QVector<Statement> out;
    StatementBuilder b(&out);
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // Stops on the line feed rather than after it, so that the blank branch counts the
            // line.
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // Line feeds in the comment still count, or later statements would get too small a
            // line. The blank that follows keeps the words on both sides apart.
            i = skipBlockComment(source, i, [&b]() { b.newline(); });
            b.blank();
        } else if (c == QLatin1Char('(') && next == QLatin1Char('*') && !(i + 2 < n && source.at(i + 2) == QLatin1Char(')'))) {
            // An attribute (but not the "@(*)" of an always block).
            i += 2;
            while (i < n && !(source.at(i) == QLatin1Char('*') && i + 1 < n && source.at(i + 1) == QLatin1Char(')'))) {
                if (source.at(i) == QLatin1Char('\n'))
                    b.newline();
                ++i;
            }
            i += 2;
            b.blank();
        } else if (c == QLatin1Char('"')) {
            const int start = i++;
            // A line feed also ends the string, so a quote left open cannot swallow the rest of
            // the file.
            while (i < n && source.at(i) != QLatin1Char('"') && source.at(i) != QLatin1Char('\n')) {
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            if (i < n && source.at(i) == QLatin1Char('"'))
                ++i;
            // An escape at the very end can carry `i` past the source, hence the bound.
            b.add(source.midRef(start, std::min(i, n) - start));
        } else if (c == QLatin1Char('\\')) {
            const int start = i;
            // Everything up to the next blank belongs to an escaped name, so a ";", quote or
            // comment opening in it has no effect.
            while (i < n && !isBlank(source.at(i)))
                ++i;
            b.add(source.midRef(start, i - start));
            b.blank();
        } else if (isBlank(c)) {
            if (c == QLatin1Char('\n'))
                b.newline();
            b.blank();
            ++i;
        } else if (c == QLatin1Char(';')) {
            b.cut();
            ++i;
        } else {
            b.add(c);
            ++i;
        }
    }
    // Text after the last ";" is a statement too, such as a closing "endmodule", which has no
    // semicolon.
    b.cut();
    return out;
}

QStringList verilogLines(const QString& source)
{
    QString text;
    text.reserve(source.size());
    const int n = source.size();
    int i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // The comment's line feeds stay in the text, so what stands before and after a comment
            // of several lines does not end up on one line.
            i = skipBlockComment(source, i, [&text]() { text += QLatin1Char('\n'); });
            text += QLatin1Char(' ');
        } else {
            text += c;
            ++i;
        }
    }
    // Empty lines are left out, so an index into the result is not a source line number.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int extendedNameEnd(const QString& text, int i, bool* closed)
{
    const int n = text.size();
    for (++i; i < n && text.at(i) != QLatin1Char('\n'); ++i) {
        if (text.at(i) != QLatin1Char('\\'))
            continue;
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (closed)
            *closed = true;
        return i + 1;
    }
    if (closed)
        *closed = false;
    return i;
}

bool sameVhdlName(const QString& a, const QString& b)
{
    const bool extended = a.startsWith(QLatin1Char('\\'));
    if (extended != b.startsWith(QLatin1Char('\\')))
        return false;
    return a.compare(b, extended ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

QString vhdlKey(const QString& name)
{
    // Agrees with sameVhdlName: two names have one key just when they are the same name. The
    // backslashes kept in the key part extended names from basic ones.
    return name.startsWith(QLatin1Char('\\')) ? name : name.toLower();
}

QVector<Statement> vhdlStatements(const QString& source, bool atBegin, Statement* rest)
{
    QVector<Statement> out;
    StatementBuilder b(&out);
    const int n = source.size();
    int depth = 0;
    int i = 0;
    auto wordAt = [&](int at, const char* word) {
        const int len = int(qstrlen(word));
        // The word must stand alone: "is" matches neither in "this" nor in "is_on".
        if (at + len > n || (at > 0 && isNameChar(source.at(at - 1))))
            return false;
        if (at + len < n && isNameChar(source.at(at + len)))
            return false;
        return source.midRef(at, len).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && source.at(i + 1) == QLatin1Char('-')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (isBlank(c)) {
            if (c == QLatin1Char('\n'))
                b.newline();
            b.blank();
            ++i;
        } else if (c == QLatin1Char('"')) {
            const int start = i++;
            // Ends at a line feed as well, so an open quote harms one line only. A doubled quote
            // is read as two strings, which leaves the text the same.
            while (i < n && source.at(i) != QLatin1Char('"') && source.at(i) != QLatin1Char('\n'))
                ++i;
            if (i < n && source.at(i) == QLatin1Char('"'))
                ++i;
            b.add(source.midRef(start, i - start));
        } else if (c == QLatin1Char('\'') && i + 2 < n && source.at(i + 2) == QLatin1Char('\'')) {
            // A character literal such as '(' or ';'.
            b.add(source.midRef(i, 3));
            i += 3;
        } else if (c == QLatin1Char('\\')) {
            // An extended identifier, its blanks and "--" included.
            const int start = i;
            // On an open name this stops at the line feed, which the blank branch then records as
            // a break; lexicalFault relies on it.
            i = extendedNameEnd(source, i);
            b.add(source.midRef(start, i - start));
        } else if (c == QLatin1Char('(')) {
            ++depth;
            b.add(c);
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            b.add(c);
            ++i;
        } else if (c == QLatin1Char(';') && depth <= 0) {
            // In "port (a : in bit; b : out bit);" only the last ";" cuts, so a port list stays
            // one statement. The depth restarts at 0, so a surplus ")" has no effect on the next
            // statement.
            b.cut();
            depth = 0;
            ++i;
        } else if (wordAt(i, "is")) {
            // "entity top is port (a : in bit);" becomes "entity top" and "port (a : in bit)"; the
            // word itself is in neither.
            b.cut();
            i += 2;
        } else if (atBegin && wordAt(i, "begin")) {
            b.cut();
            i += 5;
        } else {
            const int start = i;
            // A name is taken in one step, so the word tests above are not made in the middle of
            // it. Any other character goes in alone, a surrogate pair whole.
            i = nameEnd(source, i);
            if (i == start)
                i += characterLength(source, i);
            b.add(source.midRef(start, i - start));
        }
    }
    // Unlike Verilog text, a tail such as "end top" without its ";" does not count as a statement.
    if (rest)
        *rest = b.pending();
    b.drop();
    return out;
}

LexicalFault lexicalFault(const QVector<Statement>& statements, Language language)
{
    const bool vhdl = language == Language::Vhdl;
    for (const Statement& statement : statements) {
        const QString& text = statement.text;
        const int n = text.size();
        int i = 0;
        while (i < n) {
            const QChar c = text.at(i);
            // Comes before skipQuoted, which would pass an extended name without telling whether
            // it was closed.
            if (vhdl && c == QLatin1Char('\\')) {
                bool closed = false;
                const int end = extendedNameEnd(text, i, &closed);
                // The line feed is a blank by now, so the search can run on to a backslash of a
                // later line. Comparing the lines of both ends shows that.
                if (!closed || statement.lineAt(end - 1) != statement.lineAt(i)) {
                    // The statement's line break stands as one blank.
                    QString word = text.mid(i, end - i);
                    for (const auto& b : statement.breaks)
                        if (b.first > i && b.first < end) {
                            word = text.mid(i, b.first - i).trimmed();
                            break;
                        }
                    return {LexicalFault::OpenExtendedName, statement.lineAt(i), word, QString()};
                }
                i = end;
                continue;
            }
            const int quoted = skipQuoted(text, i, vhdl);
            if (quoted > i) {
                i = quoted;
                continue;
            }
            // foreignWordFault does not know the statement, so the line is filled in here.
            if (isNameChar(c)) {
                const int end = nameEnd(text, i);
                LexicalFault fault = foreignWordFault(text, i, end, vhdl);
                if (fault.kind != LexicalFault::None) {
                    fault.line = statement.lineAt(i);
                    return fault;
                }
                i = end;
                continue;
            }
            // Printable ASCII passes here as an operator or separator. Control characters and what
            // is neither ASCII nor a name character go on to the fault below.
            if (isBlank(c) || (c.unicode() >= 0x20 && c.unicode() < 0x7F)) {
                ++i;
                continue;
            }
            return {LexicalFault::Character, statement.lineAt(i), QString(), describe(text, i)};
        }
    }
    return {};
}

// Splits ".d(8'hFF)" into ".", "d", "(", "8'hFF" and ")". Blanks only separate and are not
// returned, while a string is one word with its quotes.
QStringList verilogWords(const QString& statement)
{
    QStringList words;
    const int n = statement.size();
    int i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        if (isBlank(c)) {
            ++i;
        } else if (c == QLatin1Char('\\')) {
            const int start = i;
            while (i < n && !isBlank(statement.at(i)))
                ++i;
            words << statement.mid(start, i - start);
        } else if (c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n && statement.at(i) != QLatin1Char('"'))
                ++i;
            i = std::min(i + 1, n);
            words << statement.mid(start, i - start);
        } else if (wordEnd(statement, i) > i || c == QLatin1Char('`')) {
            // The first character is taken unseen, so a backtick joins the name behind it and a
            // macro use is one word.
            const int start = i;
            i = wordEnd(statement, i + 1);
            words << statement.mid(start, i - start);
        } else {
            const int length = characterLength(statement, i);
            words << statement.mid(i, length);
            i += length;
        }
    }
    return words;
}

QString plainName(const QString& word)
{
    // In Verilog \clk and clk are the same name, so names are to be compared in this form.
    return word.startsWith(QLatin1Char('\\')) ? word.mid(1) : word;
}

bool isNameWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    // Numbers fail here, 4'b0 included, as they start with a digit or an apostrophe.
    return word.at(0) == QLatin1Char('\\') || isNameStart(word.at(0));
}

int closingWord(const QStringList& words, int open)
{
    // `open` has to be the index of a "(", which brings the depth to 1. In "( a ( b ) )" index 0
    // gives 5 and index 2 gives 4; words that end too early give -1.
    int depth = 0;
    for (int i = open; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("("))
            ++depth;
        else if (words.at(i) == QLatin1String(")") && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace NetlistText
