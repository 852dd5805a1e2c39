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
    const char* c = name ? name : "";
    char last = 0;
    while (*c) {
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
        const std::size_t plain = std::strcspn(c, "{}|<> \\\"\n\r");
        text.append(c, plain);
        c += plain;
        switch (*c) {
        case 0:
            return;
        case '"':
            text += "\\\"";
            break;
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
        text += '<';
        appendRecordText(text, p->name);
        text += '>';
        appendRecordText(text, p->name);
    }
}

void appendEndpoint(std::string& text, const CellInstance* element, const CellPort* pin)
{
    appendQuoted(text, element->name.c_str());
    if (pin && pin->name) {
        text += ':';
        appendQuoted(text, pin->name);
    }
}

} // namespace

void DotGraphWriter::setFlag(CellInstance* element)
{
    if (element->walkListed)
        m_flaggedElements.push_back(element);
    else if (!element->walkReached)
        m_flaggedOthers.push_back(element);
    element->walkReached = 1;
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
        Frame& f = stack.back();
        if (!f.net) {
            while (f.pin && !(f.net = findWire(&m_api, f.pin->wireName)))
                f.pin = f.pin->next;
            if (!f.pin) {
                // A walk from a level-0 element leaves the logic unvisited
                // for the next one.
                if (f.element->markGlobalIndex == 0) {
                    for (CellInstance* e : m_flaggedElements)
                        e->walkReached = 0;
                    m_flaggedElements.clear();
                }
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
        CellInstance* load = f.net->loads[f.load++];
        if (!load || load->walkReached)
            continue;
        setFlag(load);
        CellInstance* x = f.element;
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
    m_flaggedElements.clear();
    m_flaggedOthers.clear();
    for (CellInstance& e : m_api.elements)
        e.walkListed = 1;
    for (CellInstance& io : m_api.ioElements) {
        if (io.direction == CellPort::INPUT)
            waveLut(&io);
    }
    for (const CellPort* port = m_api.modulePorts->head; port; port = port->next) {
        const wire* net = findWire(&m_api, port->name);
        for (std::uint32_t i = 0; net && i < net->loadCount; ++i) {
            CellInstance* load = net->loads[i];
            if (!load)
                continue;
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
    }
    for (CellInstance* e : m_flaggedElements)
        e->walkReached = 0;
    for (CellInstance* e : m_flaggedOthers)
        e->walkReached = 0;
    for (CellInstance& e : m_api.elements)
        e.walkListed = 0;
    m_flaggedElements.clear();
    m_flaggedOthers.clear();
    m_api.elements.sortByMarkGlobalIndex();
}

void DotGraphWriter::writeElement(const CellInstance& element, std::vector<const char*>& wires)
{
    std::string& out = m_out;
    out += '\t';
    appendQuoted(out, element.name.c_str());
    out += "[ label=\"{ {";
    appendFields(out, element.inputs);
    out += "}|";
    appendRecordText(out, element.name.c_str());
    out += "|{";
    appendFields(out, element.outputs);
    out += "} }\" ]\n";
    for (const clist_io* pins : {element.inputs, element.outputs}) {
        for (const CellPort* p = pins->head; p; p = p->next) {
            if (p->wireName)
                wires.push_back(p->wireName);
        }
    }
}

void DotGraphWriter::flush(FILE* file, bool all)
{
    if (m_out.size() < (all ? 1u : 1u << 16))
        return;
    std::fwrite(m_out.data(), 1, m_out.size(), file);
    m_out.clear();
}

long long DotGraphWriter::rankGroup(const CellInstance& e)
{
    const bool io = e.kind == CellInstance::IO;
    if (e.direction == CellPort::INPUT || e.direction == CellPort::INOUT)
        return io ? -1 : -2;
    if (e.direction == CellPort::OUTPUT)
        return io ? -4 : -3;
    return e.markGlobalIndex;
}

void DotGraphWriter::writeEdges(FILE* file, const std::vector<const char*>& wires)
{
    // Each wire once, at its first pin.
    PointerSet done;
    done.reserve(wires.size());
    m_ungrouped.clear();
    std::string label, from;
    std::string& line = m_out;
    for (const char* name : wires) {
        const wire* net = findWire(&m_api, name);
        if (!net || !done.insert(net))
            continue;
        label.assign(" [label=");
        appendQuoted(label, name);
        label += "]\n";
        from.assign("\t");
        if (net->driver)
            appendEndpoint(from, net->driver, driverPin(net));
        else
            appendQuoted(from, name);
        from += " -> ";
        if (net->driver && net->loadCount == 0) {
            line += from;
            appendQuoted(line, name);
            line += label;
            flush(file);
            continue;
        }
        const long long driverGroup = net->driver ? rankGroup(*net->driver) : 0;
        for (std::uint32_t i = 0; i < net->loadCount; ++i) {
            const CellInstance* load = net->loads[i];
            if (!load)
                continue;
            line += from;
            appendEndpoint(line, load, loadPin(net, i));
            line += label;
            if (net->driver && net->driver != load && !m_ungrouped.contains(net->driver) &&
                driverGroup == rankGroup(*load))
                m_ungrouped.insert(load);
        }
        flush(file);
    }
    flush(file, true);
}

void DotGraphWriter::writeRanks(FILE* file)
{
    std::vector<const CellInstance*> inputIos, otherInputs, outputIos, otherOutputs;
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
        std::fputs("\t{ rank = same;", file);
        for (const CellPort* p = m_api.modulePorts->head; p; p = p->next) {
            const bool input = p->direction == CellPort::INPUT || p->direction == CellPort::INOUT;
            if (inputs ? input : p->direction == CellPort::OUTPUT)
                std::fprintf(file, " %s;", quoted(p->name).c_str());
        }
        std::fputs("}\n", file);
    };
    auto group = [&](const std::vector<const CellInstance*>& members) {
        if (members.empty())
            return;
        m_out += "\t{ rank = same;";
        for (const CellInstance* e : members) {
            m_out += ' ';
            appendQuoted(m_out, e->name.c_str());
            m_out += ';';
            flush(file);
        }
        m_out += " } \n";
        flush(file, true);
    };
    ports(true);
    group(inputIos);
    group(otherInputs);
    for (const auto& level : levels)
        group(level.second);
    group(otherOutputs);
    group(outputIos);
    ports(false);
}

void DotGraphWriter::write(FILE* file)
{
    write_box_head(file, "//", "##    Type          Graphviz DOT file", nullptr);
    netlist_stats_write_stamp(&m_api, file, "//");
    write_box_tail(file, "//", "##        Graphviz DOT file for circuit's graph", "##        visualization");
    computeLevels();
    std::fprintf(file, "digraph %s {\n\tgraph[rankdir=LR];\n\tnode[shape=record];\n",
                 quoted(m_api.moduleName.c_str()).c_str());
    for (const CellPort* p = m_api.modulePorts->head; p; p = p->next)
        std::fprintf(file, "\t%s [label=%s shape=cds]\n", quoted(p->name).c_str(), quoted(p->name).c_str());
    std::fputs("\n", file);
    std::vector<const char*> wires;
    for (const CellInstance& io : m_api.ioElements) {
        writeElement(io, wires);
        flush(file);
    }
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
    if (file.empty()) {
        reportError("File name was not set!\n");
        return 1;
    }
    // The graph draws every IO cell: idle input bits become objects.
    materializeIdleInputs(this);
    SafeOutputFile out(file);
    if (out.stream())
        DotGraphWriter(*this).write(out.stream());
    if (!out.commit()) {
        out.reportFailure();
        return 1;
    }
    return 0;
}

int flowGenDot(QuildaApi& api, const String& file)
{
    return static_cast<int>(api.gen_dot(file));
}
