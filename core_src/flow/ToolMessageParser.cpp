/*
 * Finds the kind and the source location in a line of tool output. parse() scans free text word by
 * word and takes the first path that resolve() finds on disk, while parseFields() cuts the line at
 * its colons and expects the path in front. For the kind, parse() falls back on severity() and
 * parseFields() on its own word tests when vhdlKind() does not recognise the line. An object holds
 * only its two base folders, so the results depend on which files exist at the time of the call.
 */
#include "flow/ToolMessageParser.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>

namespace {

// Words longer than this are no paths (and are not scanned).
constexpr int maxWordLength = 4096;
// Candidate paths tried per line.
constexpr int maxCandidates = 32;

// A colon is no separator, so "(f.v:2:17)" loses its brackets but reaches the caller as the single
// word f.v:2:17.
bool isWordSeparator(QChar c)
{
    return c.isSpace() || QStringLiteral("\"'`()<>,;|").contains(c);
}

// Digits at `pos` of `word`; -1 when there are none.
int numberAt(const QString& word, int& pos)
{
    // At most nine digits are read, so the largest value, 999999999, fits an int. `pos` is left on
    // the first character not read, where parse() looks for the next separator.
    int value = 0;
    const int start = pos;
    while (pos < word.size() && word.at(pos).isDigit() && pos - start < 9)
        value = value * 10 + word.at(pos++).digitValue();
    return pos == start ? -1 : value;
}

} // namespace

ToolMessageParser::ToolMessageParser(const QString& projectDir, const QString& programDir)
    : projectDir(projectDir), programDir(programDir)
{
}

LinterMessageType ToolMessageParser::severity(const QString& text)
{
    // The word boundaries matter in all three patterns: "errors" counts as an error, "terror" and
    // "error_count" do not.
    static const QRegularExpression info(
        QStringLiteral("(^|\\b)((note(s)?)|(inf(o)?(rmation)?(s)?))(\\b|$)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression warning(QStringLiteral("(^|\\b)((warning(s)?)|(wrn))(\\b|$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression error(QStringLiteral("(^|\\b)((err(or)?(s)?)|(fatal(s)?))(\\b|$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (info.match(text).hasMatch())
        return Information;
    if (warning.match(text).hasMatch())
        return Warning;
    if (error.match(text).hasMatch())
        return Error;
    return Default;
}

QString ToolMessageParser::resolve(const QString& path) const
{
    const QFileInfo direct(path);
    // An absolute path is tried as it stands, with no second look under the base folders.
    if (direct.isAbsolute())
        return direct.isFile() ? QDir::cleanPath(direct.absoluteFilePath()) : QString();
    for (const QString& base : {projectDir, programDir}) {
        // QDir takes an empty path as the current folder, which would let files unrelated to the
        // project match.
        if (base.isEmpty())
            continue;
        const QFileInfo candidate(QDir(base).absoluteFilePath(path));
        if (candidate.isFile())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return QString();
}

LinterMessageType ToolMessageParser::vhdlKind(const QString& text)
{
    // After the column: a blank (and maybe "kind:"), or "kind:" at once; a
    // run-time report ("@10ns:(report note)") is not of this form.
    static const QRegularExpression located(
        QStringLiteral("\\.vhdl?:\\d+:\\d+:(?: +(?:(\\w+) *:)?|(\\w+):)"));
    const QRegularExpressionMatch match = located.match(text);
    if (!match.hasMatch())
        return Default;
    // "a.vhd:3:5: warning: x" fills the first group and "a.vhd:3:5:error: x" the second.
    // "a.vhd:3:5: no such unit" fills neither, so the word is empty and the line ends up as Error,
    // as does one with an unlisted word.
    const QString word = (match.capturedLength(1) > 0 ? match.captured(1) : match.captured(2)).toLower();
    if (word == QLatin1String("warning"))
        return Warning;
    if (word == QLatin1String("note") || word == QLatin1String("info"))
        return Information;
    return Error;
}

LinterMessage ToolMessageParser::parse(const QString& text) const
{
    LinterMessage msg;
    msg.message = text;
    msg.type = vhdlKind(text);
    if (msg.type == Default)
        msg.type = severity(text);

    static const QRegularExpression extensionAtEnd(QStringLiteral("\\.\\w+$"));
    int candidates = 0;
    int i = 0;
    while (i < text.size() && candidates < maxCandidates) {
        while (i < text.size() && isWordSeparator(text.at(i)))
            ++i;
        const int start = i;
        while (i < text.size() && !isWordSeparator(text.at(i)))
            ++i;
        const QString word = text.mid(start, i - start);
        if (word.isEmpty() || word.size() > maxWordLength)
            continue;
        // Every ":" (and the end of the word, less trailing punctuation)
        // may end the path.
        QList<int> ends;
        // In "C:/p/f.v:2:" the colons are at 1, 8 and 10. "C" has no extension and is passed over,
        // then "C:/p/f.v" is tried, so a drive letter needs no special case.
        for (int c = word.indexOf(QLatin1Char(':')); c >= 0; c = word.indexOf(QLatin1Char(':'), c + 1))
            ends << c;
        int end = word.size();
        while (end > 0 && (word.at(end - 1) == QLatin1Char('.') || word.at(end - 1) == QLatin1Char(':')))
            --end;
        // "f.v." at the end of a sentence yields the end 3, that is "f.v". An end already listed
        // as a colon is not tried twice.
        if (!ends.contains(end))
            ends << end;
        for (int e : ends) {
            const QString path = word.left(e);
            if (!extensionAtEnd.match(path).hasMatch())
                continue;
            // Only words that look like files count, as each costs file system lookups. Going past
            // the limit leaves this loop, and the count then ends the outer one too; the message
            // keeps its kind but has no location.
            if (++candidates > maxCandidates)
                break;
            const QString resolved = resolve(path);
            if (resolved.isEmpty())
                continue;
            msg.path = resolved;
            msg.file = QFileInfo(resolved).fileName();
            int pos = e;
            if (pos < word.size() && word.at(pos) == QLatin1Char(':')) {
                ++pos;
                const int line = numberAt(word, pos);
                if (line >= 0) {
                    msg.line = line;
                    if (pos + 1 < word.size() && (word.at(pos) == QLatin1Char(':') || word.at(pos) == QLatin1Char('.'))) {
                        ++pos;
                        const int column = numberAt(word, pos);
                        if (column >= 0)
                            msg.pos = column;
                    }
                }
            }
            return msg;
        }
    }
    return msg;
}

namespace {

// `text` trimmed and read as a decimal number; false when it is none.
bool readNumber(const QString& text, int* value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

} // namespace

LinterMessage ToolMessageParser::parseFields(const QString& line, bool defaultToError) const
{
    LinterMessage msg;
    // The non-empty pieces between colons, each with its offset in the line.
    QList<QPair<int, QString>> pieces;
    int from = 0;
    while (from <= line.size()) {
        int colon = line.indexOf(QLatin1Char(':'), from);
        if (colon < 0)
            colon = line.size();
        // Empty pieces are dropped. "f.v:3:5: error: x" gives pieces at the offsets 0, 4, 6, 8 and
        // 15; the offsets let the message be cut from the original line later.
        if (colon > from)
            pieces.append(qMakePair(from, line.mid(from, colon - from)));
        from = colon + 1;
    }
    if (pieces.isEmpty())
        return msg;
    QString candidate = pieces.takeFirst().second;
    // "C:/p/f.v:3: x" was split after the drive letter, so the first two pieces are joined again
    // before the lookup.
    if (candidate.size() == 1) {
        if (pieces.isEmpty())
            return msg;
        candidate += QLatin1Char(':') + pieces.takeFirst().second;
    }
    const QString found = resolve(candidate);
    if (found.isEmpty() || pieces.isEmpty())
        return msg;
    msg.path = found;
    msg.file = QFileInfo(found).fileName();

    int number = -1;
    if (readNumber(pieces.first().second, &number)) {
        msg.line = number;
        pieces.removeFirst();
        // A column is looked for only after a line number. A piece that is no number stays in the
        // list and becomes part of the text.
        if (!pieces.isEmpty() && readNumber(pieces.first().second, &number)) {
            msg.pos = number;
            pieces.removeFirst();
        }
    }
    if (!pieces.isEmpty()) {
        const QString word = pieces.first().second.trimmed();
        LinterMessageType kind = Default;
        if (word.contains(QLatin1String("warning"), Qt::CaseInsensitive))
            kind = Warning;
        else if (word.contains(QLatin1String("error"), Qt::CaseInsensitive))
            kind = Error;
        else if (word.contains(QLatin1String("info"), Qt::CaseInsensitive)
                 || word.contains(QLatin1String("note"), Qt::CaseInsensitive))
            kind = Information;
        msg.type = kind;
        // The kind word is dropped only when text follows it: "f.v:3: error: x" leaves "x", while
        // "f.v:3: error" keeps "error" as its message.
        if (kind != Default && pieces.size() > 1)
            pieces.removeFirst();
    }
    // The text runs from the first remaining piece to the end of the line,
    // colons inside it kept; a line that ends after its numbers has none.
    if (!pieces.isEmpty())
        msg.message = line.mid(pieces.first().first).trimmed();
    // Second try, over the whole text, when the first piece names no kind: "f.v:3: in cell u1:
    // port error" becomes an Error here.
    if (msg.type == Default) {
        if (msg.message.contains(QLatin1String("warning"), Qt::CaseInsensitive))
            msg.type = Warning;
        else if (msg.message.contains(QLatin1String("error"), Qt::CaseInsensitive) || defaultToError)
            msg.type = Error;
    }
    // Comes last so that it can overrule the tests above: "a.vhd:3:5: bad warning level" was taken
    // for a Warning and becomes an Error.
    const LinterMessageType vhdl = vhdlKind(line);
    if (vhdl != Default)
        msg.type = vhdl;
    return msg;
}
