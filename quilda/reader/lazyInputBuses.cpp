// Wide input buses read without their bits. A bus of 2^20 bits of which a
// few are read costs the used bits and one prototype bit as ports and nets;
// the others are held as indexes (api->idleInputs). The ports and nets made
// take the places in the port list and the wire table that reading every
// bit would have given them, so the mapping sees what it always saw.
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "netlist/IdleInputBits.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"
#include "parser.h"
#include "text/QuildaReport.h"
#include "text/strUtil.h"
#include "text/strmap.h"

namespace {

// One template that lists module ports is enough; templates without such a list do not force the
// bits of a bus to be made.
bool anyBoundTemplate(const List<TemplateData>& templates)
{
    for (const TemplateData& t : templates) {
        if (!t.modulePorts.empty())
            return true;
    }
    return false;
}

// Settings that can treat one bit of a bus unlike the others: every bit is
// then made.
bool settingsSinglePortsOut(const QuildaApi& api)
{
    return !api.boundIos.empty() || !api.ioControls.empty() || !api.ioControlTemplates.empty() ||
           !api.supplyNetTemplates.empty() || !api.noSupplyNetTemplates.empty() || !api.addedBuffers.empty() ||
           !api.globalResetNames.empty() || !api.localClockPorts.empty() || api.clocks->count || api.resets->count ||
           api.sets->count || api.inoutData->count || api.inoutTypeData->count || anyBoundTemplate(api.ioTemplates) ||
           anyBoundTemplate(api.defaultIoTemplates);
}

// Both ends count and either may be the larger: [7:0] and [0:7] both give 8. The subtraction is
// done in 64 bits, so bounds far apart do not overflow.
std::int64_t widthOf(const LazyInputBus& bus)
{
    return (bus.left > bus.right ? std::int64_t(bus.left) - bus.right : std::int64_t(bus.right) - bus.left) + 1;
}

// Counts from 1; a count of 0 gives null, for a place with no port before it. The count must not
// exceed the length of the list.
CellPort* nodeAt(clist_io* list, std::uint32_t count)
{
    CellPort* p = nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
        p = p ? p->next : list->head;
    return p;
}

} // namespace

// An escaped name, a second dimension, a negative bound or a width below lazyInputBusWidth sends
// the declaration the ordinary way, bit by bit.
bool readsLazily(const CellPort* bus, unsigned direction)
{
    if (direction != CellPort::INPUT || !bus || !bus->name || bus->name[0] == '\\' || bus->dimensionCount != 1 ||
        !bus->arrayDims)
        return false;
    const std::int32_t left = bus->arrayDims[0][0];
    const std::int32_t right = bus->arrayDims[0][1];
    const std::int64_t width = (left > right ? std::int64_t(left) - right : std::int64_t(right) - left) + 1;
    return left >= 0 && right >= 0 && width >= lazyInputBusWidth;
}

// The bit name is taken apart, its bus part must equal busName, and its index must lie in the held
// range, ends included. The result points into lazyInputs and is good only until that vector grows
// or is cleared.
const LazyInputBus* lazyBusOf(QuildaApi* api, const char* busName, const char* name)
{
    std::string_view bus;
    std::int32_t index = 0;
    if (!busName || !name || !splitBitName(name, bus, index) || bus != busName)
        return nullptr;
    for (const LazyInputBus& lazy : readerState(api).lazyInputs) {
        if (lazy.bus == bus && index >= std::min(lazy.left, lazy.right) && index <= std::max(lazy.left, lazy.right))
            return &lazy;
    }
    return nullptr;
}

// The whole declared range must fit: against a bus held as [N:0], a declaration [N:4] is covered
// and [N+1:0] is not.
bool coveredByLazyBus(QuildaApi* api, const CellPort* bus)
{
    if (!bus || !bus->name || bus->dimensionCount != 1 || !bus->arrayDims)
        return false;
    const std::int32_t low = std::min(bus->arrayDims[0][0], bus->arrayDims[0][1]);
    const std::int32_t high = std::max(bus->arrayDims[0][0], bus->arrayDims[0][1]);
    for (const LazyInputBus& lazy : readerState(api).lazyInputs) {
        if (lazy.bus == bus->name && low >= std::min(lazy.left, lazy.right) && high <= std::max(lazy.left, lazy.right))
            return true;
    }
    return false;
}

// The caller must have checked the bus with readsLazily, since the name and the bounds are used
// without a test. The call has to come before the bus itself is added to lazyInputs, or it would
// find itself there.
void refuseLazyRedeclaration(QuildaApi* api, const CellPort* bus)
{
    const std::int32_t left = bus->arrayDims[0][0];
    const std::int32_t right = bus->arrayDims[0][1];
    const std::int32_t step = left > right ? -1 : 1;
    bool known = false;
    for (const CellPort* p = api->modulePorts->head; p && !known; p = p->next)
        known = p->busName && std::strcmp(p->busName, bus->name) == 0;
    for (const LazyInputBus& lazy : readerState(api).lazyInputs)
        known = known || lazy.bus == bus->name;
    // A name not yet in use ends here, which spares making and looking up a name for each bit of a
    // wide bus.
    if (!known)
        return;
    for (std::int32_t index = left;; index += step) {
        const std::string name = bitName(bus->name, index);
        if (api->findModulePort(name.c_str()) || lazyBusOf(api, bus->name, name.c_str()))
            fatalError(api, formatText("Error: Parsing | %u: Port '%s' is declared twice.\n", readerLine(api),
                                       name.c_str()));
        if (index == right)
            break;
    }
}

// Records how many keys each bucket of the wire table holds now, so that finishLazyInputBuses can
// later put the nets of the bus at that place. It must therefore run after the nets of the bits
// before the bus and before those of the bits behind it, and the number of buckets must stay the
// same until the end of the read.
void declareLazyBus(QuildaApi* api, LazyInputBus& bus, unsigned direction)
{
    const strmap* table = api->wireTable;
    bus.bucketCounts.resize(table->bucketCount);
    for (std::uint32_t b = 0; b < table->bucketCount; ++b)
        bus.bucketCounts[b] = table->buckets[b].count;
    // The full width is counted here, whatever number of bits become ports; finishLazyInputBuses
    // does not touch the count.
    api->inputCount += static_cast<std::uint32_t>(widthOf(bus));
    if (CellPort* node = api->findModuleNode(bus.bus.c_str())) {
        if (api->findDeclaredBus(node->name))
            node->isBus = 1;
        node->direction = direction;
    }
}

// Makes the held-back ports and nets once the netlist is read and the bits in use are known. A
// first pass marks the used bits by name; a second walks each bus in declaration order and makes
// or packs its bits. lazies must not change before the end, as the keys of the map are views of
// the names in it.
void finishLazyInputBuses(QuildaApi* api)
{
    std::vector<LazyInputBus>& lazies = readerState(api).lazyInputs;
    if (lazies.empty())
        return;
    // The bits used: those with a net, or named by an assign.
    std::unordered_map<std::string_view, std::vector<bool>> used;
    for (const LazyInputBus& lazy : lazies)
        used[lazy.bus].assign(static_cast<std::size_t>(widthOf(lazy)), false);
    const auto mark = [&](std::string_view name) {
        std::string_view bus;
        std::int32_t index = 0;
        if (!splitBitName(name, bus, index))
            return;
        const auto it = used.find(bus);
        if (it == used.end())
            return;
        for (const LazyInputBus& lazy : lazies) {
            if (lazy.bus != bus)
                continue;
            // Offset 0 is the lowest index, whichever way the bus runs: for [7:0] and [0:7] alike,
            // bit 3 is at offset 3.
            const std::int64_t at = std::int64_t(index) - std::min(lazy.left, lazy.right);
            if (at >= 0 && at < static_cast<std::int64_t>(it->second.size()))
                it->second[static_cast<std::size_t>(at)] = true;
        }
    };
    // sm_enum takes a callback that captures nothing, so mark travels through the data pointer.
    sm_enum(
        api->wireTable, [](const char* key, void*, void* data) { (*static_cast<decltype(mark)*>(data))(key); },
        const_cast<void*>(static_cast<const void*>(&mark)));
    for (const CellPort* a = api->assigns->head; a; a = a->next) {
        for (const char* net : {a->name, a->wireName}) {
            if (net)
                mark(net);
        }
    }
    const bool everyBit = settingsSinglePortsOut(*api);

    std::uint32_t inserted = 0; // ports of earlier lazy buses
    // Keys that earlier lazy buses put into each bucket; they shift the places recorded for the
    // later ones.
    std::vector<std::uint32_t> added(api->wireTable->bucketCount, 0);
    for (const LazyInputBus& lazy : lazies) {
        const std::int32_t low = std::min(lazy.left, lazy.right);
        const std::vector<bool>& isUsed = used[lazy.bus];
        const std::int32_t step = lazy.left > lazy.right ? -1 : 1;
        std::size_t idleCount = 0;
        for (bool u : isUsed)
            idleCount += u ? 0 : 1;
        // A single idle bit would become the prototype and leave nothing to pack. With five idle
        // bits one is made and four are packed.
        const bool pack = !everyBit && idleCount >= 2;
        IdleInputBus idle;
        idle.bus = lazy.bus;
        idle.left = lazy.left;
        idle.right = lazy.right;
        idle.low = low;
        bool prototypeSeen = false;
        if (pack)
            idle.packed.assign(isUsed.size(), false);

        // The bits made, in declaration order.
        CellPort* at = nodeAt(api->modulePorts, lazy.portsBefore + inserted);
        std::vector<std::vector<const char*>> placed(api->wireTable->bucketCount);
        for (std::int32_t index = lazy.left;; index += step) {
            const std::size_t offset = static_cast<std::size_t>(index - low);
            bool make = !pack || isUsed[offset];
            // The first idle bit in declaration order is made after all, as the prototype of those
            // that are packed.
            if (!make && !prototypeSeen) {
                prototypeSeen = true;
                idle.prototype = index;
                make = true;
            } else if (!make) {
                idle.packed[offset] = true;
                ++idle.packedCount;
            }
            if (make) {
                const std::string name = bitName(lazy.bus, index);
                CellPort* port = new CellPort();
                port->direction = CellPort::INPUT;
                port->role = CellPort::DATA;
                port->name = strCopy(name.c_str());
                port->wireName = strCopy(name.c_str());
                port->isBusBit = 1;
                port->busName = strCopy(lazy.bus.c_str());
                io_list_link_after(api->modulePorts, at, port);
                at = port;
                ++inserted;
                wireNamed(api, port->name);
                placed[sm_bucket_of(api->wireTable, port->name)].push_back(sm_stored_key(api->wireTable, port->name));
            }
            if (index == lazy.right)
                break;
        }
        // The keys go behind those the bucket held at the declaration, moved on by what earlier
        // buses added: 3 recorded and 2 added give place 5.
        for (std::uint32_t b = 0; b < placed.size(); ++b)
            added[b] += sm_place_keys(api->wireTable, b, lazy.bucketCounts[b] + added[b], placed[b]);
        if (pack) {
            idle.orderByName();
            api->idleInputs.buses.push_back(std::move(idle));
        }
    }
    ++api->modulePorts->removals; // ports went in between: the name index is rebuilt
    lazies.clear();
    // IO cells read before their port bits existed.
    for (CellInstance& io : api->ioElements)
        setIoDirection(api, io);
}
