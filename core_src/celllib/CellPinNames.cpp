/*
 * Turns pin-name text into stems, ranges and bit names, keeping no state beyond constant regular
 * expressions. Single names go through the suffix patterns and parseRange. Expressions take a
 * longer path: walkExpression cuts them into parts, readPart turns the tokens of a part into a
 * name with dimensions, and a callback from splitPinExpression or expandPinExpression writes the
 * result. The width check comes before the callback because bitNames builds a string for every
 * bit.
 */
#include "celllib/CellPinNames.h"

#include <QRegularExpression>

namespace CellPinNames {

namespace {

// Anchored at the end, so just the last index counts: D[1][2] has the stem D[1].
const QRegularExpression& indexSuffix()
{
    static const QRegularExpression rx(QStringLiteral("(_[0-9]+|\\[[0-9]+\\]+)$"));
    return rx;
}

const QRegularExpression& underscoreSuffix()
{
    static const QRegularExpression rx(QStringLiteral("_[0-9]+$"));
    return rx;
}

// The decimal number at the start of `text` (after blanks and a sign); 0 when
// there is none. Very long numbers saturate far above any bus width.
qint64 leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        // Further digits are skipped once the value reaches 10^12, which keeps it below 10^13 and
        // lets the width arithmetic fit in qint64.
        if (value < Q_INT64_C(1000000000000))
            value = value * 10 + text.at(i).digitValue();
    }
    return negative ? -value : value;
}

struct Dimension {
    qint64 first = 0;
    qint64 last = 0;
    bool isRange = false;
    // Both bounds count and may come in either order: 7:0 and 0:7 are 8 wide, a single index is 1
    // wide.
    qint64 width() const { return qAbs(last - first) + 1; }
};

struct Part {
    QString name;
    QList<Dimension> dims;
    bool onlyNumber = false;
};

// Tokens of one part: separated at brackets and white space; an escaped name
// (a backslash up to the next white space) stays one token.
QStringList tokens(const QString& part)
{
    QStringList out;
    QString current;
    bool escaped = false;
    for (const QChar c : part) {
        if (escaped) {
            if (c.isSpace()) {
                out << current;
                current.clear();
                escaped = false;
            } else {
                current += c;
            }
            continue;
        }
        // A backslash starts an escaped name only at the beginning of a token. Brackets inside
        // that name are then kept: "\a[0] [3:0]" gives the tokens "\a[0]" and "3:0".
        if (c == QLatin1Char('\\') && current.isEmpty()) {
            escaped = true;
            current += c;
            continue;
        }
        if (c.isSpace() || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('<')
            || c == QLatin1Char('>')) {
            if (!current.isEmpty())
                out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

Part readPart(const QString& text)
{
    Part part;
    const QStringList toks = tokens(text);
    // Brackets are already gone here, so "[12]" counts as a bare number just like "12".
    if (toks.size() == 1 && isDigits(toks.first())) {
        part.name = toks.first();
        part.onlyNumber = true;
        return part;
    }
    bool havePending = false;
    Dimension pending;
    for (const QString& tok : toks) {
        // An escaped name may contain a colon without being taken for a range.
        if (tok.contains(QLatin1Char(':')) && !tok.startsWith(QLatin1Char('\\'))) {
            const QStringList pieces = tok.split(QLatin1Char(':'), Qt::SkipEmptyParts);
            Dimension d;
            d.isRange = true;
            d.first = pieces.isEmpty() ? 0 : leadingNumber(pieces.first());
            // A missing second bound repeats the first, so "5:" reads as 5:5; a lone ":" reads as
            // 0:0.
            d.last = pieces.size() > 1 ? leadingNumber(pieces.at(1)) : d.first;
            // A range seen before the name is held back and appended after the dimensions that
            // follow the name. "[3:0] a[1:0]" thus gets the dimensions 1:0, 3:0 and begins with
            // a[1][3], a[1][2].
            if (part.name.isEmpty()) {
                pending = d;
                havePending = true;
            } else {
                part.dims << d;
            }
        } else if (isDigits(tok)) {
            Dimension d;
            d.first = d.last = leadingNumber(tok);
            part.dims << d;
        } else {
            part.name = tok;
        }
    }
    if (havePending)
        part.dims << pending;
    return part;
}

// Every bit name of a part, each dimension from its first bound to its
// second, the last dimension fastest.
QStringList bitNames(const Part& part)
{
    QStringList names{part.name};
    for (const Dimension& d : part.dims) {
        const qint64 step = d.last >= d.first ? 1 : -1;
        QStringList next;
        for (const QString& prefix : names) {
            // The end test sits after the append so that both bounds are included and a single
            // index runs exactly once, whichever way step points.
            for (qint64 i = d.first;; i += step) {
                next << QStringLiteral("%1[%2]").arg(prefix).arg(i);
                if (i == d.last)
                    break;
            }
        }
        names = next;
    }
    return names;
}

qint64 bitCount(const Part& part)
{
    qint64 count = 1;
    for (const Dimension& d : part.dims) {
        count *= d.width();
        // Leaving early keeps the product from overflowing: count is at most 4096 before each
        // multiplication. The returned value is then only known to exceed the limit, not to be the
        // full bit count.
        if (count > maxBusWidth)
            return count;
    }
    return count;
}

template <typename Emit>
void walkExpression(const QString& expression, bool* tooWide, Emit take)
{
    if (tooWide)
        *tooWide = false;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList parts = expression.split(separators, Qt::SkipEmptyParts);
    for (const QString& text : parts) {
        const Part part = readPart(text);
        // The number itself is still passed on before the walk ends: "a,3,b" yields a and 3.
        if (part.onlyNumber) {
            take(part);
            return;
        }
        if (part.name.isEmpty())
            continue;
        // A part that is too wide is skipped, but the parts after it are still read, so a caller
        // can get a partial list together with tooWide set.
        if (bitCount(part) > maxBusWidth) {
            if (tooWide)
                *tooWide = true;
            continue;
        }
        take(part);
    }
}

} // namespace

bool hasIndexSuffix(const QString& name)
{
    return indexSuffix().match(name).hasMatch();
}

QString withoutIndexSuffix(const QString& name)
{
    return QString(name).remove(indexSuffix());
}

bool hasUnderscoreSuffix(const QString& name)
{
    return underscoreSuffix().match(name).hasMatch();
}

QString withoutUnderscoreSuffix(const QString& name)
{
    return QString(name).remove(underscoreSuffix());
}

bool isBitOf(const QString& busName, const QString& name)
{
    if (name.size() <= busName.size() || !name.startsWith(busName))
        return false;
    // The whole remainder must be one suffix: D_3 is a bit of D, while D_3_4 is not, though it is
    // a bit of D_3.
    static const QRegularExpression suffixOnly(QStringLiteral("^(_[0-9]+|\\[[0-9]+\\]+)$"));
    return suffixOnly.match(name.mid(busName.size())).hasMatch();
}

bool parseRange(const QString& name, Range* range)
{
    const int open = name.indexOf(QLatin1Char('['));
    if (open < 0)
        return false;
    const int close = name.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return false;
    const QString inside = name.mid(open + 1, close - open - 1);
    if (!inside.contains(QLatin1Char(':')))
        return false;
    // Empty pieces are kept, so pieces is never empty and "D[:3]" reads as 0 to 3.
    const QStringList pieces = inside.split(QLatin1Char(':'));
    // Unlike leadingNumber, this needs the entire trimmed piece to be a number; "7x" gives 0, not
    // 7.
    auto number = [](const QString& text) {
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        return ok ? v : 0;
    };
    // The range is written only after every check has passed, so a false result leaves the
    // caller's object unchanged.
    range->busName = name.left(open);
    range->first = number(pieces.first());
    range->last = number(pieces.last());
    return true;
}

QStringList rangeBitNames(const Range& range)
{
    QStringList names;
    if (range.width() > maxBusWidth)
        return names;
    // Counts upward whatever the written order: D[7:0] gives D[0] first, whereas bitNames would
    // start with D[7].
    for (qint64 i = range.low(); i <= range.high(); ++i)
        names << QStringLiteral("%1[%2]").arg(range.busName).arg(i);
    return names;
}

QStringList splitPinExpression(const QString& expression, bool* tooWide)
{
    QStringList out;
    walkExpression(expression, tooWide, [&out](const Part& part) {
        if (part.dims.isEmpty()) {
            out << part.name;
        } else if (part.dims.size() == 1) {
            const Dimension& d = part.dims.first();
            // One dimension stays compact, so "a<7:0>,b" gives a[7:0] and b. Two or more are
            // written out bit by bit.
            if (d.isRange)
                out << QStringLiteral("%1[%2:%3]").arg(part.name).arg(d.first).arg(d.last);
            else
                out << QStringLiteral("%1[%2]").arg(part.name).arg(d.first);
        } else {
            out << bitNames(part);
        }
    });
    return out;
}

QStringList expandPinExpression(const QString& expression, bool* tooWide)
{
    QStringList out;
    walkExpression(expression, tooWide, [&out](const Part& part) {
        if (part.dims.isEmpty())
            out << part.name;
        else
            out << bitNames(part);
    });
    return out;
}

} // namespace CellPinNames
