#include "flow/ToolMessageParser.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Words longer than this are no paths (and are not scanned).
constexpr int maxWordLength = 4096;
// Candidate paths tried per line.
constexpr int maxCandidates = 32;

bool isWordSeparator(QChar c)
{
    return c.isSpace() || QStringLiteral("\"'`()<>,;|").contains(c);
}

// Digits at `pos` of `word`; -1 when there are none.
int numberAt(const QString& word, int& pos)
{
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
    if (direct.isAbsolute())
        return direct.isFile() ? QDir::cleanPath(direct.absoluteFilePath()) : QString();
    for (const QString& base : {projectDir, programDir}) {
        if (base.isEmpty())
            continue;
        const QFileInfo candidate(QDir(base).absoluteFilePath(path));
        if (candidate.isFile())
            return QDir::cleanPath(candidate.absoluteFilePath());
    }
    return QString();
}

LinterMessage ToolMessageParser::parse(const QString& text) const
{
    LinterMessage msg;
    msg.message = text;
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
        for (int c = word.indexOf(QLatin1Char(':')); c >= 0; c = word.indexOf(QLatin1Char(':'), c + 1))
            ends << c;
        int end = word.size();
        while (end > 0 && (word.at(end - 1) == QLatin1Char('.') || word.at(end - 1) == QLatin1Char(':')))
            --end;
        if (!ends.contains(end))
            ends << end;
        for (int e : ends) {
            const QString path = word.left(e);
            if (!extensionAtEnd.match(path).hasMatch())
                continue;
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
