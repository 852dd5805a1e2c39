// Input bus bits nothing reads, held as indexes through the mapping
// (netlist/IdleInputBits.h; the reader leaves them out): checked against
// their prototype after the flow, and turned back into objects for the
// writers that need them.
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "netlist/CellInstance.h"
#include "netlist/IdleInputBits.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"
#include "MappingFlow.h"
#include "mappingPasses.h"
#include "text/strmap.h"

namespace {

// The index of "bus[index]", written without leading zeros; false otherwise.
bool bitIndex(const CellPort& port, std::int32_t& index)
{
    std::string_view bus;
    return splitBitName(port.name, bus, index) && bus == port.busName && index >= 0;
}

void setText(CellPort* port, CellPort::Text field, const std::string& text)
{
    port->setText(field, text.c_str());
}

// Moves a cell's nets from one bit to another: from 3 to 5, ZK_I_d[3] becomes ZK_I_d[5].
// Unconnected pins stay so. The work string is a buffer passed in for reuse between calls.
void renamePins(clist_io* pins, std::int32_t from, std::int32_t to, std::string& work)
{
    for (CellPort* pin = pins->head; pin; pin = pin->next) {
        if (pin->wireName) {
            substituteBitIndex(pin->wireName, from, to, work);
            setText(pin, &CellPort::wireName, work);
        }
    }
}

} // namespace

namespace {

// The prototype's port and IO cell when the flow gave it only its input IO
// cell, whose names hold the bit's index: what a packed bit stands for.
bool plainPrototype(QuildaApi* api, const IdleInputBus& bus, CellInstance** ioOut)
{
    const std::string name = bitName(bus.bus, bus.prototype);
    const std::string index = "[" + std::to_string(bus.prototype) + "]";
    const CellPort* port = api->findModulePort(name.c_str());
    CellInstance* io = api->ioElements.getByName(ioCellName(String(name)));
    const wire* outside = findWire(api, name.c_str());
    // The port's net must lead to its IO cell and nowhere else. A driver or a second load means
    // the bit is tied to something that a copy by index would not reproduce.
    if (!port || port->direction != CellPort::INPUT || port->role == CellPort::CLOCK || !io ||
        io->direction != CellPort::INPUT || io->role == CellPort::CLOCK || io->name.find(index) == std::string::npos ||
        !outside || outside->driver || outside->loadCount != 1 || outside->loads[0] != io)
        return false;
    if (io->inputs->count != 1 || io->outputs->count != 1 || !io->outputs->head->wireName ||
        !io->inputs->head->wireName || name != io->inputs->head->wireName)
        return false;
    const wire* inside = findWire(api, io->outputs->head->wireName);
    // A load here, such as a control buffer, makes the bit more than a plain pad. The index must
    // be part of the net name, or the copies made by substitution would share one net.
    if (!inside || inside->driver != io || inside->loadCount != 0 ||
        std::string_view(io->outputs->head->wireName).find(index) == std::string_view::npos)
        return false;
    *ioOut = io;
    return true;
}

} // namespace

std::vector<const CellInstance*> idleInputPrototypes(QuildaApi* api)
{
    std::vector<const CellInstance*> ios;
    for (const IdleInputBus& bus : api->idleInputs.buses) {
        CellInstance* io = nullptr;
        // The return value is not needed: io stays null when the prototype fails. A place is kept
        // for it, so the result has the same indexes as the buses.
        plainPrototype(api, bus, &io);
        ios.push_back(io);
    }
    return ios;
}

void settleIdleInputBits(QuildaApi* api)
{
    if (!api || api->idleInputs.empty())
        return;
    // Each packed bit names one net, its IO cell's output.
    api->wireCount += api->idleInputs.count();
    materializeIdleInputsUnlessPlain(api);
}

void materializeIdleInputsUnlessPlain(QuildaApi* api)
{
    if (!api || api->idleInputs.empty())
        return;
    for (const CellInstance* io : idleInputPrototypes(api)) {
        if (!io) {
            // One bus that fails turns back all of them, since materializeIdleInputs empties the
            // whole set; no other bus needs a look after that.
            materializeIdleInputs(api);
            return;
        }
    }
}

namespace {

// The IO cell of the idle bit `to` made from its bus's prototype (bit
// `from`): a writer's lines made from the prototype's are checked with it.
CellInstance idleBitCell(const CellInstance& prototype, std::int32_t from, std::int32_t to)
{
    std::string work;
    CellInstance copy(prototype);
    substituteBitIndex(prototype.name, from, to, work);
    copy.name = String(work);
    renamePins(copy.inputs, from, to, work);
    renamePins(copy.outputs, from, to, work);
    return copy;
}

} // namespace

bool keepIdleInputsForLines(QuildaApi* api, const std::function<bool(std::size_t, const CellInstance&,
                                                                     const CellInstance*, std::int32_t)>& lines)
{
    materializeIdleInputsUnlessPlain(api);
    if (!api || api->idleInputs.empty())
        return false;
    // Idle bits still held at this point mean that all prototypes passed, so the pointers
    // dereferenced below are not null.
    const std::vector<const CellInstance*> prototypes = idleInputPrototypes(api);
    for (std::size_t b = 0; b < prototypes.size(); ++b) {
        const IdleInputBus& bus = api->idleInputs.buses[b];
        bool usable = true;
        if (bus.byName.empty()) {
            usable = lines(b, *prototypes[b], nullptr, 0);
        } else {
            const CellInstance first = idleBitCell(*prototypes[b], bus.prototype, bus.byName.front());
            usable = lines(b, *prototypes[b], &first, bus.byName.front());
        }
        // A single refusal gives up the indexes for all buses, so lines accepted for earlier buses
        // count no longer. False also covers an object with no idle bits; true promises the writer
        // that the bits are still held as indexes.
        if (!usable) {
            materializeIdleInputs(api);
            return false;
        }
    }
    return true;
}

void materializeIdleInputs(QuildaApi* api)
{
    if (!api || api->idleInputs.empty())
        return;
    IdleInputBits idle;
    // The set is taken out first, so the object holds no idle bits while they are rebuilt and a
    // second call returns at once.
    std::swap(idle, api->idleInputs);
    std::string work;
    for (const IdleInputBus& bus : idle.buses) {
        const std::string protoName = bitName(bus.bus, bus.prototype);
        CellPort* proto = api->findModulePort(protoName.c_str());
        CellInstance* protoIo = api->ioElements.getByName(ioCellName(String(protoName)));
        // The bus's run of ports, rebuilt in declaration order.
        CellPort* first = proto;
        while (first->prev && first->prev->busName && bus.bus == first->prev->busName)
            first = first->prev;
        // Null when the bus opens the port list; the first port is then linked with no
        // predecessor.
        CellPort* before = first->prev;
        std::unordered_map<std::int32_t, CellPort*> kept;
        std::vector<CellPort*> run;
        for (CellPort* p = first; p && p->busName && bus.bus == p->busName; p = p->next)
            run.push_back(p);
        for (CellPort* p : run) {
            std::int32_t index = 0;
            bitIndex(*p, index);
            kept[index] = p;
        }
        for (CellPort* p : run) { // unlinked, not destroyed
            (p->prev ? p->prev->next : api->modulePorts->head) = p->next;
            (p->next ? p->next->prev : api->modulePorts->tail) = p->prev;
            --api->modulePorts->count;
        }
        ++api->modulePorts->removals;
        CellPort* at = before;
        // For bits 7 down to 0 the step is -1, for 0 up to 3 it is 1. The end is tested after the
        // work, so a bus with left equal to right still gets its one bit.
        const std::int32_t step = bus.left > bus.right ? -1 : 1;
        for (std::int32_t index = bus.left;; index += step) {
            CellPort* port = nullptr;
            if (bus.isPacked(index)) {
                // A packed bit starts as a copy of the prototype's port and so takes its role and
                // direction; its name and its wire name change to the new index.
                port = new CellPort(*proto);
                substituteBitIndex(proto->name, bus.prototype, index, work);
                setText(port, &CellPort::name, work);
                setText(port, &CellPort::wireName, work);
                if (protoIo) {
                    api->ioElements.push_back(idleBitCell(*protoIo, bus.prototype, index));
                    addLutPortsToWireTable(api, &api->ioElements.back());
                } else {
                    wireNamed(api, port->name);
                }
            } else {
                // A bit that is not packed must have its port in the run, as an index absent from
                // the map would give null here.
                port = kept[index];
            }
            io_list_link_after(api->modulePorts, at, port);
            at = port;
            if (index == bus.right)
                break;
        }
    }
    // The new cells were appended bus by bus, so the order by name is restored once at the end.
    api->ioElements.sortByName();
}

const MappingPass settleIdleInputBitsPass = {
    "settleIdleInputBits", anyWorkingMode, nullptr, settleIdleInputBits,
    "Checks that each input bus bit nothing reads got only its input IO cell, as the bit it is held "
    "like did; otherwise the bits held as indexes become ports, nets and IO cells again."};
