// Global control signals: the roles of the module ports and the clock,
// reset and set lists.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "AssignGraph.h"
#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "PinRoleCounts.h"
#include "text/QuildaReport.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

namespace {

bool isModulePort(QuildaApi* api, const char* name)
{
    return api->findModulePort(name) != nullptr;
}


// Null means that the role has no list of its own, which decidePort takes as data.
clist_io* listOfRole(QuildaApi* api, unsigned role)
{
    switch (role) {
    case CellPort::CLOCK:
        return api->clocks;
    case CellPort::RESET:
        return api->resets;
    case CellPort::SET:
        return api->sets;
    default:
        return nullptr;
    }
}

// The entry carries its own copy of the name, so it does not depend on the port that named it. The
// masks keep three bits of direction and four of role. Nothing here looks for a duplicate;
// appendOnce does that.
void appendEntry(clist_io* list, const char* name, unsigned direction, unsigned role)
{
    CellPort* entry = new CellPort();
    entry->name = strCopy(name);
    entry->direction = direction & 0x7;
    entry->role = role & 0xF;
    io_list_move_back(list, entry);
}

void appendOnce(clist_io* list, const char* name, unsigned role)
{
    if (!io_list_get_by_name(list, name))
        appendEntry(list, name, CellPort::INPUT, role);
}

// Repeats until the lookup fails, because findGlobalControlSignals enters the IO cells' nets
// without a duplicate check and a name can stand in a list twice.
void removeAllNamed(clist_io* list, const char* name)
{
    while (CellPort* entry = io_list_get_by_name(list, name))
        io_list_erase(list, entry);
}

// The net an IO cell faces the logic with.
const char* inwardNet(const CellInstance& io)
{
    if (io.direction == CellPort::INPUT)
        return io.outputs->head ? io.outputs->head->wireName : nullptr;
    if (io.direction == CellPort::OUTPUT)
        return io.inputs->head ? io.inputs->head->wireName : nullptr;
    // An INOUT cell has no one inward side; findGlobalControlSignals then makes an entry without a
    // name, which orderClocks has to cope with.
    return nullptr;
}

// An IO cell met on the net of port P. True when the walk over P's names
// goes on with the next name.
bool checkIoCell(QuildaApi* api, CellPort* port, const char* net, CellInstance* io, bool inwardPins)
{
    // A cell between a module port's net and the logic does not settle the role here, so neither
    // direction nor role is compared and the next name is tried.
    if (isModulePort(api, net) && inwardPins)
        return true;
    if (io->direction != port->direction && io->direction != CellPort::INOUT)
        fatalError(api, formatText("Error: IO cell ('%s') and module port ('%s') have different directions.\n",
                                   io->name.c_str(), port->name));
    // The side that knows its role passes it on: an unknown cell takes the port's role, and a port
    // takes the role of a cell that has one, even over its own. With both unknown, both become
    // data.
    if (io->role == 0) {
        if (port->role == 0) {
            io->role = CellPort::DATA;
            port->role = CellPort::DATA;
            reportWarning("Warning: unknown data type of element '%s' and module pin '%s'. Switched to Data type.\n",
                          io->name.c_str(), port->name);
        } else {
            io->role = port->role;
            reportWarning("Warning: unknown data type of element '%s'. Switched to module pin '%s' data type.\n",
                          io->name.c_str(), port->name);
        }
    } else {
        port->role = io->role;
    }
    return false;
}

// Step 2 for one port: counts the pins its nets reach and decides its role.
void decidePort(QuildaApi* api, CellPort* port)
{
    // The forward walk as nodes of the assign graph; the port's own net
    // comes after them.
    std::unique_ptr<AssignGraph> local;
    const AssignGraph& graph = AssignGraph::of(api, local);
    const std::vector<std::uint32_t> forward = graph.forwardNodes(port->name);
    const std::size_t nets = forward.size() + 1;
    // Index forward.size() stands for the port itself: with two forward nodes, nets is 3, indexes
    // 0 and 1 are graph nodes and index 2 is the port's own net.
    auto netName = [&](std::size_t i) { return i < forward.size() ? graph.nameOf(forward[i]) : port->name; };
    PinRoleCounts counts;

    if (port->direction == CellPort::INPUT || port->direction == CellPort::OUTPUT) {
        std::vector<std::string_view> tied;
        // A tie to a constant settles the role before pins are counted. An output asks which names
        // drive it, an input which names it drives, and the port's own name is added so that a
        // port called GND or VDD counts as well.
        if (port->direction == CellPort::OUTPUT) {
            tied = graph.backwardViews(port->name);
        } else {
            for (std::uint32_t member : forward)
                tied.push_back(graph.nameOf(member));
        }
        tied.push_back(port->name);
        if (namesHave(tied, "GND")) {
            port->role = CellPort::GROUND;
            return;
        }
        if (namesHave(tied, "VDD")) {
            port->role = CellPort::SUPPLY;
            return;
        }
    }
    for (std::size_t i = 0; i < nets; ++i) {
        if (port->direction == CellPort::INOUT)
            break;
        const std::string_view name = netName(i);
        // Passing the view on as a C string relies on the names being zero-terminated.
        const char* net = name.data();
        wire* w = i < forward.size() ? graph.wireOf(api, forward[i]) : findWire(api, net);
        if (!w)
            break;
        bool goOn = true;
        if (port->direction == CellPort::INPUT) {
            for (std::uint32_t i = 0; i < w->loadCount; ++i) {
                CellInstance* load = w->loads[i];
                // An IO cell ends the scan of this net, so loads after it are not counted; its
                // answer decides whether the next net is visited.
                if (load && load->kind == CellInstance::IO) {
                    goOn = checkIoCell(api, port, net, load, load->outputs->count > 0);
                    break;
                }
                if (const CellPort* pin = loadPin(w, i))
                    counts.count(pin->role);
            }
        } else if (CellInstance* driver = w->driver) {
            // An element can have several outputs, so only those on this net count.
            for (const CellPort* out = driver->outputs->head; out; out = out->next) {
                if (out->wireName && name == out->wireName)
                    counts.count(out->role);
            }
            if (driver->kind == CellInstance::IO)
                goOn = checkIoCell(api, port, net, driver, driver->inputs->count > 0);
        }
        if (!goOn)
            break;
    }

    const unsigned role = counts.role(api->resetsAsClocks, api->setsAsClocks, api->globalToLogicEnabled, false);
    if (clist_io* list = listOfRole(api, role)) {
        port->role = role;
        appendOnce(list, port->name, role);
    } else {
        // A port that turns out not to be a control signal leaves the three lists, since the
        // entries made from IO cells may already hold its name.
        removeAllNamed(api->clocks, port->name);
        removeAllNamed(api->resets, port->name);
        removeAllNamed(api->sets, port->name);
        port->role = CellPort::DATA;
    }
}

// The list a role of an inout type entry is kept in: resets and sets
// count as clocks when zkm_addToClockList asks for it.
clist_io* controlListOf(QuildaApi* api, unsigned role)
{
    if ((role == CellPort::RESET && api->resetsAsClocks) || (role == CellPort::SET && api->setsAsClocks))
        return api->clocks;
    return listOfRole(api, role);
}

void applyInoutTypeData(QuildaApi* api)
{
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        const CellPort* entry = io_list_get_by_name(api->inoutTypeData, port->name);
        if (!entry || !entry->wireName)
            continue;
        const CellInstance* element = api->libraryCells.getByType(String(entry->wireName));
        if (!element || element->role == port->role)
            continue;
        // The old entry goes before the new one is added: with resetsAsClocks, a port turning from
        // reset to clock uses the clocks list for both, and the other order would erase the new
        // entry too.
        if (clist_io* old = controlListOf(api, port->role))
            removeAllNamed(old, port->name);
        if (clist_io* target = controlListOf(api, element->role)) {
            // With resetsAsClocks, a data port whose library element is a reset gets an entry of
            // role CLOCK in the clocks list, while the port itself takes the role RESET below.
            const bool asClock = target == api->clocks;
            appendEntry(target, port->name, element->direction, asClock ? unsigned(CellPort::CLOCK) : unsigned(element->role));
        }
        // Tested while port->role still holds the old value. The change from a control role to
        // data passes without a warning.
        if (!(port->role != CellPort::DATA && element->role == CellPort::DATA))
            report("Warning: Module node (%s) type and IO (%s) type from inout file doesn't match.\n", port->name,
                   entry->wireName);
        if (element->role != 0) {
            port->role = element->role;
            port->direction = element->direction & 0x7;
        }
    }
}

std::uint32_t loadsOf(QuildaApi* api, const CellPort* entry)
{
    const wire* w = findWire(api, entry->name);
    return w ? w->loadCount : 0;
}

// Orders the clocks by their loads, most first, ties by name, so that the
// first maxClocks entries, the busiest, get the clock IO cells. A list that
// fits the limit, or no limit, is left as it is.
void orderClocks(QuildaApi* api)
{
    clist_io* clocks = api->clocks;
    if (api->maxClocks <= 0 || clocks->count < 2 || clocks->count <= static_cast<std::uint32_t>(api->maxClocks))
        return;
    struct Entry
    {
        CellPort* port;
        std::uint32_t loads;
    };
    std::vector<Entry> order;
    order.reserve(clocks->count);
    for (CellPort* p = clocks->head; p; p = p->next)
        order.push_back({p, loadsOf(api, p)});
    // Clocks b, c and a with 5, 9 and 5 loads come out as c, a, b. The strcmp decides between
    // names that strLessThan puts in neither order, so differing names still get a fixed order.
    std::stable_sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.loads != b.loads)
            return a.loads > b.loads;
        const char* x = a.port->name;
        const char* y = b.port->name;
        if (!x || !y)
            return x && !y; // unnamed entries last
        if (strLessThan(x, y))
            return true;
        return !strLessThan(y, x) && std::strcmp(x, y) < 0;
    });
    // The entries are linked again below, so clearing must leave them alive.
    io_list_clear_list(clocks);
    for (const Entry& e : order)
        io_list_move_back(clocks, e.port);
}

} // namespace

void findGlobalControlSignals(QuildaApi* api)
{
    if (!api)
        return;
    debugLine("Detecting global control signals...");
    for (const CellInstance& io : api->ioElements) {
        clist_io* list = listOfRole(api, io.role);
        if (!list)
            continue;
        const char* net = inwardNet(io);
        CellPort* entry = new CellPort();
        entry->name = net ? strCopy(net) : nullptr;
        entry->direction = io.direction & 0x7;
        entry->role = io.role & 0xF;
        io_list_move_back(list, entry);
    }
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (port->name)
            decidePort(api, port);
    }
    // A second walk, because the roles copied here must already be decided for the other ports. If
    // an output has several module ports among its roots, the last one wins.
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (port->direction != CellPort::OUTPUT || !port->name)
            continue;
        for (std::string_view root : assignedRootWireViews(api, port->name)) {
            if (const CellPort* other = api->findModulePort(root.data()))
                port->role = other->role;
        }
    }
    if (api->hasInoutTypeData)
        applyInoutTypeData(api);
    // Sorting comes last, as the steps above still add and remove clocks.
    orderClocks(api);
    debugLine("Detecting global control signals is successful.");
}

const MappingPass findGlobalControlSignalsPass = {
    "findGlobalControlSignals", anyWorkingMode, nullptr, findGlobalControlSignals,
    "Gives each module port the role of the pins its net reaches (data, clock, reset or set; zkm_addToClockList "
    "counts resets and sets as clocks, zkm_setInoutTypeData names the roles of nodes) and fills the clock, reset "
    "and set lists. With zkm_setMaxClocksNumber the clocks with more loads come first."};
