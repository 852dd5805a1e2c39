#pragma once

#include "foundation/HdlText.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Small text helpers shared by the readers of the installation configuration.
namespace ConfigLine {

// The line without its comment ("#" to the end).
inline QString withoutComment(const QString& line)
{
    const int hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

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

// Whether `line` holds `word` as a whole word (case-sensitive), as the
// pattern "\bword\b" would find it.
inline bool hasWord(const QString& line, const QString& word)
{
    return HdlText::hasKeyword(line, word);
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

// Fields of a record by their key (or reference word).
template <typename T>
using Fields = std::initializer_list<std::pair<const char*, T*>>;
using TextFields = Fields<QString>;

// The field named `key`, or null.
template <typename T = QString>
T* fieldOf(const QString& key, Fields<T> fields)
{
    for (const auto& field : fields) {
        if (key == QLatin1String(field.first))
            return field.second;
    }
    return nullptr;
}

// Stores `value` in the text field named `key`; false when no field has
// that name.
inline bool store(const QString& key, const QString& value, TextFields fields)
{
    QString* field = fieldOf(key, fields);
    if (field)
        *field = value;
    return field != nullptr;
}

// Flags and integer keys: a decimal integer; anything else reads as 0.
inline bool isOn(const QString& text)
{
    return text.toInt() != 0;
}

}
