#pragma once

// Input bus bits that nothing inside the module reads. Each such bit only
// gets its input IO cell, a copy of what the bus's first idle bit (the
// prototype, kept as real objects) gets with the bit's index in the names.
// They are held as indexes, not as ports, nets and cells: a wide input bus
// of which a few bits are used costs a few bytes per idle bit. The writers
// list them in place, each line made from the prototype's (IdleLine) in
// the order of the IO cell names (IdleIoCursor); where a prototype's line
// cannot stand for its bits, they are first turned back into objects
// (materializeIdleInputs, passes).

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/CellPort.h"

class CellInstance;
class CellPort;
class QuildaApi;

struct IdleInputBus
{
    std::string bus;              // the bus name: its bits are bus[i]
    std::int32_t prototype = 0;   // the idle bit kept as objects
    std::int32_t low = 0;         // the lowest index of the bus
    std::int32_t left = 0;        // the declared range [left:right]: bits in declaration order
    std::int32_t right = 0;
    std::vector<bool> packed;           // by index - low: held here, no objects
    std::vector<std::int32_t> byName;   // the packed bits in the order of their names as text
    std::uint32_t packedCount = 0;

    // Fills byName from packed.
    void orderByName();

    bool isPacked(std::int64_t index) const
    {
        const std::int64_t at = index - low;
        return at >= 0 && at < static_cast<std::int64_t>(packed.size()) && packed[static_cast<std::size_t>(at)];
    }
};

struct IdleInputBits
{
    std::vector<IdleInputBus> buses;

    bool empty() const { return buses.empty(); }
    std::uint32_t count() const;
    // The bus whose name is that, or null.
    const IdleInputBus* find(std::string_view bus) const;
    // Whether the name is "<prefix><bus>[<packed index>]" for one of the
    // buses (prefix "" for the port bits, "ZK_I_" for their nets).
    bool holdsName(std::string_view name, std::string_view prefix) const;
};

// Builds text with "[from]" (its last occurrence) replaced by "[to]".
// "bus[index]" split, the index written without leading zeros; false for
// other names.
bool splitBitName(std::string_view name, std::string_view& bus, std::int32_t& index);
// "bus[index]".
std::string bitName(std::string_view bus, std::int32_t index);
void substituteBitIndex(std::string_view text, std::int32_t from, std::int32_t to, std::string& out);

// The packed bits of all buses in the order of their IO cell names, merged.
class IdleIoCursor
{
public:
    // `prototypes[b]` is the IO cell of bus b's prototype; the names are its
    // name with the index replaced.
    IdleIoCursor(const IdleInputBits& idle, std::vector<const CellInstance*> prototypes);
    bool atEnd() const { return m_current < 0; }
    // The current bit's IO cell name, its bus and index.
    std::string_view name() const { return std::string_view(m_heads[bus()].data(), m_lengths[bus()]); }
    std::size_t bus() const { return static_cast<std::size_t>(m_current); }
    std::int32_t index() const;
    void next();

private:
    void pick();
    void head(std::size_t bus);
    const IdleInputBits& m_idle;
    std::vector<const CellInstance*> m_prototypes;
    std::vector<std::size_t> m_positions; // per bus: next position in byName
    std::vector<std::string> m_heads;     // per bus: the name at that position (a buffer: m_lengths)
    std::vector<std::size_t> m_lengths;
    std::vector<std::pair<std::string, std::string>> m_around; // per bus: the name around "[index]"
    long m_current = -1;
};

// A line written for an idle bit, made from the line written for its bus's
// prototype: that line cut at each "[prototype index]", the bit's index put
// in the cuts.
class IdleLine
{
public:
    // Cuts the prototype's line; usable when it holds `expected` indexes.
    bool cut(std::string_view line, std::int32_t prototype, std::size_t expected);
    // Cuts the prototype's line; usable when, with `index` put in, it is
    // `sample`: the line written for that bit from its own names.
    bool cut(std::string_view line, std::int32_t prototype, std::string_view sample, std::int32_t index);
    bool usable() const { return !m_pieces.empty(); }
    void append(std::string& out, std::int32_t index) const;

private:
    void split(std::string_view line, std::int32_t prototype);
    std::vector<std::string> m_pieces; // empty: not usable
};

// Visits the IO cells of a list sorted by name with the idle bits in their
// places: cell(io) for an IO cell, idle(cursor) for the cursor's bit.
template <typename List, typename Cell, typename Idle>
void forEachIoCell(List& ios, IdleIoCursor& cursor, Cell cell, Idle idle)
{
    for (auto& io : ios) {
        for (; !cursor.atEnd() && cursor.name() < std::string_view(io.name); cursor.next())
            idle(cursor);
        cell(io);
    }
    for (; !cursor.atEnd(); cursor.next())
        idle(cursor);
}

// Visits the module ports in list order with the packed bits in their place:
// fn(port, name), where a packed bit is given with its bus's prototype port.
template <typename Fn>
void forEachPortBit(const IdleInputBits& idle, const CellPort* head, Fn fn)
{
    std::string name;
    for (const CellPort* port = head; port;) {
        const IdleInputBus* bus = port->busName && !idle.empty() ? idle.find(port->busName) : nullptr;
        if (!bus) {
            fn(port, port->name);
            port = port->next;
            continue;
        }
        // The bus's ports are one run of the list, in declaration order.
        const CellPort* prototype = nullptr;
        for (const CellPort* p = port; p && p->busName && bus->bus == p->busName; p = p->next) {
            name.assign(bus->bus).append("[").append(std::to_string(bus->prototype)).append("]");
            if (p->name && name == p->name)
                prototype = p;
        }
        const std::int32_t step = bus->left > bus->right ? -1 : 1;
        name.assign(bus->bus).append("[");
        const std::size_t open = name.size();
        char digits[16];
        for (std::int32_t index = bus->left;; index += step) {
            if (bus->isPacked(index)) {
                name.resize(open);
                name.append(digits, std::to_chars(digits, digits + sizeof digits, index).ptr);
                name += ']';
                fn(prototype, name.c_str());
            } else {
                fn(port, port->name);
                port = port->next;
            }
            if (index == bus->right)
                break;
        }
    }
}
