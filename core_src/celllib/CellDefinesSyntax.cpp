/*
 * Classifies and splits single lines of the cell-defines file. The functions keep no parsing state
 * between calls, so following a block across several lines is up to the reader, for instance by
 * summing braceBalance.
 */
#include "celllib/CellDefinesSyntax.h"

#include "foundation/ConfigLine.h"

#include <QRegularExpression>

namespace CellDefinesSyntax {

bool isKeywordLine(const QString& line, const QString& keyword)
{
    int i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    if (line.midRef(i, keyword.size()) != keyword)
        return false;
    i += keyword.size();
    // The keyword must end at white space, "{" or the end of the line, so "cells {" is not taken
    // for "cell".
    if (i < line.size() && !line.at(i).isSpace() && line.at(i) != QLatin1Char('{'))
        return false;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    return i >= line.size() || line.at(i) != QLatin1Char('=');
}

QString secondItem(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[\\s{}]+"));
    return ConfigLine::secondPiece(line, separators).simplified();
}

QString quotedSecondItem(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[\"{}]"));
    return ConfigLine::secondPiece(line, separators).simplified();
}

int braceBalance(const QString& line)
{
    return line.count(QLatin1Char('{')) - line.count(QLatin1Char('}'));
}

bool closesOnOpeningLine(const QString& line)
{
    const int open = line.indexOf(QLatin1Char('{'));
    // The closing brace must follow the first opening one: "x { }" passes, "} x {" does not. "x {
    // y { }" has a balance of 1 and stays open.
    return open >= 0 && line.indexOf(QLatin1Char('}'), open) > open && braceBalance(line) <= 0;
}

QStringList bracketList(const QString& value)
{
    static const QRegularExpression brackets(QStringLiteral("(\\[+)|(\\]+)"));
    // "[a, b]" gives "a" and " b" with its space, and an empty value gives one empty item, not an
    // empty list.
    return QString(value).remove(brackets).split(QLatin1Char(','));
}

bool splitKeyLine(const QString& line, QString* key, QString* value)
{
    // Only the first "=" splits, so "a = b=c" gives "a" and "b=c". Without one, both outputs keep
    // their old contents.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq).simplified();
    *value = line.mid(eq + 1).simplified();
    return true;
}

} // namespace CellDefinesSyntax
