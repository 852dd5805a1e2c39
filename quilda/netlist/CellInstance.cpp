/*
 * Implements the value behaviour of a netlist element and turns its pins and flags into the texts
 * of a library declaration. Copying gives an element its own port lists, while moving swaps them,
 * so both sides still have lists to delete. joinPins and joinFlags follow one path: cut names at
 * the affixes of the bit format, group them by base name, sort each group by falling bit number
 * and write unbroken runs as buses. The small helpers at the top serve these two methods and
 * print.
 */
#include "CellInstance.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "text/QuildaReport.h"
#include "VerilogValue.h"

namespace {

const char* const rule = "************************************************************";

// Only LE, IO and MACRO have a text here; the other kinds, including 0 for not classified, reach
// the default.
const char* kindText(unsigned kind)
{
    switch (kind) {
    case CellInstance::LE:
        return "LE";
    case CellInstance::IO:
        return "CellPort";
    case CellInstance::MACRO:
        return "MACRO";
    default:
        return "ERROR";
    }
}

const char* directionText(unsigned direction)
{
    switch (direction) {
    case 1:
        return "INPUT";
    case 2:
        return "OUTPUT";
    case 3:
        return "INOUT";
    default:
        return "ERROR";
    }
}

const char* roleText(unsigned role)
{
    switch (role) {
    case 1:
        return "DATA";
    case 2:
        return "CLOCK";
    case 3:
        return "RESET";
    case 4:
        return "SET";
    default:
        return "ERROR";
    }
}

// A null text gets a marked line of its own, because passing null to %s is undefined.
void printText(const char* label, const char* text)
{
    if (text)
        report("%s%s;\n", label, text);
    else
        report("%sNULL;  <<==================== NULL\n", label);
}

// Appends the source's ports in order after whatever the target holds. The loop reads p->next
// after the push, so the push must leave the source node's link alone.
void copyPorts(clist_io* target, const clist_io* source)
{
    for (const CellPort* p = source->head; p; p = p->next)
        io_list_push_back(target, p);
}

// Prefix and suffix of a bit format such as "[%1]".
std::pair<String, String> bitAffixes(const String& bitFormat)
{
    // For "[%1]" the pieces are "[" and "]". When the split leaves a single piece, it serves as
    // both prefix and suffix.
    const StringList pieces = bitFormat.split(String("%1"), String::DropDelim);
    if (pieces.empty())
        return {String(), String()};
    return {pieces.front(), pieces.back()};
}

// A signed decimal number at the start of the text; -1 when there is none.
long long leadingNumber(const String& text)
{
    // Reads an optional sign and then digits, and ignores what follows: "12]" gives 12. Callers
    // take any negative result as no usable bit number, so a text of "-3" is not joined into a bus
    // either.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !String::charIsNumber(text[i]))
        return -1;
    long long value = 0;
    for (; i < text.size() && String::charIsNumber(text[i]); ++i) {
        // Checked before the multiplication: a value of at most 10^17 grows to at most 10^18 + 9,
        // which still fits in long long. Longer numbers count as no number.
        if (value > 100000000000000000LL)
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Cuts a pin or flag name at the prefix and suffix of a bit format.
StringList cutName(const String& name, const std::pair<String, String>& affixes)
{
    // With the affixes "[" and "]", "data[3]" is cut into "data" and "3". Empty affixes are left
    // out as separators, and with none left the whole name is the one part. An empty name may
    // yield no parts, which callers must check.
    StringList separators;
    if (!affixes.first.empty())
        separators.push_back(affixes.first);
    if (!affixes.second.empty())
        separators.push_back(affixes.second);
    if (separators.empty())
        return name.empty() ? StringList() : StringList{name};
    return name.split(separators, String::DropDelim);
}

VarData varData(const StringList& parts, const String& text)
{
    VarData data;
    // The parts must not be empty, since front() is read unchecked; joinPins skips such names
    // first. Parts "data" and "3" give base "data" and bit 3, while "clk" alone gets bit -1.
    data.base = parts.front();
    data.bit = parts.size() > 1 ? leadingNumber(*std::next(parts.begin())) : -1;
    data.text = text;
    return data;
}

String fillBus(const String& format, const String& base, long long first, long long last)
{
    // The base, first bit and last bit are filled in this order, so a format "%1[%2:%3]" with
    // "data", 3 and 0 gives "data[3:0]".
    return format.arg(base).arg(first).arg(last);
}

bool containsAnyMarker(const String& format)
{
    return format.contains("%1") || format.contains("%2") || format.contains("%3");
}

} // namespace

// Both port lists are created here even for an element without ports, so print, joinPins and
// copyPorts can read their heads without a null check.
CellInstance::CellInstance()
    : inputs(create_clist_io()),
      outputs(create_clist_io()),
      role(0),
      direction(0),
      kind(0),
      usesReg(0),
      usesLut(0),
      libItem(0),
      marked(0),
      width(0),
      walkReached(0),
      walkListed(0),
      markGlobalIndex(0),
      markIndex(0)
{
}

// The port lists are built anew and filled port by port. Sharing the pointers would make two
// destructors delete the same lists.
CellInstance::CellInstance(const CellInstance& other)
    : name(other.name),
      type(other.type),
      cell(other.cell),
      inputs(create_clist_io()),
      outputs(create_clist_io()),
      pins(other.pins),
      table(other.table),
      functions(other.functions),
      flags(other.flags),
      components(other.components),
      subInstances(other.subInstances),
      ipItems(other.ipItems)
{
    copyScalars(other);
    copyPorts(inputs, other.inputs);
    copyPorts(outputs, other.outputs);
}

// Starts from a default element so that the move assignment has real port lists to swap; the
// source is left with the new empty ones.
CellInstance::CellInstance(CellInstance&& other) noexcept : CellInstance()
{
    *this = std::move(other);
}

CellInstance& CellInstance::operator=(const CellInstance& other)
{
    if (this == &other)
        return *this;
    // The copy is completed before this element is touched, so an exception while copying leaves
    // the old contents in place.
    CellInstance copy(other);
    return *this = std::move(copy);
}

CellInstance& CellInstance::operator=(CellInstance&& other) noexcept
{
    if (this == &other)
        return *this;
    name = std::move(other.name);
    type = std::move(other.type);
    cell = std::move(other.cell);
    // Swapped rather than overwritten: the old lists pass to the other element, whose destructor
    // deletes them, and neither side is left with a null list.
    std::swap(inputs, other.inputs);
    std::swap(outputs, other.outputs);
    pins = std::move(other.pins);
    table = std::move(other.table);
    functions = std::move(other.functions);
    flags = std::move(other.flags);
    copyScalars(other);
    components = std::move(other.components);
    subInstances = std::move(other.subInstances);
    ipItems = std::move(other.ipItems);
    return *this;
}

CellInstance::~CellInstance()
{
    io_list_delete(&inputs);
    io_list_delete(&outputs);
}

void CellInstance::copyScalars(const CellInstance& other)
{
    role = other.role;
    direction = other.direction;
    kind = other.kind;
    usesReg = other.usesReg;
    usesLut = other.usesLut;
    libItem = other.libItem;
    marked = other.marked;
    width = other.width;
    // The walk bits describe one particular element's place in a walk, so a copy starts without
    // them. Assigning over an element clears its own bits as well.
    walkReached = 0;
    walkListed = 0;
    markGlobalIndex = other.markGlobalIndex;
    markIndex = other.markIndex;
}

bool CellInstance::operator==(const CellInstance& other) const
{
    return name == other.name && type == other.type && cell == other.cell && table == other.table;
}

void CellInstance::print() const
{
    report("\nLogical element data printing:\n%s\n", rule);
    report("\t      Name: %s;\n", name.c_str());
    report("\t      Type: %s;\n", type.c_str());
    report("\t Cell Name: %s", cell.c_str());
    report("\t Cell Type: %s", kindText(kind));
    if (kind == IO) {
        report("\tDirection: %s\n", directionText(direction));
        report("\tType     : %s\n", roleText(role));
    }
    report(";\n");
    report("\t     Width: %d;\n", static_cast<int>(width));
    report("\t     Table: %s;\n", table.c_str());
    report("\tInputs(%d):\n", static_cast<int>(inputs->count));
    for (const CellPort* p = inputs->head; p; p = p->next) {
        printText("\t\t  Name:", p->name);
        printText("\t\t  Wire:", p->wireName);
        printText("\t\tleWire:", p->cellName);
        report("\tType     : %s\n", roleText(p->role));
    }
    report("\tOutputs(%d):\n", static_cast<int>(outputs->count));
    for (const CellPort* p = outputs->head; p; p = p->next) {
        printText("\t\t  Name:", p->name);
        printText("\t\t  Wire:", p->wireName);
        printText("\t\tleWire:", p->cellName);
    }
    report("\t Funcs(%d):\n", static_cast<int>(functions.size()));
    for (const auto& f : functions)
        report("\t\t%s = %s\n", f.first.c_str(), f.second.c_str());
    report("\tFlags(%d):\n", static_cast<int>(flags.size()));
    int position = 0;
    for (const auto& f : flags)
        report("\t\t%d: '%s' = %d;\n", position++, f.name.c_str(), f.value ? 1 : 0);
    report("\tlibItem: %d\n", static_cast<int>(libItem));
    report("\tusesLut: %d\n", static_cast<int>(usesLut));
    report("\tusesReg: %d\n", static_cast<int>(usesReg));
    report("%s\n", rule);
}

// In the PIN format each port gives one pair, inputs before outputs. Otherwise the ports are
// grouped by the base of the element pin and runs are joined: a[1] to x[5] and a[0] to x[4], with
// "%1[%2:%3]" for both buses, give a[1:0] and x[5:4].
List<std::pair<String, String>> CellInstance::joinPins(String elementBus, String elementBit, String cellBus,
                                                       String cellBit, PinsFormat format) const
{
    List<std::pair<String, String>> result;
    const clist_io* lists[] = {inputs, outputs};
    if (format == PIN) {
        for (const clist_io* list : lists) {
            for (const CellPort* p = list->head; p; p = p->next)
                result.emplace_back(String(p->name), String(p->cellName));
        }
        return result;
    }
    // Bit formats need "%1" to mark where the number stands, and bus formats need at least one
    // marker. Otherwise the result is empty, not a list of single pins.
    if (!elementBit.contains("%1") || !containsAnyMarker(elementBus) || !cellBit.contains("%1") ||
        !containsAnyMarker(cellBus))
        return result;

    const auto elementAffixes = bitAffixes(elementBit);
    const auto cellAffixes = bitAffixes(cellBit);
    // The map orders the groups by base name, so bus pairs come in byte order of the element pins
    // rather than in port order.
    std::map<std::string, std::vector<std::pair<VarData, VarData>>> groups;
    for (const clist_io* list : lists) {
        for (const CellPort* p = list->head; p; p = p->next) {
            const String pinName(p->name);
            const String cellName(p->cellName);
            const StringList elementParts = cutName(pinName, elementAffixes);
            const StringList cellParts = cutName(cellName, cellAffixes);
            // A pair with either name cut to nothing is left out, which also keeps varData from
            // reading an empty list.
            if (elementParts.empty() || cellParts.empty())
                continue;
            VarData element = varData(elementParts, pinName);
            groups[element.base].emplace_back(element, varData(cellParts, cellName));
        }
    }
    for (auto& entry : groups) {
        auto& group = entry.second;
        if (group.size() == 1) {
            result.emplace_back(group.front().first.text, group.front().second.text);
            continue;
        }
        // The highest bit comes first, as the bus texts are written from first to last bit; ports
        // with equal bits keep their order.
        std::stable_sort(group.begin(), group.end(),
                         [](const auto& a, const auto& b) { return a.first.bit > b.first.bit; });
        std::size_t start = 0;
        // Runs one step past the last pair. There "continues" stays false, which closes the final
        // run.
        for (std::size_t i = 1; i <= group.size(); ++i) {
            bool continues = false;
            if (i < group.size()) {
                const auto& prev = group[i - 1];
                const auto& cur = group[i];
                // Both sides must step down by one together and stay on one cell base. With
                // element bits 3, 2, 0 on cell bits 7, 6, 4, the run 3 to 2 is joined and 0 stands
                // alone. The tests for zero or more matter after bit 0, as a missing bit is -1 and
                // would look like the next one down.
                continues = cur.first.bit >= 0 && cur.second.bit >= 0 && cur.first.bit == prev.first.bit - 1 &&
                            cur.second.bit == prev.second.bit - 1 && cur.second.base == prev.second.base;
            }
            if (continues)
                continue;
            const auto& first = group[start];
            const auto& last = group[i - 1];
            // A run of one keeps both names exactly as the ports spell them instead of going
            // through the bus format.
            if (i - 1 == start) {
                result.emplace_back(first.first.text, first.second.text);
            } else {
                result.emplace_back(fillBus(elementBus, first.first.base, first.first.bit, last.first.bit),
                                    fillBus(cellBus, first.second.base, first.second.bit, last.second.bit));
            }
            start = i;
        }
    }
    return result;
}

// Groups the flags by base name and writes each unbroken run of bits as one value. With
// "%1[%2:%3]", bits 3 to 0 of "init" become "init[3:0]" and their digits are converted as the
// format asks. The flags themselves are not changed.
List<std::pair<String, String>> CellInstance::joinFlags(String bus, String bit, ValueFormat format) const
{
    List<std::pair<String, String>> result;
    if (flags.empty() || !bit.contains("%1") || !containsAnyMarker(bus))
        return result;
    // Without a value format the flags are not grouped: one pair each, in list order, with "1" or
    // "0". The checks on both formats above still apply.
    if (format == NO_FORMAT) {
        for (const auto& f : flags)
            result.emplace_back(f.name, String(f.value ? "1" : "0"));
        return result;
    }
    const auto affixes = bitAffixes(bit);
    std::map<std::string, std::vector<std::pair<long long, bool>>> groups;
    for (const auto& f : flags) {
        const StringList parts = cutName(f.name, affixes);
        if (parts.empty())
            continue;
        const long long number = parts.size() > 1 ? leadingNumber(*std::next(parts.begin())) : -1;
        // A flag without a bit part replaces its group; bits after it join it.
        auto& group = groups[parts.front()];
        if (parts.size() == 1)
            group.clear();
        group.emplace_back(number, f.value);
    }
    for (auto& entry : groups) {
        const String base(entry.first);
        auto& group = entry.second;
        if (group.size() == 1) {
            const long long number = group.front().first;
            // A lone flag is always written as "1" or "0", whatever the value format. Its name is
            // rebuilt from the base and number, or is the base alone when it has no valid number.
            result.emplace_back(number >= 0 ? base + bit.arg(number) : base,
                                String(group.front().second ? "1" : "0"));
            continue;
        }
        std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::size_t start = 0;
        for (std::size_t i = 1; i <= group.size(); ++i) {
            // The test for zero or more keeps a flag without a number, stored as -1, from being
            // joined to bit 0 as its next lower bit.
            if (i < group.size() && group[i].first >= 0 && group[i].first == group[i - 1].first - 1)
                continue;
            // The group is sorted by falling bit number, so the highest bit is the leftmost digit:
            // bits 3 to 0 set to 1, 0, 1, 0 give "1010".
            String digits;
            for (std::size_t k = start; k < i; ++k)
                digits += group[k].second ? '1' : '0';
            // BIN has no branch below and keeps the digits as they are.
            String value = digits;
            if (format == OCT)
                value = binToOct(digits);
            else if (format == HEX)
                value = binToHex(digits);
            else if (format == DEC)
                value = binToDec(digits);
            const long long first = group[start].first;
            String flagName;
            if (i - 1 == start)
                flagName = first >= 0 ? base + bit.arg(first) : base;
            else
                flagName = fillBus(bus, base, first, group[i - 1].first);
            result.emplace_back(flagName, value);
            start = i;
        }
    }
    return result;
}
