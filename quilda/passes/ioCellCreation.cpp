// IO cell creation: one IO cell per module port, chosen from the library
// directly or through the bound, default and plain IO templates, and the
// control buffer an IO template names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "AssignGraph.h"
#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "text/clist_pchar.h"
#include "mappingPasses.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/wire.h"

namespace {

bool isSupplyRole(unsigned role)
{
    return role == CellPort::GROUND || role == CellPort::SUPPLY;
}

// The [[noreturn]] lets callers use a pointer right after testing it with this; the line end is
// added here, so the messages come without one.
[[noreturn]] void ioFatal(QuildaApi* api, const String& message)
{
    fatalError(api, message + "\n");
}

CellPort* modulePort(QuildaApi* api, const char* name)
{
    // Accepts null, since the loops below hand on pins without a net through isModulePortWire.
    return name ? api->findModulePort(name) : nullptr;
}

bool isModulePortWire(QuildaApi* api, const char* wireName)
{
    return modulePort(api, wireName) != nullptr;
}

StringList exclusionList(QuildaApi* api)
{
    // Cells bound to certain ports are reserved for them: the library search in
    // checkSuitableIOTemplate gets this list so that it does not give one to another port.
    StringList excluded;
    for (const TemplateData& t : api->boundIos) {
        if (!t.libCell.empty())
            excluded.push_back(t.libCell);
    }
    return excluded;
}

// The first bound template whose port patterns take the port.
const TemplateData* boundTemplate(QuildaApi* api, const CellPort* port)
{
    for (const TemplateData& t : api->boundIos) {
        if (t.modulePorts.empty())
            continue;
        // The patterns are tried on the port's name and on its bus name, so one that fits the bus
        // takes the bits of that bus as well.
        const bool matches = strMatchesOneOfRegExps(api->interp, port->name, t.modulePorts) == 1 ||
                             (port->busName && strMatchesOneOfRegExps(api->interp, port->busName, t.modulePorts) == 1);
        // A match of another direction does not end the search, so a later template with the same
        // patterns can still take the port.
        if (matches && static_cast<unsigned>(t.direction) == port->direction)
            return &t;
    }
    return nullptr;
}

// A member of the port's assign group is another module port of another
// direction.
bool groupHoldsOtherPort(QuildaApi* api, const std::vector<std::string_view>& group, const CellPort* port)
{
    for (std::string_view n : group) {
        const CellPort* other = modulePort(api, n.data());
        if (other && other != port && other->direction != port->direction)
            return true;
    }
    return false;
}

// The clock is not among the first maxClocks clocks (a name that is not in
// the list counts as position -1).
bool beyondClockLimit(QuildaApi* api, const char* name)
{
    if (api->maxClocks == 0)
        return false;
    // With maxClocks at 2, positions 0 and 1 are within the limit and 2 is beyond it. A name that
    // is not listed gives -1, which passes. The order of the clocks list therefore decides which
    // ports get a clock cell.
    const int position = name ? io_list_index_of_name(api->clocks, name) : -1;
    return position >= api->maxClocks;
}

// The first plain IO template of the direction and role. A clock port gets a
// clock template only while it is among the first maxClocks clocks.
const TemplateData* plainTemplate(QuildaApi* api, const char* name, unsigned direction, unsigned role)
{
    for (const TemplateData& t : api->ioTemplates) {
        if (static_cast<unsigned>(t.direction) != direction || static_cast<unsigned>(t.role) != role)
            continue;
        // Returns at once: a later clock template would meet the same limit.
        if (role == CellPort::CLOCK && beyondClockLimit(api, name))
            return nullptr;
        return &t;
    }
    return nullptr;
}

// The default-template lookups, in order: (role, direction looked up, role
// and direction given to the copy). 0 stands for the port's own value.
struct DefaultLookup
{
    bool inoutOnly;
    unsigned role, direction, newRole, newDirection;
};
// Tried from the top until one finds a template. The first row asks for the port's own role and
// direction and leaves the caller's r and d as they are; the rows marked inoutOnly are passed over
// for ports of another direction.
const DefaultLookup defaultLookups[] = {
    {false, 0, 0, 0, 0}, {false, 1, 0, 1, 0}, {true, 0, 2, 0, 2}, {true, 6, 2, 6, 2}, {true, 7, 2, 7, 2},
    {true, 1, 2, 1, 2},  {true, 0, 1, 0, 1},  {true, 1, 1, 1, 1}, {true, 6, 1, 6, 2}, {true, 7, 1, 7, 2},
};

bool defaultTemplate(QuildaApi* api, const CellPort* port, TemplateData& found, unsigned& r, unsigned& d)
{
    const unsigned pr = port ? port->role : 0;
    const unsigned pd = port ? port->direction : 0;
    auto lookup = [&](unsigned role, unsigned direction, unsigned newRole, unsigned newDirection) {
        TemplateData t = api->getTemplateByRoleDir(TemplateData::DEFAULT_IO, static_cast<int>(role),
                                                   static_cast<int>(direction), StringList());
        if (t.type == 0)
            return false;
        // found, r and d change on a hit alone, so a failed row leaves no trace for the next.
        found = t;
        if (newRole)
            r = newRole;
        if (newDirection)
            d = newDirection;
        return true;
    };
    for (const DefaultLookup& l : defaultLookups) {
        if (l.inoutOnly && pd != CellPort::INOUT)
            continue;
        if (lookup(l.role ? l.role : pr, l.direction ? l.direction : pd, l.newRole, l.newDirection))
            return true;
    }
    // After the table, a port that is not INOUT may still take an INOUT template of its own role,
    // which also turns d into INOUT. The last resort is a data template in the port's direction;
    // for a data port that would repeat the first row, so it is left out.
    if (pd != CellPort::INOUT && lookup(pr, CellPort::INOUT, 0, CellPort::INOUT))
        return true;
    return pr != CellPort::DATA && lookup(CellPort::DATA, pd, CellPort::DATA, 0);
}

// The direction of the request an inout port is resolved to; 0 when the
// plain templates decide.
unsigned inoutRequest(QuildaApi* api, const char* name, const CellPort* port, unsigned role)
{
    if (name && findWire(api, name)) {
        // The driver is asked for first: an inout port that is both driven and read through
        // assigns becomes an output.
        if (checkWireHasAssignedDriver(api, name))
            return CellPort::OUTPUT;
        if (checkWireHasAssignedLoads(api, name))
            return CellPort::INPUT;
        return isSupplyRole(role) ? CellPort::OUTPUT : 0;
    }
    // Without a net there are no assigns to judge by, so the declared direction decides, and a
    // supply port without one counts as an output.
    const unsigned pd = port ? port->direction : 0;
    if (pd == CellPort::INPUT || pd == CellPort::OUTPUT)
        return pd;
    if (pd == 0 && isSupplyRole(role))
        return CellPort::OUTPUT;
    return 0;
}

std::unique_ptr<CellInstance> copyWithRoleAndDirection(const CellInstance& element, unsigned role, unsigned direction)
{
    // Works on a copy, so the library element keeps its own role and direction for the next port.
    auto copy = std::make_unique<CellInstance>(element);
    copy->role = role & 0xF;
    copy->direction = direction & 0xF;
    return copy;
}

// Moves every load of the port wire except `keep` onto the internal wire.
void moveLoads(QuildaApi* api, const char* portWire, const char* internal, const CellInstance* keep)
{
    wire* from = findWire(api, portWire);
    if (!from)
        return;
    // The loads are collected before anything is disconnected, because that changes the wire's own
    // array. An element with two pins on the net occurs twice there but is kept once; the pin loop
    // below then moves both pins.
    std::vector<CellInstance*> loads;
    std::unordered_set<const CellInstance*> moving;
    for (std::uint32_t i = 0; i < from->loadCount; ++i) {
        CellInstance* load = from->loads[i];
        if (load && load != keep && moving.insert(load).second)
            loads.push_back(load);
    }
    disconnectLoads_wire(from, moving);
    for (CellInstance* load : loads) {
        for (CellPort* pin = load->inputs->head; pin; pin = pin->next) {
            if (strEqualToString(pin->wireName, portWire, 1))
                connectPinToWire(api, load, pin, internal);
        }
        for (CellInstance& sub : load->subInstances) {
            for (CellPort* pin = sub.inputs->head; pin; pin = pin->next) {
                if (strEqualToString(pin->wireName, portWire, 1)) {
                    // A sub-instance's pin gets the new net name and is not connected by itself,
                    // unlike the pins of the load above.
                    setPortWire(pin, internal);
                }
            }
        }
    }
}

// An IO cell of direction OUTPUT, or an INOUT one not taken, belongs to
// another port when one of its inout inputs or its outputs is on a port wire.
bool belongsToAPort(QuildaApi* api, const CellInstance* io)
{
    for (const CellPort* p = io->inputs->head; p; p = p->next) {
        if (p->direction == CellPort::INOUT && isModulePortWire(api, p->wireName))
            return true;
    }
    for (const CellPort* p = io->outputs->head; p; p = p->next) {
        if (isModulePortWire(api, p->wireName))
            return true;
    }
    return false;
}

bool inputOnAPortWire(QuildaApi* api, const CellInstance* io)
{
    for (const CellPort* p = io->inputs->head; p; p = p->next) {
        if (isModulePortWire(api, p->wireName))
            return true;
    }
    return false;
}

[[noreturn]] void doesNotFit(QuildaApi* api, const char* name, const CellInstance* io)
{
    ioFatal(api, formatText("Error: Creating IO for '%s': IO cell (%s) for '%s' port found, but does not fit it. Correct "
                            "type can be set through the script commands.",
                            name, io->name.c_str(), name));
}

bool fitsRole(const CellInstance* io, const CellPort* port)
{
    // A data cell is accepted for a port of any role; a clock or reset cell needs a port of the
    // same role.
    return io->role == port->role || io->role == CellPort::DATA;
}

// An IO cell of the netlist on one wire of an input port's group.
CellInstance* ioBehindInputAssignOn(QuildaApi* api, const char* name, const CellPort* port, wire* w)
{
    std::vector<std::pair<CellInstance*, CellPort*>> loads;
    for (std::uint32_t i = 0; i < w->loadCount; ++i)
        loads.emplace_back(w->loads[i], loadPin(w, i));
    for (auto& [io, pin] : loads) {
        if (!io || io->kind != CellInstance::IO || !pin)
            continue;
        if (strEqualToString(pin->wireName, name, 1)) {
            // The pin is on the port's own net already. An INPUT cell must fit or the run ends; an
            // INOUT one must also touch the net with an INOUT pin. A cell that proves to be
            // another port's is passed over, and what remains is an error.
            if (io->direction == CellPort::INPUT) {
                if (fitsRole(io, port))
                    return io;
                doesNotFit(api, name, io);
            }
            if (io->direction == CellPort::INOUT && pin->direction == CellPort::INOUT && fitsRole(io, port))
                return io;
            if ((io->direction == CellPort::OUTPUT || io->direction == CellPort::INOUT) && belongsToAPort(api, io))
                continue;
            doesNotFit(api, name, io);
        }
        // The cell reads an inner name of the group. With b assigned from port a and an IO cell on
        // b, its pin is moved to a, so that the cell becomes the pad of a. The load is taken off
        // the old net before the pin is renamed, while the pin still names that net.
        if (!isModulePortWire(api, pin->wireName) && findWire(api, pin->wireName)) {
            wire* old = findWire(api, pin->wireName);
            old->disconnectLoad(old, io, pin);
            setPortWire(pin, name);
            addLutPortsToWireTable(api, io);
            return io;
        }
    }
    return nullptr;
}

// An IO cell of the netlist behind an assign of an input port.
CellInstance* ioBehindInputAssign(QuildaApi* api, const char* name, const CellPort* port)
{
    CellInstance* found = nullptr;
    anyInGroupWithSelf(api, name, [&](std::string_view, wire* w) {
        found = w ? ioBehindInputAssignOn(api, name, port, w) : nullptr;
        return found != nullptr;
    });
    return found;
}

// An IO cell of the netlist that drives an output port through assigns;
// null lets the creation go on.
CellInstance* ioBehindOutputAssign(QuildaApi* api, const char* name, const CellPort* port)
{
    CellInstance* io = getWireAssignedDriver(api, name);
    CellPort* out = getWireAssignedDriverOutputIo(api, name);
    if (!io || !out || io->kind != CellInstance::IO)
        return nullptr;
    if (strEqualToString(out->wireName, name, 1)) {
        if (io->direction == CellPort::OUTPUT && fitsRole(io, port))
            return io;
        if (io->direction == CellPort::INOUT && out->direction == CellPort::INOUT && fitsRole(io, port))
            return io;
        // An INPUT or INOUT cell reading a module port's net is taken as the pad of that port. The
        // output port then needs a cell of its own, so null is returned and creation goes on.
        if ((io->direction == CellPort::INPUT || io->direction == CellPort::INOUT) && inputOnAPortWire(api, io))
            return nullptr;
        doesNotFit(api, name, io);
    }
    wire* old = findWire(api, out->wireName);
    if (!old || isModulePortWire(api, out->wireName))
        return nullptr;
    // The mirror of the input case: with y assigned from n and an IO cell driving n, the output
    // pin moves to y. The old net loses its driver first, then the cell is entered on the port's
    // net.
    old->unsetDriver(old);
    setPortWire(out, name);
    addLutPortsToWireTable(api, io);
    return io;
}

// The IO cell of an inout port found on its assigned wires, else the
// element chosen for it from the constants and directions around it.
CellInstance* ioForInout(QuildaApi* api, const char* name, const CellPort* port,
                         const std::vector<std::string_view>& assigned, std::unique_ptr<CellInstance>& element)
{
    CellInstance* found = nullptr;
    anyInGroupWithSelf(api, name, [&](std::string_view, wire* w) {
        // Loads are looked at before the driver on each net of the group, and the first IO cell
        // met ends the search.
        for (std::uint32_t i = 0; w && !found && i < w->loadCount; ++i) {
            if (w->loads[i] && w->loads[i]->kind == CellInstance::IO)
                found = w->loads[i];
        }
        if (w && !found && w->driver && w->driver->kind == CellInstance::IO)
            found = w->driver;
        return found != nullptr;
    });
    if (found)
        return found;
    // No cell in the netlist, but the templates gave one: null sends createIOCell on to build from
    // it.
    if (element)
        return nullptr;
    const CellPort* noted = nullptr;
    for (CellPort* p = api->modulePorts->head; p && !noted; p = p->next) {
        if (p->name && namesHave(assigned, p->name))
            noted = p;
    }
    const unsigned supply = namesHave(assigned, "VDD") ? CellPort::SUPPLY : namesHave(assigned, "GND") ? CellPort::GROUND : 0;
    if (supply) {
        element = checkSuitableIOTemplate(api, name, CellPort::OUTPUT, supply);
        if (!element)
            element = checkSuitableIOTemplate(api, name, CellPort::INPUT, supply);
    } else {
        // What the assigns do with the port decides: driven gives OUTPUT, read without a driver
        // gives INPUT. Otherwise the first module port of the group is a hint, taken the other way
        // round: if that one is an output, this port must be feeding it and becomes an input.
        const bool driven = checkWireHasAssignedDriver(api, name);
        unsigned direction = 0;
        if (!driven && checkWireHasAssignedLoads(api, name))
            direction = CellPort::INPUT;
        else if (driven)
            direction = CellPort::OUTPUT;
        else if (noted && noted->direction == CellPort::OUTPUT)
            direction = CellPort::INPUT;
        else if (noted && noted->direction == CellPort::INPUT)
            direction = CellPort::OUTPUT;
        else if (noted && namesHave(assignedWireViews(api, name), noted->name))
            direction = CellPort::INPUT;
        else if (noted && namesHave(assignedRootWireViews(api, name), noted->name))
            direction = CellPort::OUTPUT;
        if (direction)
            element = checkSuitableIOTemplate(api, name, direction, port->role);
    }
    if (!element)
        ioFatal(api, formatText("Error: Creating IO for '%s': Suitable IO cell not found.", name));
    return nullptr;
}

// The IO cell already on the port wire (a pad pin), or null.
CellInstance* existingPadCell(const CellPort* port, wire* portWire)
{
    // The pad cell of an input port reads the port's net and that of an output port drives it, so
    // one side is searched for each. An INOUT port yields null here and is looked up later in
    // ioForInout.
    if (port->direction == CellPort::INPUT) {
        for (std::uint32_t i = 0; i < portWire->loadCount; ++i) {
            CellInstance* load = portWire->loads[i];
            const CellPort* pin = loadPin(portWire, i);
            if (load && load->kind == CellInstance::IO && pin && pin->pinKind != 1 &&
                (load->direction == CellPort::INPUT || load->direction == CellPort::INOUT))
                return load;
        }
    } else if (port->direction == CellPort::OUTPUT) {
        CellInstance* driver = portWire->driver;
        const CellPort* pin = driverPin(portWire);
        if (driver && driver->kind == CellInstance::IO && pin && pin->pinKind != 1 &&
            (driver->direction == CellPort::OUTPUT || driver->direction == CellPort::INOUT))
            return driver;
    }
    return nullptr;
}

struct InoutEntries
{
    CellPort* cell = nullptr; // inoutData: name node, wireName cell, cellName the IO cell's name
    CellPort* type = nullptr; // inoutTypeData: name node, wireName type, cellName port
};

void setIoName(CellPort* cellEntry, const String& ioName)
{
    // A name already there is kept. sharedCell finds the cell through this name when the next node
    // of the same inout cell comes up.
    if (cellEntry && (!cellEntry->cellName || !*cellEntry->cellName)) {
        cellEntry->setText(&CellPort::cellName, ioName.c_str());
    }
}

// The IO cell another node of the inout data already uses for the same
// cell, with this port's pin connected to it; null when there is none.
CellInstance* sharedCell(QuildaApi* api, const char* name, const char* node, const CellPort* port,
                         const InoutEntries& entries)
{
    CellInstance* shared = nullptr;
    for (CellPort* e = api->inoutData->head; e; e = e->next) {
        // An entry with no cell name yet has no cell to share, so it is skipped and the first node
        // of a cell gets to build it.
        if (strEqualToString(e->wireName, entries.cell->wireName, 1) && !strEqualToString(e->name, node, 1) &&
            e->cellName && *e->cellName) {
            shared = api->ioElements.getByName(String(e->cellName));
            break;
        }
    }
    if (!shared)
        return nullptr;
    if (!entries.type->cellName)
        ioFatal(api, formatText("Error: Creating IO for '%s': Incorrect inout data. Port name for wire '%s' doesn't set.",
                                name, name));
    CellPort* pin = nullptr;
    if (port->direction == CellPort::INPUT)
        pin = io_list_get_by_cellName(shared->inputs, entries.type->cellName);
    else if (port->direction == CellPort::OUTPUT)
        pin = io_list_get_by_cellName(shared->outputs, entries.type->cellName);
    // Two ports on one pad pin would be shorted together, so a pin that already has a net ends the
    // run.
    if (pin && pin->wireName)
        ioFatal(api, formatText("Error: Creating IO for '%s': Incorrect inout data. Pin '%s' of IO already has wire '%s'.",
                                name, pin->name ? pin->name : "", pin->wireName));
    if (pin && pin->name)
        connectWireToPinByName(api, shared, pin->name, node);
    return shared;
}

void moveRoleList(QuildaApi* api, CellPort* port, const CellInstance& element)
{
    auto listOf = [&](unsigned role) -> clist_io* {
        return role == CellPort::CLOCK ? api->clocks
               : role == CellPort::RESET ? api->resets
               : role == CellPort::SET   ? api->sets
                                         : nullptr;
    };
    // The port leaves the list of its old role before port->role is overwritten below, as that
    // role tells which list to search.
    if (port->role != CellPort::DATA) {
        if (clist_io* old = listOf(port->role)) {
            while (CellPort* e = io_list_get_by_name(old, port->name))
                io_list_erase(old, e);
        }
    }
    if (clist_io* target = listOf(element.role)) {
        CellPort* entry = new CellPort();
        entry->name = strCopy(port->name);
        entry->role = element.role & 0xF;
        entry->direction = element.direction & 0x7;
        io_list_move_back(target, entry);
    }
    port->role = element.role & 0xF;
    port->direction = element.direction & 0x7;
}

// The pin of a shared cell across from this port's pad pin (same position
// on the other side), on the port's own inward net; null when the cell has
// no such pin. Without it the port's loads would join the first port's net.
const CellPort* pairedInwardPin(QuildaApi* api, const char* name, const CellPort* port, CellInstance* shared,
                                const InoutEntries& entries)
{
    if (!entries.type || !entries.type->cellName || port->direction == CellPort::INOUT)
        return nullptr;
    const bool input = port->direction == CellPort::INPUT;
    const clist_io* padSide = input ? shared->inputs : shared->outputs;
    // The position pairs the two sides: for an input port whose pad pin is the second input,
    // position 1 gives the second output. If that pin has no net, it gets ZK_I_ plus the port's
    // name, or ZK_O_ plus the name for an output port.
    const int position = io_list_index_of_cellName(padSide, entries.type->cellName);
    CellPort* paired = position < 0 ? nullptr : io_list_get_at(input ? shared->outputs : shared->inputs,
                                                                static_cast<unsigned>(position));
    if (!paired)
        return nullptr;
    if (!paired->wireName)
        connectPinToWire(api, shared, paired, ioWireName(String(input ? "ZK_I_" : "ZK_O_"), String(name)).c_str());
    return paired;
}

// The inout data of the node: a shared cell makes createIOCell return null
// (`done`), a type entry chooses the element.
std::unique_ptr<CellInstance> fromInoutData(QuildaApi* api, const char* name, CellPort* port, InoutEntries& entries,
                                            bool& done)
{
    // The inout data names nodes without the escaping backslash, so \d[3] is looked up as d[3].
    const char* node = name[0] == '\\' ? name + 1 : name;
    entries.cell = io_list_get_by_name(api->inoutData, node);
    entries.type = io_list_get_by_name(api->inoutTypeData, node);
    CellInstance* shared = entries.cell && entries.type ? sharedCell(api, name, node, port, entries) : nullptr;
    // An entry in inoutData alone does not choose the cell: without a type entry the templates
    // decide.
    if (!entries.type)
        return nullptr;
    const CellInstance* element = api->libraryCells.getByType(String(entries.type->wireName));
    if (!element)
        ioFatal(api, formatText("Error: Creating IO for '%s': Can't create IO cell for pin '%s'. There is no IO cell with "
                                "type '%s' in libarry.",
                                name, name, entries.type->wireName ? entries.type->wireName : ""));
    // The type from the inout data outranks the detected role, so port, role lists and element
    // must agree before a cell is built or shared.
    if (element->role != port->role)
        moveRoleList(api, port, *element);
    if (!shared)
        return std::make_unique<CellInstance>(*element);
    const CellPort* inward = pairedInwardPin(api, name, port, shared, entries);
    if (!inward)
        inward = port->direction == CellPort::INPUT    ? shared->outputs->head
                 : port->direction == CellPort::OUTPUT ? shared->inputs->head
                                                       : nullptr;
    const char* internal = inward ? inward->wireName : nullptr;
    wire* portWire = findWire(api, name);
    // The readers of the port move to the inside of the shared cell. This is left out when the
    // inner net is VDD or GND, which would tie them to a constant.
    if (portWire && portWire->loadCount > 0 && internal && findWire(api, internal) &&
        !strEqualToString(internal, "VDD", 1) && !strEqualToString(internal, "GND", 1)) {
        moveLoads(api, name, internal, shared);
        if (CellInstance* driver = portWire->driver) {
            for (CellPort* pin = driver->inputs->head; pin; pin = pin->next) {
                if (strEqualToString(pin->wireName, name, 1))
                    connectPinToWire(api, driver, pin, internal);
            }
        }
    }
    setIoName(entries.cell, shared->name);
    done = true;
    return nullptr;
}

// The pad pin of the new cell; null when it has none.
CellPort* padPin(QuildaApi* api, const char* name, CellInstance& cell, const InoutEntries& entries)
{
    // A pad pin named in the inout data must exist. Without such a name, the first pin on the
    // outward side is taken: an input for an INPUT cell, an output for an OUTPUT cell. For an
    // INOUT cell the result is null, which createFrom accepts for ground and supply ports alone.
    if (entries.type && entries.type->cellName) {
        CellPort* pin = nullptr;
        if (cell.direction == CellPort::INPUT)
            pin = io_list_get_by_name(cell.inputs, entries.type->cellName);
        else if (cell.direction == CellPort::OUTPUT)
            pin = io_list_get_by_name(cell.outputs, entries.type->cellName);
        if (!pin)
            ioFatal(api, formatText("Error: Creating IO for '%s': Templates check: Can't find pin '%s' of '%s' element. "
                                    "Check the 'inout_type' in inout-file or ports list in Tcl-library.",
                                    name, entries.type->cellName, cell.type.c_str()));
        return pin;
    }
    if (cell.direction == CellPort::INPUT)
        return cell.inputs->head;
    if (cell.direction == CellPort::OUTPUT)
        return cell.outputs->head;
    return nullptr;
}

// Takes the element over: it becomes the stored IO cell.
CellInstance* createFrom(QuildaApi* api, const char* name, CellPort* port, CellInstance&& element,
                         const std::vector<std::string_view>& assigned, const InoutEntries& entries)
{
    const unsigned elementRole = element.role;
    const unsigned elementDirection = element.direction;
    // From here on the port follows the chosen cell, whatever it was declared as. The values are
    // read before the element is moved from.
    port->role = elementRole & 0xF;
    port->direction = elementDirection & 0x7;
    CellInstance cell(std::move(element));
    if (cell.kind == 0)
        cell.kind = CellInstance::IO;
    if (cell.cell.empty() && !api->ioCells.empty())
        cell.cell = api->ioCells.front();
    // The net between the cell and the logic. Constants come first, so that a tied port meets VDD
    // or GND itself; a clock is tested before the direction. Input data port a gets ZK_I_a, a
    // clock port clk ZK_C_clk and an output y ZK_O_y.
    String internal;
    if (CellPort* pad = padPin(api, name, cell, entries)) {
        setPortWire(pad, name);
        const clist_io* coreSide = cell.direction == CellPort::OUTPUT  ? cell.inputs
                                   : cell.direction == CellPort::INPUT ? cell.outputs
                                                                       : nullptr;
        const bool hasCoreSide = coreSide && coreSide->count > 0;
        if (port->role == CellPort::GROUND && hasCoreSide)
            internal = "GND";
        else if (port->role == CellPort::SUPPLY && hasCoreSide)
            internal = "VDD";
        else if (namesHave(assigned, "VDD"))
            internal = "VDD";
        else if (namesHave(assigned, "GND"))
            internal = "GND";
        else if (elementRole == CellPort::CLOCK)
            internal = ioWireName(String("ZK_C_"), String(name));
        else if (elementDirection == CellPort::INPUT)
            internal = ioWireName(String("ZK_I_"), String(name));
        else if (elementDirection == CellPort::OUTPUT)
            internal = ioWireName(String("ZK_O_"), String(name));
        if (CellPort* core = coreSide ? coreSide->head : nullptr) {
            setPortWire(core, internal);
        }
    } else if (!isSupplyRole(port->role)) {
        ioFatal(api, formatText("Error: Creating IO for '%s': Can't find suitable IO pin of '%s' element.", name,
                                cell.type.c_str()));
    }
    cell.name = ioCellName(String(name));
    cell.marked = 1;
    if (api->modeFamily == SKETCH)
        clearLutFromUnusedPorts(cell);
    api->ioElements.push_back(std::move(cell));
    // Work goes on with the stored cell, since the local one has been moved from.
    CellInstance* stored = &api->ioElements.back();
    wire* portWire = findWire(api, name);
    // The net's old driver must let go before the output cell is entered as its driver. If gate g
    // drove y, the path is now g, ZK_O_y, ZK_BUF_y, y.
    if (stored->direction == CellPort::OUTPUT && !internal.empty() && portWire && portWire->driver) {
        CellInstance* driver = portWire->driver;
        for (CellPort* out = driver->outputs->head; out; out = out->next) {
            if (strEqualToString(out->wireName, name, 1)) {
                connectPinToWire(api, driver, out, internal.c_str());
                break;
            }
        }
    }
    addLutPortsToWireTable(api, stored);
    // The cell is already in the wire table, so the inner net can be found. Other readers of the
    // port net move behind the cell, while the cell itself is kept on the pad: gates that read a
    // now read ZK_I_a. Loads are not moved onto a constant.
    if (!internal.empty() && internal != "VDD" && internal != "GND" && findWire(api, internal.c_str()))
        moveLoads(api, name, internal.c_str(), stored);
    setIoName(entries.cell, stored->name);
    ++api->ioCount;
    if (stored->direction == CellPort::INPUT)
        ++api->inputIoCount;
    else if (stored->direction == CellPort::OUTPUT)
        ++api->outputIoCount;
    else if (stored->direction == CellPort::INOUT)
        ++api->inoutIoCount;
    return stored;
}

} // namespace

String ioCellName(const String& portName)
{
    // Only a leading backslash escapes the name; others belong to it.
    String name = !portName.empty() && portName[0] == '\\' ? String("\\ZK_BUF_") + portName.sub(1)
                                                              : String("ZK_BUF_") + portName;
    // Brackets need an escaped name in Verilog, so d[3] and \d[3] both give \ZK_BUF_d[3], and clk
    // gives ZK_BUF_clk. The idle input bits find a port's cell through this name, so creation and
    // lookup must agree on its form.
    if ((name.contains(String("[")) || name.contains(String("]"))) && name[0] != '\\')
        name.prepend(String("\\"));
    return name;
}

String ioWireName(const String& prefix, const String& portName)
{
    // A leading backslash stays in front of the prefix: \d[3] with ZK_I_ gives \ZK_I_d[3]. Unlike
    // in ioCellName, no backslash is added, and d[3] gives ZK_I_d[3].
    if (portName.empty() || portName[0] != '\\')
        return prefix + portName;
    return String("\\") + prefix + portName.sub(1);
}

// Sources are asked in the order bound, default and plain templates, then the library, then a
// plain data template. The result is a copy the caller owns. Null leaves the choice to the caller,
// which may ask again with the data role; a failure with no way out is fatal.
std::unique_ptr<CellInstance> checkSuitableIOTemplate(QuildaApi* api, const char* name, unsigned direction,
                                                      unsigned role)
{
    if (!api)
        return nullptr;
    const String portName(name);
    // Views of the assign list's names, which outlive the graph.
    std::vector<std::string_view> group;
    {
        std::unique_ptr<AssignGraph> local;
        group = AssignGraph::of(api, local).groupViews(name);
    }
    // A tie to a constant overrides the role asked for, and VDD wins when both are in the group.
    if (namesHave(group, "VDD"))
        role = CellPort::SUPPLY;
    else if (namesHave(group, "GND"))
        role = CellPort::GROUND;
    // r and d are what the lookups use and may change on the way; role and direction keep the
    // request.
    unsigned r = role, d = direction;
    const CellPort* port = modulePort(api, name);

    String chosen; // the library cell of the template chosen
    bool found = false;
    bool bound = false;
    if (port) {
        if (const TemplateData* t = boundTemplate(api, port)) {
            if ((static_cast<unsigned>(t->direction) & port->direction) == 0)
                ioFatal(api, formatText("Error: Creating IO for '%s': Binded IOs check: IO '%s'(%s) and port '%s'(%s) "
                                        "have different directions.",
                                        name, t->libCell.c_str(), ioDirectionToStr(static_cast<unsigned>(t->direction)),
                                        name, ioDirectionToStr(port->direction)));
            chosen = t->libCell;
            found = bound = true;
            r = static_cast<unsigned>(t->role);
            d = static_cast<unsigned>(t->direction);
        }
    }
    if (!bound) {
        bool resolveInout = false;
        // A port tied to others through assigns does not use the default templates, as its
        // direction must follow its neighbours.
        const bool involved = !portName.empty() &&
                              (checkWireHasAssignedLoads(api, name) || checkWireHasAssignedDriver(api, name) ||
                               (port && groupHoldsOtherPort(api, group, port)));
        if (involved)
            resolveInout = direction == CellPort::INOUT;
        else if (!api->defaultIoTemplates.empty()) {
            TemplateData t;
            if (defaultTemplate(api, port, t, r, d)) {
                chosen = t.libCell;
                found = true;
            } else {
                resolveInout = direction == CellPort::INOUT;
            }
        } else {
            resolveInout = direction == CellPort::INOUT;
        }
        if (resolveInout) {
            if (const unsigned request = inoutRequest(api, name, port, role)) {
                reportWarning("Warning: Creating IO for '%s': The inout port is mapped as an %s: the design only %s "
                              "it.\n",
                              name, request == CellPort::INPUT ? "input" : "output",
                              request == CellPort::INPUT ? "reads" : "drives");
                // The request is INPUT or OUTPUT at this point, and resolveInout needs INOUT, so
                // the call goes one level deep.
                return checkSuitableIOTemplate(api, name, request, role);
            }
        }
        if (!found) {
            if (const TemplateData* t = plainTemplate(api, name, d, r)) {
                chosen = t->libCell;
                found = true;
            }
        }
    }

    if (!found) {
        // A clock beyond the limit takes no clock cell of the library either:
        // the caller asks again for a data cell and warns.
        if (r == CellPort::CLOCK && beyondClockLimit(api, name))
            return nullptr;
        if (const CellInstance* io = api->libraryCells.getIo(r, d, exclusionList(api)))
            return std::make_unique<CellInstance>(*io);
        // The name is left out because the clock limit does not concern a data template.
        if (const TemplateData* t = plainTemplate(api, nullptr, d, CellPort::DATA)) {
            chosen = t->libCell;
            found = true;
            r = CellPort::DATA;
        } else if (direction == CellPort::INOUT) {
            // For INOUT, null is not an error yet: ioForInout can still pick a direction from the
            // nets around the port.
            return nullptr;
        } else {
            ioFatal(api, formatText("Error: Creating IO for '%s': Can't find IO cell for port '%s'. Set IO cell using "
                                    "script commands.",
                                    name, name));
        }
    }
    if (chosen.empty())
        return nullptr;
    // The role and direction settled above replace those of the library element in the copy.
    if (const CellInstance* element = api->libraryCells.getByType(chosen))
        return copyWithRoleAndDirection(*element, r, d);
    // A bound cell is an explicit choice, so its absence from the library is fatal, while for the
    // other templates a warning and null are enough.
    if (bound)
        ioFatal(api, formatText("Error: Creating IO for '%s': Binded IOs check: Can't find IO cell (%s) in library for "
                                "port '%s'.",
                                name, chosen.c_str(), name));
    reportWarning("Warning: Creating IO for '%s': Templates check: Can't find IO cell (%s) in library for port '%s'. "
                  "Trying to use template's data only.\n",
                  name, chosen.c_str(), name);
    return nullptr;
}

// Finds or makes the cell of one port. A cell already on the pad net is returned untouched;
// otherwise an element is chosen, and an IO cell met behind the port's assigns still takes
// precedence over building from it. The netlist owns the result. Null means a null argument or a
// port that joined a shared cell.
CellInstance* createIOCell(QuildaApi* api, const char* name)
{
    if (!api || !name)
        return nullptr;
    wire* portWire = findWire(api, name);
    if (!portWire)
        ioFatal(api, formatText("Error: Creating IO for '%s': can't find wire with name '%s'.", name, name));
    CellPort* port = modulePort(api, name);
    // A role or direction of 0 is refused too, so the port roles must be settled before this runs.
    if (!port || port->direction == 0 || port->role == 0)
        ioFatal(api, formatText("Error: Creating IO for '%s': Can't find module port with name '%s'.", name, name));

    if (CellInstance* existing = existingPadCell(port, portWire))
        return existing;

    InoutEntries entries;
    std::unique_ptr<CellInstance> element;
    bool fromTypeEntry = false;
    if (api->hasInoutTypeData) {
        bool done = false;
        element = fromInoutData(api, name, port, entries, done);
        if (done)
            return nullptr;
        fromTypeEntry = entries.type != nullptr;
    }
    if (!fromTypeEntry) {
        element = checkSuitableIOTemplate(api, name, port->direction, port->role);
        // A second try as data, for instance for a clock beyond maxClocks. The warning reads
        // port->role before it is replaced by the element's role below.
        if (!element && port->role != CellPort::DATA) {
            element = checkSuitableIOTemplate(api, name, port->direction, CellPort::DATA);
            if (element && !warningsHidden())
                report("Warning: Creating IO for '%s': Can't find suitable IO for %s signal type. Trying to create "
                       "IO with %s signal type.\n",
                       name, ioTypeToStr(port->role), ioTypeToStr(CellPort::DATA));
        }
        if (element)
            port->role = element->role & 0xF;
    }

    // INOUT is exempt, since ioForInout may still choose an element.
    if (port->direction != CellPort::INOUT && (!element || element->type.empty()) &&
        (checkWireHasAssignedLoads(api, name) || checkWireHasAssignedDriver(api, name)))
        ioFatal(api, formatText("Error: Creating IO for '%s': IO cell for port '%s' can't be created. There is no "
                                "template or library element that fits perfectly.",
                                name, name));

    // Searched after the element is chosen, because ioForInout takes the element into account; a
    // cell found here makes it superfluous.
    const std::vector<std::string_view> assigned = groupViewsWithSelf(api, name);
    CellInstance* found = nullptr;
    if (port->direction == CellPort::INPUT)
        found = ioBehindInputAssign(api, name, port);
    else if (port->direction == CellPort::OUTPUT)
        found = ioBehindOutputAssign(api, name, port);
    else if (port->direction == CellPort::INOUT)
        found = ioForInout(api, name, port, assigned, element);
    if (found)
        return found;
    if (!element)
        ioFatal(api, formatText("Error: Creating IO for '%s': Suitable IO cell not found.", name));
    return createFrom(api, name, port, std::move(*element), assigned, entries);
}

StringList createControlBuffer_fromIoTemplate(QuildaApi* api, const char*, CellInstance* io)
{
    StringList result;
    if (!api || !io)
        return result;
    const TemplateData* ioTemplate = nullptr;
    for (const TemplateData& t : api->ioTemplates) {
        if (t.keyType != 1 && t.libCell == io->type) {
            ioTemplate = &t;
            break;
        }
    }
    // An empty list makes controlBuffers turn to the control list.
    if (!ioTemplate || ioTemplate->control.empty())
        return result;
    const CellInstance* control = api->libraryCells.getByType(ioTemplate->control);
    if (!control)
        return result;
    // The names are copied now, since the pins get other nets below.
    CellPort* ioIn = io->inputs->head;
    CellPort* ioOut = io->outputs->head;
    const String inWire(ioIn ? ioIn->wireName : nullptr);
    const String outWire(ioOut ? ioOut->wireName : nullptr);

    // A buffer found on the inward net is reused, so repeated calls for one cell return the same
    // buffer. It qualifies by the control's type, or as an unmarked control cell of the cell's
    // direction; input and output buffers made here are marked and so qualify by type alone.
    auto qualifies = [&](const CellInstance* c) {
        return c && ((listHas(api->controlCells, c->cell) && !c->marked && c->direction == io->direction) ||
                     c->type == control->type);
    };
    if (io->direction == CellPort::INPUT) {
        if (const wire* w = findWire(api, outWire.c_str())) {
            for (std::uint32_t i = 0; i < w->loadCount; ++i) {
                if (qualifies(w->loads[i]))
                    return StringList{w->loads[i]->name};
            }
        }
    } else if (io->direction == CellPort::OUTPUT) {
        if (const wire* w = findWire(api, inWire.c_str()); w && qualifies(w->driver))
            return StringList{w->driver->name};
    }

    CellInstance buffer(*control);
    auto setWire = [](CellPort* pin, const String& name) {
        if (!pin)
            return;
        setPortWire(pin, name);
    };
    if (io->direction == CellPort::INPUT || io->direction == CellPort::OUTPUT) {
        buffer.name = io->name + "_CONTROL";
        const String controlWire = outWire + "_CONTROL";
        if (io->direction == CellPort::INPUT) {
            // A control without outputs just listens on the inward net. Otherwise it is put in
            // series: ZK_BUF_a drives ZK_I_a_CONTROL, the buffer drives ZK_I_a, and the logic
            // keeps reading the net it read before.
            if (!buffer.outputs->head) {
                setWire(buffer.inputs->head, outWire);
            } else {
                setWire(buffer.inputs->head, controlWire);
                setWire(buffer.outputs->head, outWire);
                if (ioOut)
                    connectPinToWire(api, io, ioOut, controlWire.c_str());
            }
        } else {
            // For an output the buffer takes over the net from the logic: ZK_O_y enters the
            // buffer, y_CONTROL leaves it and feeds ZK_BUF_y. The new net is named after the pad
            // net y.
            setWire(buffer.inputs->head, inWire);
            setWire(buffer.outputs->head, controlWire);
            if (ioIn)
                connectPinToWire(api, io, ioIn, controlWire.c_str());
        }
        buffer.role = io->role;
        buffer.direction = io->direction;
        buffer.marked = 1;
    }
    addLutPortsToWireTable(api, io);
    storeByKind(api, buffer);
    result.push_back(buffer.name);
    return result;
}
