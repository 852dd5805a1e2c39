// Whether the supply-net pin sets (zkm_setPinsWithSupplyNet and
// zkm_setPinsWithoutSupplyNet) tie a pin of an instance to GND or VDD.
#include "netlist/CellInstance.h"
#include "text/clist_pchar.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"

namespace {

// Returns the first set in list order that names the element's cell and the role, or null. Sets
// with keyType 2 are passed over even when cell and role agree. The pointer refers into `sets`, so
// it holds only while that list is unchanged.
const TemplateData* setFor(const List<TemplateData>& sets, const CellInstance* element, int role)
{
    for (const TemplateData& t : sets) {
        if (t.keyType != 2 && t.cell == element->cell && t.role == role)
            return &t;
    }
    return nullptr;
}

bool pinMatches(QuildaApi* api, const CellPort* pin, const StringList& patterns)
{
    // The null tests come first, so a pin without a cell name is still tried by its own name.
    return (pin->cellName && strMatchesOneOfRegExps(api->interp, pin->cellName, patterns) == 1) ||
           (pin->name && strMatchesOneOfRegExps(api->interp, pin->name, patterns) == 1);
}

int supplyNetExist(QuildaApi* api, const CellInstance* element, const CellPort* pin, int role)
{
    if (!api || !element || !pin)
        return 0;
    // A "with" set decides alone: once one is found, the "without" sets are not looked at. An
    // empty port list there covers every pin of the cell.
    if (const TemplateData* with = setFor(api->supplyNetTemplates, element, role))
        return with->modulePorts.empty() || pinMatches(api, pin, with->modulePorts) ? 1 : 0;
    const TemplateData* without = setFor(api->noSupplyNetTemplates, element, role);
    // Here the listed pins are the exceptions, so a pin is tied when it matches none of them. An
    // empty list ties nothing, unlike in a "with" set.
    return without && !without->modulePorts.empty() && !pinMatches(api, pin, without->modulePorts) ? 1 : 0;
}

} // namespace

int gndSupplyNetExist(QuildaApi* api, const CellInstance* element, const CellPort* pin)
{
    return supplyNetExist(api, element, pin, CellPort::GROUND);
}

int vddSupplyNetExist(QuildaApi* api, const CellInstance* element, const CellPort* pin)
{
    return supplyNetExist(api, element, pin, CellPort::SUPPLY);
}
