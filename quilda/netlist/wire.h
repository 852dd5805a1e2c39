#pragma once

// One net of the netlist: a name, at most one driving element and the
// elements whose inputs it feeds. Every wire lives in the wire table of the
// mapper object (a strmap keyed by the wire's name). The ports of the
// elements are the primary record of a connection (their wireName); the
// wire side is rebuilt from them by the wire-table helpers below.
//
// Call the operations through the wire: w->connectLoad(w, element, port).

#include <cstdint>
#include <cstdio>
#include <unordered_set>

#include "text/String.h"

class CellInstance;
class CellPort;
class QuildaApi;
class TextPool;

struct wire
{
    char* name;                 // owned; the key of the wire in the table
    CellInstance* driver;       // not owned; null without driver
    CellInstance** loads;       // not owned
    std::uint32_t loadCount;
    std::uint32_t loadCapacity; // capacity of both load tables, in entries
    float growthFactor;         // full tables grow by this factor
    std::int32_t driverPort;    // index of the driving port in the driver's outputs
    std::int32_t* loadPorts;    // per load: index of its input port in its inputs
    void* loadKeys;             // owned; index of a wire with many loads ((load, port) set, positions, holes), else null

    // The operations, called as w->op(w, ...); they take no room in the wire.
    void set_name(wire* self, const char* name);
    void rename(wire* self, const char* name);
    int setDriver(wire* self, CellInstance* element);
    void unsetDriver(wire* self);
    int connectLoad(wire* self, CellInstance* element, CellPort* port);
    int disconnectLoad(wire* self, CellInstance* element, CellPort* port);
};

// The wire comes in one block with its first load tables (loadPorts right
// after loads) and name; release it with delete_wire only.
wire* create_wire();
void set_name_wire(wire* w, const char* name);
void rename_wire(wire* w, const char* name);
int setDriver_wire(wire* w, CellInstance* element);
void unsetDriver_wire(wire* w);
// 1 when something was added (or already stood for the port), 0 when the
// load was refused: a null element, a port on another wire, a duplicate.
int connectLoad_wire(wire* w, CellInstance* element, CellPort* port);
int disconnectLoad_wire(wire* w, CellInstance* element, CellPort* port);
// Removes every load entry of the elements in the set, in one pass that
// keeps the order of the others; the number of entries removed.
std::uint32_t disconnectLoads_wire(wire* w, const std::unordered_set<const CellInstance*>& elements);

// Held removal, for many loads leaving one wire in turn (a clock as its
// flip-flops are joined): the element's entries (only the port's when one is
// given) become holes, a null load with port -1, found through a position
// index instead of a walk, and nothing moves until compactLoads_wire. Only
// wires with many loads hold removals: -1 tells the caller to remove the
// load at once. Readers of a wire with holes skip null loads or compact it
// first. 1 when something was removed, else 0.
int holdLoadRemoval_wire(wire* w, CellInstance* element, CellPort* port);
std::uint32_t loadHoles_wire(const wire* w);
// Closes the holes, keeping the order of the other entries.
void compactLoads_wire(wire* w);

void delete_wire(wire** w);
wire* share_wire(wire* w);
wire* copy_wire(const wire* w);

inline void wire::set_name(wire* self, const char* name)
{
    set_name_wire(self, name);
}
inline void wire::rename(wire* self, const char* name)
{
    rename_wire(self, name);
}
inline int wire::setDriver(wire* self, CellInstance* element)
{
    return setDriver_wire(self, element);
}
inline void wire::unsetDriver(wire* self)
{
    unsetDriver_wire(self);
}
inline int wire::connectLoad(wire* self, CellInstance* element, CellPort* port)
{
    return connectLoad_wire(self, element, port);
}
inline int wire::disconnectLoad(wire* self, CellInstance* element, CellPort* port)
{
    return disconnectLoad_wire(self, element, port);
}

// strmap callbacks of the wire table.
void sm_del_wire(void** value);
void sm_print_wire(const char* key, void* value, FILE* stream);

// Sets the port's wire name to a copy of `name` (null clears it); the wire
// table is not touched.
void setPortWire(CellPort* port, const char* name);
inline void setPortWire(CellPort* port, const String& name)
{
    setPortWire(port, name.c_str());
}
// The same with the pool's copy of the name.
void setPortWire(TextPool& pool, CellPort* port, const char* name);
inline void setPortWire(TextPool& pool, CellPort* port, const String& name)
{
    setPortWire(pool, port, name.c_str());
}

// Wire-table helpers on the wire table of the given mapper object.
// The wire of that name in the table, created and entered when missing;
// null without a table or a name.
wire* wireNamed(QuildaApi* api, const char* name);
void addLutPortsToWireTable(QuildaApi* api, CellInstance* element);
// Reconnects a port of the element to the wire of the given wire's name; the
// wire object passed stays the caller's (only its name is used).
void connectWireToPin(QuildaApi* api, CellInstance* element, CellPort* port, wire* w);
void connectWireToPinByName(QuildaApi* api, CellInstance* element, const char* pinName, const char* wireName);
void removeLutFromWireTable(QuildaApi* api, CellInstance* element);
String getAliasForLutPin(QuildaApi* api, const String& pinName);
