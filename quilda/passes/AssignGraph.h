#pragma once

// The assign statements of a netlist as a graph over net names: every
// assigned bit is an edge from its source net (the entry's wire) to its
// destination (the entry's name). Built once from the mapper's assign list,
// which does not change after the netlist is read, so that the walks cost
// the size of the group they find instead of a scan of all assigns per step.
// The graph refers to the names of the list: the list outlives it.
//
// Names are numbered once; the walks run over the numbers, marking what
// they met in one array reused by every walk, so that a walk allocates
// nothing but its result.
//
// During a mapping run the mapper object holds the run's graph
// (QuildaApi::assignGraph) and the walk functions of the passes use it;
// outside one they build a graph per call.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mappingPasses.h"
#include "text/StringList.h"
#include "text/clist_io.h"

class QuildaApi;
struct wire;

class AssignGraph
{
public:
    explicit AssignGraph(const clist_io* assigns);

    // Names that receive the net's value through chains of assigns.
    StringList forward(const String& name) const;
    // Names the net receives its value from, nearest first.
    StringList backward(const String& name) const;
    // forward() and backward() as views of the assign list's names. Every
    // view of the graph is a whole name: its data is NUL-terminated.
    std::vector<std::string_view> forwardViews(std::string_view name) const;
    std::vector<std::string_view> backwardViews(std::string_view name) const;
    // Every name joined to the net in either direction, breadth first; the
    // supply nets "VDD" and "GND" are members but are not walked through.
    StringList group(const String& name) const;
    // The members of group(name) as views of the assign list's names (each
    // ends where its name does); a net's group is walked once and kept.
    const std::vector<std::string_view>& groupViews(std::string_view name) const;
    // Whether group(name) holds the supply net "VDD" or "GND"; answered from
    // the connected parts of the graph, which are found once.
    bool groupHas(std::string_view name, std::string_view supply) const;
    // Calls visit(member, w) for the members of group(name), in order, with the member's wire in the mapper's wire
    // table (null without one), until it returns true; whether it did. A
    // member's wire is looked up until found and then kept: while a graph
    // lives, wires are added to the table but never removed.
    template <typename Visit>
    bool anyOfGroup(QuildaApi* api, std::string_view name, Visit visit) const
    {
        for (std::uint32_t id : groupNodes(name)) {
            if (visit(m_nodes[id].name, wireOf(api, id)))
                return true;
        }
        return false;
    }
    // The members of forward(name) as node numbers, their names and wires
    // (as anyOfGroup finds them).
    std::vector<std::uint32_t> forwardNodes(std::string_view name) const;
    std::string_view nameOf(std::uint32_t node) const { return m_nodes[node].name; }
    wire* wireOf(QuildaApi* api, std::uint32_t node) const;
    // Whether any assign names "VDD" or "GND"; without one, no group holds them.
    bool mentionsSupply() const { return m_vdd != noNode || m_gnd != noNode; }
    // Whether the net takes part in any assign.
    bool has(std::string_view name) const { return node(name) != noNode; }

    // The graph of the current mapping run of the mapper object, else a new
    // one (owned by `local`).
    static const AssignGraph& of(QuildaApi* api, std::unique_ptr<AssignGraph>& local);

private:
    static constexpr std::uint32_t noNode = UINT32_MAX;
    static constexpr std::uint32_t noPart = UINT32_MAX;
    // One name of the graph: its entries as name and as wire (ranges of
    // m_positions, ascending), and its connected part once parts() ran.
    struct Node
    {
        std::string_view name;
        std::uint32_t named = 0, namedCount = 0;
        std::uint32_t fed = 0, fedCount = 0;
        mutable std::uint32_t part = noPart;
        mutable std::uint32_t group = noPart; // index in m_groups once walked
        mutable wire* found = nullptr;        // the wire of the name once looked up
    };
    // One entry of the assign list: its name and wire nodes.
    struct Entry
    {
        std::uint32_t name = noNode, wire = noNode;
    };

    std::vector<Entry> m_entries;
    std::vector<Node> m_nodes;
    std::unordered_map<std::string_view, std::uint32_t> m_ids;
    std::vector<std::uint32_t> m_positions;
    std::uint32_t m_vdd = noNode, m_gnd = noNode;

    std::uint32_t node(std::string_view name) const;
    std::uint32_t intern(std::string_view name);
    bool isSupply(std::uint32_t id) const { return id == m_vdd || id == m_gnd; }
    // A new walk: every node unmarked.
    void newWalk() const;
    // Marks the node for this walk; false when it was marked already.
    bool mark(std::uint32_t id) const;
    // The nodes of a walk in either direction, in order, the start first.
    const std::vector<std::uint32_t>& walk(std::uint32_t start, bool forward) const;
    // The names of a walk, without the start.
    std::vector<std::string_view> walkViews(std::string_view name, bool forward) const;
    // The nodes of group(name), in order.
    const std::vector<std::uint32_t>& groupNodes(std::string_view name) const;

    mutable std::vector<std::uint32_t> m_marks;
    mutable std::uint32_t m_walk = 0;
    mutable std::vector<std::uint32_t> m_queue;

    // Per connected part (without the supply nets) whether it touches VDD
    // (bit 1) or GND (bit 2); the part of a name is kept in its node.
    mutable std::unique_ptr<std::vector<unsigned char>> m_supplies;
    // Kept groups, as nodes and as names; a deque, so that a group handed
    // out stays where it is.
    struct Group
    {
        std::vector<std::uint32_t> nodes;
        std::vector<std::string_view> names;
    };
    mutable std::deque<Group> m_groups;
    // The group walked from the node, null when it has none.
    const Group* groupOf(std::uint32_t start) const;
    const std::vector<unsigned char>& supplies() const;
};

// Calls visit(member, w) for the members of the net's assign group and then
// for the net itself, with their wires (null without one), until it returns
// true; whether it did.
template <typename Visit>
bool anyInGroupWithSelf(QuildaApi* api, const char* name, Visit visit)
{
    std::unique_ptr<AssignGraph> local;
    if (AssignGraph::of(api, local).anyOfGroup(api, name, visit))
        return true;
    return visit(std::string_view(name), findWire(api, name));
}
