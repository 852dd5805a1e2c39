/*
 * Turns the mapped netlist into a Graphviz digraph, in passes that append text to one shared
 * buffer, which is handed to the file in large pieces. write() prepares the text patterns of the
 * idle input bits, computes the levels, then emits port nodes, cell nodes, edges and rank groups.
 * That order matters: the level pass sets the marks the rank groups read and sorts the elements,
 * and the edge pass fills m_ungrouped, which the rank pass consults. Idle bits are merged in by
 * cursors, so their lines stand where their cells would.
 */
#include "DotGraphWriter.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "QuildaWriters.h"
#include "SafeOutputFile.h"
#include "VerilogText.h"
#include "text/clist_io.h"
#include "fileStamps.h"
#include "passes/mappingPasses.h"
#include "netlist/quilda_api.h"
#include "netlist/wire.h"

namespace {

// A quoted DOT string that reads back as the name: quotes and backslashes
// escaped (a trailing backslash would escape the closing quote).
void appendQuoted(std::string& text, const char* name)
{
    text += '"';
    // A null name gives an empty string, so the output is still a complete quoted token.
    const char* c = name ? name : "";
    char last = 0;
    while (*c) {
        // Runs without special characters are copied in one append. A length of zero means that c
        // stands on a quote, a backslash or a line break, since the loop condition has ruled out
        // the terminator.
        const std::size_t plain = std::strcspn(c, "\"\\\n\r");
        if (plain) {
            text.append(c, plain);
            last = c[plain - 1];
            c += plain;
            continue;
        }
        if (*c == '"' || *c == '\\')
            text += '\\';
        text += (*c == '\n' || *c == '\r') ? ' ' : *c;
        last = *c;
        ++c;
    }
    // last holds the raw character of the name, not the escape written for it. A name that ends in
    // a backslash therefore gets two backslashes and a space before the closing quote.
    if (last == '\\')
        text += ' ';
    text += '"';
}

std::string quoted(const char* name)
{
    std::string text;
    appendQuoted(text, name);
    return text;
}

// Text inside a record label (itself inside a quoted DOT string): the
// characters that structure a record are escaped.
void appendRecordText(std::string& text, const char* name)
{
    const char* c = name ? name : "";
    while (*c) {
        // Spaces are escaped too, because Graphviz drops plain ones in record labels. The run may
        // be empty, or end at the terminator, which the switch below turns into the return.
        const std::size_t plain = std::strcspn(c, "{}|<> \\\"\n\r");
        text.append(c, plain);
        c += plain;
        switch (*c) {
        case 0:
            return;
        case '"':
            text += "\\\"";
            break;
        // A line break becomes an escaped space, which keeps the node on one line of the output.
        case '\n': case '\r':
            text += "\\ ";
            break;
        default:
            text += '\\';
            text += *c;
        }
        ++c;
    }
}

void appendFields(std::string& text, const clist_io* pins)
{
    for (const CellPort* p = pins->head; p; p = p->next) {
        if (p != pins->head)
            text += '|';
        // The name is written twice: in angle brackets as the port that an edge endpoint refers to
        // after its colon, then as the visible text. Pins A and B give <A>A|<B>B.
        text += '<';
        appendRecordText(text, p->name);
        text += '>';
        appendRecordText(text, p->name);
    }
}

void appendEndpoint(std::string& text, const char* element, const CellPort* pin)
{
    appendQuoted(text, element);
    // Without a named pin the edge attaches to the node as a whole.
    if (pin && pin->name) {
        text += ':';
        appendQuoted(text, pin->name);
    }
}

} // namespace

// Marks the element as reached and remembers it for the reset. A member of the element list can be
// entered twice, as computeLevels calls this without testing walkReached; the reset just writes 0
// again.
void DotGraphWriter::setFlag(CellInstance* element)
{
    if (element->walkListed)
        m_flaggedElements.push_back(element);
    else if (!element->walkReached)
        m_flaggedOthers.push_back(element);
    element->walkReached = 1;
}

void DotGraphWriter::clearWalk()
{
    // Cells outside the element list are left reached until computeLevels ends, so a later walk
    // does not follow a net into them a second time.
    for (CellInstance* e : m_flaggedElements)
        e->walkReached = 0;
    m_flaggedElements.clear();
}

void DotGraphWriter::waveLut(CellInstance* start)
{
    struct Frame
    {
        CellInstance* element;
        CellPort* pin;       // the output pin being walked
        wire* net;           // its wire, null before the pin is looked at
        std::uint32_t load;  // the next load of the wire
    };
    std::vector<Frame> stack;
    stack.push_back({start, start->outputs->head, nullptr, 0});
    while (!stack.empty()) {
        // This reference points into the stack, and push_back may move the frames, so f must not
        // be used after the push at the end of the loop.
        Frame& f = stack.back();
        if (!f.net) {
            while (f.pin && !(f.net = findWire(&m_api, f.pin->wireName)))
                f.pin = f.pin->next;
            // The element is finished when its pins run out. A load is pushed with a level above
            // its driver's, so it is the start element that can be at level 0 here.
            if (!f.pin) {
                // A walk from a level-0 element leaves the logic unvisited
                // for the next one.
                if (f.element->markGlobalIndex == 0)
                    clearWalk();
                stack.pop_back();
                continue;
            }
            f.load = 0;
        }
        if (f.load >= f.net->loadCount) {
            f.pin = f.pin->next;
            f.net = nullptr;
            continue;
        }
        // The index advances before a deeper walk is pushed, so that this frame resumes at the
        // following load when it is on top again.
        CellInstance* load = f.net->loads[f.load++];
        if (!load || load->walkReached)
            continue;
        // The load counts as reached even if the test below keeps the walk from entering it.
        setFlag(load);
        CellInstance* x = f.element;
        // The walk goes deeper only if the driver's stage count is at least the load's. Levels are
        // raised, not lowered: a driver at level 2 lifts a load from 1 to 3, while a load at 4
        // keeps its 4. A load that uses a register restarts its stage count at 0.
        if (x->markIndex >= load->markIndex) {
            if (x->markGlobalIndex >= load->markGlobalIndex)
                load->markGlobalIndex = x->markGlobalIndex + 1;
            load->markIndex = load->usesReg ? 0 : x->markIndex + 1;
            stack.push_back({load, load->outputs->head, nullptr, 0});
        }
    }
}

void DotGraphWriter::computeLevels()
{
    // The cursor and the callbacks below use m_idle, so it has to be filled first. After write()
    // has done so, this call returns at once.
    prepareIdle();
    m_flaggedElements.clear();
    m_flaggedOthers.clear();
    // setFlag reads this mark to choose the list an element is remembered in; it is taken back at
    // the end.
    for (CellInstance& e : m_api.elements)
        e.walkListed = 1;
    // An idle bit's IO cell drives nothing and its port bit feeds only that
    // cell: a walk from either only ends the current one.
    IdleIoCursor cursor(m_api.idleInputs, idlePrototypes());
    forEachIoCell(
        m_api.ioElements, cursor,
        [&](CellInstance& io) {
            if (io.direction == CellPort::INPUT)
                waveLut(&io);
        },
        [&](std::size_t bus, const std::int32_t*, std::size_t) {
            // Stands in for the end of a walk from this IO cell, which would clear the marks in
            // the same way if the cell were at level 0.
            if (m_idle[bus].io->markGlobalIndex == 0)
                clearWalk();
        });
    forEachPortOrIdleBit(m_api.idleInputs, m_api.modulePorts->head, [&](const CellPort* port, long bus, std::int32_t) {
        if (bus >= 0) {
            clearWalk();
            return;
        }
        const wire* net = findWire(&m_api, port->name);
        // A port without a net has no loads to start from, and the loop does not run.
        for (std::uint32_t i = 0; net && i < net->loadCount; ++i) {
            CellInstance* load = net->loads[i];
            if (!load)
                continue;
            // A logic cell directly behind a port is set to level and stage 1, replacing what an
            // earlier walk gave it. An IO cell is set to 0, so the walk from it ends by clearing
            // the marks. Other kinds keep their marks and are still walked from.
            if (load->kind == CellInstance::LE) {
                setFlag(load);
                load->markGlobalIndex = 1;
                load->markIndex = 1;
            } else if (load->kind == CellInstance::IO) {
                setFlag(load);
                load->markGlobalIndex = 0;
                load->markIndex = 0;
            }
            waveLut(load);
        }
    });
    // A walk that starts above level 0 does not clear its marks, so elements can still be reached
    // at this point.
    for (CellInstance* e : m_flaggedElements)
        e->walkReached = 0;
    for (CellInstance* e : m_flaggedOthers)
        e->walkReached = 0;
    for (CellInstance& e : m_api.elements)
        e.walkListed = 0;
    m_flaggedElements.clear();
    m_flaggedOthers.clear();
    // The node pass of write() follows the list, so after this sort the elements' nodes come out
    // level by level.
    m_api.elements.sortByMarkGlobalIndex();
}

void DotGraphWriter::writeElement(const CellInstance& element, std::vector<const char*>& wires)
{
    appendElement(m_out, element);
    // Names are collected as pointers, inputs before outputs and with repeats, which writeEdges
    // drops. The pins must keep their name strings alive until then.
    for (const clist_io* pins : {element.inputs, element.outputs}) {
        for (const CellPort* p = pins->head; p; p = p->next) {
            if (p->wireName)
                wires.push_back(p->wireName);
        }
    }
}

void DotGraphWriter::appendElement(std::string& out, const CellInstance& element)
{
    out += '\t';
    appendQuoted(out, element.name.c_str());
    // With rankdir=LR the nested braces put the inputs in a column on the left, the name in the
    // middle and the outputs on the right. A cell u1 with inputs A and B and output Y gets the
    // label { {<A>A|<B>B}|u1|{<Y>Y} }.
    out += "[ label=\"{ {";
    appendFields(out, element.inputs);
    out += "}|";
    appendRecordText(out, element.name.c_str());
    out += "|{";
    appendFields(out, element.outputs);
    out += "} }\" ]\n";
}

void DotGraphWriter::flush(FILE* file, bool all)
{
    // Text is held back until it reaches 64 KiB. With all set the limit is one byte, so an empty
    // buffer causes no write.
    if (m_out.size() < (all ? 1u : 1u << 16))
        return;
    std::fwrite(m_out.data(), 1, m_out.size(), file);
    m_out.clear();
}

long long DotGraphWriter::rankGroup(const CellInstance& e)
{
    // The negative numbers keep the direction groups apart from the levels. These cases must match
    // the sorting in writeRanks, or appendNetEdges would compare groups other than the ones
    // written.
    const bool io = e.kind == CellInstance::IO;
    if (e.direction == CellPort::INPUT || e.direction == CellPort::INOUT)
        return io ? -1 : -2;
    if (e.direction == CellPort::OUTPUT)
        return io ? -4 : -3;
    return e.markGlobalIndex;
}

void DotGraphWriter::appendNetEdges(std::string& line, const char* name, const wire& net, const CellInstance* self,
                                    const char* selfName, bool group)
{
    // prepareIdle uses self and selfName to get a copy's edges from the prototype's wire. The
    // other callers pass null for both, and each cell keeps its own name.
    const auto nameOf = [&](const CellInstance* e) { return e == self ? selfName : e->name.c_str(); };
    std::string& label = m_label;
    std::string& from = m_from;
    label.assign(" [label=");
    appendQuoted(label, name);
    label += "]\n";
    from.assign("\t");
    // An undriven net starts at the node that carries the net's own name, which joins a port bit's
    // node to its loads.
    if (net.driver)
        appendEndpoint(from, nameOf(net.driver), driverPin(&net));
    else
        appendQuoted(from, name);
    from += " -> ";
    // A driven net without loads still gets one edge, to a node named after the net. An undriven
    // one without loads writes nothing.
    if (net.driver && net.loadCount == 0) {
        line += from;
        appendQuoted(line, name);
        line += label;
        return;
    }
    const long long driverGroup = net.driver ? rankGroup(*net.driver) : 0;
    for (std::uint32_t i = 0; i < net.loadCount; ++i) {
        const CellInstance* load = net.loads[i];
        if (!load)
            continue;
        line += from;
        appendEndpoint(line, nameOf(load), loadPin(&net, i));
        line += label;
        // Taking one end out of the group is enough, so a driver that is already out spares its
        // loads. If A drives B and B drives C in one level, and the nets come in that order, B is
        // taken out and C stays.
        if (group && net.driver && net.driver != load && !m_ungrouped.contains(net.driver) &&
            driverGroup == rankGroup(*load))
            m_ungrouped.insert(load);
    }
}

void DotGraphWriter::writeEdges(FILE* file, const std::vector<const char*>& wires)
{
    // Each wire once, at its first pin: the IO cells' first, idle bits in
    // their places, then the elements'.
    PointerSet done;
    done.reserve(wires.size() + 2 * m_api.ioElements.size());
    // Filled again by the nets below, so writeRanks has to run after this method.
    m_ungrouped.clear();
    const auto edgesOf = [&](const char* name) {
        // The set holds the wire that was found, not the name. A name without a wire gives no
        // edge.
        const wire* net = findWire(&m_api, name);
        if (!net || !done.insert(net))
            return;
        appendNetEdges(m_out, name, *net, nullptr, nullptr, true);
        flush(file);
    };
    IdleIoCursor cursor(m_api.idleInputs, idlePrototypes());
    forEachIoCell(
        m_api.ioElements, cursor,
        [&](const CellInstance& io) {
            for (const clist_io* pins : {io.inputs, io.outputs}) {
                for (const CellPort* p = pins->head; p; p = p->next) {
                    if (p->wireName)
                        edgesOf(p->wireName);
                }
            }
        },
        [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
            // These prepared edges bypass the done set, because the nets of an idle bit's cell
            // belong to no other cell.
            m_idle[bus].edges.append(m_out, indexes, count);
            flush(file);
        });
    for (const char* name : wires)
        edgesOf(name);
    flush(file, true);
}

void DotGraphWriter::writeRanks(FILE* file)
{
    std::vector<const CellInstance*> inputIos, otherInputs, outputIos, otherOutputs;
    // The map keeps its keys sorted, so the level groups are written in ascending order.
    std::map<std::uint32_t, std::vector<const CellInstance*>> levels;
    for (const CellInstanceList* list : {&m_api.ioElements, &m_api.elements, &m_api.macros}) {
        for (const CellInstance& e : *list) {
            if (m_ungrouped.contains(&e))
                continue;
            const bool io = e.kind == CellInstance::IO;
            if (e.direction == CellPort::INPUT || e.direction == CellPort::INOUT)
                (io ? inputIos : otherInputs).push_back(&e);
            else if (e.direction == CellPort::OUTPUT)
                (io ? outputIos : otherOutputs).push_back(&e);
            else
                levels[e.markGlobalIndex].push_back(&e);
        }
    }
    auto ports = [&](bool inputs) {
        m_out += "\t{ rank = same;";
        forEachPortOrIdleRun(m_api.idleInputs, m_api.modulePorts->head,
                             [&](const CellPort* p, long bus, const std::int32_t* indexes, std::size_t count) {
            // Bidirectional ports go with the inputs, as bidirectional cells do above.
            const bool input = p->direction == CellPort::INPUT || p->direction == CellPort::INOUT;
            if (!(inputs ? input : p->direction == CellPort::OUTPUT))
                return;
            if (bus >= 0) {
                m_idle[static_cast<std::size_t>(bus)].portRank.append(m_out, indexes, count);
            } else {
                m_out += ' ';
                appendQuoted(m_out, p->name);
                m_out += ';';
            }
            flush(file);
        });
        m_out += "}\n";
        flush(file, true);
    };
    auto member = [&](const CellInstance* e) {
        m_out += ' ';
        appendQuoted(m_out, e->name.c_str());
        m_out += ';';
        flush(file);
    };
    auto group = [&](const std::vector<const CellInstance*>& members) {
        if (members.empty())
            return;
        m_out += "\t{ rank = same;";
        for (const CellInstance* e : members)
            member(e);
        m_out += " } \n";
        flush(file, true);
    };
    ports(true);
    if (m_api.idleInputs.count() == 0) {
        group(inputIos);
    } else {
        // The idle bits' IO cells are input IO cells: in their places there.
        m_out += "\t{ rank = same;";
        IdleIoCursor cursor(m_api.idleInputs, idlePrototypes());
        const auto idleMembers = [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
            m_idle[bus].rank.append(m_out, indexes, count);
            flush(file);
        };
        for (const CellInstance* io : inputIos) {
            const std::string_view name(io->name);
            // Idle runs placed before this cell's name are written first; the call with null after
            // the loop takes those that remain.
            cursor.takeRunsBefore(&name, idleMembers);
            member(io);
        }
        cursor.takeRunsBefore(nullptr, idleMembers);
        m_out += " } \n";
        flush(file, true);
    }
    group(otherInputs);
    for (const auto& level : levels)
        group(level.second);
    group(otherOutputs);
    group(outputIos);
    ports(false);
}

void DotGraphWriter::appendPortNode(std::string& out, const char* name)
{
    out += '\t';
    appendQuoted(out, name);
    out += " [label=";
    appendQuoted(out, name);
    out += " shape=cds]\n";
}

std::vector<const CellInstance*> DotGraphWriter::idlePrototypes() const
{
    // Position b in the result belongs to bus b, the index the cursors hand back to their
    // callbacks. After the fallback in prepareIdle the result is empty.
    std::vector<const CellInstance*> ios;
    for (const IdleBus& bus : m_idle)
        ios.push_back(bus.io);
    return ios;
}

void DotGraphWriter::prepareIdle()
{
    if (m_idlePrepared)
        return;
    m_idlePrepared = true;
    const IdleInputBits& idle = m_api.idleInputs;
    m_idle.assign(idle.buses.size(), IdleBus());
    std::string line, sample;
    // Builds each kind of line twice, for the prototype and for one copy of it, and has cut()
    // derive a pattern from the two texts and their bit indexes. Returning false reports that the
    // bus cannot be written from patterns.
    const auto lines = [&](std::size_t b, const CellInstance& io, const CellInstance* copy, std::int32_t first) {
        IdleBus& entry = m_idle[b];
        entry.io = &io;
        // Without a copy there is no second text to compare, so just the prototype's cell is
        // recorded.
        if (!copy)
            return true;
        // The bits' rank entries go into the group of input IO cells, so a cell of another kind or
        // direction does not qualify.
        if (io.kind != CellInstance::IO || io.direction != CellPort::INPUT)
            return false;
        const std::int32_t prototype = idle.buses[b].prototype;
        line.clear();
        sample.clear();
        appendElement(line, io);
        appendElement(sample, *copy);
        if (!entry.node.cut(line, prototype, sample, first))
            return false;
        // The edges of the cell's nets, which no other cell has.
        line.clear();
        sample.clear();
        const clist_io* copyPins[] = {copy->inputs, copy->outputs};
        int side = 0;
        for (const clist_io* pins : {io.inputs, io.outputs}) {
            const CellPort* copyPin = copyPins[side++]->head;
            // Both pin lists advance together, so the copy needs the prototype's pins in the same
            // order.
            for (const CellPort* p = pins->head; p; p = p->next, copyPin = copyPin->next) {
                const wire* w = p->wireName ? findWire(&m_api, p->wireName) : nullptr;
                if (!w)
                    continue;
                appendNetEdges(line, p->wireName, *w, nullptr, nullptr, false);
                appendNetEdges(sample, copyPin->wireName, *w, &io, copy->name.c_str(), false);
            }
        }
        if (!entry.edges.cut(line, prototype, sample, first))
            return false;
        // The cell's place in the input IO cells' rank group, the port bit's
        // node and its place in the ports' group.
        const std::string port = bitName(idle.buses[b].bus, prototype), own = bitName(idle.buses[b].bus, first);
        const auto rankEntry = [](std::string& text, const char* name) {
            text.assign(" ");
            appendQuoted(text, name);
            text += ';';
        };
        rankEntry(line, io.name.c_str());
        rankEntry(sample, copy->name.c_str());
        if (!entry.rank.cut(line, prototype, sample, first))
            return false;
        rankEntry(line, port.c_str());
        rankEntry(sample, own.c_str());
        if (!entry.portRank.cut(line, prototype, sample, first))
            return false;
        line.clear();
        sample.clear();
        appendPortNode(line, port.c_str());
        appendPortNode(sample, own.c_str());
        return entry.portNode.cut(line, prototype, sample, first);
    };
    // An empty m_idle makes the later passes build their cursors without prototypes.
    if (!keepIdleInputsForLines(&m_api, lines))
        m_idle.clear();
}

void DotGraphWriter::write(FILE* file)
{
    prepareIdle();
    write_box_head(file, "//", "##    Type          Graphviz DOT file", nullptr);
    netlist_stats_write_stamp(&m_api, file, "//");
    write_box_tail(file, "//", "##        Graphviz DOT file for circuit's graph", "##        visualization");
    // Has to come before the nodes and ranks, which depend on the sorted list and the levels.
    computeLevels();
    // Direct output bypasses m_out, so the buffer must be empty here and at the later fputs calls;
    // writeEdges and the rank groups each end with a full flush.
    std::fprintf(file, "digraph %s {\n\tgraph[rankdir=LR];\n\tnode[shape=record];\n",
                 quoted(m_api.moduleName.c_str()).c_str());
    forEachPortOrIdleRun(m_api.idleInputs, m_api.modulePorts->head,
                         [&](const CellPort* port, long bus, const std::int32_t* indexes, std::size_t count) {
        if (bus >= 0)
            m_idle[static_cast<std::size_t>(bus)].portNode.append(m_out, indexes, count);
        else
            appendPortNode(m_out, port->name);
        flush(file);
    });
    m_out += '\n';
    // The IO cells' wires are walked again by writeEdges.
    std::vector<const char*> wires;
    IdleIoCursor cursor(m_api.idleInputs, idlePrototypes());
    forEachIoCell(
        m_api.ioElements, cursor,
        [&](const CellInstance& io) {
            appendElement(m_out, io);
            flush(file);
        },
        [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
            m_idle[bus].node.append(m_out, indexes, count);
            flush(file);
        });
    m_out += '\n';
    for (const CellInstanceList* list : {&m_api.elements, &m_api.macros}) {
        for (const CellInstance& e : *list) {
            writeElement(e, wires);
            flush(file);
        }
    }
    m_out += '\n';
    flush(file, true);
    writeEdges(file, wires);
    std::fputs("\n", file);
    writeRanks(file);
    std::fputs("}\n", file);
}

unsigned QuildaApi::gen_dot(const String& file)
{
    // The writer is created inside the callback, so the levels are computed and the elements
    // sorted only if writeFile calls it.
    return SafeOutputFile::writeFile(file, "File name was not set!",
                                     [this](SafeOutputFile& out) { DotGraphWriter(*this).write(out.stream()); });
}

int flowGenDot(QuildaApi& api, const String& file)
{
    return static_cast<int>(api.gen_dot(file));
}
