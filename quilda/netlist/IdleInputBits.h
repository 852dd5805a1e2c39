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

#include <algorithm>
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
    // Visits the bits whose names sort before `limit` (all of them when
    // null) and moves past them: fn(bus, index).
    template <typename Fn>
    void takeBefore(const std::string_view* limit, Fn fn);
    // The same in runs of bits of one bus, at most runLength long:
    // fn(bus, indexes, count).
    template <typename Fn>
    void takeRunsBefore(const std::string_view* limit, Fn fn);
    static constexpr std::size_t runLength = 2048;

private:
    void pick();
    void head(std::size_t bus);
    // The first position from the current one of bus b whose name does not
    // sort before limit.
    std::size_t boundOf(std::size_t bus, std::string_view limit);
    void moveTo(std::size_t bus, std::size_t position);
    const IdleInputBits& m_idle;
    std::vector<const CellInstance*> m_prototypes;
    std::vector<std::size_t> m_positions; // per bus: next position in byName
    std::vector<std::string> m_heads;     // per bus: the name at that position (a buffer: m_lengths)
    std::vector<std::size_t> m_lengths;
    std::vector<std::pair<std::string, std::string>> m_around; // per bus: the name around "[index]"
    long m_current = -1;
    std::string m_probe; // a work buffer of boundOf
};

template <typename Fn>
void IdleIoCursor::takeRunsBefore(const std::string_view* limit, Fn fn)
{
    if (m_idle.buses.size() != 1) { // merged bit by bit
        for (; !atEnd() && (!limit || name() < *limit); next()) {
            const std::int32_t bit = index();
            fn(bus(), &bit, std::size_t(1));
        }
        return;
    }
    if (atEnd())
        return;
    const std::vector<std::int32_t>& byName = m_idle.buses[0].byName;
    const std::size_t end = limit ? boundOf(0, *limit) : byName.size();
    for (std::size_t at = m_positions[0]; at < end; at += runLength)
        fn(std::size_t(0), byName.data() + at, std::min(runLength, end - at));
    moveTo(0, end);
}

template <typename Fn>
void IdleIoCursor::takeBefore(const std::string_view* limit, Fn fn)
{
    takeRunsBefore(limit, [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k)
            fn(bus, indexes[k]);
    });
}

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
    bool usable() const { return !m_ends.empty(); }
    void append(std::string& out, std::int32_t index) const { append(out, &index, 1); }
    // The lines of `count` bits, one after the other.
    void append(std::string& out, const std::int32_t* indexes, std::size_t count) const;

private:
    void split(std::string_view line, std::int32_t prototype);
    static constexpr std::size_t slack = 16; // pieces are copied in blocks of that size
    std::string m_text;              // the pieces one after the other, then `slack` bytes
    std::vector<std::size_t> m_ends; // where each piece ends in m_text; empty: not usable
};

// Visits the IO cells of a list sorted by name with the idle bits in their
// places: cell(io) for an IO cell, idle(bus, indexes, count) for a run of
// idle bits.
template <typename List, typename Cell, typename Idle>
void forEachIoCell(List& ios, IdleIoCursor& cursor, Cell cell, Idle idle)
{
    for (auto& io : ios) {
        const std::string_view name(io.name);
        cursor.takeRunsBefore(&name, idle);
        cell(io);
    }
    cursor.takeRunsBefore(nullptr, idle);
}

// Visits the module ports in list order with the packed bits in their place:
// fn(port, bus, indexes, count), where a run of packed bits (at most
// IdleIoCursor::runLength) is given with its bus's prototype port, its
// bus's number in `idle` and its indexes; a port of the list with bus -1
// and count 1.
template <typename Fn>
void forEachPortOrIdleRun(const IdleInputBits& idle, const CellPort* head, Fn fn)
{
    std::string name;
    std::vector<std::int32_t> run;
    for (const CellPort* port = head; port;) {
        const IdleInputBus* bus = port->busName && !idle.empty() ? idle.find(port->busName) : nullptr;
        if (!bus) {
            fn(port, -1L, nullptr, std::size_t(1));
            port = port->next;
            continue;
        }
        const long number = static_cast<long>(bus - idle.buses.data());
        // The bus's ports are one run of the list, in declaration order.
        const CellPort* prototype = nullptr;
        name.assign(bus->bus).append("[").append(std::to_string(bus->prototype)).append("]");
        for (const CellPort* p = port; p && p->busName && bus->bus == p->busName; p = p->next) {
            if (p->name && name == p->name)
                prototype = p;
        }
        const auto flush = [&] {
            if (!run.empty())
                fn(prototype, number, run.data(), run.size());
            run.clear();
        };
        const std::int32_t step = bus->left > bus->right ? -1 : 1;
        for (std::int32_t index = bus->left;; index += step) {
            if (bus->isPacked(index)) {
                run.push_back(index);
                if (run.size() == IdleIoCursor::runLength)
                    flush();
            } else {
                flush();
                fn(port, -1L, nullptr, std::size_t(1));
                port = port->next;
            }
            if (index == bus->right)
                break;
        }
        flush();
    }
}

// The same bit by bit: fn(port, bus, index), index 0 for a port of the list.
template <typename Fn>
void forEachPortOrIdleBit(const IdleInputBits& idle, const CellPort* head, Fn fn)
{
    forEachPortOrIdleRun(idle, head, [&](const CellPort* port, long bus, const std::int32_t* indexes, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k)
            fn(port, bus, indexes ? indexes[k] : 0);
    });
}
