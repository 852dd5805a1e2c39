// The IO cells in name order, the order the writers list them in.
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"

void sortIoElements(QuildaApi* api)
{
    api->ioElements.sortByName();
}

const MappingPass sortIoElementsPass = {
    "sortIoElements", anyWorkingMode, nullptr, sortIoElements,
    "Sorts the IO cells by name, the order in which the writers list them."};
