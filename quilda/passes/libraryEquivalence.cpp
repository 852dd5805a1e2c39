// Library mapping: elements replaced by equivalent library elements, and the
// inversion of one LUT input in a truth table.
#include <cstdio>
#include <utility>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"

namespace {

// Every port of `ports` has a port of the same name and cell pin in `other`.
bool portsFit(const clist_io* ports, const clist_io* other)
{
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
    if (eTable && lTable)
        return e.table == l.table;
    if (!eTable && !lTable)
        return functionsFit(e, l);
    if (!eTable && e.functions.empty())
        return true; // an element without logic takes any table
    if (eTable && l.functions.empty())
        return false; // a bare library element would drop the element's logic
    return eTable ? tableFitsFunctions(e.table, l) : tableFitsFunctions(l.table, e);
}


} // namespace

CellInstance* findEquivalentLibraryElement(QuildaApi* api, CellInstance& element)
{
    if (!api)
        return nullptr;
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

String inverse_table_inp(const String& table, unsigned inputCount, unsigned input)
{
    reportDebug("Inverting truth table ---> ");
    const std::size_t entries = inputCount < 63 ? std::size_t(1) << inputCount : table.size();
    String copy = table.sub(0, entries < table.size() ? entries : table.size());
    if (input < inputCount && inputCount < copy.size() && copy.size() >= 2) {
        const std::size_t bit = std::size_t(1) << input;
        for (std::size_t p = 0; p < copy.size(); ++p) {
            const std::size_t q = p ^ bit;
            if (p < q && q < copy.size())
                std::swap(copy[p], copy[q]);
        }
    }
    debugLine("[OK]");
    return copy;
}

// Library mapping of the elements that are not library elements yet.
void mapToLibrary(QuildaApi* api)
{
    debugLine("Mapping to a library...");
    for (CellInstance& element : api->elements) {
        if (element.libItem)
            continue;
        const CellInstance* library = findEquivalentLibraryElement(api, element);
        if (!library) {
            if (api->mappingMode == 2)
                fatalError(api, formatText("Error: Mapping: Suitable library element for element '%s' not found.\n",
                                           element.name.c_str()));
            reportWarning("Warning: Mapping: Suitable library element for element '%s' not found.\n",
                          element.name.c_str());
            continue;
        }
        element.type = library->type;
        element.functions = library->functions;
        element.table = library->table;
        updateTableFlagsFromTable(api, element);
        element.libItem = 1;
        // A joined element stays counted as LUT+REG.
        if (element.usesLut && !element.usesReg)
            lowerCount(api->lutCount);
        ++api->libraryElementCount;
    }
    debugLine("Mapping to a library is successful.");
    api->elements.resetMap();
}

namespace {
bool libraryMappingAsked(const QuildaApi& api)
{
    return api.mappingMode != 0;
}
} // namespace

const MappingPass mapToLibraryPass = {
    "mapToLibrary", anyWorkingMode, libraryMappingAsked, mapToLibrary,
    "Replaces each element that is not a library element by the first element of the cell library with the same "
    "pins, flags and logic (truth table or functions). zkm_setMappingMode 1 warns about an element without one, 2 "
    "stops the run; with 0 the pass does not run."};
