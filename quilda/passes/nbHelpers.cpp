// Helpers shared by the passes of working modes NB and NB2.
#include <cstdlib>

#include "netlist/CellInstance.h"
#include "NbPreparation.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

void setPortCellName(CellPort* pin, const char* cellName)
{
    if (!pin)
        return;
    pin->setText(&CellPort::cellName, cellName);
}

// The pin counts by the name of its net, which must be listed in api->clocks. With user clocks
// present the entry must also have direction INPUT; without them being listed is enough.
bool isClockInput(QuildaApi* api, const CellPort* pin)
{
    if (!api || !pin || !pin->wireName)
        return false;
    const CellPort* clock = io_list_get_by_name(api->clocks, pin->wireName);
    return clock && (!api->hasUserClocks || clock->direction == CellPort::INPUT);
}

// Matches by substring and returns the first hit in library order, as a pointer into libraryCells,
// or null.
const CellInstance* libraryTypeContaining(QuildaApi* api, const char* text)
{
    for (const CellInstance& l : api->libraryCells) {
        if (l.type.contains(String(text)))
            return &l;
    }
    return nullptr;
}

// Moves the element from the library count to the LUT count, so their sum stays the same. The flag
// test makes a second call harmless to the counts.
void dropLibraryFlag(QuildaApi* api, CellInstance* element)
{
    if (!element || !element->libItem)
        return;
    element->libItem = 0;
    lowerCount(api->libraryElementCount);
    ++api->lutCount;
}

// Returns the table index bit of the pin, the first template input having the highest. With three
// inputs the weights are 4, 2 and 1; 0 means not found, so callers must test it.
unsigned long long lutInputWeight(QuildaApi* api, const CellPort* pin)
{
    if (!api || !pin || !pin->cellName)
        return 0;
    String cellName(pin->cellName);
    for (const auto& alias : api->lutPinAliases) {
        if (alias.second == cellName)
            cellName = alias.first;
    }
    const CellInstance lut = api->lutTemplate.toInstance(&api->texts);
    unsigned position = 0;
    for (const CellPort* p = lut.inputs->head; p && position < api->maxLutInputs; p = p->next, ++position) {
        if (p->cellName && cellName == p->cellName)
            return 1ULL << (api->maxLutInputs - 1 - position);
    }
    return 0;
}
