#pragma once

// The Graphviz graph of the mapped design (zkm_genDot): one record node per
// element with its pins as fields, one node per port bit, one edge per
// connection, and rank groups that line the nodes up by logic level.
// Computing the levels leaves the marks on the elements and the element
// list sorted by level.

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/IdleInputBits.h"
#include "text/PointerSet.h"

class CellInstance;
class QuildaApi;
struct wire;

class DotGraphWriter
{
public:
    explicit DotGraphWriter(QuildaApi& api) : m_api(api) {}

    // The levels (markGlobalIndex) and stage counts (markIndex) of the walk
    // from the inputs; then sorts the element list by level.
    void computeLevels();
    void write(FILE* file);

    // The walk from one element along its output wires: depth first, each
    // element reached at most once per walk from a level-0 element. Runs on
    // a stack of its own, so a chain of any length cannot overflow the
    // call stack.
    void waveLut(CellInstance* start);

private:
    void setFlag(CellInstance* element);
    // Ends the current walk from a level-0 element: its logic is unvisited again.
    void clearWalk();
    void appendElement(std::string& out, const CellInstance& element);
    void writeElement(const CellInstance& element, std::vector<const char*>& wires);
    void writeEdges(FILE* file, const std::vector<const char*>& wires);
    // The edges of one net; `self` is written under `selfName`. With
    // `group`, the loads that must stay out of their rank group are marked.
    void appendNetEdges(std::string& out, const char* name, const wire& net, const CellInstance* self,
                        const char* selfName, bool group);
    static void appendPortNode(std::string& out, const char* name);
    void writeRanks(FILE* file);
    // The rank group an element joins (by direction and kind, else by level).
    static long long rankGroup(const CellInstance& element);
    // Writes the text gathered in m_out: when it is large, or when `all`.
    void flush(FILE* file, bool all = false);

    // The idle input bits are written in place, their lines made from their
    // prototype's. Where a prototype's lines cannot stand for its bits, the
    // bits become objects instead.
    void prepareIdle();
    struct IdleBus
    {
        const CellInstance* io = nullptr; // the prototype's IO cell
        IdleLine node, edges, rank;   // the IO cell's node, edges and rank group entry
        IdleLine portNode, portRank; // the port bit's
    };
    std::vector<IdleBus> m_idle;
    bool m_idlePrepared = false;
    std::vector<const CellInstance*> idlePrototypes() const;

    QuildaApi& m_api;
    // Reached in the current walk (walkReached): the members of the element
    // list, cleared after each walk from a level-0 element, and the others,
    // cleared when the levels are done.
    std::vector<CellInstance*> m_flaggedElements;
    std::vector<CellInstance*> m_flaggedOthers;
    // Loads of an edge from a member of their own rank group: they stay out
    // of the group, since Graphviz cannot lay out an edge between adjacent
    // record nodes of one rank.
    PointerSet m_ungrouped;
    std::string m_out; // text not yet written
    std::string m_label, m_from; // work buffers of appendNetEdges
};
