// Working modes K47 and WQ: clock loads behind a chain of input IO cells
// move to the output of the first cell of the chain.
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "netlist/WorkingMode.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

// Follows the wire table from the net of a clock port to an input IO cell, from that cell's output
// to a second IO cell, and on to the clock pins behind it, which are reconnected to the first
// cell's output. A missing link at any step leaves the port as it is. The second cell stays in the
// netlist and on its net; only loads whose own pin has the clock role are moved. The load lists
// must be up to date on entry, as the chain is found through them alone.
void rewireChainedClocks(QuildaApi* api)
{
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (port->role != CellPort::CLOCK || !port->name)
            continue;
        const wire* portWire = findWire(api, port->name);
        if (!portWire)
            continue;
        CellInstance* first = nullptr;
        for (std::uint32_t i = 0; i < portWire->loadCount && !first; ++i) {
            CellInstance* load = portWire->loads[i];
            if (load && load->kind == CellInstance::IO && load->direction == CellPort::INPUT)
                first = load;
        }
        const CellPort* firstOut = first ? first->outputs->head : nullptr;
        const wire* firstWire = firstOut ? findWire(api, firstOut->wireName) : nullptr;
        if (!firstWire || firstWire->loadCount == 0)
            continue;
        CellInstance* chained = nullptr;
        for (std::uint32_t i = 0; i < firstWire->loadCount && !chained; ++i) {
            CellInstance* load = firstWire->loads[i];
            if (load && load->kind == CellInstance::IO && load->direction == first->direction &&
                load->role == first->role)
                chained = load;
        }
        const CellPort* chainedOut = chained ? chained->outputs->head : nullptr;
        wire* chainedWire = chainedOut ? findWire(api, chainedOut->wireName) : nullptr;
        if (!chainedWire)
            continue;
        const String target(firstOut->wireName);
        // The loads are gathered before any is moved: connectPinToWire changes the load list of
        // the chained wire, so moving inside the loop could skip entries. With clock loads a and
        // b, taking off a at index 0 may bring b to index 0 while the loop goes on to 1.
        std::vector<std::pair<CellInstance*, CellPort*>> clockLoads;
        for (std::uint32_t i = 0; i < chainedWire->loadCount; ++i) {
            CellPort* pin = loadPin(chainedWire, i);
            if (pin && pin->role == CellPort::CLOCK)
                clockLoads.emplace_back(chainedWire->loads[i], pin);
        }
        for (auto& [load, pin] : clockLoads)
            connectPinToWire(api, load, pin, target.c_str());
    }
    api->elements.resetMap();
}

const MappingPass rewireChainedClocksPass = {
    "rewireChainedClocks", modeBit(K47) | modeBit(WQ), nullptr, rewireChainedClocks,
    "For each clock port: when the first input IO cell on its net drives another input IO cell of the same role, "
    "the loads of clock pins behind that second cell move to the first cell's output; other loads stay."};
