/*
 * Turns the text of Verilog constants into sized binary text, numbers and lists of supply nets.
 * parse sorts the text into quoted, integer, real or other; a based integer then passes through
 * canonicalLiteral and a converter for its base, after which x and z are replaced and a minus sign
 * is applied. The outcome is kept in bits and value, which later calls to toBits, toTable and
 * toVddGnd rely on. The free converters work on plain text and can be used without a VerilogValue.
 * Widths above maxLiteralWidth throw std::length_error.
 */
#include "VerilogValue.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>


namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits from `i`; false when there are none.
bool skipDigits(const std::string& text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i > start;
}

// The result doubles as the index of the first character after the sign.
std::size_t skipSign(const std::string& text)
{
    return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
}

// [+-]digits['[s]{o,b,d}digits | '[s]h hexdigits]: scanned by hand, a
// regular expression recurses per character and overflows the stack on
// long constants.
bool isIntegerText(const std::string& text)
{
    std::size_t i = skipSign(text);
    // Digits are required before the quote, so 'hFF fails as it stands; parse passes the canonical
    // form 32'hFF instead.
    if (!skipDigits(text, i))
        return false;
    if (i == text.size())
        return true;
    if (text[i++] != '\'')
        return false;
    // Only lower-case signedness and base letters are accepted, which canonicalLiteral provides.
    if (i < text.size() && text[i] == 's')
        ++i;
    if (i >= text.size())
        return false;
    const char base = text[i++];
    if (base != 'o' && base != 'b' && base != 'd' && base != 'h')
        return false;
    // A base with nothing behind it, such as 4'b, is no integer.
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!isDigit(c) && !(base == 'h' && hex) && !std::strchr("xXzZ_", c))
            return false;
    }
    return true;
}

// [+-]digits[.digits][{e,E}{+,-}digits]
bool isRealText(const std::string& text)
{
    std::size_t i = skipSign(text);
    if (!skipDigits(text, i))
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!skipDigits(text, i))
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i >= text.size() || (text[i] != '+' && text[i] != '-'))
            return false;
        ++i;
        if (!skipDigits(text, i))
            return false;
    }
    // Trailing characters make the text no real number.
    return i == text.size();
}

bool isUnknownDigit(char c)
{
    return c == 'x' || c == 'X' || c == 'z' || c == 'Z';
}

// The position of the first of the markers "'<letter>" and "'s<letter>", and
// the length of the marker found.
std::size_t findMarker(const String& text, char letter, std::size_t& markerLength)
{
    const std::size_t plain = text.find(std::string("'") + letter);
    const std::size_t sign = text.find(std::string("'s") + letter);
    // npos is the largest size_t, so a missing marker loses the comparison, and when both are
    // missing npos is returned. In 8'sb101 only the signed marker is found, at 1 with length 3.
    if (sign < plain) {
        markerLength = 3;
        return sign;
    }
    markerLength = 2;
    return plain;
}

// A width read from the text in front of a marker; a minus sign there only
// marks the literal as negative, it never makes the width negative.
long long readWidth(const String& sizeText)
{
    long long width = String(sizeText).toLLong();
    if (width < 0)
        width = -width;
    // Checked before the width is used to size any string, so a huge number cannot ask for a huge
    // allocation.
    if (width > maxLiteralWidth)
        throw std::length_error("literal too wide");
    return width;
}

void checkWidth(long long width)
{
    if (width > maxLiteralWidth)
        throw std::length_error("literal too wide");
}

// Fits expanded digits to the width: surplus digits are dropped at the most
// significant end; missing ones are filled with 0, or with x or z when the
// leftmost digit is one (as Verilog extends such literals).
String sized(long long width, std::string digits)
{
    const std::size_t w = static_cast<std::size_t>(width);
    // 4'hFF arrives as eight ones and keeps the last four; 8'hx arrives as xxxx and is filled to
    // eight x.
    if (digits.size() > w) {
        digits.erase(0, digits.size() - w);
    } else if (digits.size() < w) {
        char fill = '0';
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'z'))
            fill = digits.front();
        digits.insert(0, w - digits.size(), fill);
    }
    return String(std::to_string(width) + "'b" + digits);
}

// Binary, octal or hexadecimal text to the sized binary form. An x or z
// digit stands for bitsPerDigit unknown bits.
String convertToBin(const String& text, char letter, int bitsPerDigit)
{
    std::size_t markerLength = 0;
    const std::size_t at = findMarker(text, letter, markerLength);
    String digits;
    long long width = 0;
    if (at != std::string::npos) {
        width = readWidth(text.sub(0, at));
        digits = text.sub(at + markerLength);
    } else {
        digits = text;
        // Without a marker the width follows from the text length: hexadecimal 1F gives 2 * 4 = 8
        // and so 8'b00011111.
        width = static_cast<long long>(text.size()) * bitsPerDigit;
        checkWidth(width);
    }
    std::string expanded;
    for (char c : digits) {
        if (bitsPerDigit == 1) {
            // Binary characters pass unchanged; parseAsInteger has already lower-cased x and z and
            // removed underscores.
            expanded += c;
            continue;
        }
        if (isUnknownDigit(c)) {
            // Setting bit 0x20 lower-cases the letter, as sized compares with lower-case x and z
            // only.
            expanded.append(static_cast<std::size_t>(bitsPerDigit), static_cast<char>(c | 0x20));
            continue;
        }
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (bitsPerDigit == 4 && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (bitsPerDigit == 4 && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        // Characters that are no digit of the base, such as an underscore or an octal 8, add no
        // bits.
        if (value < 0 || value >= (1 << bitsPerDigit))
            continue;
        // Highest bit first, so the octal digit 5 becomes 101.
        for (int b = bitsPerDigit - 1; b >= 0; --b)
            expanded += ((value >> b) & 1) ? '1' : '0';
    }
    return sized(width, expanded);
}

// The digits behind a binary marker, or the whole text.
std::string binaryDigits(const String& text)
{
    std::size_t markerLength = 0;
    const std::size_t at = findMarker(text, 'b', markerLength);
    if (at == std::string::npos)
        return text;
    String(text.sub(0, at)).toLLong(); // the size must be a number
    return text.sub(at + markerLength);
}

// Null tells the caller to skip the character; upper-case X and Z are among those skipped.
const char* supplyNet(char digit, UnknownBits unknown)
{
    switch (digit) {
    case '0':
        return "GND";
    case '1':
        return "VDD";
    case 'x':
        return unknown.x ? "VDD" : "GND";
    case 'z':
        return unknown.z ? "VDD" : "GND";
    default:
        return nullptr;
    }
}

String groupedDigits(const String& bits, int group)
{
    if (bits.empty())
        return String("0");
    std::string padded(bits);
    // Padding goes on the left to keep the value: 10110 in groups of 4 becomes 00010110 and prints
    // as 16.
    while (padded.size() % static_cast<std::size_t>(group) != 0)
        padded.insert(padded.begin(), '0');
    std::string out;
    for (std::size_t i = 0; i < padded.size(); i += static_cast<std::size_t>(group)) {
        int value = 0;
        for (int k = 0; k < group; ++k)
            value = value * 2 + (padded[i + static_cast<std::size_t>(k)] == '1' ? 1 : 0);
        out += "0123456789ABCDEF"[value];
    }
    // Leading zeros are dropped, but an all-zero value keeps one.
    const std::size_t first = out.find_first_not_of('0');
    return String(first == std::string::npos ? std::string("0") : out.substr(first));
}

} // namespace

String canonicalLiteral(const String& text, long long unsizedWidth)
{
    const std::size_t quote = text.find('\'');
    // Plain numbers, quoted strings and escaped identifiers come back untouched; a quote character
    // inside the latter two starts no base.
    if (quote == std::string::npos || text.startsWith("\"") || text.startsWith("\\"))
        return text;
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        out += c;
    }
    const std::size_t at = out.find('\'');
    // The signedness and base letters in lower case.
    for (std::size_t i = at + 1; i < out.size() && i <= at + 2; ++i) {
        const char lower = static_cast<char>(out[i] | 0x20);
        if (lower == 's' || lower == 'b' || lower == 'o' || lower == 'd' || lower == 'h')
            out[i] = lower;
        // The second letter is looked at only after an s, so 8'SHff becomes 8'shff while the
        // digits in 8'hDD keep their case.
        if (lower != 's')
            break;
    }
    // No size: as wide as the context asks, else 32 bits.
    const std::size_t sign = !out.empty() && (out[0] == '-' || out[0] == '+') ? 1 : 0;
    // A quote right at the start or after the sign means the size is missing: -'d5 becomes -32'd5,
    // and with unsizedWidth 8 it becomes -8'd5.
    if (at == sign)
        out.insert(sign, std::to_string(unsizedWidth > 0 ? unsizedWidth : 32));
    return String(std::move(out));
}

VerilogValue::VerilogValue(const String& literal, UnknownBits unknownBits) : text(literal), unknown(unknownBits)
{
    parse();
}

void VerilogValue::parse()
{
    // Cleared first because only a based integer fills bits; the other kinds leave it empty.
    bits.clear();
    negative = false;
    value.integer = 0;
    if (text.startsWith("\"") && text.endsWith("\"")) {
        kind = Quoted;
    } else if (isIntegerText(canonicalLiteral(text))) {
        // The integer test has to come before the real one, since plain digits such as 12 satisfy
        // both.
        negative = text.startsWith("-");
        kind = Integer;
        parseAsInteger();
    } else if (isRealText(text)) {
        negative = text.startsWith("-");
        kind = Real;
        parseAsReal();
    } else {
        kind = Other;
    }
}

void VerilogValue::parseAsInteger()
{
    std::string work;
    for (char c : canonicalLiteral(text)) {
        if (c == '_')
            continue;
        // One case for x and z lets the steps below test a single form.
        work += (c == 'X' || c == 'Z') ? static_cast<char>(c | 0x20) : c;
    }
    const std::size_t quote = work.find('\'');
    // A plain decimal sets only value.integer and leaves bits empty, so toBits gives nothing for
    // it. Numbers beyond 64 bits make the standard conversion throw std::out_of_range.
    if (quote == std::string::npos) {
        if (negative)
            value.integer = std::stoll(work, nullptr, 10);
        else
            value.integer = static_cast<long long>(std::stoull(work, nullptr, 10));
        return;
    }
    std::size_t letterAt = quote + 1;
    if (work[letterAt] == 's')
        ++letterAt;
    const char letter = work[letterAt];
    const std::string digitText = work.substr(letterAt + 1);
    const std::string sizeText = work.substr(0, quote);
    // The minus sign is taken off here and applied to the finished bits below, so the converters
    // see the magnitude.
    const std::string magnitude = negative ? work.substr(1) : work;
    String sizedBits;
    switch (letter) {
    case 'b':
        sizedBits = convertBinToBin(String(magnitude));
        break;
    case 'o':
        sizedBits = convertOctToBin(String(magnitude));
        break;
    case 'h':
        sizedBits = convertHexToBin(String(magnitude));
        break;
    default: {
        // A lone x or z as the decimal value fills the whole width: 4'dx becomes 4'bxxxx.
        const bool allUnknown = digitText.size() == 1 && (digitText[0] == 'x' || digitText[0] == 'z');
        if (allUnknown) {
            long long width = readWidth(String(sizeText));
            sizedBits = String(std::to_string(width) + "'b" + std::string(static_cast<std::size_t>(width), digitText[0]));
        } else {
            // x or z among decimal digits is no Verilog; they read as the digit 0 or 1.
            std::string decimal = magnitude;
            for (std::size_t i = decimal.find('\'') + 1; i < decimal.size(); ++i) {
                if (decimal[i] == 'x')
                    decimal[i] = unknown.x ? '1' : '0';
                else if (decimal[i] == 'z')
                    decimal[i] = unknown.z ? '1' : '0';
            }
            // Width 0 keeps the size written in the literal.
            sizedBits = convertDecToBin(String(decimal), 0);
        }
        break;
    }
    }
    // The x/z rule: unknown bits become the configured supply value.
    std::string b = sizedBits;
    // The converters return size, quote, b and digits, so the digits start two places after the
    // quote.
    const std::size_t digitsAt = b.find('\'') + 2;
    for (std::size_t i = digitsAt; i < b.size(); ++i) {
        if (b[i] == 'x')
            b[i] = unknown.x ? '1' : '0';
        else if (b[i] == 'z')
            b[i] = unknown.z ? '1' : '0';
    }
    std::string digits = b.substr(digitsAt);
    unsigned long long pattern = 0;
    // value.integer receives the low 64 bits only; bits keeps the full width.
    const std::size_t low = digits.size() > 64 ? digits.size() - 64 : 0;
    for (std::size_t i = low; i < digits.size(); ++i)
        pattern = (pattern << 1) | (digits[i] == '1' ? 1u : 0u);
    if (negative) {
        // -W'<base>N: the two's complement of N within W bits.
        bool carry = true;
        // Inverts each bit and adds one, starting at the least significant end: for -4'd3 the
        // digits 0011 become 1101.
        for (std::size_t i = digits.size(); i-- > 0;) {
            const bool bit = digits[i] != '1';
            digits[i] = (bit != carry) ? '1' : '0';
            carry = bit && carry;
        }
        b = b.substr(0, digitsAt) + digits;
        // The number is the negated magnitude, not the wrapped pattern: -4'd3 gives -3 here while
        // bits holds 4'b1101.
        value.integer = -static_cast<long long>(pattern);
    } else {
        value.integer = static_cast<long long>(pattern);
    }
    bits = String(b);
}

void VerilogValue::parseAsReal()
{
    // std::stod throws std::out_of_range when the number does not fit a double.
    value.real = std::stod(text);
}

String VerilogValue::toBits() const
{
    if (kind != Integer)
        return String();
    // Empty bits mean an integer written without a base, which yields an empty string like the
    // other kinds.
    const std::size_t quote = bits.find('\'');
    if (quote == std::string::npos)
        return String();
    return bits.sub(quote + 2);
}

String VerilogValue::toTable() const
{
    String table = toBits();
    // Reversed so that the character at index i is bit i: 4'b1101 gives 1011.
    table.reverse();
    return table;
}

StringList VerilogValue::toVddGnd() const
{
    StringList nets;
    if (kind != Integer)
        return nets;
    // Nets come most significant bit first, so 2'b10 gives VDD, GND. parseAsInteger has already
    // replaced x and z.
    for (char c : toBits()) {
        if (const char* net = supplyNet(c, unknown))
            nets.push_back(String(net));
    }
    return nets;
}

String convertBinToBin(const String& text)
{
    return convertToBin(text, 'b', 1);
}

String convertOctToBin(const String& text)
{
    return convertToBin(text, 'o', 3);
}

String convertHexToBin(const String& text)
{
    return convertToBin(text, 'h', 4);
}

String convertDecToBin(const String& text, int width)
{
    std::size_t markerLength = 0;
    const std::size_t at = findMarker(text, 'd', markerLength);
    long long size = 0;
    long long number = 0;
    if (at != std::string::npos) {
        size = readWidth(text.sub(0, at));
        number = String(text.sub(at + markerLength)).toLLong();
    } else {
        number = text.toLLong();
    }
    long long count = size;
    // Without a size the shortest width that holds the number is used: 10 takes four bits, 0 takes
    // one.
    if (count == 0) {
        if (number == 0) {
            count = 1;
        } else if (number > 0) {
            count = 0;
            for (unsigned long long n = static_cast<unsigned long long>(number); n; n >>= 1)
                ++count;
        }
    }
    if (width < 0)
        width = 0;
    checkWidth(width);
    std::string digits;
    // The test i < 64 must come first, because shifting a 64-bit value by 64 or more is undefined;
    // higher positions are written as 0.
    for (long long i = count - 1; i >= 0; --i)
        digits += (i < 64 && ((static_cast<unsigned long long>(number) >> i) & 1)) ? '1' : '0';
    long long written = count;
    // A positive width overrides the literal's size, padding or cutting at the most significant
    // end: 10 becomes 6'b001010 for width 6 and 3'b010 for width 3.
    if (width > count) {
        digits.insert(0, static_cast<std::size_t>(width - count), '0');
        written = width;
    } else if (width > 0 && width < count) {
        digits.erase(0, static_cast<std::size_t>(count - width));
        written = width;
    }
    return String(std::to_string(written) + "'b" + digits);
}

long long convertBinToLLong(const String& text)
{
    // Throws std::invalid_argument without a leading binary digit and std::out_of_range when the
    // value exceeds long long; reading stops at the first other character.
    return std::stoll(binaryDigits(text), nullptr, 2);
}

unsigned long long convertBinToULLong(const String& text)
{
    // Takes one bit more than the signed variant, so 64 ones still convert.
    return std::stoull(binaryDigits(text), nullptr, 2);
}

StringList convertBinaryToVDDGNDArray(const String& text, UnknownBits unknown)
{
    StringList nets;
    const long long n = text.toLLong();
    const std::size_t quote = text.find('\'');
    if (quote == std::string::npos)
        return nets;
    long long taken = 0;
    // Starts behind the quote and a single base letter, so the text must have no s there. taken
    // counts characters that yield no net as well.
    for (std::size_t i = quote + 2; i < text.size() && taken < n; ++i, ++taken) {
        if (const char* net = supplyNet(text[i], unknown))
            nets.push_back(String(net));
    }
    return nets;
}

String binToDec(const String& bits)
{
    // Decimal digits by repeated doubling, so any width converts.
    std::string decimal = "0";
    std::size_t i = 0;
    bool negative = false;
    if (i < bits.size() && (bits[i] == '+' || bits[i] == '-'))
        negative = bits[i++] == '-';
    // Each bit doubles the number and adds itself: 1011 runs through 1, 2, 5, 11. The first
    // character other than 0 or 1 ends the reading.
    for (; i < bits.size() && (bits[i] == '0' || bits[i] == '1'); ++i) {
        int carry = bits[i] == '1' ? 1 : 0;
        for (std::size_t k = decimal.size(); k-- > 0;) {
            const int d = (decimal[k] - '0') * 2 + carry;
            decimal[k] = static_cast<char>('0' + d % 10);
            carry = d / 10;
        }
        if (carry)
            decimal.insert(decimal.begin(), static_cast<char>('0' + carry));
    }
    // Zero never gets a minus sign, and empty input stays 0.
    if (negative && decimal != "0")
        decimal.insert(decimal.begin(), '-');
    return String(decimal);
}

String binToHex(const String& bits)
{
    // Four bits per digit, so 111111 gives 3F.
    return groupedDigits(bits, 4);
}

String binToOct(const String& bits)
{
    // Three bits per digit, so 111111 gives 77.
    return groupedDigits(bits, 3);
}
