#include "wire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CellInstance.h"
#include "text/QuildaAlloc.h"
#include "text/TextPool.h"
#include "text/clist_io.h"
#include "quilda_api.h"
#include "text/strUtil.h"
#include "text/strmap.h"

namespace {

const std::uint32_t initialLoadCapacity = 10;

// Wires with many loads (a clock, a reset) keep a set of their (load, port)
// entries, so that the duplicate check of each new load does not walk them.
const std::uint32_t loadKeysFrom = 64;

struct LoadKey
{
    const CellInstance* element;
    std::int32_t port;
    bool operator==(const LoadKey& other) const { return element == other.element && port == other.port; }
};

// The (load, port) entries of a wire with many loads, in one open-addressed
// table (linear probing; an erase shifts the entries behind it back), so
// that an entry costs its 16 bytes and no allocation. A null load marks a
// free slot and is never a member.
class LoadKeys
{
public:
    std::size_t count(const LoadKey& key) const { return key.element && m_slots[slotOf(key)].element ? 1 : 0; }

    void insert(const LoadKey& key)
    {
        if (!key.element)
            return;
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            grow();
        LoadKey& slot = m_slots[slotOf(key)];
        if (slot.element)
            return;
        slot = key;
        ++m_size;
    }

    void erase(const LoadKey& key)
    {
        if (!key.element)
            return;
        std::size_t i = slotOf(key);
        if (!m_slots[i].element)
            return;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t j = (i + 1) & mask; m_slots[j].element; j = (j + 1) & mask) {
            const std::size_t home = homeOf(m_slots[j]);
            // The entry at j stays when its home lies cyclically in (i, j].
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            m_slots[i] = m_slots[j];
            i = j;
        }
        m_slots[i] = LoadKey{nullptr, 0};
        --m_size;
    }

private:
    std::size_t homeOf(const LoadKey& key) const
    {
        const std::uint64_t h =
            (reinterpret_cast<std::uintptr_t>(key.element) ^ (std::uint64_t(std::uint32_t(key.port)) << 40)) *
            0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & (m_slots.size() - 1);
    }

    // The slot of the key, or the free slot where it would go.
    std::size_t slotOf(const LoadKey& key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = homeOf(key);
        while (m_slots[i].element && !(m_slots[i] == key))
            i = (i + 1) & mask;
        return i;
    }

    void grow()
    {
        std::vector<LoadKey> old(m_slots.size() * 2, LoadKey{nullptr, 0});
        old.swap(m_slots);
        for (const LoadKey& key : old) {
            if (key.element)
                m_slots[slotOf(key)] = key;
        }
    }

    std::vector<LoadKey> m_slots = std::vector<LoadKey>(128, LoadKey{nullptr, 0}); // a power of two
    std::size_t m_size = 0;
};

// The index of a wire with many loads: its (load, port) entries and, once a
// held removal asked for them, the positions of each load. Held removals
// leave holes (null load, port -1) until the wire is compacted.
struct LoadIndex
{
    LoadKeys keys;
    std::unordered_multimap<const CellInstance*, std::uint32_t> positions;
    bool positioned = false; // positions hold every entry
    std::uint32_t holes = 0;

    void forgetPositions()
    {
        if (!positioned)
            return;
        positions.clear();
        positioned = false;
    }
};

LoadIndex* loadIndex(const wire* w)
{
    return static_cast<LoadIndex*>(w->loadKeys);
}

LoadKeys* loadKeys(const wire* w)
{
    LoadIndex* index = loadIndex(w);
    return index ? &index->keys : nullptr;
}

bool hasLoad(const wire* w, const CellInstance* element, std::int32_t port)
{
    if (const LoadKeys* keys = loadKeys(w))
        return keys->count({element, port}) > 0;
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (w->loads[i] == element && w->loadPorts[i] == port)
            return true;
    }
    return false;
}

// A wire is made in one block: the struct, room for its first load entries
// (the loads, then their ports) and its first name. Most wires keep one or
// two loads; when more come, both tables move to a block of their own (the
// loads, then their ports). loadCapacity grows by the growth factor whenever
// loadCapacity entries are taken; the block itself takes room in steps of
// half the entries held, up to loadCapacity, so that a wire of three loads
// does not hold room for ten. A new name is a copy of its own.
constexpr std::uint32_t blockLoadRoom = 2;

constexpr std::size_t tableBytes(std::uint32_t capacity)
{
    return capacity * (sizeof(CellInstance*) + sizeof(std::int32_t));
}
static_assert(sizeof(wire) % alignof(CellInstance*) == 0, "load table right after the wire");
constexpr std::size_t nameOffset = sizeof(wire) + tableBytes(blockLoadRoom);

CellInstance** blockLoads(wire* w)
{
    return reinterpret_cast<CellInstance**>(reinterpret_cast<char*>(w) + sizeof(wire));
}

char* blockName(wire* w)
{
    return reinterpret_cast<char*>(w) + nameOffset;
}

bool tablesInBlock(wire* w)
{
    return w->loads == blockLoads(w);
}

// Entries the tables hold now: the ports follow the loads' room.
std::uint32_t tableRoom(wire* w)
{
    return static_cast<std::uint32_t>(reinterpret_cast<char*>(w->loadPorts) - reinterpret_cast<char*>(w->loads)) /
           sizeof(CellInstance*);
}

// Moves both tables to a block of their own with room for `room` entries
// (at least the entries held); false (the wire left as it was) when no
// memory is left.
bool moveTables(wire* w, std::uint32_t room)
{
    const std::size_t loadBytes = w->loadCount * sizeof(CellInstance*);
    const std::size_t portBytes = w->loadCount * sizeof(std::int32_t);
    const std::size_t portsAt = reinterpret_cast<char*>(w->loadPorts) - reinterpret_cast<char*>(w->loads);
    char* block;
    const char* ports;
    if (tablesInBlock(w)) {
        block = static_cast<char*>(quildaTryAlloc(tableBytes(room)));
        if (!block)
            return false;
        std::memcpy(block, w->loads, loadBytes);
        ports = reinterpret_cast<const char*>(w->loadPorts);
    } else {
        block = static_cast<char*>(quildaTryRealloc(w->loads, tableBytes(room)));
        if (!block)
            return false;
        ports = block + portsAt;
    }
    std::memmove(block + room * sizeof(CellInstance*), ports, portBytes);
    w->loads = reinterpret_cast<CellInstance**>(block);
    w->loadPorts = reinterpret_cast<std::int32_t*>(block + room * sizeof(CellInstance*));
    return true;
}

wire* newWire(const char* name)
{
    const std::size_t nameBytes = name && *name ? std::strlen(name) + 1 : 1;
    wire* w = static_cast<wire*>(quildaAlloc(nameOffset + nameBytes));
    w->name = nullptr;
    w->driver = nullptr;
    w->loadCount = 0;
    w->loadCapacity = initialLoadCapacity;
    w->growthFactor = 2.5f;
    w->driverPort = 0;
    w->loads = blockLoads(w);
    w->loadPorts = reinterpret_cast<std::int32_t*>(w->loads + blockLoadRoom);
    w->loadKeys = nullptr;
    char* room = blockName(w);
    room[0] = '\0';
    if (nameBytes > 1) {
        std::memcpy(room, name, nameBytes);
        w->name = room;
    }
    return w;
}

void freeName(wire* w)
{
    if (w->name != blockName(w))
        std::free(w->name);
    w->name = nullptr;
}

// Appends one load entry, enlarging both tables when they are full.
int appendLoad(wire* w, CellInstance* element, std::int32_t port)
{
    if (w->loadCount >= tableRoom(w)) {
        std::uint32_t capacity = w->loadCapacity;
        if (w->loadCount >= capacity) {
            capacity = static_cast<std::uint32_t>(w->loadCapacity * w->growthFactor);
            if (capacity <= w->loadCapacity)
                capacity = w->loadCapacity + 1;
        }
        if (capacity <= blockLoadRoom)
            capacity = blockLoadRoom + 1;
        std::uint32_t room = w->loadCount + std::max<std::uint32_t>(w->loadCount / 2, 2);
        if (room > capacity)
            room = capacity;
        if (!moveTables(w, room)) {
            std::fputs("ERROR: Realloc failed", stderr);
            return 0;
        }
        w->loadCapacity = capacity;
    }
    w->loads[w->loadCount] = element;
    w->loadPorts[w->loadCount] = port;
    ++w->loadCount;
    if (LoadIndex* index = loadIndex(w)) {
        index->keys.insert({element, port});
        if (index->positioned)
            index->positions.emplace(element, w->loadCount - 1);
    } else if (w->loadCount >= loadKeysFrom) {
        index = new LoadIndex();
        for (std::uint32_t i = 0; i < w->loadCount; ++i)
            index->keys.insert({w->loads[i], w->loadPorts[i]});
        w->loadKeys = index;
    }
    return 1;
}

void removeLoadAt(wire* w, std::uint32_t index)
{
    if (LoadIndex* loadsIndex = loadIndex(w)) {
        loadsIndex->keys.erase({w->loads[index], w->loadPorts[index]});
        loadsIndex->forgetPositions();
    }
    for (std::uint32_t i = index + 1; i < w->loadCount; ++i) {
        w->loads[i - 1] = w->loads[i];
        w->loadPorts[i - 1] = w->loadPorts[i];
    }
    --w->loadCount;
}

bool portOfElement(CellInstance* element, CellPort* port)
{
    return io_list_has(element->inputs, port) || io_list_has(element->outputs, port);
}

} // namespace

wire* create_wire()
{
    return newWire(nullptr);
}

void set_name_wire(wire* w, const char* name)
{
    if (!w)
        return;
    char* copy = (name && *name) ? strCopy(name) : nullptr; // the name may be the wire's own
    freeName(w);
    w->name = copy;
}

void rename_wire(wire* w, const char* name)
{
    if (!w || !name)
        return;
    set_name_wire(w, name);
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (!w->loads[i] || w->loadPorts[i] < 0)
            continue;
        if (CellPort* port = io_list_get_at(w->loads[i]->inputs, static_cast<unsigned>(w->loadPorts[i])))
            setPortWire(port, name);
    }
    if (w->driver && w->driverPort >= 0) {
        if (CellPort* port = io_list_get_at(w->driver->outputs, static_cast<unsigned>(w->driverPort)))
            setPortWire(port, name);
    }
}

int setDriver_wire(wire* w, CellInstance* element)
{
    if (!element) {
        std::fprintf(stderr, "Warning: Unexpeted empty driver in wire %s.\n", w->name ? w->name : "");
        return w->driverPort;
    }
    w->driver = element;
    std::int32_t index = 0;
    for (CellPort* port = element->outputs->head; port; port = port->next, ++index) {
        if (strEqualToString(port->wireName, w->name, 1))
            break;
    }
    w->driverPort = index;
    return index;
}

void unsetDriver_wire(wire* w)
{
    w->driver = nullptr;
    w->driverPort = -1;
}

int connectLoad_wire(wire* w, CellInstance* element, CellPort* port)
{
    if (!element) {
        std::fputs("ERROR: Unexpeted empty load CellInstance.\n", stderr);
        return 0;
    }
    if (w->loadCount > 0 && !w->loadPorts) {
        std::fputs("ERROR: Unexpected empty connection list", stderr);
        return 0;
    }
    if (port) {
        if (!strEqualToString(port->wireName, w->name, 1))
            return 0;
        const int index = io_list_index_of(element->inputs, port);
        if (index < 0 || hasLoad(w, element, index))
            return 0;
        return appendLoad(w, element, index);
    }
    std::int32_t index = 0;
    for (CellPort* p = element->inputs->head; p; p = p->next, ++index) {
        if (!strEqualToString(p->wireName, w->name, 1))
            continue;
        if (hasLoad(w, element, index))
            return 0;
        if (!appendLoad(w, element, index))
            return 0;
    }
    return 1;
}

int disconnectLoad_wire(wire* w, CellInstance* element, CellPort* port)
{
    if (!element) {
        std::fputs("ERROR: Empty CellInstance to disconnect\n", stderr);
        return 0;
    }
    if (w->loadCount == 0)
        return 0;
    if (port) {
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            if (w->loads[i] != element || w->loadPorts[i] < 0)
                continue;
            if (io_list_get_at(element->inputs, static_cast<unsigned>(w->loadPorts[i])) == port) {
                removeLoadAt(w, i);
                return 1;
            }
        }
        return 0;
    }
    int removed = 0;
    for (std::uint32_t i = 0; i < w->loadCount;) {
        if (w->loads[i] == element) {
            removeLoadAt(w, i);
            removed = 1;
        } else {
            ++i;
        }
    }
    return removed;
}

std::uint32_t disconnectLoads_wire(wire* w, const std::unordered_set<const CellInstance*>& elements)
{
    if (!w || elements.empty())
        return 0;
    LoadKeys* keys = loadKeys(w);
    if (LoadIndex* index = loadIndex(w))
        index->forgetPositions();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (elements.count(w->loads[i])) {
            if (keys)
                keys->erase({w->loads[i], w->loadPorts[i]});
            continue;
        }
        w->loads[kept] = w->loads[i];
        w->loadPorts[kept] = w->loadPorts[i];
        ++kept;
    }
    const std::uint32_t removed = w->loadCount - kept;
    w->loadCount = kept;
    return removed;
}

int holdLoadRemoval_wire(wire* w, CellInstance* element, CellPort* port)
{
    LoadIndex* index = w ? loadIndex(w) : nullptr;
    if (!index || !element)
        return -1;
    if (!index->positioned) {
        for (std::uint32_t i = 0; i < w->loadCount; ++i) {
            if (w->loads[i])
                index->positions.emplace(w->loads[i], i);
        }
        index->positioned = true;
    }
    // The entries of one element on one wire are few; a port names one.
    std::uint32_t found[8];
    std::uint32_t count = 0;
    const auto range = index->positions.equal_range(element);
    for (auto it = range.first; it != range.second; ++it) {
        const std::uint32_t at = it->second;
        if (port && (w->loadPorts[at] < 0 ||
                     io_list_get_at(element->inputs, static_cast<unsigned>(w->loadPorts[at])) != port))
            continue;
        if (count == sizeof found / sizeof found[0])
            return -1;
        found[count++] = at;
        if (port)
            break;
    }
    if (count == 0)
        return 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t at = found[k];
        index->keys.erase({w->loads[at], w->loadPorts[at]});
        w->loads[at] = nullptr;
        w->loadPorts[at] = -1;
        ++index->holes;
    }
    for (auto it = range.first; it != range.second;) {
        if (w->loads[it->second])
            ++it;
        else
            it = index->positions.erase(it);
    }
    return 1;
}

std::uint32_t loadHoles_wire(const wire* w)
{
    const LoadIndex* index = w ? loadIndex(w) : nullptr;
    return index ? index->holes : 0;
}

void compactLoads_wire(wire* w)
{
    LoadIndex* index = w ? loadIndex(w) : nullptr;
    if (!index || index->holes == 0)
        return;
    index->forgetPositions();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (!w->loads[i])
            continue;
        w->loads[kept] = w->loads[i];
        w->loadPorts[kept] = w->loadPorts[i];
        ++kept;
    }
    w->loadCount = kept;
    index->holes = 0;
}

void delete_wire(wire** w)
{
    if (!w || !*w)
        return;
    freeName(*w);
    if (!tablesInBlock(*w))
        std::free((*w)->loads);
    delete loadIndex(*w);
    std::free(*w);
    *w = nullptr;
}

wire* share_wire(wire* w)
{
    return w;
}

wire* copy_wire(const wire* w)
{
    if (!w)
        return nullptr;
    wire* copy = newWire(w->name);
    copy->setDriver(copy, w->driver);
    copy->growthFactor = w->growthFactor;
    for (std::uint32_t i = 0; i < w->loadCount; ++i) {
        if (w->loads[i])
            copy->connectLoad(copy, w->loads[i], nullptr);
    }
    return copy;
}

void sm_del_wire(void** value)
{
    if (!value || !*value)
        return;
    wire* w = static_cast<wire*>(*value);
    delete_wire(&w);
    *value = nullptr;
}

void sm_print_wire(const char*, void* value, FILE* stream)
{
    if (!stream)
        stream = stdout;
    const wire* w = static_cast<const wire*>(value);
    if (!w)
        return;
    std::fprintf(stream, "Wire name :%23s\n", w->name ? w->name : "");
    std::fprintf(stream, "\tWire driver :%13s\n", w->driver ? w->driver->name.c_str() : "None");
    std::fprintf(stream, "\tWire load list :\n");
    if (w->loadCount == 0)
        std::fprintf(stream, "\t%26s\n", "None");
    for (std::uint32_t i = 0; i < w->loadCount; ++i)
        std::fprintf(stream, "\t%26s\n", w->loads[i] ? w->loads[i]->name.c_str() : "");
}

void setPortWire(TextPool& pool, CellPort* port, const char* name)
{
    if (port)
        port->setPooledText(&CellPort::wireName, pool.intern(name));
}

void setPortWire(CellPort* port, const char* name)
{
    if (!port)
        return;
    port->setText(&CellPort::wireName, name);
}

wire* wireNamed(QuildaApi* api, const char* name)
{
    if (!api || !api->wireTable || !name)
        return nullptr;
    return static_cast<wire*>(sm_get_or_make(api->wireTable, name, [](const char* key) -> void* { return newWire(key); }));
}

void addLutPortsToWireTable(QuildaApi* api, CellInstance* element)
{
    if (!api || !element || !api->wireTable)
        return;
    for (CellPort* port = element->inputs->head; port; port = port->next) {
        if (wire* w = wireNamed(api, port->wireName))
            w->connectLoad(w, element, port);
    }
    for (CellPort* port = element->outputs->head; port; port = port->next) {
        if (wire* w = wireNamed(api, port->wireName))
            w->setDriver(w, element);
    }
}

namespace {

// Steps 1 to 3 of reconnecting a port to the wire named `newName`.
void reconnectPort(QuildaApi* api, CellInstance* element, CellPort* port, const char* wireName)
{
    const std::string kept(wireName); // the name may live in a port rewritten below
    const char* newName = kept.c_str();
    const auto connect = [&](CellPort* p) {
        if (api)
            setPortWire(api->texts, p, newName);
        else
            setPortWire(p, newName);
    };
    if (port->wireName && api && api->wireTable) {
        if (wire* old = static_cast<wire*>(sm_get(api->wireTable, port->wireName))) {
            // By the side of the port: an element may drive and load one wire.
            if (io_list_has(element->outputs, port)) {
                if (old->driver == element)
                    old->unsetDriver(old);
            } else {
                old->disconnectLoad(old, element, port);
            }
            for (CellInstance& sub : element->subInstances) {
                if (CellPort* in = io_list_get_by_wire(sub.inputs, old->name))
                    connect(in);
                if (CellPort* out = io_list_get_by_wire(sub.outputs, old->name))
                    connect(out);
            }
            // The inner copies of a joined element follow its pins, on the
            // side of the port (an inner input may share the net of the
            // register output).
            const bool output = io_list_has(element->outputs, port);
            for (CellInstance& inner : element->components) {
                for (CellPort* p = (output ? inner.outputs : inner.inputs)->head; p; p = p->next) {
                    if (p->wireName && std::strcmp(p->wireName, old->name) == 0)
                        connect(p);
                }
            }
        }
    }
    connect(port);
    addLutPortsToWireTable(api, element);
}

} // namespace

void connectWireToPin(QuildaApi* api, CellInstance* element, CellPort* port, wire* w)
{
    if (!element || !port || !w || !w->name || !portOfElement(element, port))
        return;
    reconnectPort(api, element, port, w->name);
}

void connectWireToPinByName(QuildaApi* api, CellInstance* element, const char* pinName, const char* wireName)
{
    if (!element || !pinName || !wireName || !api || !api->wireTable)
        return;
    wireNamed(api, wireName);
    CellPort* port = io_list_get_by_name(element->inputs, pinName);
    if (!port)
        port = io_list_get_by_name(element->outputs, pinName);
    if (!port)
        return;
    reconnectPort(api, element, port, wireName);
}

void removeLutFromWireTable(QuildaApi* api, CellInstance* element)
{
    if (!api || !element || !api->wireTable)
        return;
    for (CellPort* port = element->inputs->head; port; port = port->next) {
        if (!port->wireName)
            continue;
        if (wire* w = static_cast<wire*>(sm_get(api->wireTable, port->wireName)))
            w->disconnectLoad(w, element, port);
    }
    for (CellPort* port = element->outputs->head; port; port = port->next) {
        if (!port->wireName)
            continue;
        if (wire* w = static_cast<wire*>(sm_get(api->wireTable, port->wireName)))
            w->unsetDriver(w);
    }
}

String getAliasForLutPin(QuildaApi* api, const String& pinName)
{
    if (!api)
        return String();
    for (const auto& pair : api->lutPinAliases) {
        if (pair.first == pinName)
            return pair.second;
    }
    return String();
}
