#pragma once
// Line syntax of the cell-defines file shared by its readers.

#include <QString>
#include <QStringList>

namespace CellDefinesSyntax {

// The line begins with `keyword` as a word that is not the key of an
// assignment ("cell LUT4 {", but not "cell = x" or "shown_name = cell").
bool isKeywordLine(const QString& line, const QString& keyword);

// The second item of the line split at white space and braces, simplified;
// empty when there is none.
QString secondItem(const QString& line);

// The second item of a "func" line split at double quotes and braces.
QString quotedSecondItem(const QString& line);

// Number of "{" minus number of "}".
int braceBalance(const QString& line);

// A sub-block whose opening line also holds its closing brace.
bool closesOnOpeningLine(const QString& line);

// "[a, b]": runs of brackets removed, split at "," (items kept as they are).
QStringList bracketList(const QString& value);

// Key and raw value of a key line (texts before and after the first "=",
// simplified). False when the line has no "=".
bool splitKeyLine(const QString& line, QString* key, QString* value);

} // namespace CellDefinesSyntax
