// Small wire-table helpers shared by the mapping passes.
#include "netlist/CellInstance.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

// The table stores untyped pointers, so the cast holds only while its entries are wires.
wire* findWire(QuildaApi* api, const char* name)
{
    if (!api || !api->wireTable || !name)
        return nullptr;
    return static_cast<wire*>(sm_get(api->wireTable, name));
}

// loads and loadPorts run in parallel: the second holds the pin's index in the element's input
// list. Removing an input shifts the later indexes, so the element has to leave the wire table
// before and re-enter it after. Null stands for an empty slot, a negative index or a position past
// the end.
CellPort* loadPin(const wire* w, std::uint32_t position)
{
    if (!w || position >= w->loadCount || !w->loads[position] || w->loadPorts[position] < 0)
        return nullptr;
    return io_list_get_at(w->loads[position]->inputs, static_cast<unsigned>(w->loadPorts[position]));
}

CellPort* driverPin(const wire* w)
{
    if (!w || !w->driver || w->driverPort < 0)
        return nullptr;
    return io_list_get_at(w->driver->outputs, static_cast<unsigned>(w->driverPort));
}

// Does nothing when an argument or the wire table is missing, and the caller gets no sign of it.
void connectPinToWire(QuildaApi* api, CellInstance* element, CellPort* pin, const char* wireName)
{
    if (!element || !pin || !wireName || !api || !api->wireTable)
        return;
    connectWireToPin(api, element, pin, wireNamed(api, wireName));
}

// Returns the stored copy, or null with nothing stored for a kind outside the cases below.
CellInstance* storeByKind(QuildaApi* api, const CellInstance& element)
{
    CellInstanceList* list = nullptr;
    switch (element.kind) {
    case CellInstance::LE:
    case CellInstance::IP:
    case CellInstance::BLACK_BOX:
        list = &api->elements;
        break;
    case CellInstance::IO:
        list = &api->ioElements;
        break;
    case CellInstance::MACRO:
        list = &api->macros;
        break;
    default:
        return nullptr;
    }
    list->push_back(element);
    CellInstance* stored = &list->back();
    // The wire table must be given the list's copy; the argument belongs to the caller and may be
    // gone later.
    addLutPortsToWireTable(api, stored);
    return stored;
}
