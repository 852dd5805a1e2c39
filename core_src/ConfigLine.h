#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Small text helpers shared by the readers of the installation configuration.
namespace ConfigLine {

// The key of a key line: the text before the first "=", simplified.
inline QString key(const QString& line)
{
    return line.section(QLatin1Char('='), 0, 0).simplified();
}

// The raw value of a key line: the text after the last "=", simplified.
inline QString value(const QString& line)
{
    return line.section(QLatin1Char('='), -1).simplified();
}

// Whether `line` holds `word` as a whole word (case-sensitive).
inline bool hasWord(const QString& line, const QString& word)
{
    const QRegularExpression rx(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)));
    return rx.match(line).hasMatch();
}

// The second piece of `line` split at `separators` (empty pieces dropped),
// or a null string when there is none.
inline QString secondPiece(const QString& line, const QRegularExpression& separators)
{
    const QStringList pieces = line.split(separators, Qt::SkipEmptyParts);
    return pieces.size() > 1 ? pieces.at(1) : QString();
}

// A header "keyword NAME {" split at blanks and braces.
inline QString headerName(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[ {}]"));
    return secondPiece(line, separators);
}

// Flags and integer keys: a decimal integer; anything else reads as 0.
inline bool isOn(const QString& text)
{
    return text.toInt() != 0;
}

}
