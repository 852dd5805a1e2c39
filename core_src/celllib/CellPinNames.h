#pragma once
// Name forms of library pins: bit indices ("D_3", "D[3]"), ranges ("D[7:0]")
// and the pin expressions of cell-library files ("a<7:0>", "a,b", "[3:0] a").

#include <QString>
#include <QStringList>

namespace CellPinNames {

// Widest bus (and longest index list) a name or range may produce; wider
// ranges are refused.
constexpr int maxBusWidth = 4096;

// "_" and digits, or "[" digits and one or more "]", at the end of the name.
bool hasIndexSuffix(const QString& name);
QString withoutIndexSuffix(const QString& name);

// "_" and digits at the end of the name.
bool hasUnderscoreSuffix(const QString& name);
QString withoutUnderscoreSuffix(const QString& name);

// Whether `name` is exactly `busName` followed by an index suffix.
bool isBitOf(const QString& busName, const QString& name);

// A range name such as D[7:0]: the bus name is the text before the first
// "[", the bounds the first and last ":" pieces between the first "[" and
// the first "]" (text that is no number reads as 0). False when the name has
// no ":" or no such brackets.
struct Range {
    QString busName;
    qint64 first = 0;
    qint64 last = 0;
    qint64 low() const { return qMin(first, last); }
    qint64 high() const { return qMax(first, last); }
    qint64 width() const { return high() - low() + 1; }
};
bool parseRange(const QString& name, Range* range);

// The bit names "%1[%2]" of a range, from the lower bound up; empty when the
// range is wider than maxBusWidth.
QStringList rangeBitNames(const Range& range);

// A pin expression split into its parts (at "," and ";"), each written the
// way the cell model takes it: angle brackets become square ones, a range
// written before the name moves behind it, and a part with several
// dimensions becomes its single bits (last dimension fastest). A part made
// only of digits ends the expression. `tooWide` is set when a part would
// give more than maxBusWidth bits; that part is left out.
QStringList splitPinExpression(const QString& expression, bool* tooWide = nullptr);

// The same expression expanded to one-bit names: ranges run from their first
// bound to their second as written.
QStringList expandPinExpression(const QString& expression, bool* tooWide = nullptr);

} // namespace CellPinNames
