// Assign resolution: walks over the assign statements of the netlist and
// the pass that folds them into the wire table.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "AssignGraph.h"
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

namespace {

// As AssignGraph's anyInGroupWithSelf, for a question whose answer does not
// depend on the order: the net itself first, as it is the likeliest to answer.
template <typename Visit>
bool anyInGroupOrSelf(QuildaApi* api, const char* name, Visit visit)
{
    if (visit(std::string_view(name), findWire(api, name)))
        return true;
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).anyOfGroup(api, name, visit);
}

// The group of the net with the net itself appended.
StringList groupWithSelf(QuildaApi* api, const char* name)
{
    StringList names = getAllAssignedWires(api, name);
    names.push_back(String(name));
    return names;
}

// The first wire of the group (the net itself last) that has a driver;
// with `needPin` also a driving output pin.
wire* assignedDriverWire(QuildaApi* api, const char* name, bool needPin)
{
    if (!api || !name)
        return nullptr;
    wire* found = nullptr;
    anyInGroupWithSelf(api, name, [&](std::string_view, wire* w) {
        if (w && w->driver && (!needPin || driverPin(w)))
            found = w;
        return found != nullptr;
    });
    return found;
}

// Moves every load of the wire onto the supply net, pin by pin.
void moveLoadsTo(QuildaApi* api, wire* w, const char* supply)
{
    while (w->loadCount > 0) {
        const std::uint32_t before = w->loadCount;
        CellInstance* load = w->loads[0];
        CellPort* pin = loadPin(w, 0);
        w->disconnectLoad(w, load, pin);
        if (pin) {
            setPortWire(pin, supply);
            addLutPortsToWireTable(api, load);
        }
        if (w->loadCount >= before)
            break; // an entry that cannot be taken out
    }
}

// Hands each load of the wire, with its pin (null when it has none), to
// `move`; a load that stays on the wire is taken off (a pin that cannot be
// moved), and one that cannot be taken off ends the walk.
template <typename Move>
void moveEachLoad(wire* w, Move move)
{
    while (w->loadCount > 0) {
        const std::uint32_t before = w->loadCount;
        CellInstance* load = w->loads[0];
        CellPort* pin = loadPin(w, 0);
        move(load, pin);
        if (w->loadCount >= before)
            w->disconnectLoad(w, load, pin);
        if (w->loadCount >= before)
            break;
    }
}

void tiePort(QuildaApi* api, const StringList& names, const char* constant)
{
    for (const String& n : names) {
        if (n == "VDD" || n == "GND")
            continue;
        wire* w = findWire(api, n.c_str());
        if (!w)
            continue;
        moveEachLoad(w, [&](CellInstance* load, CellPort* pin) {
            if (pin && pin->name)
                connectWireToPinByName(api, load, pin->name, constant);
        });
        if (CellPort* out = driverPin(w)) {
            if (out->wireName && n == out->wireName)
                connectPinToWire(api, w->driver, out, constant);
        }
    }
}

// The loads of every alias of an input port move onto the port's own net.
void gatherInputAliases(QuildaApi* api, const AssignGraph& graph, const char* port)
{
    if (!graph.has(port))
        return;
    wire* own = findWire(api, port);
    if (!own)
        return;
    for (std::uint32_t alias : graph.forwardNodes(port)) {
        wire* w = graph.wireOf(api, alias);
        if (!w || w == own)
            continue;
        moveEachLoad(w, [&](CellInstance* load, CellPort* pin) {
            if (pin)
                connectPinToWire(api, load, pin, port);
        });
    }
}

} // namespace

StringList getAssignedRootWireNames(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return StringList();
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).backward(String(name));
}

std::vector<std::string_view> assignedWireViews(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return {};
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).forwardViews(name);
}

std::vector<std::string_view> assignedRootWireViews(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return {};
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).backwardViews(name);
}

std::vector<std::string_view> groupViewsWithSelf(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return {};
    std::unique_ptr<AssignGraph> local;
    const std::vector<std::string_view>& group = AssignGraph::of(api, local).groupViews(name);
    std::vector<std::string_view> names;
    names.reserve(group.size() + 1);
    names.assign(group.begin(), group.end());
    names.push_back(name);
    return names;
}

bool namesHave(const std::vector<std::string_view>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

StringList getAllAssignedWires(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return StringList();
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).group(String(name));
}

bool assignGroupHas(QuildaApi* api, const char* name, const char* supply)
{
    if (!api || !name || !supply)
        return false;
    std::unique_ptr<AssignGraph> local;
    return AssignGraph::of(api, local).groupHas(name, supply);
}

bool checkWireHasAssignedLoads(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return false;
    const std::string_view asked(name);
    return anyInGroupOrSelf(api, name, [&](std::string_view n, const wire* w) {
        // The loads of a supply net count only when it is asked about itself.
        if ((n == "VDD" || n == "GND") && n != asked)
            return false;
        return w && w->loadCount > 0;
    });
}

bool checkWireHasAssignedDriver(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return false;
    const std::string_view asked(name);
    return anyInGroupOrSelf(api, name, [&](std::string_view member, const wire* w) {
        if ((asked == "VDD" || asked == "GND") && asked == member)
            return false;
        return w && w->driver;
    });
}

CellInstance* getWireAssignedDriver(QuildaApi* api, const char* name)
{
    wire* w = assignedDriverWire(api, name, false);
    return w ? w->driver : nullptr;
}

CellPort* getWireAssignedDriverOutputIo(QuildaApi* api, const char* name)
{
    return driverPin(assignedDriverWire(api, name, true));
}

void acceptAssigns(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Assigns processing...");
    std::unique_ptr<AssignGraph> local;
    const AssignGraph& graph = AssignGraph::of(api, local);
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (!port->name)
            continue;
        bool vdd = std::string_view(port->name) == "VDD", gnd = std::string_view(port->name) == "GND";
        for (std::string_view member : graph.groupViews(port->name)) {
            vdd = vdd || member == "VDD";
            gnd = gnd || member == "GND";
        }
        if (vdd || gnd) {
            tiePort(api, groupWithSelf(api, port->name), vdd ? "VDD" : "GND");
            continue;
        }
        // An output port fed from another port keeps its loads; the
        // periphery connects the two ports through their IO cells.
        if (port->direction == CellPort::INPUT)
            gatherInputAliases(api, graph, port->name);
    }
    if (graph.mentionsSupply())
        sm_enum(api->wireTable, sm_accept_assign_func, api);
    debugLine("Assigns processing is successful.");
}

void sm_accept_assign_func(const char* key, void* value, void* userData)
{
    QuildaApi* api = static_cast<QuildaApi*>(userData);
    wire* w = static_cast<wire*>(value);
    if (!w || !key || !api)
        return;
    if (assignGroupHas(api, key, "GND"))
        moveLoadsTo(api, w, "GND");
    else if (assignGroupHas(api, key, "VDD"))
        moveLoadsTo(api, w, "VDD");
}

const MappingPass acceptAssignsPass = {
    "acceptAssigns", anyWorkingMode, nullptr, acceptAssigns,
    "Folds the assign statements into the wire table for module ports and constant nets: the loads of an input "
    "port's aliases and of nets tied to VDD or GND move to the port or the supply net. The nets themselves stay "
    "apart; later passes find aliases and drivers through the assigns."};
