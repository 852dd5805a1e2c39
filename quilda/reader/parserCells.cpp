// The synthesizer's own cells: $lut and the supported flip-flops and latches.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "netlist/VerilogValue.h"
#include "text/QuildaReport.h"
#include "netlist/leFlags.h"
#include "parser.h"
#include "portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/truthTable.h"

namespace {

// A cell statement: CELL [#( parameters )] NAME ( connections );
// The blocks are views into the statement read.
struct CellStatement
{
    // Empty when the cell has no "#( ... )" block. Like `connections`, it points into the
    // statement text, so it holds only until the reader's statement buffer is filled again.
    std::string_view parameters;  // inside the parameter block
    String name;
    std::string_view connections; // inside the connection block
};

// Bounds the shift 1ULL << inputs below as well as the size of a widened table.
const unsigned maxLutTableInputs = maxLutInputsLimit;

// Returns text.size() when nothing but white space is left, so callers test the index before they
// read a character there.
std::size_t skipWhite(const String& text, std::size_t i)
{
    while (i < text.size() && String::charIsSpacer(text[i]))
        ++i;
    return i;
}

// The name at `i`: an escaped name runs to white space, another one also
// stops at "(".
void skipName(const String& text, std::size_t& i)
{
    // An escaped name may hold "(" itself, so only white space ends it: in "\a(b) (" the name is
    // "\a(b)", while in "u1(" it is "u1".
    const bool escaped = i < text.size() && text[i] == '\\';
    while (i < text.size() && !String::charIsSpacer(text[i]) && (escaped || text[i] != '('))
        ++i;
}

// Moves `i` past the name. An empty result means that the text ended or that a "(" stood at `i`,
// which readCellStatement takes for a missing instance name.
String nameAt(const String& text, std::size_t& i)
{
    const std::size_t start = i;
    skipName(text, i);
    return text.sub(start, i - start);
}

// Walks one index through type, optional parameter block, name and connection block.
// `shownOnError` is the text the syntax error prints; the callers pass the first line of the cell
// rather than the whole statement.
CellStatement readCellStatement(QuildaApi* api, const String& statement, const String& shownOnError)
{
    CellStatement cell;
    std::size_t i = skipWhite(statement, 0);
    skipName(statement, i); // the cell type
    i = skipWhite(statement, i);
    if (i < statement.size() && statement[i] == '#') {
        const std::size_t open = skipWhite(statement, i + 1);
        // A "#" that no "(" follows gives npos just like an unmatched "(", so one test below
        // refuses both.
        const std::size_t close = open < statement.size() && statement[open] == '(' ? matchingParenthesis(statement, open)
                                                                                     : String::npos;
        if (close == String::npos)
            syntaxError(api, shownOnError);
        // Leaves out both parentheses: with "(" at 6 and its match at 18, the view starts at 7 and
        // is 11 characters long.
        cell.parameters = std::string_view(statement).substr(open + 1, close - open - 1);
        i = skipWhite(statement, close + 1);
    }
    cell.name = nameAt(statement, i);
    const std::size_t open = openingParenthesis(statement, i);
    // A missing "(" makes `close` npos too, so the test on `close` alone keeps `open + 1` below
    // from being computed from npos.
    const std::size_t close = open == String::npos ? String::npos : matchingParenthesis(statement, open);
    if (cell.name.empty() || close == String::npos)
        syntaxError(api, shownOnError);
    cell.connections = std::string_view(statement).substr(open + 1, close - open - 1);
    return cell;
}

// The text with its white space runs made single blanks and removed at both
// ends (as String::simplify), into `out`.
void simplifyInto(std::string_view text, String& out)
{
    // Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return, so a
    // connection spread over several lines becomes one line.
    const auto spacer = [](char c) { return (c >= 9 && c <= 13) || c == ' '; };
    out.clear();
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && spacer(text[i]))
            ++i;
        if (i == text.size())
            return;
        const std::size_t start = i;
        while (i < text.size() && !spacer(text[i]))
            ++i;
        // The blank goes in front of a later word, not behind the one before, so the result has
        // none at either end: "  .A( x )  " gives ".A( x )".
        if (!out.empty())
            out += ' ';
        out.append(text.substr(start, i - start));
    }
}

// Calls `visit` with each connection of a block, one ".PIN(expression)"
// each, cut at the commas that stand outside parentheses, braces, escaped
// names and quotes, and simplified; empty ones are left out.
template <typename Visit>
void forEachConnection(QuildaApi* api, std::string_view block, Visit visit)
{
    // One buffer serves the whole netlist. The text given to `visit` is overwritten by the next
    // connection, and `visit` must not start another forEachConnection.
    String& part = readerState(api).buffers.connection;
    int depth = 0;
    std::size_t start = 0;
    // The extra pass at i == block.size() skips the character tests and hands over the last
    // connection, which no comma follows.
    for (std::size_t i = 0; i <= block.size(); ++i) {
        if (i < block.size()) {
            const char c = block[i];
            // Commas and brackets inside an escaped name are part of the name, so the scan runs to
            // the white space that ends it.
            if (c == '\\') {
                while (i < block.size() && !String::charIsSpacer(block[i]))
                    ++i;
                // The name reached the end of the block. Stepping back lets the loop's ++i land on
                // block.size(); otherwise it would pass that value and the last connection would
                // be lost.
                if (i == block.size())
                    --i;
                continue;
            }
            if (c == '"') {
                for (++i; i < block.size() && block[i] != '"'; ++i) {
                    // A backslash inside quotes takes the next character with it, so \" does not
                    // end the quoted text.
                    if (block[i] == '\\')
                        ++i;
                }
                continue;
            }
            // In ".A({a, b}), .Y(y)" the first comma is met at depth 2 and stays; the second is
            // met at depth 0 and cuts.
            if (c == '(' || c == '{') {
                ++depth;
                continue;
            }
            if (c == ')' || c == '}') {
                --depth;
                continue;
            }
            if (c != ',' || depth > 0)
                continue;
        }
        simplifyInto(block.substr(start, i - start), part);
        // Drops what is left after a trailing comma, between two commas or from an empty block.
        if (!part.empty())
            visit(part);
        start = i + 1;
    }
}

void importConnections(QuildaApi* api, std::string_view block, CellInstance& element)
{
    forEachConnection(api, block, [&](const String& connection) { importElementPortsFromString(api, connection, element); });
}

// The value of the ".LUT(...)" parameter; empty when there is none.
String lutParameter(std::string_view parameters)
{
    return elementParameter(parameters, "LUT");
}

// The WIDTH parameter of a LUT, when given, must match its connected inputs.
// The value of a parameter literal, read once per text.
const VerilogValue& literalValue(QuildaApi* api, const String& text)
{
    // The reference returned may end with a later call, which can clear the map or replace the
    // wide value. Callers take what they need before they ask for another literal.
    ReaderState& state = readerState(api);
    if (text.size() > 64) { // wide tables are kept only until the next literal
        state.wideLiteralValue = VerilogValue(text, api->unknownBits);
        return state.wideLiteralValue;
    }
    // Values depend on how x and z bits are read, so a change of that rule empties the map. The
    // limit of 4096 texts keeps a netlist with many different tables from filling memory.
    auto& values = state.literalValues;
    if (state.literalUnknownBits.x != api->unknownBits.x || state.literalUnknownBits.z != api->unknownBits.z ||
        values.size() >= 4096) {
        values.clear();
        state.literalUnknownBits = api->unknownBits;
    }
    auto found = values.find(text);
    if (found == values.end())
        found = values.emplace(text, VerilogValue(text, api->unknownBits)).first;
    return found->second;
}

// Called after the connections are imported, since it counts the input pins that hold a wire. Pins
// of the template left without one do not count, so the result is the same before and after
// clearLutFromUnusedPorts.
void checkLutWidth(QuildaApi* api, const CellStatement& cell, const CellInstance& element)
{
    const String widthText = elementParameter(cell.parameters, "WIDTH");
    if (widthText.empty())
        return;
    unsigned connected = 0;
    for (const CellPort* p = element.inputs->head; p; p = p->next)
        connected += p->wireName ? 1 : 0;
    const VerilogValue& declared = literalValue(api, widthText);
    // A WIDTH that is not read as an integer is refused in the same way as a wrong number.
    if (declared.kind == VerilogValue::Integer && declared.value.integer == connected)
        return;
    fatalError(api, formatText("Error: Parsing | %u: LUT '%s': WIDTH is %s, but it connects %u inputs.\n",
                               readerLine(api), cell.name.c_str(), widthText.c_str(), connected));
}

// The reference is to the mapper object's own list; an empty list ends the program, so callers
// need no test.
const String& firstLeCell(QuildaApi* api)
{
    if (api->leCells.empty())
        fatalError(api, formatText("Error: Parsing | %u: No LE cells are set (zkm_setLeCells).\n", readerLine(api)));
    return api->leCells.front();
}

// Each entry of a table shorter than 2^inputs repeated so that the read
// inputs become the high-order inputs.
String widenTable(const String& table, unsigned inputs)
{
    // Comes before the shift, which is undefined for 64 or more inputs.
    if (inputs > maxLutTableInputs)
        return table;
    const unsigned long long entries = 1ULL << inputs;
    // The empty test must stand first, as the last one divides by the table's size. A table
    // already long enough, or one that does not fit a whole number of times, is returned as it is,
    // and fillLutTable then warns if its size is wrong.
    if (table.empty() || table.size() >= entries || entries % table.size() != 0)
        return table;
    // Table "0001" for 3 inputs: 8 entries / 4 = 2, so each character is doubled to "00000011".
    const unsigned long long repeat = entries / table.size();
    std::string wide;
    wide.reserve(entries);
    for (char c : table)
        wide.append(repeat, c);
    return String(std::move(wide));
}

// The names of the table flags, by table entry, as getTableFlag gives them.
FlagName tableFlagName(QuildaApi* api, std::size_t entry)
{
    ReaderState& state = readerState(api);
    // The names kept belong to one template; after a change they would be wrong and are made anew.
    if (state.tableFlagTemplate != api->tableFlagTemplate) {
        state.tableFlagTemplate = api->tableFlagTemplate;
        state.tableFlagNames.clear();
    }
    // Fills the gap up to `entry`, so that position and entry number stay equal. fillLutTable asks
    // for its highest entry first, which makes the names for the whole table at once.
    while (state.tableFlagNames.size() <= entry)
        state.tableFlagNames.emplace_back(
            getTableFlag(api->tableFlagTemplate, static_cast<int>(state.tableFlagNames.size())));
    return state.tableFlagNames[entry];
}

// The type ftable2type gives an element of the LUT template's inputs with
// this table: the input count, the pin names from the last one, the table
// in hexadecimal.
String lutTypeName(const TemplateData& lut, const String& table)
{
    // Direction 2 marks the pins left out of both the count and the name.
    unsigned inputs = 0;
    for (const TemplateData::PinData& pin : lut.pins)
        inputs += pin.direction != 2 ? 1 : 0;
    // Inputs A, B and C in template order give "cell_in3CBA_" followed by the table's hexadecimal
    // digits.
    std::string name = "cell_in" + std::to_string(inputs);
    for (auto pin = lut.pins.rbegin(); pin != lut.pins.rend(); ++pin) {
        if (pin->direction != 2)
            name += pin->name;
    }
    name += '_';
    // The digits come in a malloc'ed buffer that is freed here; on null the type simply ends in
    // "_".
    if (char* hex = binstr2hexstr(table.c_str())) {
        name += hex;
        std::free(hex);
    }
    return String(std::move(name));
}

// Widening, table flags and the generated type of a LUT of `inputs` inputs.
void fillLutTable(QuildaApi* api, CellInstance& element, const String& tableAsRead, unsigned inputs)
{
    // LUTs of one table hold it once.
    SharedTextPool& texts = readerState(api).texts;
    // The widened table has to be stored first: the flags, the size test and the type name below
    // are all taken from element.table.
    element.table = texts.share(widenTable(tableAsRead, inputs));
    if (!api->tableFlagTemplate.empty()) {
        element.flags.reserve(element.flags.size() + element.table.size());
        // Testing before the decrement lets the unsigned index run from the last entry down to 0
        // inclusive. Entry i sets its flag to true for '1' and to false for other characters.
        for (std::size_t i = element.table.size(); i-- > 0;)
            element.flags.setValueOrCreate(tableFlagName(api, i), element.table[i] == '1');
    }
    // A wrong size is only reported; the element still gets its type and reading goes on.
    if (inputs > maxLutTableInputs || element.table.size() != (1ULL << inputs))
        report("WARNING LUT TABLE!\n");
    // Named as read with all the template's inputs.
    element.type = texts.share(lutTypeName(api->lutTemplate, element.table));
}

// The one function of an element on its first output: elements of one
// expression text on one output name hold the list once.
void setSharedFunction(QuildaApi* api, CellInstance& element, const SharedText& expression)
{
    const char* output = element.outputs->head ? element.outputs->head->name : nullptr;
    // The key holds the expression's pointer, not a copy of its characters. Equal expressions
    // therefore need one shared text to meet here, which is why getDFF puts its function into the
    // text pool first.
    element.functions = readerState(api).functionLists.share({String(output), expression.c_str()}, [&] {
        SharedVector<CellFunction> functions;
        functions.emplace_back(String(output), expression);
        return functions;
    });
}

void addLutFunction(QuildaApi* api, CellInstance& element)
{
    // Needs the final table and the final maxLutInputs, so for a deferred LUT it runs from
    // completeLut instead of getLUT.
    setSharedFunction(api, element, ftable2func(api, element, api->maxLutInputs));
    addFlags(api->modeFamily, element);
}

struct NextState
{
    // Written without the leading "\$", which getDFF removes before it compares.
    const char* type;
    const char* function;
};

// %1 clock, %2 output (present state), %3 data, %4 reset, %5 set. "/" marks
// a rising edge, "\" a falling edge, a bare clock a latch enable. Reset has
// priority over set, as in yosys's cell models.
const NextState nextStates[] = {
    {"_DLATCH_P_", "!%1 & %2 | %1 & %3"},
    {"_DLATCH_N_", "%1 & %2 | !%1 & %3"},
    {"_DFF_N_", "!\\%1 & %2 | \\%1 & %3"},
    {"_DFF_P_", "!/%1 & %2 | /%1 & %3"},
    {"_DFF_NN0_", "(!\\%1 & %2 | \\%1 & %3) & %4"},
    {"_DFF_NN1_", "(!\\%1 & %2 | \\%1 & %3) | !%4"},
    {"_DFF_NP0_", "(!\\%1 & %2 | \\%1 & %3) & !%4"},
    {"_DFF_NP1_", "(!\\%1 & %2 | \\%1 & %3) | %4"},
    {"_DFF_PN0_", "(!/%1 & %2 | /%1 & %3) & %4"},
    {"_DFF_PN1_", "(!/%1 & %2 | /%1 & %3) | !%4"},
    {"_DFF_PP0_", "(!/%1 & %2 | /%1 & %3) & !%4"},
    {"_DFF_PP1_", "(!/%1 & %2 | /%1 & %3) | %4"},
    {"_DFFSR_NNN_", "((!\\%1 & %2 | \\%1 & %3) | !%5) & %4"},
    {"_DFFSR_NNP_", "((!\\%1 & %2 | \\%1 & %3) | !%5) & !%4"},
    {"_DFFSR_NPN_", "((!\\%1 & %2 | \\%1 & %3) | %5) & %4"},
    {"_DFFSR_NPP_", "((!\\%1 & %2 | \\%1 & %3) | %5) & !%4"},
    {"_DFFSR_PNN_", "((!/%1 & %2 | /%1 & %3) | !%5) & %4"},
    {"_DFFSR_PNP_", "((!/%1 & %2 | /%1 & %3) | !%5) & !%4"},
    {"_DFFSR_PPN_", "((!/%1 & %2 | /%1 & %3) | %5) & %4"},
    {"_DFFSR_PPP_", "((!/%1 & %2 | /%1 & %3) | %5) & !%4"},
};

} // namespace

RegisterPolarity yosysRegisterPolarity(const String& type)
{
    RegisterPolarity polarity;
    const std::string_view name(type.c_str());
    // Tests prefix, exact length and closing "_", so the fixed indices below stay inside the name.
    // "_DFF_P_" has 5 + 1 + 1 = 7 characters and "_DFF_PN0_" has 5 + 3 + 1 = 9, so the two _DFF_
    // forms cannot be confused. The letters themselves are not checked.
    auto letters = [&](std::string_view prefix, std::size_t count) {
        return name.size() == prefix.size() + count + 1 && name.substr(0, prefix.size()) == prefix &&
               name.back() == '_';
    };
    if (letters("_DLATCH_", 1)) {
        polarity.latch = true;
        // The prefix "_DLATCH_" is 8 characters long, so index 8 is the enable letter.
        polarity.fallingClock = name[8] == 'N';
    } else if (letters("_DFF_", 1)) {
        polarity.fallingClock = name[5] == 'N';
    } else if (letters("_DFF_", 3)) { // clock, reset pin, value it loads
        // In "_DFF_PN0_" index 5 is P (rising clock) and index 6 is N (reset acts when low). The
        // loaded value at index 7 is not reported.
        polarity.fallingClock = name[5] == 'N';
        polarity.lowReset = name[6] == 'N';
    } else if (letters("_DFFSR_", 3)) { // clock, set, reset
        // In "_DFFSR_PNP_" index 7 is P (rising clock), 8 is N (set acts when low) and 9 is P
        // (reset acts when high), which agrees with "!%5" and "!%4" in its next-state function.
        polarity.fallingClock = name[7] == 'N';
        polarity.lowSet = name[8] == 'N';
        polarity.lowReset = name[9] == 'N';
    }
    return polarity;
}

String withActiveHighResetAndSet(const String& type)
{
    const RegisterPolarity polarity = yosysRegisterPolarity(type);
    String positive(type);
    if (type.startsWith("_DFFSR_")) {
        // The clock letter at index 7 is kept: "_DFFSR_NNN_" becomes "_DFFSR_NPP_".
        positive[8] = 'P';
        positive[9] = 'P';
    } else if (polarity.lowReset) {
        // The _DFFSR_ types went the other way, so lowReset here comes from the three-letter _DFF_
        // form, whose reset letter is at index 6.
        positive[6] = 'P';
    }
    return positive;
}

// A cell of the synthesizer that the reader has no element for (a coarse
// cell such as $pow, $mul or $mem_v2, or a gate or flip-flop the recipe
// does not make): refused with its type, instance and first line.
namespace {
[[noreturn]] void refuseSynthesizerCell(QuildaApi* api, FILE* file, const String& line)
{
    // Taken before the statement is gathered, because reading its further lines moves the counter
    // past the line on which the cell begins.
    const unsigned first = readerLine(api);
    std::size_t i = skipWhite(line, 0);
    String type = nameAt(line, i);
    if (type.startsWith("\\"))
        type.erase(0, 1);
    // The instance name follows the parameter block, when there is one.
    const String& statement = gatheredStatement(api, line, file, &line);
    // Starts again on the whole statement, since a parameter block may run over several lines and
    // push the instance name off the first.
    i = skipWhite(statement, 0);
    skipName(statement, i);
    i = skipWhite(statement, i);
    if (i < statement.size() && statement[i] == '#') {
        const std::size_t open = skipWhite(statement, i + 1);
        const std::size_t close =
            open < statement.size() && statement[open] == '(' ? matchingParenthesis(statement, open) : String::npos;
        // Without a matching ")" the index goes to the end, the name comes out empty and the
        // message says "A cell" instead of naming one.
        i = close == String::npos ? statement.size() : skipWhite(statement, close + 1);
    }
    const String name = nameAt(statement, i);
    const String cell = name.empty() ? String("A cell") : String("Cell '") + name + "'";
    fatalError(nullptr,
               formatText("Error: Parsing | %u: %s of type %s is not a cell that Quilda reads.\n"
                          "Quilda reads only the gate and LUT cells of the yosys recipe of docs/quilda-netlists.md "
                          "($lut, the flip-flops $_DFF_* and $_DFFSR_*, the latches $_DLATCH_*) and the cells of the "
                          "loaded libraries. Map the design with that recipe (yosys: synth -flatten -noabc, "
                          "dfflegalize, abc -lut; techmap, then abc -lut, maps the coarse cells of a netlist "
                          "synthesised another way). A cell that yosys still leaves (such as $pow of a base that is "
                          "no power of 2) has no gate form there: write that expression with other operators.\n",
                          first, cell.c_str(), type.c_str()));
}
} // namespace

CellInstance getYosysElement(QuildaApi* api, FILE* file, const String& line)
{
    if (line.contains("\\$lut"))
        return getLUT(api, file, line);
    // Matches by the start of the type only, so "\$_DFFE_PP_" also goes to getDFF, which refuses
    // it because nextStates has no such entry.
    if (line.contains("\\$_DFF") || line.contains("\\$_DLATCH"))
        return getDFF(api, file, line);
    refuseSynthesizerCell(api, file, line);
}

CellInstance getLUT(QuildaApi* api, FILE* file, const String& line)
{
    ReaderState& state = readerState(api);
    api->noLutRead = 0;
    // The element starts with the pins of the template; the import gives wires to those the
    // netlist connects, and the rest are removed further down.
    CellInstance element = api->lutTemplate.toInstance(&api->texts);
    reportDebug("Parsing instance ---> ");
    // `statement` is the reader's shared buffer and `cell` points into it, so no other statement
    // may be gathered until the connections are imported.
    const String& statement = gatheredStatement(api, line, file, &line);
    const CellStatement cell = readCellStatement(api, statement, line);
    const String parameter = lutParameter(cell.parameters);
    const VerilogValue& value = literalValue(api, parameter);
    if (value.kind != VerilogValue::Integer || value.bits.empty())
        syntaxError(api, statement);
    // Copied out here because checkLutWidth reads another literal below, after which `value` may
    // no longer exist.
    const String table = value.toTable();
    const unsigned width = str2Ninp(table);
    element.width = width;
    element.name = cell.name;

    // Tested before any table is widened and before the width can become the maximum for the whole
    // netlist.
    if (width > maxLutInputsLimit)
        fatalError(api, formatText("Error: Parsing | %u: LUT '%s' has %u inputs; Quilda maps LUTs of up to %u "
                                   "inputs.\n",
                                   readerLine(api), cell.name.c_str(), width, maxLutInputsLimit));
    const bool deferred = state.lutInputsFromNetlist;
    // Without deferral, a maximum of 0 is set by the first LUT: if that one has 4 inputs, a later
    // one with 6 is refused below.
    if (!deferred && api->maxLutInputs == 0)
        api->maxLutInputs = width;
    // With LUTs of 4 and then 6 inputs the maximum ends at 6, and completeLut later widens the
    // first table from 16 to 64 entries by repeating each 4 times.
    if (deferred) {
        // Completed at the end of the read, when the widest LUT is known.
        if (width > api->maxLutInputs)
            api->maxLutInputs = width;
        element.table = table;
    } else if (width > api->maxLutInputs) {
        fatalError(api, formatText("Error: Parsing | %u: lut width is greater than maximum: LUT '%s' has %u inputs, "
                                   "the maximum is %u.\n",
                                   readerLine(api), cell.name.c_str(), width, api->maxLutInputs));
    } else {
        fillLutTable(api, element, table, api->maxLutInputs);
    }
    element.usesLut = 1;
    element.cell = state.texts.share(firstLeCell(api));
    element.kind = CellInstance::LE;
    importConnections(api, cell.connections, element);
    checkLutWidth(api, cell, element);
    // Has to follow the import, as a pin is kept here only for the wire it was given.
    clearLutFromUnusedPorts(element);
    if (!deferred)
        addLutFunction(api, element);
    // Tells whether the element just returned still lacks its widened table, type and function.
    state.lastLutDeferred = deferred;
    if (debugMode()) {
        report("[OK]\n");
        report("imported [LUT]: %s %s\n", element.type.c_str(), element.name.c_str());
        element.print();
    }
    return element;
}

void completeLut(QuildaApi* api, CellInstance& element, const String& tableAsRead)
{
    // To be called once maxLutInputs no longer changes. It takes the table as read, so the
    // widening starts from the original entries.
    fillLutTable(api, element, tableAsRead, api->maxLutInputs);
    addLutFunction(api, element);
    // Comes last because the steps above still add to the flags.
    api->flagLists.share(element.flags);
}

CellInstance getDFF(QuildaApi* api, FILE* file, const String& line)
{
    std::size_t i = skipWhite(line, 0);
    String type = nameAt(line, i);
    // "\$_DFF_P_" becomes "_DFF_P_", the spelling used by nextStates and yosysRegisterPolarity.
    if (type.startsWith("\\$"))
        type.erase(0, 2);
    i = skipWhite(line, i);
    const String name = nameAt(line, i);
    // Both are read from the first line alone, so a register whose instance name stands on a later
    // line ends as a syntax error.
    if (type.empty() || name.empty())
        syntaxError(api, line);

    CellInstance element = api->dffTemplate.toInstance(&api->texts);
    SharedTextPool& texts = readerState(api).texts;
    element.type = texts.share(type);
    element.name = name;
    element.cell = texts.share(firstLeCell(api));
    element.usesReg = 1;
    element.usesLut = 0;
    if (debugMode()) {
        report("Parsing DFF ---> ");
        report("%s %s\n", type.c_str(), name.c_str());
        report("parsing inputs & outputs...");
    }
    const String& statement = gatheredStatement(api, line, file, &line);
    const CellStatement cell = readCellStatement(api, statement, line);
    importConnections(api, cell.connections, element);

    // Pins are found by role, so the template may name them freely. The pointers lead into the
    // element's lists and must be used before clearLutFromUnusedPorts erases pins; a role the
    // template lacks gives null.
    const CellPort* data = io_list_get_by_role(element.inputs, CellPort::DATA);
    const CellPort* clock = io_list_get_by_role(element.inputs, CellPort::CLOCK);
    const CellPort* reset = io_list_get_by_role(element.inputs, CellPort::RESET);
    const CellPort* set = io_list_get_by_role(element.inputs, CellPort::SET);
    const CellPort* output = io_list_get_by_role(element.outputs, CellPort::DATA);
    const NextState* found = nullptr;
    for (const NextState& candidate : nextStates) {
        if (type == candidate.type) {
            found = &candidate;
            break;
        }
    }
    if (!found)
        fatalError(api, formatText("Error: Parsing | %u: Unknown element type: %s(%s).\n", readerLine(api),
                                   type.c_str(), name.c_str()));
    // Working mode NB types every flip-flop as one of a rising clock edge.
    const RegisterPolarity polarity = yosysRegisterPolarity(type);
    if (api->workingMode == NB && (polarity.latch || polarity.fallingClock))
        fatalError(api, formatText("Error: Parsing | %u: %s '%s' ($%s) %s, which working mode NB cannot map: its "
                                   "flip-flops take the rising clock edge. %s\n",
                                   readerLine(api), polarity.latch ? "Latch" : "Flip-flop", name.c_str(), type.c_str(),
                                   polarity.latch ? "is a latch" : "has a falling-edge clock", positiveRegistersAdvice));
    const String pattern(found->function);
    // The function decides which pins are required: "_DFF_P_" needs neither, "_DFF_PP0_" a reset,
    // and the _DFFSR_ types a reset and a set.
    const bool needsReset = pattern.contains("%4");
    const bool needsSet = pattern.contains("%5");
    // Looks at pins and their names, not at wires, because the function is written in pin names.
    if (!clock || !data || !output || !clock->name || !data->name || !output->name ||
        (needsReset && (!reset || !reset->name)) || (needsSet && (!set || !set->name)))
        fatalError(api, formatText("Error: Parsing | %u: Element %s(%s) cannot be parsed because DFF template does "
                                   "not have one or more required ports.\n",
                                   readerLine(api), name.c_str(), type.c_str()));
    // Values are given in marker order, clock, output, data, then reset and set. With pins C, Q, D
    // and R, "_DFF_PP0_" gives "(!/C & Q | /C & D) & !R".
    String function = pattern.arg(String(clock->name)).arg(String(output->name)).arg(String(data->name));
    if (needsReset)
        function = function.arg(String(reset->name));
    if (needsSet)
        function = function.arg(String(set->name));
    setSharedFunction(api, element, readerState(api).texts.share(std::move(function)));
    clearLutFromUnusedPorts(element);
    return element;
}

void clearLutFromUnusedPorts(CellInstance& element)
{
    for (clist_io* list : {element.inputs, element.outputs}) {
        for (CellPort* p = list->head; p;) {
            // Read before the erase, after which `p` can no longer be followed.
            CellPort* next = p->next;
            // A null wireName is the mark of an unconnected pin, for outputs as well as inputs.
            if (!p->wireName)
                io_list_erase(list, p);
            p = next;
        }
    }
}

// Unlike clearLutFromUnusedPorts, this keeps the unconnected pins and gives them a made-up wire.
// The result is 0 in all cases.
int checkLutForUnconnectedPorts(QuildaApi* api, CellInstance& element)
{
    for (clist_io* list : {element.inputs, element.outputs}) {
        for (CellPort* p = list->head; p; p = p->next) {
            if (p->wireName)
                continue;
            // The counter belongs to the mapper object and goes on from element to element, so no
            // two pins share a wire: at 7, the next two get UNCONNECTED_7 and UNCONNECTED_8. The
            // port receives its own copy, as the formatted text ends with this statement.
            p->wireName = strCopy(formatText("%s_%u", "UNCONNECTED", api->unconnectedCount).c_str());
            ++api->unconnectedCount;
        }
    }
    return 0;
}
