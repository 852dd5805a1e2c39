/*
 * Reads a Verilog netlist of one module into the lists and the wire table of QuildaApi. parseFile
 * resets the reader state and hands each line that begins a statement to a handler chosen by its
 * first word; handlers fetch further lines through readNetlistLine, which keeps the line count.
 * That count, an open block comment, the reused buffers, deferred LUTs and held-back input buses
 * are shared through readerState. After "endmodule" the rest of the file is searched for more
 * modules, held-back buses are made, connections checked and LUT types settled, in that order.
 * Input that cannot be read ends in fatalError.
 */
#include "parser.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <sys/types.h>

#include "text/QuildaExit.h"
#include "text/NameSet.h"
#include "text/QuildaReport.h"
#include "portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "text/strmap.h"
#include "netlist/truthTable.h"
#include "netlist/wire.h"

namespace {

const char* const whiteSeparators = " \t\n\r";

bool isLineWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Removes line and block comments (a block comment may span lines); escaped
// names and quoted texts are read over, so "//" inside them stays. The text
// goes into `out`, whose storage is reused.
void stripComments(ReaderState& state, const char* raw, std::size_t size, std::string& out)
{
    out.clear();
    // The line feed is set aside and put back at the end, so it survives when a comment takes the
    // rest of the line.
    const bool lineEnd = size > 0 && raw[size - 1] == '\n';
    const std::size_t length = lineEnd ? size - 1 : size;
    // Most lines hold nothing to remove.
    if (!state.inBlockComment && !std::memchr(raw, '/', length)) {
        out.assign(raw, size);
        return;
    }
    const std::string_view text(raw, length);
    std::size_t i = 0;
    while (i < length) {
        if (state.inBlockComment) {
            const std::size_t close = text.find("*/", i);
            if (close == std::string::npos || close + 2 > length) {
                // The comment goes on: inBlockComment stays set, and the next line starts inside
                // it.
                i = length;
                break;
            }
            state.inBlockComment = false;
            i = close + 2;
            continue;
        }
        const char c = raw[i];
        // An escaped name runs from the backslash to the next white space and is copied as it
        // stands, so \a//b keeps its slashes.
        if (c == '\\') {
            const std::size_t start = i;
            while (i < length && !String::charIsSpacer(raw[i]))
                ++i;
            out.append(raw + start, i - start);
            continue;
        }
        if (c == '"') {
            out += raw[i++];
            while (i < length && raw[i] != '"') {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the text.
                if (raw[i] == '\\' && i + 1 < length)
                    out += raw[i++];
                out += raw[i++];
            }
            if (i < length)
                out += raw[i++];
            continue;
        }
        if (c == '/' && i + 1 < length && raw[i + 1] == '/')
            break;
        if (c == '/' && i + 1 < length && raw[i + 1] == '*') {
            state.inBlockComment = true;
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    if (lineEnd)
        out += '\n';
}

// The first word of a line: white space (or a NUL byte) outside escaped
// names ends it.
std::string_view firstWord(const String& line)
{
    const auto white = isLineWhite;
    const auto separator = [](char c) { return isLineWhite(c) || c == '\0'; };
    std::size_t start = 0;
    while (start < line.size() && separator(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !separator(line[end])) {
        if (line[end] == '\\') {
            while (end + 1 < line.size() && !white(line[end + 1]))
                ++end;
        }
        ++end;
    }
    // The view points into line, which must outlive it and stay unchanged.
    return std::string_view(line).substr(start, end - start);
}

const char* directionKeyword(unsigned direction)
{
    switch (direction) {
    case CellPort::INPUT:
        return "input";
    case CellPort::OUTPUT:
        return "output";
    default:
        return "inout";
    }
}

bool isKeywordIn(const char* name, std::initializer_list<const char*> keywords)
{
    for (const char* word : keywords) {
        if (strEqualToString(name, word, 1))
            return true;
    }
    return false;
}

// The bits of a declaration statement without its keyword; a declaration
// that gives no bit, or a bit named like one of the keywords, is a syntax
// error.
clist_io* declaredBits(QuildaApi* api, const String& statement, const String& keyword,
                       std::initializer_list<const char*> keywords,
                       const std::function<bool(const CellPort* bus, std::uint32_t bitsBefore)>& keepWhole = nullptr)
{
    String declaration = statement;
    declaration.removeFirst(keyword);
    // A bus kept whole adds no bits to the list. A declaration of nothing else therefore has a
    // count of 0 and is still valid, and this flag tells it from an empty one.
    bool tookWhole = false;
    clist_io* bits = keepWhole ? declaredBitsOrBuses(api, declaration,
                                                     [&](const CellPort* bus, std::uint32_t before) {
                                                         const bool took = keepWhole(bus, before);
                                                         tookWhole = tookWhole || took;
                                                         return took;
                                                     })
                               : convertVariableToWiresVerilog(api, declaration, 1, 0);
    bool bad = !bits || (bits->count == 0 && !tookWhole);
    for (const CellPort* p = bits ? bits->head : nullptr; p && !bad; p = p->next)
        bad = isKeywordIn(p->name, keywords);
    if (bad) {
        // The list goes first because syntaxError does not return.
        io_list_delete(&bits);
        syntaxError(api, statement);
    }
    // The caller owns the list and has to delete it.
    return bits;
}

// A module statement's name (the word after "module").
String moduleNameOf(const String& line)
{
    // '(', ';' and '#' end the name as well, so "module top(a" and "module top#(" both give "top".
    // A line that holds just the keyword gives an empty name.
    const StringList words = splitAtCharacters(line, " \t\n\r(;#");
    return words.size() > 1 ? unescaped(*std::next(words.begin())) : String();
}

bool isModuleKeyword(const String& word)
{
    return word == "module" || word == "macromodule";
}

// After the module: refuses a netlist that holds further modules, naming
// the first few of them and how many more there are.
void refuseFurtherModules(QuildaApi* api, FILE* file)
{
    constexpr std::size_t named = 5;
    StringList names{api->moduleName};
    // Starts at one for the module already read, whose name is first in the list.
    std::size_t count = 1;
    unsigned firstLine = 0;
    String line;
    while (readNetlistLine(api, file, line)) {
        const StringList words = splitAtCharacters(line, whiteSeparators);
        if (words.empty() || !isModuleKeyword(words.front()))
            continue;
        // The message points at the second module, the first one too many.
        if (count == 1)
            firstLine = readerLine(api);
        if (++count <= named)
            names.push_back(moduleNameOf(line));
    }
    if (count == 1)
        return;
    String list = names.join(String(", "));
    // With seven modules the first five are named and "and 2 more" follows.
    if (count > named)
        list = list + formatText(" and %zu more", count - named);
    fatalError(api, formatText("Error: Parsing | %u: The netlist holds %zu modules (%s); Quilda reads one flattened "
                               "module. Write the netlist of the top module only, flattened (yosys: synth -flatten).\n",
                               firstLine, count, list.c_str()));
}

// Reports a wire that a new element drives while another element already does.
void warnSecondDriver(QuildaApi* api, const CellInstance& element)
{
    // The message is the sole effect, so the lookups are skipped when warnings are hidden.
    if (warningsHidden())
        return;
    for (const CellPort* p = element.outputs->head; p; p = p->next) {
        if (!p->wireName)
            continue;
        const wire* w = static_cast<const wire*>(sm_get(api->wireTable, p->wireName));
        if (w && w->driver && w->driver->name != element.name)
            report("Warning: Parsing | %u: wire '%s' is driven by '%s' and by '%s'.\n", readerLine(api),
                   p->wireName, w->driver->name.c_str(), element.name.c_str());
    }
}

// The common end for each kind of element. warnSecondDriver has to run before the ports are
// entered, while a driver found in the wire table is still another element's. The ports are
// entered with the element in the list, because the argument has been moved from by then.
CellInstance* file(QuildaApi* api, CellInstanceList& list, CellInstance&& element)
{
    checkDesignName(api, element.name);
    warnSecondDriver(api, element);
    list.push_back(std::move(element));
    CellInstance* stored = &list.back();
    addLutPortsToWireTable(api, stored);
    return stored;
}

// The element is taken by value and moved into the list, so counts and shared flags are settled
// before the move. A missing type is accepted just for a deferred LUT.
void fileSynthesizerCell(QuildaApi* api, CellInstance element, const String& line)
{
    ReaderState& state = readerState(api);
    // A deferred LUT gets its type when the widest LUT is known.
    if (element.type.empty() && !(element.usesLut && state.lastLutDeferred))
        fatalError(nullptr, formatText("Error: Parsing | %u: Return NULL while reading instance!\n\nSTRING: \"%s\"\n\n",
                                       readerLine(api), line.c_str()));
    if (element.usesLut)
        ++api->lutCount;
    if (element.usesReg)
        ++api->regCount;
    api->flagLists.share(element.flags);
    CellInstance* stored = file(api, api->elements, std::move(element));
    // The table is kept beside the address of the stored element until finishRead completes the
    // LUT, so the list must not move its elements as it grows.
    if (state.lastLutDeferred)
        state.deferredLuts.emplace_back(stored, stored->table);
    // Cleared after each cell, so that the mark of one LUT does not pass to the next.
    state.lastLutDeferred = false;
}

// An element without a type is dropped. The kind picks the counter and the list: LE, IP and
// black-box cells share api->elements, while IO cells and macros have lists of their own.
void fileInstance(QuildaApi* api, CellInstance element)
{
    if (element.type.empty())
        return;
    switch (element.kind) {
    case CellInstance::LE:
        ++api->libraryElementCount;
        if (element.usesReg)
            ++api->regCount;
        file(api, api->elements, std::move(element));
        return;
    case CellInstance::IO:
        ++api->ioCount;
        // A cell with none of the three directions is counted in ioCount alone.
        if (element.direction == CellPort::INPUT)
            ++api->inputIoCount;
        else if (element.direction == CellPort::OUTPUT)
            ++api->outputIoCount;
        else if (element.direction == CellPort::INOUT)
            ++api->inoutIoCount;
        file(api, api->ioElements, std::move(element));
        return;
    case CellInstance::IP:
        ++api->ipCount;
        file(api, api->elements, std::move(element));
        return;
    case CellInstance::MACRO:
        ++api->macroCount;
        file(api, api->macros, std::move(element));
        return;
    case CellInstance::BLACK_BOX:
        ++api->blackBoxCount;
        file(api, api->elements, std::move(element));
        return;
    default:
        reportWarning("Warning: Parsing | %u: '%s(%s)' - unknown destination cell type. Element marked as blackbox.\n",
                      readerLine(api), element.name.c_str(), element.type.c_str());
        // An unknown kind is turned into a black box before filing, so the stored element agrees
        // with the counter.
        element.kind = CellInstance::BLACK_BOX;
        ++api->blackBoxCount;
        file(api, api->elements, std::move(element));
        return;
    }
}

// What a netlist must keep for the mapping to mean what it says: every port
// of the header that is connected declared, no input port driven from
// inside, at most one driver per net (an element or an assign).
void checkConnections(QuildaApi* api)
{
    const char* path = readerState(api).path ? readerState(api).path : "-";
    // Does not return, so the checks below can go on as if the refused case were excluded.
    auto refuse = [&](const String& text) {
        fatalError(api, formatText("Error: Parsing: %s: %s\n", path, text.c_str()));
    };
    // The nets of the assigns, needed only for a header port never declared.
    NameSet assignNets;
    bool assignNetsFilled = false;
    const auto assignsUse = [&](const char* name) {
        if (!assignNetsFilled) {
            assignNetsFilled = true;
            // Each assign brings two names, its destination and its source.
            assignNets.reserve(api->assigns->count * 2);
            for (const CellPort* a = api->assigns->head; a; a = a->next) {
                assignNets.insert(a->name);
                assignNets.insert(a->wireName);
            }
        }
        return assignNets.contains(name);
    };
    // Direction 0 marks a header name that no declaration has reached, as getPort and
    // declareLazyBus set the direction of the node they find.
    for (const CellPort* node = api->moduleNodes->head; node; node = node->next) {
        if (!node->name || node->direction != 0)
            continue;
        const wire* w = static_cast<const wire*>(sm_get(api->wireTable, node->name));
        // A driver, a load or an assign makes the undeclared port part of the design, and the read
        // stops. A port nothing uses gets a warning.
        if ((w && (w->driver || w->loadCount > 0)) || assignsUse(node->name))
            refuse(formatText("Port '%s' of the module header is never declared (input, output or inout).", node->name));
        reportWarning("Warning: Parsing: %s: Port '%s' of the module header is never declared; it is left out.\n", path,
                      node->name);
    }
    NameSet assigned;
    assigned.reserve(api->assigns->count);
    for (const CellPort* a = api->assigns->head; a; a = a->next) {
        if (!a->name)
            continue;
        // Bits of a held-back input bus are found here only because finishLazyInputBuses has made
        // their ports before.
        const CellPort* port = api->findModulePort(a->name);
        if (port && port->direction == CellPort::INPUT)
            refuse(formatText("An assign drives the input port '%s'.", a->name));
        // The insert fails for a name already in the set, which shows the second assign to one
        // net.
        if (!assigned.insert(a->name))
            refuse(formatText("Net '%s' is assigned twice.", a->name));
        const wire* w = static_cast<const wire*>(sm_get(api->wireTable, a->name));
        if (w && w->driver)
            refuse(formatText("Net '%s' is driven by element '%s' and by an assign.", a->name, w->driver->name.c_str()));
    }
    // Assigns to input ports were refused above; this loop finds the elements that drive one.
    for (const CellPort* p = api->modulePorts->head; p; p = p->next) {
        if (p->direction != CellPort::INPUT || !p->name)
            continue;
        const wire* w = static_cast<const wire*>(sm_get(api->wireTable, p->name));
        if (w && w->driver)
            refuse(formatText("Element '%s' drives the input port '%s'.", w->driver->name.c_str(), p->name));
    }
}

// Whether the table depends on the LUT template's input at `position` (the
// first input weighs 2^(inputs-1)).
bool tableDependsOn(const String& table, unsigned inputs, unsigned position)
{
    // A position outside the inputs, or more inputs than the limit, counts as dependent, so an
    // input is never dropped on doubt.
    if (position >= inputs || inputs > maxLutInputsLimit)
        return true;
    // With three inputs, position 0 weighs 4 and position 2 weighs 1.
    const std::size_t bit = std::size_t(1) << (inputs - 1 - position);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Flipping the bit gives the row that differs in this input alone. For the table "0011" of
        // two inputs, position 0 has bit 2 and rows 0 and 2 differ, so it matters; position 1 has
        // bit 1, rows 0 and 1 agree as do 2 and 3, and it can go.
        const std::size_t other = i ^ bit;
        if (other < table.size() && table[i] != table[other])
            return true;
    }
    return false;
}

// Drops the inputs of a LUT that its table does not depend on, and makes
// its function again from the inputs left.
void dropRedundantInputs(QuildaApi* api, CellInstance& lut)
{
    std::vector<const char*> redundant;
    unsigned position = 0;
    for (const TemplateData::PinData& pin : api->lutTemplate.pins) {
        // Direction 2 is an output. Outputs do not advance position, because the rows of the table
        // are numbered by the inputs alone.
        if (pin.direction == 2)
            continue;
        if (!tableDependsOn(lut.table, api->maxLutInputs, position))
            redundant.push_back(pin.cellName.c_str());
        ++position;
    }
    // The ports are collected first and erased later, since erasing during the walk would take
    // away the node whose next pointer is needed.
    std::vector<CellPort*> dropped;
    for (CellPort* port = lut.inputs->head; port; port = port->next) {
        for (const char* cell : redundant) {
            if (port->cellName && std::strcmp(port->cellName, cell) == 0)
                dropped.push_back(port);
        }
    }
    // A LUT that connects none of the redundant pins is left as it is, with its wire table entries
    // and its function.
    if (dropped.empty())
        return;
    // Load entries hold pin positions: the inputs leave the wire table and
    // come back after the removal.
    for (CellPort* port = lut.inputs->head; port; port = port->next) {
        if (wire* w = port->wireName ? static_cast<wire*>(sm_get(api->wireTable, port->wireName)) : nullptr)
            w->disconnectLoad(w, &lut, port);
    }
    for (CellPort* port : dropped)
        io_list_erase(lut.inputs, port);
    for (CellPort* port = lut.inputs->head; port; port = port->next) {
        if (wire* w = port->wireName ? wireNamed(api, port->wireName) : nullptr)
            w->connectLoad(w, &lut, port);
    }
    if (!lut.functions.empty())
        lut.functions.front().second = ftable2func(api, lut, api->maxLutInputs);
}

// LUTs of one type stand for one cell of the library, with the pins of the
// first of them: where the LUTs of a type connect different inputs (a LUT
// with an input its table ignores), every LUT of the type drops the inputs
// the table does not depend on, so that each has the cell's pins.
void settleLutPins(QuildaApi* api)
{
    std::unordered_map<std::string_view, std::vector<CellInstance*>> byType;
    for (CellInstance& e : api->elements) {
        // The keys are views of the elements' type texts, so no type may change while the map is
        // in use. LUTs with a register or a library item, and those without a table, stay out of
        // the groups.
        if (e.usesLut && !e.usesReg && !e.libItem && e.kind == CellInstance::LE && !e.table.empty())
            byType[e.type.str()].push_back(&e);
    }
    // The cell pins of a LUT's inputs, sorted ("" for none).
    const auto pinsOf = [](const CellInstance* e, std::vector<std::string_view>& cells) {
        cells.clear();
        for (const CellPort* p = e->inputs->head; p; p = p->next)
            cells.emplace_back(p->cellName ? p->cellName : "");
        std::sort(cells.begin(), cells.end());
    };
    std::vector<std::string_view> first, other;
    for (auto& entry : byType) {
        std::vector<CellInstance*>& group = entry.second;
        pinsOf(group.front(), first);
        bool uniform = true;
        // Each LUT is compared with the first one. The pin names are sorted, so the order of
        // connection makes no difference.
        for (std::size_t i = 1; i < group.size() && uniform; ++i) {
            pinsOf(group[i], other);
            uniform = other == first;
        }
        if (uniform)
            continue;
        // The whole group is treated, the first LUT included. If one LUT connects A and an ignored
        // B and another connects only A, both end with A.
        for (CellInstance* lut : group)
            dropRedundantInputs(api, *lut);
    }
}

// Deferred LUTs are completed first and missing types made next, because settleLutPins groups the
// elements by type and needs the final ones.
void finishRead(QuildaApi* api)
{
    ReaderState& state = readerState(api);
    for (auto& deferred : state.deferredLuts)
        completeLut(api, *deferred.first, deferred.second);
    bool retyped = !state.deferredLuts.empty();
    state.deferredLuts.clear();
    // With no LUT width set, types are made from the elements themselves. Cells with a register, a
    // library item or the black-box kind keep the type they have.
    if (api->maxLutInputs == 0) {
        reportDebug("Creating LUTs types... ");
        for (CellInstance& e : api->elements) {
            if (e.usesReg || e.libItem || e.kind == CellInstance::BLACK_BOX)
                continue;
            char* type = ftable2type(e);
            e.type = String(type);
            // The text from ftable2type belongs to the caller and is freed once copied into the
            // element.
            std::free(type);
            retyped = true;
            reportDebug("Instance: %s(%s)\n", e.name.c_str(), e.type.c_str());
        }
        debugLine("Creating LUTs types is successful.");
    }
    settleLutPins(api);
    // Types were changed inside the stored elements, so the map that the list keeps is reset.
    if (retyped)
        api->elements.resetMap();
}

// One statement, by the first word of the line on which it begins. False
// at "endmodule".
bool readStatement(QuildaApi* api, FILE* file, const String& line, bool& moduleSeen)
{
    const std::string_view first = firstWord(line);
    if (first.empty())
        return true;
    // Tested before the keywords, because an attribute would otherwise fall through to the last
    // branch and be read as a cell instance.
    if (first.substr(0, 2) == "(*")
        fatalError(api, formatText("Error: Parsing | %u: The netlist holds attributes ((* ... *)), which Quilda does not "
                                   "read: write it with yosys's write_verilog -noattr.\n",
                                   readerLine(api)));
    if (first == "module") {
        if (moduleSeen)
            fatalError(api, formatText("Error: Parsing | %u: The netlist holds more than one module (%s, %s); Quilda "
                                       "reads one flattened module. Write the netlist of the top module only, "
                                       "flattened (yosys: synth -flatten).\n",
                                       readerLine(api), api->moduleName.c_str(), moduleNameOf(line).c_str()));
        moduleSeen = true;
        getModuleName(api, line, file);
    } else if (first == "input") {
        getPort(api, line, file, CellPort::INPUT, 0);
    } else if (first == "output") {
        getPort(api, line, file, CellPort::OUTPUT, 0);
    } else if (first == "inout") {
        getPort(api, line, file, CellPort::INOUT, 0);
    } else if (first == "wire" || first == "reg" || first == "tri") {
        getWire(api, line, file, String(std::string(first)));
    } else if (first.find("\\$") != std::string_view::npos) {
        // Yosys writes its internal cells with an escaped dollar sign, as in \$lut; the mark in
        // the first word is enough to tell them from library cells.
        fileSynthesizerCell(api, getYosysElement(api, file, line), line);
    } else if (first == "assign") {
        getAssign(api, line);
    } else if (first == "endmodule") {
        return false;
    } else {
        // A line of nothing but punctuation, such as ");", gives no pieces and is passed over.
        // What is left is read as an instance of a library cell.
        const StringList pieces = splitAtCharacters(line, " \n\t();{}\r");
        if (pieces.empty())
            return true;
        reportDebug("Trying to parse string: %s\n", line.c_str());
        fileInstance(api, getExtLibUnit(api, file, line));
    }
    return true;
}

} // namespace

[[noreturn]] void syntaxError(QuildaApi* api, const String& text)
{
    fatalError(api, formatText("Error: Parsing | %u: Syntax error in: \n%s\n%s", readerLine(api), text.c_str(),
                               gateLevelHint));
}


// Members that belong together have to be exchanged together: getline relies on line and
// lineCapacity matching, and primaryCount goes with primaries. A new member of ReaderBuffers needs
// a line here.
void ReaderBuffers::swap(ReaderBuffers& other) noexcept
{
    std::swap(line, other.line);
    std::swap(lineCapacity, other.lineCapacity);
    next.swap(other.next);
    statement.swap(other.statement);
    declaration.swap(other.declaration);
    withoutEscapes.swap(other.withoutEscapes);
    connection.swap(other.connection);
    pin.swap(other.pin);
    primaries.swap(other.primaries);
    std::swap(primaryCount, other.primaryCount);
    wires.swap(other.wires);
    destinationBits.swap(other.destinationBits);
    sourceBits.swap(other.sourceBits);
}

// parseFile calls this after each statement, so one huge statement does not hold its memory for
// the rest of the read, while buffers of ordinary size stay for reuse. References into the buffers
// must not be kept across the call.
void ReaderBuffers::releaseLarge()
{
    constexpr std::size_t large = 1 << 16;
    if (lineCapacity > large) {
        // getline allocated the buffer, so free releases it; a null pointer with capacity 0 makes
        // the next getline allocate anew.
        std::free(line);
        line = nullptr;
        lineCapacity = 0;
    }
    for (String* text : {&next, &statement, &declaration, &withoutEscapes, &connection, &pin}) {
        // Swapping with an empty String gives the storage back, which clear alone need not do.
        if (text->capacity() > large)
            String().swap(*text);
    }
    for (std::vector<String>* list : {&primaries, &wires, &destinationBits, &sourceBits}) {
        // Measures the String objects of the list, not the text that they hold.
        if (list->capacity() * sizeof(String) > large) {
            std::vector<String>().swap(*list);
            if (list == &primaries)
                primaryCount = 0;
        }
    }
}

// The state is made on first use and belongs to api. parseFile assigns a fresh value to the same
// object, so a reference to the state stays valid across the reset.
ReaderState& readerState(QuildaApi* api)
{
    if (!api->reader)
        api->reader = QuildaApi::ReaderStateHolder(new ReaderState, [](ReaderState* state) { delete state; });
    return *api->reader;
}

unsigned readerLine(QuildaApi* api)
{
    return readerState(api).lineNumber;
}

// Gives one line of the file without its comments, its line feed kept, and false when getline
// finds no more. All reading goes through here, so an open block comment and the line number carry
// over from one handler to the next.
bool readNetlistLine(QuildaApi* api, FILE* file, String& line)
{
    ReaderState& state = readerState(api);
    ReaderBuffers& buffers = state.buffers;
    // getline reuses the buffer and enlarges it when a line does not fit.
    const ssize_t length = ::getline(&buffers.line, &buffers.lineCapacity, file);
    if (length < 0)
        return false;
    ++state.lineNumber;
    const char* raw = buffers.line;
    std::size_t size = static_cast<std::size_t>(length);
    // A byte-order mark in front of the first line.
    if (state.lineNumber == 1 && size >= 3 && std::memcmp(raw, "\xEF\xBB\xBF", 3) == 0) {
        raw += 3;
        size -= 3;
    }
    // Looks at the raw line over the length getline gave, before comments are removed, so a NUL
    // inside a comment is refused as well.
    if (std::memchr(raw, '\0', size))
        fatalError(api, formatText("Error: Parsing | %u: '%s' holds a NUL byte: it is not a text file. Quilda reads "
                                   "gate-level Verilog netlists.\n",
                                   state.lineNumber, state.path ? state.path : "-"));
    stripComments(state, raw, size, line);
    return true;
}

namespace {

// Appends the lines of the statement that begins with `first` to `text`.
void gatherInto(QuildaApi* api, const String& first, FILE* file, const String* shownOnError, String& text)
{
    // As findOutsideEscapes(text, ";"): a NUL byte counts as a match too.
    const auto ends = [](const String& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A semicolon in an escaped name belongs to the name, so the name is read over up to
            // the white space behind it.
            if (c == '\\') {
                while (i + 1 < text.size() && !isLineWhite(text[i + 1]))
                    ++i;
            } else if (c == ';' || c == '\0') {
                return true;
            }
        }
        return false;
    };
    bool ended = ends(first);
    if (!ended)
        text.reserve(first.size() + 256); // the cells yosys writes fit
    text += first;
    // The shared buffer is overwritten with each line, so neither first nor text may refer to it.
    String& next = readerState(api).buffers.next;
    while (!ended) {
        // The file ended inside the statement. The message shows the caller's text if there is
        // one, otherwise what was gathered so far.
        if (!readNetlistLine(api, file, next))
            syntaxError(api, shownOnError ? *shownOnError : text);
        ended = ends(next);
        text += next;
    }
}

} // namespace

// Returns a text of its own, which stays good when another statement is gathered while it is in
// use.
String gatherStatement(QuildaApi* api, const String& first, FILE* file, const String* shownOnError)
{
    String text;
    gatherInto(api, first, file, shownOnError, text);
    return text;
}

// The result refers to the shared statement buffer and holds until the next call or releaseLarge.
// first must not be that buffer, because it is cleared before first is read.
const String& gatheredStatement(QuildaApi* api, const String& first, FILE* file, const String* shownOnError)
{
    String& text = readerState(api).buffers.statement;
    text.clear();
    gatherInto(api, first, file, shownOnError, text);
    return text;
}

// Parentheses in escaped names and quoted texts do not count. Gives npos when there is none from
// the start position on.
std::size_t openingParenthesis(const String& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') {
            while (i < text.size() && !String::charIsSpacer(text[i]))
                ++i;
        } else if (text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
        } else if (text[i] == '(') {
            return i;
        }
    }
    return String::npos;
}

// open has to be the index of the parenthesis to match. The depth returns to 0 at its partner: in
// "(a(b)c)" from 0, the one at 4 brings it to 1 and the one at 6 to 0. An unclosed parenthesis
// gives npos.
std::size_t matchingParenthesis(const String& text, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            while (i < text.size() && !String::charIsSpacer(text[i]))
                ++i;
        } else if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0)
                return i;
        }
    }
    return String::npos;
}

int parseFile(QuildaApi* api, FILE* file, const char* path)
{
    ReaderState& state = readerState(api);
    // A fresh state drops what an earlier read may have left, such as an open block comment or
    // deferred LUTs.
    state = ReaderState();
    state.path = path;
    // Noted before the first line is read, while maxLutInputs still holds the setting it had on
    // entry.
    state.lutInputsFromNetlist = api->maxLutInputs == 0;
    state.reading = true;
    debugLine("Parsing Verilog...");
    String line;
    bool moduleSeen = false;
    bool endSeen = false;
    while (readNetlistLine(api, file, line)) {
        checkForUnsupportedConstructions(api, line);
        // The exceptions of the standard number conversions, std::invalid_argument and
        // std::out_of_range, derive from std::logic_error and are turned into a message with the
        // line.
        try {
            if (!readStatement(api, file, line, moduleSeen)) {
                endSeen = true;
                break;
            }
            state.buffers.releaseLarge();
            // This line buffer is not part of ReaderBuffers, so its storage is released here by
            // the same limit.
            if (line.capacity() > (1 << 16))
                String().swap(line);
        } catch (const std::logic_error& e) {
            // Numbers without digits, beyond 64 bits or absurdly wide.
            fatalError(api, formatText("Error: Parsing | %u: Cannot read the value in:\n%s\n(%s)\n",
                                       readerLine(api), line.c_str(), e.what()));
        }
    }
    // Both flags are needed: an "endmodule" without a module before it ends the loop as well.
    if (!endSeen || !moduleSeen)
        fatalError(api, formatText("Error: Parsing | %u: The netlist '%s' holds no complete module: it is empty or "
                                   "ends before 'endmodule'.\n",
                                   readerLine(api), path ? path : "-"));
    // The order matters. The scan needs the file just behind "endmodule", checkConnections needs
    // the ports that finishLazyInputBuses makes, and finishRead changes LUTs only after the
    // connections have been accepted.
    refuseFurtherModules(api, file);
    finishLazyInputBuses(api);
    checkConnections(api);
    finishRead(api);
    // Later messages name the last line read.
    const unsigned lines = state.lineNumber;
    state = ReaderState();
    state.lineNumber = lines;
    return 0;
}

// Words inside escaped names must not count as constructions, so the search runs on a copy without
// them.
void checkForUnsupportedConstructions(QuildaApi* api, const String& line)
{
    if (line.empty() || !api)
        return;
    // The line without its escaped names, each with the white space that
    // ends it.
    String& copy = readerState(api).buffers.withoutEscapes;
    copy.clear();
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != '\\') {
            const std::size_t escape = line.find('\\', i);
            const std::size_t end = escape == std::string::npos ? line.size() : escape;
            copy.append(line, i, end - i);
            i = end;
            continue;
        }
        // The white space that ends the name goes with it: "and \a.b (x" becomes "and (x".
        std::size_t end = i + 1;
        while (end < line.size() && !isLineWhite(line[end]))
            ++end;
        i = end < line.size() ? end + 1 : line.size();
    }
    // Words have to stand alone to match, marks may match anywhere, and marks are searched only
    // when no word was found.
    SearchResult hit = api->unsupportedWords.searchIn(copy, 0, String::WholeWords);
    if (!hit.found)
        hit = api->unsupportedMarks.searchIn(copy, 0, String::Plain);
    if (!hit.found)
        return;
    String text = copy;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The marker is built for the copy without escaped names, which is also the text shown, so '^'
    // stands under the hit. The column in the message counts in that copy too.
    std::string marker(text.size(), '~');
    if (hit.index < marker.size())
        marker[hit.index] = '^';
    fatalError(nullptr, formatText("Error: Parsing | %u:%u: String contains unsupported construction ('%s'):\n\n%s\n%s\n\n"
                                   "Maybe unsynthesized description has been loaded.\n",
                                   readerLine(api), static_cast<unsigned>(hit.index + 1), hit.match.c_str(),
                                   text.c_str(), marker.c_str()));
}

void getModuleName(QuildaApi* api, const String& line, FILE* file)
{
    reportDebug("Parsing module name ---> ");
    const String text = gatherStatement(api, line, file);
    // The header needs a port list: "module top(a);" gives "module top", "a" and the rest with
    // ";", the three pieces required.
    if (splitAtCharacters(text, "()").size() < 3)
        syntaxError(api, text);
    StringList words = splitAtCharacters(text, " (,);\t\n\r");
    // Drops the keyword, so that the module's name comes first and the port words follow it.
    words.pop_front();
    if (words.empty())
        syntaxError(api, text);
    api->moduleName = unescaped(words.front());
    words.pop_front();

    struct Keyword
    {
        std::size_t at;
        unsigned direction;
    };
    std::vector<Keyword> keywords;
    for (std::size_t from = 0;;) {
        // Of the three keywords the one found earliest from here is taken. The start position npos
        // is larger than every real one, so it also tells that none is left.
        Keyword best{String::npos, 0};
        for (unsigned direction : {unsigned(CellPort::INPUT), unsigned(CellPort::OUTPUT), unsigned(CellPort::INOUT)}) {
            const std::size_t at = text.indexOf(String(directionKeyword(direction)), from, String::WholeWords);
            if (at < best.at)
                best = Keyword{at, direction};
        }
        if (best.at == String::npos)
            break;
        keywords.push_back(best);
        from = best.at + std::strlen(directionKeyword(best.direction));
    }

    bool declarations = false;
    // Words before the first direction keyword are plain port names; they become nodes without a
    // direction, which later declarations fill in. When the list begins with a keyword, no node is
    // made.
    for (const String& word : words) {
        if (word.contains("input", String::WholeWords) || word.contains("output", String::WholeWords) ||
            word.contains("inout", String::WholeWords)) {
            declarations = true;
            break;
        }
        CellPort* node = new CellPort();
        node->name = strCopy(word.c_str());
        io_list_move_back(api->moduleNodes, node);
        wireNamed(api, word.c_str());
    }
    if (declarations) {
        for (std::size_t k = 0; k < keywords.size(); ++k) {
            // Each stretch runs to the next keyword, the last one to the closing parenthesis. In
            // "module m(input a, output b);" the keywords stand at 9 and 18, so getPort receives
            // "input a, " and then "output b".
            std::size_t end = k + 1 < keywords.size() ? keywords[k + 1].at : text.find(')', keywords[k].at);
            if (end == String::npos)
                end = text.size();
            getPort(api, text.sub(keywords[k].at, end - keywords[k].at), file, keywords[k].direction, 1);
        }
    }
    debugLine("[OK]");
}

// Makes a port and a net for each declared bit; wide input buses are only noted for
// finishLazyInputBuses. Text from the header is already complete, while a declaration of its own
// is gathered up to its semicolon first.
void getPort(QuildaApi* api, const String& text, FILE* file, unsigned direction, int fromHeader)
{
    reportDebug("Getting %s port ---> ", ioDirectionToStr(direction));
    const String statement = fromHeader ? text : gatherStatement(api, text, file);
    ReaderState& state = readerState(api);
    const std::size_t lazyBefore = state.lazyInputs.size();
    std::vector<std::uint32_t> lazyAt; // bits of the statement before each lazy bus
    const auto keepWhole = [&](const CellPort* bus, std::uint32_t bitsBefore) {
        if (!readsLazily(bus, direction))
            return false;
        refuseLazyRedeclaration(api, bus);
        LazyInputBus lazy;
        lazy.bus = bus->name;
        lazy.left = bus->arrayDims[0][0];
        lazy.right = bus->arrayDims[0][1];
        // The bits of this statement are not in the port list yet, so they are added: 10 ports
        // there and 3 bits ahead of the bus give 13. Earlier held-back buses are left out here and
        // added by finishLazyInputBuses.
        lazy.portsBefore = api->modulePorts->count + bitsBefore;
        state.lazyInputs.push_back(std::move(lazy));
        lazyAt.push_back(bitsBefore);
        return true;
    };
    clist_io* bits = declaredBits(api, statement, String(directionKeyword(direction)), {"input", "output", "inout"},
                                  keepWhole);
    // The nets of a lazy bus would have come before those of the bits after it.
    std::uint32_t position = 0;
    std::size_t nextLazy = 0;
    const auto snapshotLazy = [&]() {
        // A bus noted with 2 bits before it is recorded when position reaches 2, after the nets of
        // those two bits and before the third.
        for (; nextLazy < lazyAt.size() && lazyAt[nextLazy] <= position; ++nextLazy)
            declareLazyBus(api, state.lazyInputs[lazyBefore + nextLazy], direction);
    };
    // The node of a bus is looked up once for all its bits.
    const char* lastBus = nullptr;
    CellPort* busNode = nullptr;
    for (CellPort* bit = bits->head; bit; bit = bit->next, ++position) {
        snapshotLazy();
        if (api->findModulePort(bit->name) || (!state.lazyInputs.empty() && lazyBusOf(api, bit->busName, bit->name))) {
            // The stop unwinds (the shell's handler, the tests): the bits go first.
            const String message =
                formatText("Error: Parsing | %u: Port '%s' is declared twice.\n", readerLine(api), bit->name);
            io_list_delete(&bits);
            fatalError(api, message);
        }
        CellPort* port = new CellPort();
        port->direction = direction;
        port->role = CellPort::DATA;
        port->name = bit->name;
        // The port has taken over the name; clearing the pointer keeps io_list_delete from freeing
        // it.
        bit->name = nullptr;
        port->wireName = strCopy(port->name);
        port->isBus = bit->isBus;
        port->isBusBit = bit->isBusBit;
        port->frontArray = bit->frontArray;
        port->busName = bit->busName;
        bit->busName = nullptr;
        io_list_move_back(api->modulePorts, port);
        CellPort* node = api->findModuleNode(port->name);
        // The header names a bus without its bits, so a bit with no node of its own, such as a[3],
        // falls back on the node of the bus.
        if (!node && port->busName) {
            if (!lastBus || std::strcmp(lastBus, port->busName) != 0) {
                busNode = api->findModuleNode(port->busName);
                if (busNode && api->findDeclaredBus(busNode->name))
                    busNode->isBus = 1;
                // The text belongs to a port that stays in api->modulePorts, so the pointer is
                // still good for the next bit.
                lastBus = port->busName;
            }
            node = busNode;
            if (node)
                node->direction = direction;
        } else if (node) {
            node->direction = direction;
            if (api->findDeclaredBus(node->name))
                node->isBus = 1;
        }
        wireNamed(api, port->name);
        if (direction == CellPort::INPUT)
            ++api->inputCount;
        else if (direction == CellPort::OUTPUT)
            ++api->outputCount;
        else
            ++api->inoutCount;
    }
    // Records the buses that stand behind the last bit, or that make up the whole statement.
    snapshotLazy();
    io_list_delete(&bits);
    debugLine("[OK]");
}

void getWire(QuildaApi* api, const String& line, FILE* file, const String& keyword)
{
    reportDebug("Getting input ---> ");
    const String& statement = gatheredStatement(api, line, file);
    // Each bit becomes a wire as it is read; a bad declaration ends the
    // program, with the message of the whole declaration.
    String& declaration = readerState(api).buffers.declaration;
    declaration.assign(statement);
    // The keyword is cut from a copy in a second buffer, because the error message needs the
    // statement unchanged.
    declaration.removeFirst(keyword);
    // What the visits change, behind one pointer: the callbacks then fit
    // in their function objects without an allocation.
    struct Visit
    {
        QuildaApi* api;
        std::size_t count;
        bool bad;
    } visit{api, 0, false};
    // The nets of a lazy input bus come with its used bits, at the end of the read.
    const auto lazyNets = [v = &visit](const CellPort* bus) {
        if (readerState(v->api).lazyInputs.empty() || !coveredByLazyBus(v->api, bus))
            return false;
        // Counted although no net is made, so that a declaration of covered buses alone does not
        // look empty below.
        ++v->count;
        return true;
    };
    const bool read = forEachDeclaredBit(
        api, declaration,
        [v = &visit](const char* name, const char*) {
            ++v->count;
            // Once set, bad stays set, and no further nets are made from the declaration.
            v->bad = v->bad || isKeywordIn(name, {"reg", "wire", "tri"});
            if (!v->bad)
                wireNamed(v->api, name);
        },
        lazyNets);
    if (!read || visit.count == 0 || visit.bad)
        syntaxError(api, statement);
    debugLine("[OK]");
}

void getAssign(QuildaApi* api, const String& line)
{
    if (line.empty())
        fatalError(api, String("Error: assign string is empty\n"));
    clist_io* pairs = convertAssignStringToAssignPairs(api, line);
    if (pairs) {
        // The pairs move to api->assigns one by one, so the list deleted afterwards is empty.
        while (CellPort* pair = io_list_pop_front(pairs))
            io_list_move_back(api->assigns, pair);
        io_list_delete(&pairs);
    }
}

// Pairs the two sides bit by bit: name is the net assigned to, wireName its source. The caller
// owns the list; empty text gives null.
clist_io* convertAssignStringToAssignPairs(QuildaApi* api, const String& text)
{
    if (text.empty())
        return nullptr;
    String statement = text;
    const std::size_t keyword = statement.indexOf(String("assign"), 0, String::WholeWords);
    // Seven characters are the keyword and the white space behind it.
    if (keyword != String::npos)
        statement.erase(keyword, 7);
    // An '=' inside an escaped name does not count as the assignment sign.
    const std::size_t equals = findOutsideEscapes(statement, "=");
    if (equals == std::string::npos)
        fatalError(api, formatText("Error: assign parsing failed on:\n%s", text.c_str()));
    const String destination = statement.sub(0, equals);
    // The blanks after "=" are optional ("o=xa").
    std::size_t from = equals + 1;
    while (from < statement.size() && isLineWhite(statement[from]))
        ++from;
    const String source = statement.sub(from);
    std::vector<String>& destinationBits = readerState(api).buffers.destinationBits;
    std::vector<String>& sourceBits = readerState(api).buffers.sourceBits;
    destinationBits.clear();
    sourceBits.clear();
    appendListWires(api, destination, 0, destinationBits);
    // The destination is expanded first because its number of bits is passed on to the expansion
    // of the source.
    appendListWires(api, source, static_cast<int>(destinationBits.size()), sourceBits);
    // The loop below uses one index for both lists, so they must have the same length.
    if (destinationBits.size() != sourceBits.size())
        fatalError(api, formatText("Error: Incorrect size of assigned list.\n%s", text.c_str()));
    clist_io* pairs = create_clist_io();
    for (std::size_t i = 0; i < destinationBits.size(); ++i) {
        CellPort* port = new CellPort();
        port->name = strCopy(destinationBits[i].c_str());
        port->wireName = strCopy(sourceBits[i].c_str());
        io_list_move_back(pairs, port);
    }
    return pairs;
}
