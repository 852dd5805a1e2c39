// The truth tables of LUTs in the form for LE cells whose inputs the
// hardware inverts.
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/tableFlags.h"

void compensateLutInversion(QuildaApi* api)
{
    for (CellInstance& element : api->elements) {
        if (element.usesLut && !element.libItem)
            compensateLutInversion(api, element);
    }
    api->elements.resetMap();
}

const MappingPass compensateLutInversionPass = {
    "compensateLutInversion", anyWorkingMode, nullptr, compensateLutInversion,
    "Converts the truth tables of the LUTs that are not library elements into the form for an LE cell whose pins "
    "the LUT template marks as inverted (zkm_setLutTemplate -inv), and rewrites their table flags."};
