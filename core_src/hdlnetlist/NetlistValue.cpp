/*
 * Classifies netlist tokens, cuts expressions into tokens and rewrites number literals as plain
 * decimals. The NetlistValue constructor strips white space and tries the text as a string,
 * integer, real and name, in that order; an integer goes on to toBinary, whose binary form
 * constantNets later reads digit by digit. Both tokenizers are thin fronts of cutTokens, and
 * parseSelection builds on tokenize to gather a name with its bit ranges. decimalLiterals stands
 * apart with its own scanner and the overflow-checked readDigits, so a change in literal syntax
 * has to be made in both places.
 */
#include "hdlnetlist/NetlistValue.h"

#include "hdlnetlist/NetlistText.h"

#include <QRegularExpression>

#include <limits>

using NetlistText::isAsciiDigit;
using NetlistText::isNameChar;
using NetlistText::isNameStart;
using NetlistText::nameEnd;

namespace {

// Both halves of the pattern are optional, so it even matches an empty prefix; a hit means
// something only through wholeMatch. After a decimal base come either digits or a single x, z or
// ?, so 4'dx passes and 4'd1x does not.
const QRegularExpression& integerLiteral()
{
    static const QRegularExpression rx(QStringLiteral(
        "^([+\\-\\d][\\d_]*)?('[sS]?[bB][_01xXzZ?]+|'[sS]?[oO][_0-7xXzZ?]+|'[sS]?[dD]([_0-9]+|[xXzZ?]_*)"
        "|'[sS]?[hH][_0-9a-fA-FxXzZ?]+)?"));
    // The whole match must be the text, so a lone "'" is no number.
    return rx;
}

// A plain 12 fits this pattern too, which is why the integer pattern is tried first. The exponent
// needs an explicit sign: 1.5e+3 matches whole, 1.5e3 only up to 1.5.
const QRegularExpression& realLiteral()
{
    static const QRegularExpression rx(QStringLiteral("^[+\\-\\d]\\d*(\\.\\d+)?([eE][+\\-]\\d+)?"));
    return rx;
}

// Not anchored, unlike the two literal patterns: the constructor accepts a hit anywhere in the
// text.
const QRegularExpression& nameLike()
{
    static const QRegularExpression rx(
        QStringLiteral("[_a-zA-Z][\\w]*(\\[([-+*\\/]?(\\w)+)+(:([-+*\\/]?(\\w)+)+)?\\]*)?"));
    return rx;
}

// The literal patterns are anchored at the start alone, so 12ab still gives a hit on 12; comparing
// the captured length with the text length turns that down.
bool wholeMatch(const QRegularExpression& rx, const QString& text)
{
    const QRegularExpressionMatch m = rx.match(text);
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == text.size();
}

bool isUnknownDigit(QChar c)
{
    return c == QLatin1Char('x') || c == QLatin1Char('X') || c == QLatin1Char('z') || c == QLatin1Char('Z')
           || c == QLatin1Char('?');
}

// Bits n-1 .. 0 of v (bits above 63 are 0).
QString decimalBits(qint64 v, qint64 n)
{
    QString bits;
    bits.reserve(int(n));
    // The i < 64 test must come first, since shifting a 64-bit value by 64 or more is undefined.
    // The unsigned cast yields two's complement bits for a negative v. With v = 5 and n = 4 the
    // loop gives 0101.
    for (qint64 i = n - 1; i >= 0; --i)
        bits += (i < 64 && ((quint64(v) >> i) & 1u)) ? QLatin1Char('1') : QLatin1Char('0');
    return bits;
}

QString withCount(qint64 n, const QString& digits)
{
    return QString::number(n) + QStringLiteral("'b") + digits;
}

} // namespace

NetlistValue::NetlistValue(const QString& token)
{
    // simplified() turns tabs and line breaks into single blanks, so removing the blank character
    // afterwards clears the remaining white space.
    text = token.simplified();
    text.remove(QLatin1Char(' '));
    // An empty text stays Unknown, and leaving here keeps text.at(0) below within bounds.
    if (text.isEmpty())
        return;
    if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        kind = String;
        return;
    }
    if (wholeMatch(integerLiteral(), text)) {
        kind = Integer;
        toBinary();
        return;
    }
    if (wholeMatch(realLiteral(), text)) {
        kind = Real;
        realValue = text.toDouble();
        return;
    }
    // The unanchored nameLike match also makes a name of a token with a leading operator, such as
    // ~x. A text that fails all three tests stays Unknown.
    if (text.startsWith(QLatin1Char('\\')) || isNameStart(text.at(0)) || nameLike().match(text).hasMatch())
        kind = Name;
}

// Relies on text having passed integerLiteral: what precedes the apostrophe is a sign, digits and
// underscores, and what follows it is an optional s, a base letter and digits that suit the base.
void NetlistValue::toBinary()
{
    const int apostrophe = text.indexOf(QLatin1Char('\''));
    if (apostrophe < 0) {
        // Plain decimal number; "_" only separates digits.
        QString digits = text;
        digits.remove(QLatin1Char('_'));
        bool ok = false;
        value = digits.toLongLong(&ok);
        if (!ok)
            value = 0;
        // Finds the fewest bits that hold a positive value: for 5 the loop passes 1, 2 and 4 and
        // stops at 8, so n is 3 and binary is 3'b101. Zero takes one bit. The n < 63 bound keeps
        // the shift off the sign bit.
        qint64 n = 0;
        if (value == 0)
            n = 1;
        else if (value > 0)
            while (n < 63 && (qint64(1) << n) <= value)
                ++n;
        binary = withCount(n, decimalBits(value, n));
        return;
    }

    const QString sizeText = text.left(apostrophe);
    bool sizeOk = false;
    width = sizeText.isEmpty() ? 0 : sizeText.toLongLong(&sizeOk);
    if (!sizeText.isEmpty() && !sizeOk) {
        // A size of more than 63 bits of digits cannot be meant.
        width = sizeText.startsWith(QLatin1Char('-')) ? -1 : maxConstantBits + 1;
    }
    int pos = apostrophe + 1;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('s') || text.at(pos) == QLatin1Char('S')))
        ++pos;
    const QChar base = pos < text.size() ? text.at(pos).toLower() : QChar();
    const QString digits = text.mid(pos + 1);
    const qint64 n = width;
    // The check precedes any building of digits, so a huge size costs no memory. With binary
    // empty, constantNets finds no apostrophe and returns no nets.
    if (n > maxConstantBits) {
        binary.clear();
        value = 0;
        return;
    }

    QString bits;
    // Decimal digits do not map to fixed groups of bits, so the number is converted as a whole; an
    // x or z digit fails the conversion and reads as 0. A given size sets the bit count, so 8'd5
    // gives 00000101 and 2'd5 keeps the low bits 01. Without a size the fewest bits are used, and
    // 'd5 gives 3'b101.
    if (base == QLatin1Char('d')) {
        QString plain = digits;
        plain.remove(QLatin1Char('_'));
        bool ok = false;
        qint64 v = plain.toLongLong(&ok);
        if (!ok)
            v = 0;
        qint64 count = n;
        if (count <= 0) {
            count = 0;
            if (v == 0)
                count = 1;
            else if (v > 0)
                while (count < 63 && (qint64(1) << count) <= v)
                    ++count;
        }
        binary = withCount(n != 0 ? n : count, decimalBits(v, count));
    } else {
        // Each digit adds a fixed group: one bit in base 2, three in octal, four in hex.
        // Underscores match no branch and add nothing. In base 2 a ? is stored as z and letters
        // become lower case, the forms constantNets tests for.
        for (const QChar c : digits) {
            if (base == QLatin1Char('b')) {
                if (c == QLatin1Char('0') || c == QLatin1Char('1'))
                    bits += c;
                else if (isUnknownDigit(c))
                    bits += c.toLower() == QLatin1Char('?') ? QLatin1Char('z') : c.toLower();
            } else if (base == QLatin1Char('h')) {
                const int nibble = isAsciiDigit(c) ? c.digitValue()
                                   : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                                       ? c.toLower().unicode() - 'a' + 10
                                       : -1;
                if (nibble >= 0)
                    bits += decimalBits(nibble, 4);
                else if (isUnknownDigit(c))
                    bits += QStringLiteral("0000");
            } else if (base == QLatin1Char('o')) {
                if (c >= QLatin1Char('0') && c <= QLatin1Char('7'))
                    bits += decimalBits(c.digitValue(), 3);
                else if (isUnknownDigit(c))
                    bits += QStringLiteral("000");
            }
        }
        // Without a size the digits decide the width, so 'hFF is 8 bits wide.
        if (sizeText.isEmpty())
            width = bits.size();
        // Fits the digits to the size from the left: 4'hFF drops the upper four bits and gives
        // 1111, 8'hF is padded with zeros to 00001111.
        const qint64 fit = width;
        if (fit >= 0 && fit < bits.size())
            bits = bits.right(int(fit));
        else if (fit > bits.size())
            bits = QString(int(fit - bits.size()), QLatin1Char('0')) + bits;
        binary = withCount(fit, bits);
    }

    // The count before the apostrophe has no letters, so the first b is the base mark. toInt fails
    // on x or z digits and on numbers beyond int, and value is then 0 while binary keeps the
    // digits.
    bool ok = false;
    const int v = binary.mid(binary.indexOf(QLatin1Char('b')) + 1).toInt(&ok, 2);
    value = ok ? v : 0;
}

QStringList constantNets(const NetlistValue& value)
{
    QStringList nets;
    if (value.kind != NetlistValue::Integer)
        return nets;
    const int apostrophe = value.binary.indexOf(QLatin1Char('\''));
    if (apostrophe < 0)
        return nets;
    // Starting behind the apostrophe keeps the digits of the size out of the nets; the b matches
    // no case. 4'b10x1 gives VDD, GND, GND, VDD.
    for (int i = apostrophe + 1; i < value.binary.size(); ++i) {
        const QChar c = value.binary.at(i);
        if (c == QLatin1Char('1'))
            nets << QStringLiteral("VDD");
        else if (c == QLatin1Char('0') || c == QLatin1Char('x') || c == QLatin1Char('z'))
            nets << QStringLiteral("GND");
    }
    return nets;
}

namespace {

// start is the index of the open token, or -1 between tokens. The order of the tests matters:
// white space ends even an escaped name, while delimiters are looked at only after the escaped
// test, so \bus[3] stays one token.
QStringList cutTokens(const QString& text, QString* dropped, bool keepOperators)
{
    static const QString delimiters = QStringLiteral("(),.:;[]{}");
    QStringList tokens;
    int start = -1;
    bool escaped = false;
    auto close = [&](int end) {
        if (start >= 0 && end > start)
            tokens << text.mid(start, end - start);
        start = -1;
        escaped = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            close(i);
        } else if (c == QLatin1Char('\\')) {
            start = i;
            escaped = true;
        } else if (escaped) {
            continue;
        } else if (c == QLatin1Char('.') && start >= 0 && isAsciiDigit(text.at(start)) && i + 1 < text.size()
                   && isAsciiDigit(text.at(i + 1))) {
            continue; // the point of a real number such as 1.5
        } else if (delimiters.contains(c)) {
            close(i);
            // Operators are singled out only while no token is open: "a + b" gives a and b,
            // whereas "a+b" stays one token.
            tokens << QString(c);
        } else if (start < 0) {
            // Names open a token ("$" only goes on with one); a surrogate
            // pair stays whole.
            const int length = NetlistText::characterLength(text, i);
            if ((isNameChar(c) && c != QLatin1Char('$')) || c == QLatin1Char('\'') || c == QLatin1Char('"'))
                start = i;
            else if (keepOperators)
                tokens << text.mid(i, length);
            else if (dropped)
                *dropped += text.midRef(i, length);
            // Together with the loop's own ++i this steps over the second half of a surrogate
            // pair.
            i += length - 1;
        }
    }
    close(text.size());
    return tokens;
}

} // namespace

// Dropped characters are appended to what `dropped` already holds, so one string can collect them
// over several calls.
QStringList tokenize(const QString& text, QString* dropped)
{
    return cutTokens(text, dropped, false);
}

QStringList tokenizeWithOperators(const QString& text)
{
    return cutTokens(text, nullptr, true);
}

bool isIdentifier(const QString& token)
{
    if (token.isEmpty())
        return false;
    const QChar first = token.at(0);
    if (first == QLatin1Char('\\'))
        return true;
    if (!isNameStart(first))
        return false;
    for (const QChar c : token)
        if (!isNameChar(c) && c != QLatin1Char(':') && c != QLatin1Char('[') && c != QLatin1Char(']'))
            return false;
    return true;
}

// Looks at the first character alone, so 8'hFF passes as well; callers must still check the
// conversion.
bool isNumberToken(const QString& token)
{
    if (token.isEmpty())
        return false;
    const QChar c = token.at(0);
    return c == QLatin1Char('+') || c == QLatin1Char('-') || isAsciiDigit(c);
}

// `closing` is set by a colon and makes the next number the end of the last range. For a[3:0][1],
// 3 opens (3,3), the colon and 0 turn it into (3,0), and 1 adds (1,1). With several names the last
// one stays.
SignalSelection parseSelection(const QString& text)
{
    SignalSelection selection;
    bool closing = false;
    for (const QString& token : tokenize(text)) {
        if (token == QLatin1String("[") || token == QLatin1String("]"))
            continue;
        if (isIdentifier(token)) {
            selection.name = token;
        } else if (isNumberToken(token)) {
            bool ok = false;
            int n = token.toInt(&ok);
            if (!ok)
                n = 0;
            if (closing) {
                if (!selection.ranges.isEmpty())
                    selection.ranges.last().second = n;
                closing = false;
            } else {
                selection.ranges.append({n, n});
            }
        } else if (token == QLatin1String(":")) {
            closing = true;
        }
    }
    return selection;
}

namespace {

// The value of `digits` in `base` (2 to 16), "_" skipped; false for other
// characters and beyond 63 bits.
bool readDigits(const QString& digits, int base, qint64* value)
{
    quint64 v = 0;
    bool any = false;
    for (const QChar c : digits) {
        if (c == QLatin1Char('_'))
            continue;
        const int d = isAsciiDigit(c) ? c.digitValue()
                      : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                          ? c.toLower().unicode() - 'a' + 10 : -1;
        // Tests for overflow before multiplying, as a check afterwards would see a wrapped result.
        // An x, z or ? has d = -1 and fails here, which is how decimalLiterals refuses such
        // literals.
        if (d < 0 || d >= base || v > (quint64(std::numeric_limits<qint64>::max()) - quint64(d)) / quint64(base))
            return false;
        v = v * quint64(base) + quint64(d);
        any = true;
    }
    *value = qint64(v);
    // Empty digits, or underscores alone, are no number.
    return any;
}

int baseOf(QChar letter)
{
    switch (letter.toLower().unicode()) {
    case 'b':
        return 2;
    case 'o':
        return 8;
    case 'd':
        return 10;
    case 'h':
        return 16;
    default:
        return 0;
    }
}

} // namespace

bool decimalLiterals(const QString& expression, QString* result)
{
    QString out;
    out.reserve(expression.size());
    const int n = expression.size();
    int i = 0;
    auto isDigitOrSeparator = [&](int k) {
        return k < n && (isAsciiDigit(expression.at(k)) || expression.at(k) == QLatin1Char('_'));
    };
    while (i < n) {
        const QChar c = expression.at(i);
        // Names are copied whole so that digits inside them, as in \n4'd8 or data16, are not taken
        // for literals.
        if (c == QLatin1Char('\\')) {
            // An escaped name runs to the next blank.
            const int start = i;
            while (i < n && !NetlistText::isBlank(expression.at(i)))
                ++i;
            out += expression.mid(start, i - start);
            continue;
        }
        // A name, or a system function such as $clog2: "$" goes on with a
        // name, so the name always moves on.
        if (isNameStart(c) || c == QLatin1Char('$')) {
            const int start = i;
            i = nameEnd(expression, i);
            out += expression.mid(start, i - start);
            continue;
        }
        if (!isAsciiDigit(c) && c != QLatin1Char('\'')) {
            out += c;
            ++i;
            continue;
        }
        // A number: [size] ['[s]base digits] or VHDL base#digits#.
        const int start = i;
        while (isDigitOrSeparator(i))
            ++i;
        const QString size = expression.mid(start, i - start);
        qint64 value = 0;
        // In this form the leading number is the base: 16#FF# reads 16, then FF, and gives 255.
        if (i < n && expression.at(i) == QLatin1Char('#') && !size.isEmpty()) {
            const int close = expression.indexOf(QLatin1Char('#'), i + 1);
            qint64 base = 0;
            if (close < 0 || !readDigits(size, 10, &base) || base < 2 || base > 16
                || !readDigits(expression.mid(i + 1, close - i - 1), int(base), &value))
                return false;
            i = close + 1;
        } else if (i < n && expression.at(i) == QLatin1Char('\'')) {
            int k = i + 1;
            if (k < n && (expression.at(k) == QLatin1Char('s') || expression.at(k) == QLatin1Char('S')))
                ++k;
            const int base = k < n ? baseOf(expression.at(k)) : 0;
            if (base == 0) {
                // Not a based literal (a VHDL character such as '1').
                if (size.isEmpty()) {
                    out += c;
                    ++i;
                    continue;
                }
                // The quote here closes a character such as '1': the digit is written out, i stays
                // on the quote, and the next round copies it.
                if (!readDigits(size, 10, &value))
                    return false;
            } else {
                // Takes in letters that are no digits of the base as well, so that 4'b1x reaches
                // readDigits whole and fails instead of leaving an x behind the number.
                int end = k + 1;
                while (end < n && (isNameChar(expression.at(end)) || expression.at(end) == QLatin1Char('?')))
                    ++end;
                if (!readDigits(expression.mid(k + 1, end - k - 1), base, &value))
                    return false;
                qint64 width = 0;
                if (!size.isEmpty() && (!readDigits(size, 10, &width) || width <= 0))
                    return false;
                // Cuts the value to its size: 4'hFF becomes 255 & 15 = 15. From 63 bits on no mask
                // is needed, since readDigits admits no larger value, and the shift would run into
                // the sign bit.
                if (width > 0 && width < 63)
                    value &= (qint64(1) << width) - 1;
                i = end;
            }
        } else if (!readDigits(size, 10, &value)) {
            return false;
        } else if (i < n && (expression.at(i) == QLatin1Char('.') || isNameChar(expression.at(i)))) {
            // A real number or a word that starts with digits: not ours.
            return false;
        }
        out += QString::number(value);
    }
    *result = out;
    return true;
}
