// Library equivalence of netlist elements, grounding flags of unused LUT
// inputs and the inversion of one LUT input in a truth table.
#include <cstdio>
#include <utility>

#include "netlist/CellInstance.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"

namespace {

// Every port of `ports` has a port of the same name and cell pin in `other`.
bool portsFit(const clist_io* ports, const clist_io* other)
{
    // Equal counts are needed because the loop checks one direction only: without them, extra
    // ports in the other list would go unnoticed.
    if (ports->count != other->count)
        return false;
    for (const CellPort* p = ports->head; p; p = p->next) {
        const CellPort* q = io_list_get_by_name(other, p->name);
        if (!q || !strEqualToString(p->cellName, q->cellName, 1))
            return false;
    }
    return true;
}

bool flagsFit(const CellInstance& element, const CellInstance& library)
{
    for (const Flag& flag : element.flags) {
        const Flag* other = library.flags.getByNameC(flag.name);
        // Only a contradiction counts. A flag data1 = true is refused by a library cell with data1
        // = false but fits one that has no data1, and flags found only in the library cell are not
        // looked at.
        if (other && other->value != flag.value)
            return false;
    }
    return true;
}

bool functionsFit(const CellInstance& element, const CellInstance& library)
{
    if (element.functions.size() != library.functions.size())
        return false;
    for (const auto& f : element.functions) {
        bool found = false;
        for (const auto& g : library.functions) {
            // Only the expressions are compared, not the output names beside them, so the order of
            // the functions does not matter.
            if (g.second == f.second) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// A truth table against a function list: only constant tables can be
// compared, with a single function of that constant.
bool tableFitsFunctions(const String& table, const CellInstance& withFunctions)
{
    if (withFunctions.functions.size() != 1)
        return false;
    const String& expression = withFunctions.functions.front().second;
    // The table is never empty here, as logicFits passes only tables that hold text. "0000" fits
    // the expression "0" and "1111" fits "1", while "0110" fits no function list at all.
    if (table.find_first_not_of('0') == String::npos)
        return expression == "0";
    if (table.find_first_not_of('1') == String::npos)
        return expression == "1";
    return false;
}

bool logicFits(const CellInstance& e, const CellInstance& l)
{
    const bool eTable = !e.table.empty();
    const bool lTable = !l.table.empty();
    // Two tables are compared as text, so they must agree in length as well as in every entry.
    if (eTable && lTable)
        return e.table == l.table;
    if (!eTable && !lTable)
        return functionsFit(e, l);
    if (!eTable && e.functions.empty())
        return true; // an element without logic takes any table
    if (eTable && l.functions.empty())
        return false; // a bare library element would drop the element's logic
    // Reached only when exactly one side has a table and the other has functions, so the table is
    // passed first whichever side it comes from.
    return eTable ? tableFitsFunctions(e.table, l) : tableFitsFunctions(l.table, e);
}

void setGrounding(CellInstance& element, const char* const* pins, const char* const* flags, int count,
                  bool unusedValue, bool onlyUnused)
{
    for (int i = 0; i < count; ++i) {
        const bool used = io_list_get_by_cellName(element.inputs, pins[i]) != nullptr;
        if (onlyUnused && used)
            continue;
        // A used pin gets the opposite of unusedValue. With true and only data1 and data2
        // connected, data1 and data2 become false, data3 and data4 true. With onlyUnused, the
        // flags of connected pins keep their old value.
        element.flags.setValueOrCreate(String(flags[i]), used ? !unusedValue : unusedValue);
    }
}

} // namespace

// Returns the first library cell that fits in ports, flags and logic, or null. The result points
// into api->libraryCells and is not a copy.
CellInstance* findEquivalentLibraryElement(QuildaApi* api, CellInstance& element)
{
    if (!api)
        return nullptr;
    // Elements that are not library items are compared in their compensated form. The same call is
    // repeated after the search, so the loop leaves through break; returning from inside it would
    // skip that second step.
    const bool compensated = !element.libItem;
    if (compensated)
        compensateLutInversion(api, element);
    CellInstance* result = nullptr;
    for (CellInstance& library : api->libraryCells) {
        if (portsFit(element.inputs, library.inputs) && portsFit(element.outputs, library.outputs) &&
            flagsFit(element, library) && logicFits(element, library)) {
            result = &library;
            break;
        }
    }
    if (compensated)
        compensateLutInversion(api, element);
    return result;
}

void checkLutGroundingFlags(CellInstance& element)
{
    static const char* const data[] = {"data1", "data2", "data3", "data4"};
    static const char* const abc[] = {"A", "B", "C"};
    static const char* const abcFlags[] = {"c_A_g", "c_B_g", "c_C_g"};
    switch (g_workingMode) {
    case ZK:
        setGrounding(element, data, data, 4, true, false);
        break;
    case NJ5:
        // Same pins and value as in the case above, but flags of connected pins are left
        // untouched.
        setGrounding(element, data, data, 4, true, true);
        break;
    case NB:
        if (element.kind != CellInstance::BLACK_BOX)
            setGrounding(element, abc, abcFlags, 3, true, false);
        break;
    case NB2:
        // The opposite polarity of the previous family: an unconnected pin gets false and a
        // connected one true.
        if (element.kind != CellInstance::BLACK_BOX)
            setGrounding(element, abc, abcFlags, 3, false, false);
        break;
    case WQ:
        // Only a connected data1 sets this flag; without it, an existing value stays.
        if (io_list_get_by_cellName(element.inputs, "data1"))
            element.flags.setValueOrCreate(String("c_lutin1"), true);
        break;
    default:
        break;
    }
}

// Returns the table as it reads when one input is inverted, by exchanging the entries that differ
// only in that input. The table passed in is not changed.
String inverse_table_inp(const String& table, unsigned inputCount, unsigned input)
{
    if (debugMode())
        std::printf("Inverting truth table ---> ");
    // The limit of 63 keeps the shift within the type's width; beyond it the table's own length is
    // used. With 2 inputs, at most 4 entries are kept.
    const std::size_t entries = inputCount < 63 ? std::size_t(1) << inputCount : table.size();
    String copy = table.sub(0, entries < table.size() ? entries : table.size());
    // An input number out of range, or a table too short for the input count, comes back without
    // any exchange.
    if (input < inputCount && inputCount < copy.size() && copy.size() >= 2) {
        const std::size_t bit = std::size_t(1) << input;
        for (std::size_t p = 0; p < copy.size(); ++p) {
            // The XOR flips the input's bit in the position, and p < q makes each pair change
            // places once instead of twice. For "0010" and input 0, bit is 1, positions 2 and 3
            // trade places, and the result is "0001".
            const std::size_t q = p ^ bit;
            if (p < q && q < copy.size())
                std::swap(copy[p], copy[q]);
        }
    }
    debugLine("[OK]");
    return copy;
}
