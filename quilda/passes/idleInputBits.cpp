// Input bus bits nothing reads, held as indexes through the mapping
// (netlist/IdleInputBits.h): packed after the read, checked against their
// prototype after the flow, and turned back into objects for the writers
// that need them.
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

bool anyBoundTemplate(const List<TemplateData>& templates)
{
    for (const TemplateData& t : templates) {
        if (!t.modulePorts.empty())
            return true;
    }
    return false;
}

// Settings that can treat one bit of a bus unlike the others.
bool settingsSinglePortsOut(const QuildaApi& api)
{
    return !api.boundIos.empty() || !api.ioControls.empty() || !api.ioControlTemplates.empty() ||
           !api.supplyNetTemplates.empty() || !api.noSupplyNetTemplates.empty() || !api.addedBuffers.empty() ||
           !api.globalResetNames.empty() || !api.localClockPorts.empty() || api.clocks->count || api.resets->count ||
           api.sets->count || api.inoutData->count || api.inoutTypeData->count || anyBoundTemplate(api.ioTemplates) ||
           anyBoundTemplate(api.defaultIoTemplates);
}

// The index of "bus[index]", written without leading zeros; false otherwise.
bool bitIndex(const CellPort& port, std::int32_t& index)
{
    const std::size_t bus = std::strlen(port.busName);
    const char* name = port.name;
    const std::size_t size = std::strlen(name);
    if (size < bus + 3 || std::strncmp(name, port.busName, bus) != 0 || name[bus] != '[' || name[size - 1] != ']')
        return false;
    const char* digits = name + bus + 1;
    const char* end = name + size - 1;
    if (end - digits > 1 && digits[0] == '0')
        return false;
    const auto [at, error] = std::from_chars(digits, end, index);
    return error == std::errc() && at == end && index >= 0;
}

// The packed bits in the order of "...[index]..." names as text: a digit
// sorts before ']', so the longer numbers of a prefix come before it.
void orderByName(IdleInputBus& bus)
{
    const std::int64_t high = bus.low + static_cast<std::int64_t>(bus.packed.size()) - 1;
    bus.byName.reserve(bus.packedCount);
    auto visit = [&](auto&& self, std::int64_t value) -> void {
        if (value != 0) {
            for (int d = 0; d < 10 && value * 10 + d <= high; ++d)
                self(self, value * 10 + d);
        }
        if (bus.isPacked(value))
            bus.byName.push_back(static_cast<std::int32_t>(value));
    };
    for (int d = 0; d < 10 && d <= high; ++d)
        visit(visit, d);
}

void linkAfter(clist_io* list, CellPort* after, CellPort* port)
{
    port->prev = after;
    port->next = after ? after->next : list->head;
    if (port->next)
        port->next->prev = port;
    else
        list->tail = port;
    if (after)
        after->next = port;
    else
        list->head = port;
    ++list->count;
}

void setText(char*& field, const std::string& text)
{
    std::free(field);
    field = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(field, text.c_str(), text.size() + 1);
}

void renamePins(clist_io* pins, std::int32_t from, std::int32_t to, std::string& work)
{
    for (CellPort* pin = pins->head; pin; pin = pin->next) {
        if (pin->wireName) {
            substituteBitIndex(pin->wireName, from, to, work);
            setText(pin->wireName, work);
        }
    }
}

} // namespace

void packIdleInputBits(QuildaApi* api)
{
    if (!api || !api->wireTable || settingsSinglePortsOut(*api))
        return;
    std::unordered_set<std::string_view> assigned;
    for (const CellPort* a = api->assigns->head; a; a = a->next) {
        for (const char* net : {a->name, a->wireName}) {
            if (net)
                assigned.insert(net);
        }
    }
    // Names the IO cells and nets of a packed bit would take must be free.
    std::vector<std::string_view> generated;
    sm_enum(
        api->wireTable,
        [](const char* key, void*, void* data) {
            if (key && std::strstr(key, "ZK_"))
                static_cast<std::vector<std::string_view>*>(data)->emplace_back(key);
        },
        &generated);
    for (const CellInstanceList* list : {&api->elements, &api->macros, &api->ioElements}) {
        for (const CellInstance& e : *list) {
            if (e.name.find("ZK_") != std::string::npos)
                generated.emplace_back(e.name);
        }
    }
    auto idle = [&](const CellPort& p, std::int32_t& index) {
        if (p.direction != CellPort::INPUT || !p.isBusBit || !p.busName || !p.name || p.name[0] == '\\' ||
            !p.wireName || std::strcmp(p.wireName, p.name) != 0 || !bitIndex(p, index))
            return false;
        const wire* w = static_cast<const wire*>(sm_get(api->wireTable, p.name));
        return w && !w->driver && w->loadCount == 0 && !assigned.count(p.name);
    };

    IdleInputBits& bits = api->idleInputs;
    std::unordered_set<std::string> dropped; // names of the packed port bits
    for (CellPort* port = api->modulePorts->head; port;) {
        if (!port->isBusBit || !port->busName || port->direction != CellPort::INPUT) {
            port = port->next;
            continue;
        }
        const std::string busName(port->busName);
        CellPort* end = port;
        std::int64_t low = INT32_MAX, high = -1;
        std::vector<CellPort*> run;
        for (; end && end->busName && busName == end->busName; end = end->next)
            run.push_back(end);
        IdleInputBus bus;
        bus.bus = busName;
        std::vector<char> isIdle(run.size(), 0);
        bool usable = !bits.find(busName);
        for (std::size_t i = 0; i < run.size() && usable; ++i) {
            std::int32_t index = 0;
            if (!run[i]->name || !run[i]->busName || !bitIndex(*run[i], index)) {
                usable = false;
                break;
            }
            bus.declared.push_back(index);
            low = std::min<std::int64_t>(low, index);
            high = std::max<std::int64_t>(high, index);
            isIdle[i] = idle(*run[i], index);
        }
        const std::string open = busName + "[";
        for (std::string_view name : generated) {
            if (usable && name.find(open) != std::string_view::npos)
                usable = false;
        }
        std::size_t idleCount = 0;
        for (char c : isIdle)
            idleCount += c;
        if (!usable || idleCount < 2) {
            port = end;
            continue;
        }
        bus.low = static_cast<std::int32_t>(low);
        bus.packed.assign(static_cast<std::size_t>(high - low + 1), false);
        bool first = true;
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (!isIdle[i])
                continue;
            if (first) {
                bus.prototype = bus.declared[i];
                first = false;
                continue;
            }
            bus.packed[static_cast<std::size_t>(bus.declared[i] - low)] = true;
            ++bus.packedCount;
            dropped.emplace(run[i]->name);
            io_list_erase(api->modulePorts, run[i]);
        }
        orderByName(bus);
        bits.buses.push_back(std::move(bus));
        port = end;
    }
    if (dropped.empty())
        return;
    // The wire table without the packed bits' nets; the others keep their order.
    strmap* old = api->wireTable;
    strmap* kept = sm_new_wf(old->bucketCount, old->releaseValue, old->printEntry);
    struct Move
    {
        strmap* kept;
        const std::unordered_set<std::string>* dropped;
    } move{kept, &dropped};
    sm_enum(
        old,
        [](const char* key, void* value, void* data) {
            auto* m = static_cast<Move*>(data);
            if (m->dropped->count(key)) {
                wire* w = static_cast<wire*>(value);
                delete_wire(&w);
            } else {
                sm_put(m->kept, key, value);
            }
        },
        &move);
    old->releaseValue = nullptr;
    sm_delete(old);
    api->wireTable = kept;
}

namespace {

// The prototype's port and IO cell when the flow gave it only its input IO
// cell, whose names hold the bit's index: what a packed bit stands for.
bool plainPrototype(QuildaApi* api, const IdleInputBus& bus, CellInstance** ioOut)
{
    const std::string name = bus.bus + "[" + std::to_string(bus.prototype) + "]";
    const std::string index = "[" + std::to_string(bus.prototype) + "]";
    const CellPort* port = api->findModulePort(name.c_str());
    CellInstance* io = api->ioElements.getByName(ioCellName(String(name)));
    const wire* outside = findWire(api, name.c_str());
    if (!port || port->direction != CellPort::INPUT || port->role == CellPort::CLOCK || !io ||
        io->direction != CellPort::INPUT || io->role == CellPort::CLOCK || io->name.find(index) == std::string::npos ||
        !outside || outside->driver || outside->loadCount != 1 || outside->loads[0] != io)
        return false;
    if (io->inputs->count != 1 || io->outputs->count != 1 || !io->outputs->head->wireName ||
        !io->inputs->head->wireName || name != io->inputs->head->wireName)
        return false;
    const wire* inside = findWire(api, io->outputs->head->wireName);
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
    for (const CellInstance* io : idleInputPrototypes(api)) {
        if (!io) {
            materializeIdleInputs(api);
            return;
        }
    }
}

void materializeIdleInputs(QuildaApi* api)
{
    if (!api || api->idleInputs.empty())
        return;
    IdleInputBits idle;
    std::swap(idle, api->idleInputs);
    std::string work;
    for (const IdleInputBus& bus : idle.buses) {
        const std::string protoName = bus.bus + "[" + std::to_string(bus.prototype) + "]";
        CellPort* proto = api->findModulePort(protoName.c_str());
        CellInstance* protoIo = api->ioElements.getByName(ioCellName(String(protoName)));
        // The bus's run of ports, rebuilt in declaration order.
        CellPort* first = proto;
        while (first->prev && first->prev->busName && bus.bus == first->prev->busName)
            first = first->prev;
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
        for (std::int32_t index : bus.declared) {
            CellPort* port = nullptr;
            if (bus.isPacked(index)) {
                port = new CellPort(*proto);
                substituteBitIndex(proto->name, bus.prototype, index, work);
                setText(port->name, work);
                setText(port->wireName, work);
                if (protoIo) {
                    CellInstance copy(*protoIo);
                    substituteBitIndex(protoIo->name, bus.prototype, index, work);
                    copy.name = String(work);
                    renamePins(copy.inputs, bus.prototype, index, work);
                    renamePins(copy.outputs, bus.prototype, index, work);
                    api->ioElements.push_back(std::move(copy));
                    addLutPortsToWireTable(api, &api->ioElements.back());
                } else {
                    wireNamed(api, port->name);
                }
            } else {
                port = kept[index];
            }
            linkAfter(api->modulePorts, at, port);
            at = port;
        }
    }
    api->ioElements.sortByName();
}

const MappingPass settleIdleInputBitsPass = {
    "settleIdleInputBits", anyWorkingMode, nullptr, settleIdleInputBits,
    "Checks that each input bus bit nothing reads got only its input IO cell, as the bit it is held "
    "like did; otherwise the bits held as indexes become ports, nets and IO cells again."};
