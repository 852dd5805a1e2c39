/*
 * Expands pin expressions into one-bit names and turns flag items into flags of an element. For a
 * pin expression, each part is cut into tokens that are sorted into a base name and a list of
 * ranges; ranges are then packed into a temporary bus and expanded by the same splitBusIoToWires
 * that serves declared buses. Sized constants become supply-net names instead. Flag items take a
 * separate path: the value is brought to a string of exactly as many binary digits as the flag
 * range has bits, and one flag is added per digit. Nothing is remembered between calls.
 */
#include "TclLibraryFormat.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "netlist/CellInstance.h"
#include "text/QuildaAlloc.h"
#include "text/QuildaExit.h"
#include "netlist/VerilogValue.h"
#include "portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"

namespace {

// The decimal number at the start of the text (blanks and a sign allowed).
bool leadingInt(const String& text, long long& value)
{
    // `end == s` means that no digit was read. Text after the number is accepted, so "12x" gives
    // 12. The int limits matter because busBits narrows the bounds to 32 bits.
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(s, &end, 10);
    return end != s && errno != ERANGE && value >= INT_MIN && value <= INT_MAX;
}

struct Range
{
    long long from;
    long long to;
    // Both ends count and either may be the larger: 3 to 0 and 0 to 3 both give 4. Bounds within
    // int give at most 2^32, which fits long long.
    long long size() const { return (from > to ? from - to : to - from) + 1; }
};

// A bus descriptor for splitBusIoToWires.
StringList busBits(const String& name, const std::vector<Range>& dims, const String& format)
{
    CellPort bus;
    bus.name = strCopy(name.c_str());
    bus.isBus = 1;
    bus.dimensionCount = static_cast<unsigned>(dims.size());
    // One two-element array per range, holding the bounds in the written order, so a descending
    // range stays distinct from an ascending one.
    bus.arrayDims = static_cast<std::int32_t**>(quildaAlloc(sizeof(std::int32_t*) * dims.size()));
    for (std::size_t i = 0; i < dims.size(); ++i) {
        bus.arrayDims[i] = static_cast<std::int32_t*>(quildaAlloc(sizeof(std::int32_t) * 2));
        bus.arrayDims[i][0] = static_cast<std::int32_t>(dims[i].from);
        bus.arrayDims[i][1] = static_cast<std::int32_t>(dims[i].to);
    }
    return splitBusIoToWires(&bus, format);
}

// The supply-net names of a sized constant; empty when it has none.
StringList constantBits(const String& name)
{
    // A conversion that throws is turned into the empty list, so a bad constant does not end the
    // reading with an exception.
    try {
        if (name.contains(String("'b")))
            return convertBinaryToVDDGNDArray(name);
        // Decimal digits are first converted to binary, since the supply-net names are made from
        // binary digits.
        if (name.contains(String("'d")))
            return convertBinaryToVDDGNDArray(convertDecToBin(name, 0));
        if (name.contains(String("'h")))
            return convertBinaryToVDDGNDArray(convertHexToBin(name));
    } catch (const std::exception&) {
    }
    return StringList();
}

const int kMaxDimensions = 15;

} // namespace

StringList convertVariableToWiresTcl(QuildaApi* api, const String& expression)
{
    // The failure flag is dropped here, so a caller of this form cannot tell a refused expression
    // from an empty one.
    bool ok = true;
    return convertVariableToWiresTcl(api, expression, ok);
}

StringList convertVariableToWiresTcl(QuildaApi* api, const String& expression, bool& ok)
{
    ok = true;
    StringList result;
    if (expression.empty())
        return result;
    // Chosen once for the whole expression: a "<" in one part also gives the bits of the other
    // parts angle brackets.
    const String format = expression.contains(String("<")) ? String("<%d>") : String("[%d]");
    for (const String& part : expression.split(StringList{String(","), String(";")})) {
        StringList tokens = splitStringForTclVars(part, 0);
        // Only a part that is nothing but a number ends the expansion; in "a[2]" the number is one
        // token of several and is taken as an index below.
        if (tokens.size() == 1 && tokens.front().isNumber()) {
            result.push_back(tokens.front());
            return result;
        }
        String name;
        std::vector<Range> dims;
        bool pending = false;
        Range pendingRange{0, 0};
        bool ranged = false;
        for (const String& token : tokens) {
            // A token starting with a backslash is an escaped name, in which a colon is an
            // ordinary character.
            if (token.contains(String(":")) && !token.startsWith(String("\\"))) {
                StringList bounds = token.split(String(":"));
                long long from = 0, to = 0;
                // The size test comes first because the second bound is reached through std::next.
                if (bounds.size() < 2 || !leadingInt(bounds.front(), from) || !leadingInt(*std::next(bounds.begin()), to)) {
                    ok = false;
                    return StringList();
                }
                // A range before the name, as in "[3:0] a", is held back so that it can be placed
                // after the ranges that follow the name.
                if (name.empty()) {
                    pendingRange = {from, to};
                    pending = true;
                } else {
                    dims.push_back({from, to});
                }
                ranged = true;
            } else if (token.isNumber()) {
                long long n = 0;
                if (!leadingInt(token, n)) {
                    ok = false;
                    return StringList();
                }
                // An index is stored as a range of one: "a[2]" gives {2, 2}, with size 1.
                dims.push_back({n, n});
                ranged = true;
            } else {
                name = token;
            }
        }
        if (ranged) {
            // "[3:0] a[1:0]" therefore gives the dimensions {1, 0} and then {3, 0}, which is 2 * 4
            // = 8 bits.
            if (pending)
                dims.push_back(pendingRange);
            long long bits = 1;
            for (const Range& r : dims) {
                // The loop stops once the limit is passed, so `bits` is at most 2^16 before a
                // multiplication by at most 2^32 and cannot overflow.
                bits *= r.size();
                if (bits > maxPinExpansion)
                    break;
            }
            // The limit is checked before any name is built, and it counts the bits already
            // gathered from earlier parts as well.
            if (dims.size() > kMaxDimensions || bits + static_cast<long long>(result.size()) > maxPinExpansion) {
                ok = false;
                return StringList();
            }
            for (String& bit : busBits(name, dims, format))
                result.push_back(bit);
        } else if (!name.empty()) {
            if (name.contains(String("'"))) {
                StringList bits = constantBits(name);
                if (bits.empty())
                    return StringList();
                for (String& bit : bits)
                    result.push_back(bit);
                continue;
            }
            // Only a bare name is looked up as a declared bus; with a range or an index the
            // written bounds are used. Without an api, or without such a bus, the name stands for
            // a single bit.
            const CellPort* bus = api ? api->findDeclaredBus(name.c_str()) : nullptr;
            if (bus) {
                for (String& bit : splitBusIoToWires(bus, format))
                    result.push_back(bit);
            } else {
                result.push_back(name);
            }
        }
    }
    return result;
}

StringList parseTclConfigFlags(CellInstance& element, const String& name, const String& value)
{
    StringList set;
    if (name.empty() || value.empty())
        quildaExit(1, "Error: Incorrect flags format.\n");
    String digits = value;
    digits.removeAll(String("_"));
    // Without ":" the item is one flag, even if its name has an index, and the value is read as
    // decimal.
    if (!name.contains(String(":"))) {
        const char* text = digits.c_str();
        char* end = nullptr;
        long long v = std::strtoll(text, &end, 10); // out of range gives a non-zero limit
        // No digits were read at all, as opposed to a valid "0", which sets the flag to false.
        if (end == text)
            quildaExit(1, "Error: Incorrect flags format.\n");
        element.flags.add(name, v != 0);
        set.push_back(name);
        return set;
    }
    // "data<3:0>" gives the pieces "data", "3" and "0".
    StringList pieces = name.split(StringList{String("<"), String(">"), String(":")});
    if (pieces.size() != 3)
        return set;
    auto it = pieces.begin();
    const String base = *it++;
    long long hi = 0, lo = 0;
    if (!leadingInt(*it++, hi) || !leadingInt(*it, lo))
        return set;
    // The flags are written from `hi` down to `lo`, so only a descending or one-bit range has a
    // meaning here.
    if (hi < lo)
        quildaExit(1, "Error: Tcl flags parsing: Incorrect flags indices format. First value should be greater then "
                      "second.");
    // Both ends count: <7:0> is 8 bits wide. The limit below also bounds the string built for
    // padding.
    const long long width = hi - lo + 1;
    if (width > maxFlagBusWidth) {
        String message = String("Error: Tcl flags parsing: Flag '") + name + "' is too wide.\n";
        quildaExit(1, message.c_str());
    }
    // Exactly hi-lo+1 binary digits are the value written in base 2 (a
    // hexadecimal value of a bus wider than one bit never has that many
    // digits); anything else is hexadecimal.
    const bool binary = width > 1 && static_cast<long long>(digits.size()) == width &&
                        digits.find_first_not_of("01") == String::npos;
    // Binary digits are taken as they are, while hexadecimal ones are expanded in the loop below,
    // which runs over an empty string in the binary case.
    String bits = binary ? digits : String();
    for (char c : binary ? String() : digits) {
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            continue;
        // Highest bit first, so that the string reads from most to least significant: "2A" becomes
        // 00101010.
        for (int b = 3; b >= 0; --b)
            bits.push_back((digit >> b) & 1 ? '1' : '0');
    }
    // Both cases act on the left end and so keep the low bits. For <5:0>, "A" (1010) is padded to
    // 001010 and "2A" (00101010) is cut to 101010.
    if (static_cast<long long>(bits.size()) < width)
        bits = String(std::string(static_cast<std::size_t>(width) - bits.size(), '0')) + bits;
    else if (static_cast<long long>(bits.size()) > width)
        bits.erase(0, bits.size() - static_cast<std::size_t>(width));
    // `bits` now has exactly `width` characters, so the index stays in range. Character 0 belongs
    // to `hi`: with 101010 and <5:0>, flag 5 is 1, flag 4 is 0 and flag 0 is 0.
    for (long long k = 0; k < width; ++k) {
        String flag = base + "<" + String(hi - k) + ">";
        element.flags.add(flag, bits[static_cast<std::size_t>(k)] == '1');
        set.push_back(flag);
    }
    return set;
}
