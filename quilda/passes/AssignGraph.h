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

#include "StringList.h"
#include "clist_io.h"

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
    bool groupHas(const String& name, const String& supply) const;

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
    using Index = std::unordered_map<std::string_view, std::vector<std::uint32_t>>;

    // Entries by position in the assign list: (name, wire).
    std::vector<std::pair<std::string_view, std::string_view>> m_entries;
    Index m_byName; // positions of the entries with that name, ascending
    Index m_byWire; // positions of the entries with that wire, ascending

    static const std::vector<std::uint32_t>& positions(const Index& index, std::string_view key);
    StringList walk(const String& name, bool forward) const;

    // Connected parts of the graph without the supply nets: part of every
    // other name, and per part whether it touches VDD (bit 1) or GND (bit 2).
    struct Parts
    {
        std::unordered_map<std::string_view, std::uint32_t> partOf;
        std::vector<unsigned char> supplies;
    };
    mutable std::unique_ptr<Parts> m_parts;
    mutable std::unordered_map<std::string, std::vector<std::string_view>> m_groups;
    const Parts& parts() const;
};
