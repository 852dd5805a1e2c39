// The periphery of the mapped design: IO cells for the module ports, their
// control buffers, ports fed through from other ports and output cells fed
// through assigns.
#include <cstdio>
#include <utility>
#include <vector>

#include "netlist/CellInstance.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "netlist/quilda_api.h"
#include "text/QuildaReport.h"
#include "netlist/wire.h"

namespace {

// Control buffers are passed on as names, and one can sit in any of the three lists. Elements win
// over IO cells, and IO cells over macros, when a name occurs twice.
CellInstance* elementNamed(QuildaApi* api, const String& name)
{
    if (CellInstance* e = api->elements.getByName(name))
        return e;
    if (CellInstance* e = api->ioElements.getByName(name))
        return e;
    return api->macros.getByName(name);
}

// The template has priority; the control list is asked when the template yields no buffer.
// feedThrough calls this again for cells createPeriphery has already served:
// createControlBuffer_fromIoTemplate then finds the buffer on the cell's inward net and returns
// its name in place of making a second one.
StringList controlBuffers(QuildaApi* api, const char* name, CellInstance* io)
{
    StringList names = createControlBuffer_fromIoTemplate(api, name, io);
    if (names.empty())
        names = createControlBuffer_fromControlList(api, name, io);
    return names;
}

// The wire with which an IO cell faces the logic.
const char* inwardWire(const CellInstance* io)
{
    if (!io)
        return nullptr;
    if (io->direction == CellPort::OUTPUT)
        return io->inputs->head ? io->inputs->head->wireName : nullptr;
    return io->outputs->head ? io->outputs->head->wireName : nullptr;
}

// The input count is part of the test because connectAssignedOutput goes on to read inputs->head
// without checking it.
bool isIoWithInputs(const CellInstance* e)
{
    return e && e->kind == CellInstance::IO && e->inputs->count > 0;
}

// The wire the outer side of a feed-through connects to. With `strict`, an
// OUTPUT buffer without inputs or an INPUT buffer without outputs yields no
// wire and the next buffer is tried; otherwise it yields the inward wire.
const char* sourceWire(QuildaApi* api, const CellInstance* inner, const StringList& innerBuffers, const char* root,
                       bool strict)
{
    if (innerBuffers.empty()) {
        const char* inward = inwardWire(inner);
        return inward ? inward : root;
    }
    for (const String& name : innerBuffers) {
        const CellInstance* buffer = elementNamed(api, name);
        if (!buffer)
            continue;
        const char* found = nullptr;
        const bool output = buffer->direction == CellPort::OUTPUT;
        const bool input = buffer->direction == CellPort::INPUT;
        if (output && buffer->inputs->head)
            found = buffer->inputs->head->wireName;
        else if (input && buffer->outputs->head)
            found = buffer->outputs->head->wireName;
        else if (!strict || (!output && !input))
            found = inwardWire(inner);
        if (found)
            return found;
    }
    // No buffer offered a wire. connectFirstInput ignores null, so the outer cell keeps the
    // connection it has.
    return nullptr;
}

void connectFirstInput(QuildaApi* api, CellInstance* element, const char* wireName)
{
    if (element && element->inputs->head && element->inputs->head->name && wireName)
        connectWireToPinByName(api, element, element->inputs->head->name, wireName);
}

// Port P fed from module port R through assigns.
void feedThrough(QuildaApi* api, const char* p, const char* r)
{
    // Joins the two pads on the inside. With input port a, output port y and y assigned from a,
    // the cell ZK_BUF_a drives ZK_I_a, and the first input of ZK_BUF_y is connected to ZK_I_a when
    // neither cell has a control buffer.
    wire* portWire = findWire(api, p);
    wire* rootWire = findWire(api, r);
    if (!portWire || !rootWire)
        return;
    CellInstance* outer = isIoWithInputs(portWire->driver) ? portWire->driver : nullptr;
    CellInstance* inner = nullptr;
    for (std::uint32_t i = 0; i < rootWire->loadCount && !inner; ++i) {
        CellInstance* load = rootWire->loads[i];
        // R's own IO cell reads the pad net, so it is sought among the loads first; the driver is
        // taken when no load fits.
        if (load && load->kind == CellInstance::IO && load->outputs->count > 0)
            inner = load;
    }
    if (!inner)
        inner = rootWire->driver;
    const StringList innerBuffers = inner ? controlBuffers(api, r, inner) : StringList();
    const StringList outerBuffers = outer ? controlBuffers(api, p, outer) : StringList();
    if (!outer)
        return;
    if (outerBuffers.empty()) {
        if (outer->direction == CellPort::OUTPUT)
            connectFirstInput(api, outer, sourceWire(api, inner, innerBuffers, r, false));
        return;
    }
    for (const String& name : outerBuffers) {
        CellInstance* buffer = elementNamed(api, name);
        if (!buffer || buffer->direction == CellPort::INPUT)
            continue;
        // The buffer stands between the logic and the outer cell, so the source goes to the
        // buffer's input. A buffer without inputs leaves the outer cell's own first input to be
        // connected.
        CellInstance* target = buffer->inputs->head ? buffer : outer;
        connectFirstInput(api, target, sourceWire(api, inner, innerBuffers, r, true));
    }
}

// An output port whose IO cell is still open on the inside gets the driver
// found through the port's assigns.
void connectAssignedOutput(QuildaApi* api, const char* m)
{
    wire* portWire = findWire(api, m);
    CellInstance* d = portWire ? portWire->driver : nullptr;
    if (!isIoWithInputs(d))
        return;
    const wire* w = findWire(api, d->inputs->head->wireName);
    CellInstance* c = w ? w->driver : nullptr;
    CellInstance* target = d;
    // A cell of like direction and role on d's input net is taken as its control buffer, and the
    // open input to fill is then the buffer's. If that input is already driven, or the net has a
    // driver of another sort, nothing is left to connect.
    if (c && (c->direction == d->direction || d->direction == CellPort::INOUT) && c->role == d->role &&
        c->inputs->count > 0) {
        target = c;
        const wire* cw = findWire(api, c->inputs->head->wireName);
        if (cw && cw->driver)
            return;
    } else if (w && w->driver) {
        return;
    }
    if (!checkWireHasAssignedDriver(api, m))
        return;
    CellInstance* driver = getWireAssignedDriver(api, m);
    const CellPort* out = getWireAssignedDriverOutputIo(api, m);
    // The comparison with d keeps the IO cell from being fed by its own output.
    if (!driver || !out || driver == d)
        return;
    connectFirstInput(api, target, out->wireName);
}

} // namespace

// The walks over the ports must stay in this order: IO cells for the named ports, then control
// buffers, then feed-throughs, then assigned outputs. feedThrough looks for the cells of two ports
// at once, so both must exist, and connectAssignedOutput fills just the inputs the earlier walks
// left open.
void createPeriphery(QuildaApi* api)
{
    debugLine("Peripheria generating...");
    std::vector<std::pair<String, CellInstance*>> cells;
    cells.reserve(api->modulePorts->count);
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (port->name)
            cells.emplace_back(String(port->name), createIOCell(api, port->name));
    }
    for (auto& [name, io] : cells) {
        // createIOCell returns null for a port that joined another node's shared cell.
        if (io)
            controlBuffers(api, name.c_str(), io);
    }
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (!port->name)
            continue;
        const String p(port->name);
        for (const String& r : getAssignedRootWireNames(api, p.c_str())) {
            if (api->findModulePort(r.c_str()))
                feedThrough(api, p.c_str(), r.c_str());
        }
    }
    for (CellPort* port = api->modulePorts->head; port; port = port->next) {
        if (port->name)
            connectAssignedOutput(api, port->name);
    }
    debugLine("Peripheria generating is successful.");
    api->elements.resetMap();
}

const MappingPass createPeripheryPass = {
    "createPeriphery", anyWorkingMode, nullptr, createPeriphery,
    "Makes the IO cell of every module port from the IO templates (zkm_addIoTemplate, zkm_bindIoToPorts, "
    "zkm_setInoutData) with the control buffers of its template or of zkm_addIoControl, connects ports fed "
    "through from other ports, and output cells fed through assigns."};
