/*
 * Turns the text of Verilog declarations and expressions into the names of single bit wires, and
 * splits netlist text into words and tokens without breaking escaped names. The central step is
 * expandVariable: it tries readSimpleWire, falls back to a general reading, and hands each bit to
 * a callback. The public functions differ mainly in what that callback fills: a port list, a
 * vector or the caller's own function. Declarations register their buses in api->declaredBuses,
 * where later expressions find them, so a bus must be declared before its bare name can expand.
 * Bits are charged to a limit held in the reader state.
 */
#include "portExpression.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/QuildaAlloc.h"
#include "netlist/VerilogValue.h"
#include "parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"

namespace {

// The bounds stay as written, in either direction, because the direction sets the order in which
// the bits are named.
struct Range
{
    std::int32_t left;
    std::int32_t right;
};

// These four characters end an escaped name throughout the functions below.
bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters of a character-class body.
std::string classCharacters(const String& body)
{
    std::string set;
    for (std::size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        // The escapes t, n and r become control characters and any other escaped character stands
        // for itself, so \[ adds a plain bracket. A lone backslash at the end is kept.
        if (c == '\\' && i + 1 < body.size()) {
            c = body[++i];
            if (c == 't')
                c = '\t';
            else if (c == 'n')
                c = '\n';
            else if (c == 'r')
                c = '\r';
        }
        set += c;
    }
    return set;
}

[[noreturn]] void expressionError(QuildaApi* api, const String& text)
{
    fatalError(api, formatText("Error: Parsing | %u: syntax error in:\n%s\n%s", readerLine(api), text.c_str(),
                               gateLevelHint));
}

// A bound of a range: an optional sign and decimal digits within 32 bits.
bool readBound(String text, std::int32_t& bound)
{
    // The text is taken by value because simplify changes it.
    text.simplify();
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // With at most ten digits, all checked below, std::stoll can neither throw nor overflow; the
    // 32 bit test then refuses 2147483648 but accepts -2147483648.
    if (i >= text.size() || text.size() - i > 10)
        return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!String::charIsNumber(text[k]))
            return false;
    }
    const long long value = std::stoll(text);
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    bound = static_cast<std::int32_t>(value);
    return true;
}

long long rangeWidth(const Range& r)
{
    // The subtraction is done in 64 bits because the full 32 bit span would overflow. Both [7:0]
    // and [0:7] give 8.
    return (r.left > r.right ? static_cast<long long>(r.left) - r.right : static_cast<long long>(r.right) - r.left) + 1;
}

// The caller owns the result until it moves it into a list or deletes it. The ranges are stored in
// the given order, which later decides how selects are matched and how fast each index runs.
CellPort* newBusDescriptor(const String& name, const std::vector<Range>& ranges, bool front)
{
    CellPort* bus = new CellPort();
    bus->name = strCopy(name.c_str());
    bus->isBus = 1;
    bus->frontArray = front ? 1 : 0;
    bus->dimensionCount = static_cast<unsigned>(ranges.size());
    bus->arrayDims = static_cast<std::int32_t**>(quildaAlloc(ranges.size() * sizeof(std::int32_t*)));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        bus->arrayDims[i] = static_cast<std::int32_t*>(quildaAlloc(2 * sizeof(std::int32_t)));
        bus->arrayDims[i][0] = ranges[i].left;
        bus->arrayDims[i][1] = ranges[i].right;
    }
    return bus;
}

void appendPort(clist_io* list, const char* name, const char* busName)
{
    CellPort* port = new CellPort();
    port->name = strCopy(name);
    if (busName) {
        port->isBusBit = 1;
        port->busName = strCopy(busName);
    }
    io_list_move_back(list, port);
}

// Calls `visit` with the wire name of every bit of a bus descriptor, the
// first range slowest.
template <typename Visit>
void forEachBusBit(const CellPort* bus, std::string_view indexFormat, Visit visit)
{
    if (!bus || !bus->name)
        return;
    std::string prefix = bus->name;
    if (prefix[0] == '\\' && prefix.back() != ' ')
        prefix += ' ';
    const unsigned count = bus->dimensionCount;
    // A descriptor without ranges stands for one wire with the bare name.
    if (count == 0 || !bus->arrayDims) {
        visit(std::string(bus->name));
        return;
    }
    const std::size_t at = indexFormat.find("%d");
    auto appendIndex = [&](std::string& text, std::int32_t index) {
        // A format without "%d" is appended as it stands, once for each range.
        if (at == std::string_view::npos) {
            text.append(indexFormat);
            return;
        }
        text.append(indexFormat.substr(0, at));
        text += std::to_string(index);
        text.append(indexFormat.substr(at + 2));
    };
    std::vector<std::int32_t> current(count);
    // Each index starts at its left bound, so the first name is built from the bounds written
    // first.
    for (unsigned i = 0; i < count; ++i)
        current[i] = bus->arrayDims[i][0];
    std::string name;
    while (true) {
        name = prefix;
        for (unsigned i = 0; i < count; ++i)
            appendIndex(name, current[i]);
        visit(name);
        // Odometer: the last range runs fastest.
        unsigned i = count;
        // For ranges [1:0][0:1] the names end in [1][0], [1][1], [0][0], [0][1]. An index at its
        // right bound goes back to its left one and the range before it steps.
        while (i > 0) {
            --i;
            const std::int32_t left = bus->arrayDims[i][0];
            const std::int32_t right = bus->arrayDims[i][1];
            if (current[i] != right) {
                // The step follows the written direction, so [7:0] counts down and [0:7] counts
                // up.
                current[i] += left > right ? -1 : 1;
                break;
            }
            current[i] = left;
            // The first range has run out too, so all the bits have been visited.
            if (i == 0)
                return;
        }
    }
}

long long busBitCount(const CellPort* bus)
{
    long long bits = 1;
    // Multiplying stops once the limit is passed, so a larger result means only "too many" and is
    // not an exact count. Without ranges the result is 1, in line with the single name from
    // forEachBusBit.
    for (unsigned i = 0; bus->arrayDims && i < bus->dimensionCount && bits <= maxNetlistBits; ++i)
        bits *= rangeWidth(Range{bus->arrayDims[i][0], bus->arrayDims[i][1]});
    return bits;
}

// Counts bits expanded while a netlist is read; past maxNetlistBits the read
// stops with its message.
void spendNetlistBits(QuildaApi* api, long long bits)
{
    ReaderState& state = readerState(api);
    // Text expanded outside a netlist read is not counted.
    if (!state.reading)
        return;
    // The total runs over the whole read, so many small buses reach the limit as surely as one
    // large one. Buses are charged before their names are built, which stops a huge one early.
    state.expandedBits += bits;
    if (state.expandedBits > maxNetlistBits)
        fatalError(api, formatText("Error: Parsing | %u: The netlist expands to more than %lld bits; Quilda reads "
                                   "netlists of up to %lld bits.\n",
                                   readerLine(api), maxNetlistBits, maxNetlistBits));
}

// A word that stands for a bit index: an optional minus sign and decimal
// digits.
bool isIndexWord(const String& word)
{
    // A plus sign is not accepted, and neither is a lone minus.
    std::size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
    if (i >= word.size())
        return false;
    for (; i < word.size(); ++i) {
        if (!String::charIsNumber(word[i]))
            return false;
    }
    return true;
}

// The text with the blanks inside sized literals removed ("8 'h F0" is
// "8'hF0"), so that a literal stays one word; escaped names stay as they are.
String compactLiterals(const String& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // Copies an escaped name with the white space that ends it, so a quote inside the name
            // is not taken for a literal.
            while (i < text.size() && !isWhite(text[i]))
                out += text[i++];
            if (i < text.size())
                out += text[i];
            continue;
        }
        if (c != '\'') {
            out += c;
            continue;
        }
        // Blanks between the size and the quote.
        std::size_t back = out.size();
        // Blanks before the quote go only when a digit precedes them. In "8 'h F0" the output
        // shrinks from "8 " to "8" before the quote is added.
        while (back > 0 && isWhite(out[back - 1]))
            --back;
        if (back < out.size() && back > 0 && String::charIsNumber(out[back - 1]))
            out.resize(back);
        out += c;
        // Blanks around the signedness and base letters.
        std::size_t j = i + 1;
        auto skipBlanks = [&]() {
            while (j < text.size() && isWhite(text[j]))
                ++j;
        };
        skipBlanks();
        // Setting bit 0x20 turns S into s, so both cases are accepted.
        if (j < text.size() && (text[j] | 0x20) == 's') {
            out += text[j++];
            skipBlanks();
        }
        if (j < text.size() && std::strchr("bodhBODH", text[j])) {
            out += text[j++];
            skipBlanks();
        }
        // The loop adds one, so the next round starts at the first character not yet handled.
        i = j - 1;
    }
    return String(std::move(out));
}

// A select of a declared bus must stay within its declared ranges.
void checkSelect(QuildaApi* api, const String& name, const std::vector<Range>& selects, const String& text)
{
    // Names without a declared bus, and selects with more indexes than the bus has ranges, are not
    // checked here.
    const CellPort* bus = api ? api->findDeclaredBus(name.c_str()) : nullptr;
    if (!bus || !bus->arrayDims || selects.size() > bus->dimensionCount)
        return;
    // Selects are compared in stored order, where the range before the name comes last. For "[7:0]
    // mem [0:3]", mem[2][5] checks 2 against [0:3] and 5 against [7:0].
    for (std::size_t i = 0; i < selects.size(); ++i) {
        const std::int32_t a = bus->arrayDims[i][0];
        const std::int32_t b = bus->arrayDims[i][1];
        // A bus may be declared in either direction, so the bounds are sorted before the test.
        const std::int32_t low = a < b ? a : b;
        const std::int32_t high = a < b ? b : a;
        for (std::int32_t bound : {selects[i].left, selects[i].right}) {
            if (bound >= low && bound <= high)
                continue;
            String shown = text;
            shown.simplify();
            fatalError(api, formatText("Error: Parsing | %u: '%s' selects bit %d of '%s', which is declared [%d:%d].\n",
                                       readerLine(api), shown.c_str(), bound, name.c_str(), a, b));
        }
    }
}

// A select index as the general reading prints it back: decimal digits
// without a sign or leading zeros, well within 32 bits.
bool canonicalIndex(std::string_view digits)
{
    // Nine digits reach at most 999999999, which fits in 32 bits. "07" is refused because the
    // general reading would print it as 7, and the two ways must give the same wire name.
    if (digits.empty() || digits.size() > 9 || (digits[0] == '0' && digits.size() > 1))
        return false;
    for (char c : digits) {
        if (!String::charIsNumber(c))
            return false;
    }
    return true;
}

enum class Simple { No, Wire, Bit, Bus };

// The common expressions read without the general reading: a plain or
// escaped name (Wire; Bus when it names a declared bus, given in `bus`), or
// (with `select`) such a name with one decimal bit select (Bit). `wire` is
// the wire name of Wire and Bit. No for any other text, which the general
// reading then reads.
Simple readSimpleWire(QuildaApi* api, std::string_view text, bool select, std::string& wire, const CellPort*& bus)
{
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return Simple::No;
    const bool escaped = text[0] == '\\';
    std::size_t end = 0;
    if (escaped) {
        while (end < text.size() && !isWhite(text[end]))
            ++end;
        // A backslash alone is not a name.
        if (end < 2)
            return Simple::No;
    } else {
        if (!String::charIsName(text[0]))
            return Simple::No;
        while (end < text.size() && (String::charIsWord(text[end]) || text[end] == '$'))
            ++end;
    }
    const std::string_view name = text.substr(0, end);
    if (name.find('\0') != std::string_view::npos) // names end there in the general reading
        return Simple::No;
    std::size_t at = end;
    // Only an escaped name may have blanks before its select here; "a [3]" with a plain name goes
    // to the general reading.
    while (escaped && at < text.size() && isWhite(text[at]))
        ++at;
    if (at == text.size()) {
        // A whole bus is reported without charging its bits, which is left to the caller.
        wire.assign(name);
        bus = api ? api->findDeclaredBus(wire.c_str()) : nullptr;
        return bus ? Simple::Bus : Simple::Wire;
    }
    // Everything between the first "[" and the final "]" must be one plain number, so "a[1][2]"
    // and "a[3:0]" are left to the general reading.
    if (!select || text[at] != '[' || text.back() != ']' || !canonicalIndex(text.substr(at + 1, text.size() - at - 2)))
        return Simple::No;
    wire.assign(name);
    // However many blanks were written, the wire name gets exactly one, the form forEachBusBit
    // produces.
    if (escaped)
        wire += ' ';
    wire.append(text.substr(at));
    spendNetlistBits(api, 1);
    return Simple::Bit;
}

// Deletes the port list on the way out unless it was released.
struct ListGuard
{
    clist_io* list;
    ~ListGuard() { io_list_delete(&list); }
    // Passes ownership to the caller and clears the pointer, so the destructor no longer refers to
    // the list. An early return without this call drops the ports gathered so far.
    clist_io* release()
    {
        clist_io* kept = list;
        list = nullptr;
        return kept;
    }
};

} // namespace

void checkDesignName(QuildaApi* api, std::string_view name)
{
    // The names are reserved only while a netlist is being read.
    if (name.empty() || !api || !readerState(api).reading)
        return;
    // An escaped name is the same identifier as the plain one.
    std::string_view plain = name;
    if (plain[0] == '\\')
        plain.remove_prefix(1);
    while (!plain.empty() && isWhite(plain.back()))
        plain.remove_suffix(1);
    // A quick way out for most names. The letters must cover the first letter of each word and
    // prefix below, so an addition there may need one here.
    if (plain.empty() || !std::strchr("VGZ", plain[0]))
        return;
    static const std::string_view reserved[] = {"VDD", "GND", "VDD_local", "GND_local", "VDD_buf", "GND_buf"};
    static const std::string_view prefixes[] = {"ZK_BUF_", "ZK_I_", "ZK_O_", "ZK_C_"};
    bool taken = false;
    // Whole words must match exactly and prefixes match any continuation: "VDD_buf2" passes, while
    // "ZK_I_7" is refused.
    for (std::string_view word : reserved)
        taken = taken || plain == word;
    for (std::string_view prefix : prefixes)
        taken = taken || plain.substr(0, prefix.size()) == prefix;
    if (!taken)
        return;
    fatalError(api, formatText("Error: Parsing | %u: The netlist names '%s'. Quilda keeps the names VDD and GND for the "
                               "constants and gives VDD_local, GND_local, VDD_buf, GND_buf and the names beginning "
                               "with ZK_BUF_, ZK_I_, ZK_O_ or ZK_C_ to the nets and cells it makes: rename it in the "
                               "design.\n",
                               readerLine(api), std::string(name).c_str()));
}

StringList splitStringForVars(const String& text, const String& delimiterSet, int keepDelimiters)
{
    // The delimiter set is written as the body of a character class, with its escapes resolved
    // here.
    const std::string set = classCharacters(delimiterSet);
    auto nextDelimiter = [&](std::size_t from) { return text.find_first_of(set, from); };
    StringList pieces;
    std::size_t prev = std::string::npos;
    bool appended = false;
    for (std::size_t d = nextDelimiter(0); d != std::string::npos;) {
        // When the backslash is a delimiter, the search jumps to the white space that ends the
        // escaped name, so brackets inside the name do not cut it.
        if (text[d] == '\\') {
            std::size_t white = d + 1;
            while (white < text.size() && !isWhite(text[white]))
                ++white;
            // An escaped name that runs to the end of the text is left for the tail below.
            if (white >= text.size())
                break;
            d = white;
        }
        std::size_t start = 0;
        // With keepDelimiters a piece begins with the delimiter before it: "a[3]" split at
        // brackets gives a, [3 and ]. Without it the pieces are a and 3.
        if (prev != std::string::npos)
            start = keepDelimiters ? prev : prev + 1;
        if (d > start) {
            pieces.push_back(text.sub(start, d - start));
            appended = true;
        }
        prev = d;
        d = nextDelimiter(prev + 1);
    }
    // No delimiter ended a piece, so the whole text is the only piece, even when it is empty.
    if (!appended && prev == std::string::npos) {
        pieces.push_back(text);
        return pieces;
    }
    const std::size_t tail = keepDelimiters ? prev : prev + 1;
    if (tail < text.size())
        pieces.push_back(text.sub(tail));
    return pieces;
}

StringList splitStringForVerilogVars(const String& text, int keepDelimiters)
{
    // The colon is not a delimiter, so a range such as 7:0 stays one word, which expandVariable
    // depends on.
    return splitStringForVars(text, String("\\[\\] \\\\\\t\\n\\r"), keepDelimiters);
}

StringList splitStringForTclVars(const String& text, int keepDelimiters)
{
    // Angle brackets also separate words here, unlike in the Verilog form.
    return splitStringForVars(text, String("\\[\\]<> \\\\\\t\\n\\r"), keepDelimiters);
}

namespace {

// Calls `visit` with each token of splitStringForElementWiresVerilog in
// turn until it returns false. A token is given once the next one is known:
// a bit select written apart from its name joins the name.
template <typename Visit>
void forEachElementToken(std::string_view text, Visit visit)
{
    String pending;
    bool stopped = false;
    auto take = [&](std::string_view token) {
        // A select joins only a name or an earlier select of it: "a [3]" becomes the token "a[3]".
        // After punctuation it stays a token of its own.
        const bool nameBefore = !pending.empty() && (pending[0] == '\\' || String::charIsWord(pending[0]));
        if (token[0] == '[' && nameBefore) {
            // The blank keeps the select from becoming part of the escaped name.
            if (pending[0] == '\\')
                pending += ' ';
            pending += token;
            return;
        }
        if (!pending.empty() && !visit(pending))
            stopped = true;
        // The new token waits here, since a select may still follow it.
        pending.assign(token.data(), token.size());
    };
    std::string word;
    bool inWord = false;
    bool escaped = false;
    auto endWord = [&]() {
        if (inWord && !word.empty())
            take(word);
        word.clear();
        inWord = false;
        escaped = false;
    };
    for (std::size_t i = 0; i < text.size() && !stopped; ++i) {
        const char c = text[i];
        if (c == '\\') {
            word = "\\";
            inWord = true;
            escaped = true;
        } else if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',' || c == '.' || c == ';') {
            // Inside an escaped name punctuation is ordinary text; only white space ends the name.
            if (escaped) {
                word += c;
            } else {
                endWord();
                take(std::string_view(&text[i], 1));
            }
        } else if (isWhite(c)) {
            endWord();
        } else if (inWord) {
            word += c;
        } else if (String::charIsWord(c) || c == '"' || c == '\'' || c == ':' || c == '[' || c == ']') {
            // Outside a word, a character that can neither start one nor act as punctuation is
            // skipped.
            word.assign(1, c);
            inWord = true;
        }
    }
    if (stopped)
        return;
    // The last word and the last waiting token have nothing after them to push them out, so they
    // are delivered here.
    endWord();
    if (!stopped && !pending.empty())
        visit(pending);
}

} // namespace

StringList splitStringForElementWiresVerilog(const String& text)
{
    StringList tokens;
    forEachElementToken(text, [&](const String& token) {
        tokens.push_back(token);
        return true;
    });
    return tokens;
}

String elementParameter(std::string_view parameters, const char* name)
{
    // 0: before ".", 1: after ".", 2: after the name, 3: after "(".
    int state = 0;
    String value;
    // For ".INIT(8'h0F)" and the name INIT, the tokens move the state through 1, 2 and 3, and
    // 8'h0F becomes the result. The value is the first token after the parenthesis; a name that is
    // not found leaves it empty.
    forEachElementToken(parameters, [&](const String& token) {
        switch (state) {
        case 0:
            state = token == "." ? 1 : 0;
            return true;
        case 1:
            state = token == name ? 2 : token == "." ? 1 : 0;
            return true;
        case 2:
            if (token != "(")
                return false;
            state = 3;
            return true;
        default:
            value = token;
            return false;
        }
    });
    return value;
}

namespace {

// The bits of a declaration or expression (see convertVariableToWiresVerilog),
// each given to `bit` with its bus name (null for none). False for an empty
// text or a constant without bits: the caller drops what it was given.
// `keepWhole` may take a declared bus whole: its bits are not given.
template <typename Bit, typename Whole>
bool expandVariable(QuildaApi* api, const String& text, int declare, int width, Bit bit, Whole keepWhole)
{
    if (text.empty())
        return false;
    std::string wire;
    const CellPort* wholeBus = nullptr;
    // The select form is allowed only in expressions. In a declaration "a[3]" goes on to the
    // general reading, which reports it as an error.
    switch (readSimpleWire(api, text, !declare, wire, wholeBus)) {
    case Simple::Wire:
        checkDesignName(api, wire);
        bit(wire.c_str(), nullptr);
        return true;
    case Simple::Bit: {
        // The last bracket is the select, as an escaped name may contain brackets itself. The
        // blank before it is not part of the bus name.
        const std::size_t open = wire.rfind('[');
        const std::string busName(wire, 0, open - (wire[0] == '\\' ? 1 : 0));
        checkDesignName(api, busName);
        // readSimpleWire let through at most nine digits, so the conversion cannot overflow.
        const std::int32_t index = static_cast<std::int32_t>(std::atol(wire.c_str() + open + 1));
        checkSelect(api, String(busName), {Range{index, index}}, text);
        bit(wire.c_str(), busName.c_str());
        return true;
    }
    case Simple::Bus:
        checkDesignName(api, wholeBus->name ? wholeBus->name : "");
        // Charged before the expansion. This branch also serves declarations, so naming an already
        // declared bus again gives all its bits.
        spendNetlistBits(api, busBitCount(wholeBus));
        forEachBusBit(wholeBus, "[%d]", [&](const std::string& name) { bit(name.c_str(), wholeBus->name); });
        return true;
    case Simple::No:
        break;
    }
    // Blanks in literals are removed only when a quote stands outside escaped names, as other text
    // needs no copy.
    const StringList pieces =
        splitAtCharacters(findOutsideEscapes(text, "'") == String::npos ? text : compactLiterals(text), "(;,)");
    if (pieces.empty())
        return false;
    bool rangesSeen = false;
    // Kept outside the loop over the pieces, so in "[3:0] a, b" the range applies to b as well.
    bool hasFrontRange = false;
    Range frontRange{0, 0};
    long long bitCount = 0;
    auto countBits = [&](long long bits) {
        // Two limits apply: one for the bits counted in this call and one for the whole netlist.
        bitCount += bits;
        if (bitCount > maxLiteralWidth) {
            expressionError(api, text);
        }
        spendNetlistBits(api, bits);
    };
    // Constant bits as supply nets; false when there are none.
    auto appendNets = [&](const StringList& nets) {
        if (nets.empty())
            return false;
        countBits(static_cast<long long>(nets.size()));
        for (const String& net : nets)
            bit(net.c_str(), nullptr);
        return true;
    };
    for (const String& piece : pieces) {
        const StringList words = splitStringForVerilogVars(piece, 0);
        if (words.empty())
            continue;
        String name;
        std::vector<Range> dims;
        bool numberTooLarge = false;
        for (const String& word : words) {
            // A colon marks a range, except in an escaped name, where it is an ordinary character.
            if (word.contains(":") && !word.startsWith("\\")) {
                const StringList bounds = word.split(String(":"), String::DropDelim);
                Range r{0, 0};
                if (bounds.size() != 2 || !readBound(bounds.front(), r.left) || !readBound(bounds.back(), r.right)) {
                    expressionError(api, text);
                }
                // Position decides the meaning: a range before the name is the front range, and
                // one after it is a further dimension or a select.
                if (!name.empty())
                    dims.push_back(r);
                else {
                    frontRange = r;
                    hasFrontRange = true;
                }
                rangesSeen = true;
            } else if (isIndexWord(word)) {
                Range r{0, 0};
                if (declare) {
                    expressionError(api, text);
                }
                if (readBound(word, r.left)) {
                    // A single index becomes a range of width one, so a[3] is expanded like
                    // a[3:3].
                    r.right = r.left;
                    dims.push_back(r);
                } else {
                    numberTooLarge = true; // fine for a constant, not as an index
                }
                rangesSeen = true;
            } else {
                // Two names in one piece, with no comma between them, are an error.
                if (!name.empty()) {
                    expressionError(api, text);
                }
                name = word;
            }
        }
        if (!name.empty() && numberTooLarge) {
            expressionError(api, text);
        }
        // Constants contain a quote and are not names of the design, so they skip the check.
        if (!name.empty() && !name.contains("'"))
            checkDesignName(api, name);
        if (!name.empty() && !declare && !dims.empty())
            checkSelect(api, name, dims, text);
        if (!name.empty() && (!dims.empty() || hasFrontRange)) {
            std::vector<Range> ranges = dims;
            // The front range goes last and therefore runs fastest: "[1:0] m [0:1]" gives m[0][1],
            // m[0][0], m[1][1], m[1][0].
            if (hasFrontRange)
                ranges.push_back(frontRange);
            long long bits = 1;
            for (const Range& r : ranges) {
                bits *= rangeWidth(r);
                // Leaves as soon as the limit is passed, so further ranges cannot make the product
                // grow past what the test below needs.
                if (bits > maxLiteralWidth)
                    break;
            }
            if (ranges.size() > 15 || bits > maxLiteralWidth) {
                expressionError(api, text);
            }
            countBits(bits);
            CellPort* bus = newBusDescriptor(name, ranges, hasFrontRange);
            // Only a declaration may keep a bus whole; its bits are then not given, but the bus is
            // still counted and registered below.
            if (!declare || !keepWhole(bus))
                forEachBusBit(bus, "[%d]", [&](const std::string& name) { bit(name.c_str(), bus->name); });
            // Registering comes after the expansion and hands the descriptor to the list. In all
            // other cases it is temporary and is deleted once the callback has used its name.
            if (declare && api && api->declaredBuses)
                io_list_move_back(api->declaredBuses, bus);
            else
                delete bus;
        } else if (!name.empty()) {
            // A quote makes the word a constant unless the name is escaped.
            if (name.contains("'") && !name.startsWith("\\")) {
                if (declare) {
                    expressionError(api, text); // a constant declared as a net
                }
                const String literal = canonicalLiteral(name, width);
                if (!appendNets(VerilogValue(literal, api->unknownBits).toVddGnd()))
                    return false;
            } else if (const CellPort* bus = api ? api->findDeclaredBus(name.c_str()) : nullptr) {
                // The name stands for a declared bus without a select, so it expands to all its
                // bits.
                spendNetlistBits(api, busBitCount(bus));
                forEachBusBit(bus, "[%d]", [&](const std::string& name) { bit(name.c_str(), bus->name); });
            } else {
                bit(name.c_str(), nullptr);
            }
        } else if (rangesSeen && width != 0) {
            // A bare number is a constant only when the caller gives a width. With width 0 it adds
            // nothing and the reading still succeeds.
            if (!appendNets(convertBinaryToVDDGNDArray(convertDecToBin(piece, width), api->unknownBits)))
                return false;
        }
    }
    return true;
}

template <typename Bit>
bool expandVariable(QuildaApi* api, const String& text, int declare, int width, Bit bit)
{
    // Never keeps a bus whole, so each declared bus is given bit by bit.
    return expandVariable(api, text, declare, width, bit, [](const CellPort*) { return false; });
}

} // namespace

// The caller owns the returned list. Null means that the text was empty or had a constant without
// bits; ports gathered before that point are dropped.
clist_io* convertVariableToWiresVerilog(QuildaApi* api, const String& text, int declare, int width)
{
    ListGuard guard{create_clist_io()};
    if (!expandVariable(api, text, declare, width,
                        [&](const char* name, const char* busName) { appendPort(guard.list, name, busName); }))
        return nullptr;
    return guard.release();
}

StringList splitBusIoToWires(const CellPort* bus, const String& indexFormat)
{
    // The format shapes the names: for q[1:0], "[%d]" gives q[1], q[0] and "_%d" gives q_1, q_0.
    StringList names;
    forEachBusBit(bus, indexFormat, [&](const std::string& bit) { names.push_back(String(bit)); });
    return names;
}

StringList convertVariablesStringToWires(QuildaApi* api, const String& text, int width)
{
    std::vector<String> wires;
    appendListWires(api, text, width, wires);
    StringList names;
    for (String& wire : wires)
        names.push_back(std::move(wire));
    return names;
}

void appendListWires(QuildaApi* api, const String& text, int width, std::vector<String>& wires)
{
    if (text.empty())
        return;
    // Pieces are expanded one at a time, so one that yields nothing does not remove the wires of
    // those before it.
    for (const String& piece : splitAtCharacters(text, ",;\n\r{}"))
        appendVariableWires(api, piece, 0, width, wires);
}

clist_io* declaredBitsOrBuses(QuildaApi* api, const String& text,
                              const std::function<bool(const CellPort* bus, std::uint32_t bitsBefore)>& keepWhole)
{
    ListGuard guard{create_clist_io()};
    if (!expandVariable(
            api, text, 1, 0, [&](const char* name, const char* busName) { appendPort(guard.list, name, busName); },
            [&](const CellPort* bus) { return keepWhole(bus, guard.list->count); }))
        return nullptr;
    return guard.release();
}

bool forEachDeclaredBit(QuildaApi* api, const String& text,
                        const std::function<void(const char* name, const char* busName)>& bit,
                        const std::function<bool(const CellPort* bus)>& keepWhole)
{
    // Bits go straight to the caller's function, so those given before a false result are not
    // taken back; the caller has to discard them.
    return expandVariable(api, text, 1, 0, bit, keepWhole);
}

bool forEachVariableBit(QuildaApi* api, const String& text, int declare, int width,
                        const std::function<void(const char* name, const char* busName)>& bit)
{
    // As in forEachDeclaredBit, a false result can follow bits that were already delivered.
    return expandVariable(api, text, declare, width, bit);
}

bool appendVariableWires(QuildaApi* api, const String& text, int declare, int width, std::vector<String>& wires)
{
    const std::size_t before = wires.size();
    if (expandVariable(api, text, declare, width, [&](const char* name, const char*) { wires.emplace_back(name); }))
        return true;
    // Removes the bits added by the failed expansion, so the vector holds just what it held before
    // the call.
    wires.resize(before);
    return false;
}

std::size_t findOutsideEscapes(const String& text, const char* characters, std::size_t from)
{
    // `from` must not lie inside an escaped name, because its backslash would then be missed and
    // its characters tested.
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            // Stops on the last character of the name, so the white space after it is still tested
            // and can itself be a sought character.
            while (i + 1 < text.size() && !isWhite(text[i + 1]))
                ++i;
            continue;
        }
        if (std::strchr(characters, text[i]))
            return i;
    }
    return String::npos;
}

StringList splitAtCharacters(const String& text, const char* characters)
{
    StringList pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = findOutsideEscapes(text, characters, start);
        if (end == std::string::npos)
            end = text.size();
        // Empty pieces are dropped: "a,,b" gives a and b, and an empty text gives an empty list.
        if (end > start)
            pieces.push_back(text.sub(start, end - start));
        start = end + 1;
    }
    return pieces;
}

String unescaped(const String& name)
{
    // Only the leading backslash goes; a blank at the end of the name would stay.
    return name.startsWith("\\") ? name.sub(1) : name;
}

bool isAPortsArray(const String& text)
{
    // Tests only that a colon and a pair of brackets occur, not their order or what they enclose.
    return text.contains(":") && ((text.contains("[") && text.contains("]")) || (text.contains("<") && text.contains(">")));
}

bool isASinglePort(const String& text)
{
    if (text.contains(":"))
        return false;
    const bool square = text.contains("[") && text.contains("]");
    const bool angle = text.contains("<") && text.contains(">");
    const bool none = !text.contains("[") && !text.contains("]") && !text.contains("<") && !text.contains(">");
    // "a" and "a[3]" count as single ports. "a[3" does not, because it has neither a full pair nor
    // no bracket at all.
    return square || angle || none;
}
