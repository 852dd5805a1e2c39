#pragma once

// The assign statements of a netlist as a graph over net names: every
// assigned bit is an edge from its source net (the entry's wire) to its
// destination (the entry's name). Built once from the mapper's assign list,
// which does not change after the netlist is read, so that the walks cost
// the size of the group they find instead of a scan of all assigns per step.
// The graph refers to the names of the list: the list outlives it.
//
// While a mapping run holds a Scope, the walk functions of the passes use
// that run's graph; outside one they build a graph per call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/StringList.h"
#include "text/clist_io.h"

class QuildaApi;

class AssignGraph
{
public:
    explicit AssignGraph(const clist_io* assigns);

    // Names that receive the net's value through chains of assigns.
    StringList forward(const String& name) const;
    // Names the net receives its value from, nearest first.
    StringList backward(const String& name) const;
    // Every name joined to the net in either direction, breadth first; the
    // supply nets "VDD" and "GND" are members but are not walked through.
    StringList group(const String& name) const;
    // The members of group(name) as views of the assign list's names (each
    // ends where its name does); a net's group is walked once and kept.
    const std::vector<std::string_view>& groupViews(const String& name) const;
    // Whether group(name) holds the supply net "VDD" or "GND"; answered from
    // the connected parts of the graph, which are found once.
    bool groupHas(std::string_view name, std::string_view supply) const;
    // Whether any assign names "VDD" or "GND"; without one, no group holds them.
    bool mentionsSupply() const { return m_nodes.count("VDD") || m_nodes.count("GND"); }

    // The graph of the current mapping run of the mapper object, else a new
    // one (owned by `local`).
    static const AssignGraph& of(QuildaApi* api, std::unique_ptr<AssignGraph>& local);

    // Makes the graph the one of the mapper object's run until destroyed.
    class Scope
    {
    public:
        Scope(QuildaApi* api, const AssignGraph& graph);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QuildaApi* m_previousApi;
        const AssignGraph* m_previousGraph;
    };

private:
    static constexpr std::uint32_t noPart = UINT32_MAX;
    // One name of the graph: its entries as name and as wire (ranges of
    // m_positions, ascending), and its connected part once parts() ran.
    struct Node
    {
        std::uint32_t named = 0, namedCount = 0;
        std::uint32_t fed = 0, fedCount = 0;
        mutable std::uint32_t part = noPart;
    };
    // A range of entry positions.
    struct Positions
    {
        const std::uint32_t* first = nullptr;
        std::size_t count = 0;
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return first + count; }
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        std::uint32_t operator[](std::size_t i) const { return first[i]; }
    };

    // Entries by position in the assign list: (name, wire).
    std::vector<std::pair<std::string_view, std::string_view>> m_entries;
    std::unordered_map<std::string_view, Node> m_nodes;
    std::vector<std::uint32_t> m_positions;

    // The entries with that name (byName) or with that wire.
    Positions positions(std::string_view key, bool byName) const;
    StringList walk(const String& name, bool forward) const;

    // Per connected part (without the supply nets) whether it touches VDD
    // (bit 1) or GND (bit 2); the part of a name is kept in its node.
    mutable std::unique_ptr<std::vector<unsigned char>> m_supplies;
    mutable std::unordered_map<std::string, std::vector<std::string_view>> m_groups;
    const std::vector<unsigned char>& supplies() const;
};
