/*
 * Writes the mapped design as up to four Verilog files: netlist, two module libraries and
 * testbench. gen_verilog picks the files by mode bits, runs one writer object over them and
 * commits the results together. Netlist and testbench share the idle bit lines that prepareIdle
 * cuts once from a prototype; the libraries first build a list of elements, one per type, and hand
 * it to writeModules. Long stretches of text collect in m_out, which must be flushed completely
 * before anything is printed straight to the file, or the order of the text breaks.
 */
#include "VerilogModelWriter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "netlist/CellInstance.h"
#include "text/QuildaReport.h"
#include "QuildaWriters.h"
#include "SafeOutputFile.h"
#include "VerilogText.h"
#include "LutVerilogModule.h"
#include "text/clist_io.h"
#include "fileStamps.h"
#include "netlist/quilda_api.h"
#include "passes/mappingPasses.h"
#include "text/strmap.h"

namespace {

const char* const prefix = "//";

// The declaration text of a port of the module header: its ranges around
// its name, the one written in front of the name first.
String portText(QuildaApi& api, const CellPort* port)
{
    const String name = verilogIdentifier(String(port->name));
    // A port that is no bus, or whose declared bus has no dimensions, is declared by its bare
    // name.
    const CellPort* bus = port->isBus ? api.findDeclaredBus(port->name) : nullptr;
    if (!bus || bus->dimensionCount == 0 || !bus->arrayDims)
        return name;
    auto range = [&](unsigned k) {
        return "[" + std::to_string(bus->arrayDims[k][0]) + ":" + std::to_string(bus->arrayDims[k][1]) + "]";
    };
    const unsigned count = bus->dimensionCount;
    // Without a front range, the ranges follow the name in stored order: dimensions 3:0 and 7:0 of
    // port a give "a [3:0] [7:0]".
    if (!bus->frontArray) {
        String text = name;
        for (unsigned k = 0; k < count; ++k)
            text += " " + range(k);
        return text;
    }
    // The last stored dimension is the vector range in front of the name, the others follow it:
    // 3:0 and 7:0 of port a give "[7:0] a [3:0]".
    String text = range(count - 1) + " " + name;
    for (unsigned k = 0; k + 1 < count; ++k)
        text += " " + range(k);
    return text;
}

// The wire names of the element's pins not collected yet, in pin order. The
// views point into the pins.
void collectWires(const CellInstance& e, std::vector<std::string_view>& names,
                  std::unordered_set<std::string_view>& seen)
{
    for (const clist_io* pins : {e.inputs, e.outputs}) {
        for (const CellPort* p = pins->head; p; p = p->next) {
            // The caller passes the same set to several calls, so a net met again on a later
            // element is not added twice and keeps the place of its first use.
            if (p->wireName && seen.insert(p->wireName).second)
                names.emplace_back(p->wireName);
        }
    }
}

void collectWires(const CellInstanceList& list, std::vector<std::string_view>& names,
                  std::unordered_set<std::string_view>& seen)
{
    for (const CellInstance& e : list)
        collectWires(e, names, seen);
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void warnSequential(const CellInstance& element)
{
    // Pure registers are expected to have no module here, so they pass without a warning.
    if (element.usesReg && !element.usesLut)
        return;
    reportWarning("Warning: zkm_genVerilog: No module written for '%s': its function is sequential.\n",
                  element.type.c_str());
}

} // namespace

void VerilogModelWriter::writePort(FILE* file, const CellPort* port)
{
    // A port of another direction leaves the format null and gets no line.
    const char* format = port->direction == CellPort::INPUT    ? "\tinput %s;\n"
                         : port->direction == CellPort::INOUT  ? "\tinout %s;\n"
                         : port->direction == CellPort::OUTPUT ? "\toutput %s;\n"
                                                               : nullptr;
    if (format)
        std::fprintf(file, format, portText(m_api, port).c_str());
}

void VerilogModelWriter::writeWires(FILE* file)
{
    // Every net of an element, a macro or an IO cell that is no port.
    std::vector<std::string_view> collected;
    // Both containers hold views into pin names, into the wires strings of m_idle and into
    // literals, so neither the pins nor m_idle may change until the declarations are written.
    std::unordered_set<std::string_view> seen;
    collected.reserve(2 * (m_api.elements.size() + m_api.ioElements.size()));
    seen.reserve(collected.capacity());
    collectWires(m_api.elements, collected, seen);
    collectWires(m_api.macros, collected, seen);
    // The idle bits' nets go where their first IO cell sorts among the IO
    // cells; the lowest and highest index stand for the others.
    std::vector<std::pair<std::string_view, const IdleBus*>> idleFirsts;
    for (const IdleBus& bus : m_idle) {
        // An empty name means that prepareIdle was given no second cell for the bus, so there are
        // no nets of it to place.
        if (!bus.firstIo.empty())
            idleFirsts.emplace_back(bus.firstIo, &bus);
    }
    std::sort(idleFirsts.begin(), idleFirsts.end());
    std::size_t nextIdle = 0;
    // Merges the idle buses into the walk over the IO cells: those whose first cell name sorts
    // before this cell's name are taken now. The merge relies on the IO cells coming in ascending
    // name order. A null cell takes whatever is left after the last one.
    const auto collectIdleBefore = [&](const CellInstance* io) {
        for (; nextIdle < idleFirsts.size() && (!io || idleFirsts[nextIdle].first < std::string_view(io->name));
             ++nextIdle) {
            for (const std::string& net : idleFirsts[nextIdle].second->wires) {
                if (seen.insert(net).second)
                    collected.emplace_back(net);
            }
        }
    };
    for (const CellInstance& io : m_api.ioElements) {
        collectIdleBefore(&io);
        collectWires(io, collected, seen);
    }
    collectIdleBefore(nullptr);
    // writeNetlist assigns these two at the end of the module when the wire table holds them, so
    // they need a declaration even if no collected pin names them.
    for (const char* supply : {"VDD", "GND"}) {
        if (sm_get(m_api.wireTable, supply) && seen.insert(supply).second)
            collected.emplace_back(supply);
    }
    const std::unordered_set<std::string_view> ports = portNames();

    struct Bus
    {
        std::vector<std::pair<long long, long long>> ranges; // (largest, smallest)
    };
    std::string text; // the declarations of the plain names, then those of the buses
    std::vector<std::string_view> busOrder;
    std::unordered_map<std::string_view, Bus> buses;
    std::vector<long long> indices;
    for (const std::string_view name : collected) {
        if (ports.count(name))
            continue;
        std::string_view base;
        if (!splitNetName(name, base, indices)) {
            text += "\twire ";
            appendVerilogIdentifier(text, name);
            text += ";\n";
            continue;
        }
        // A bit of a bus that is a port, such as a[3] of port a, is already declared with the
        // port.
        if (ports.count(base))
            continue;
        auto found = buses.find(base);
        if (found == buses.end()) {
            Bus bus;
            // The first bit seen sets the number of dimensions, 15 at most, and starts each range
            // with its own index as both bounds.
            for (std::size_t k = 0; k < indices.size() && k < 15; ++k)
                bus.ranges.emplace_back(indices[k], indices[k]);
            buses.emplace(base, std::move(bus));
            busOrder.push_back(base);
            continue;
        }
        // Widens the ranges to take in this bit. Nets d[3], d[7] and d[5] start at (3, 3) and end
        // at (7, 3), declared as "wire [7:3] d;". The loop stops at the shorter of the two index
        // lists, so a name with another number of indices touches just the dimensions both have.
        for (std::size_t k = 0; k < indices.size() && k < found->second.ranges.size(); ++k) {
            auto& range = found->second.ranges[k];
            range.first = std::max(range.first, indices[k]);
            range.second = std::min(range.second, indices[k]);
        }
    }
    // A bus used bit by bit is a vector over the indices used; further
    // indices make it an array of such vectors.
    auto appendRange = [&](const std::pair<long long, long long>& r) {
        text += '[';
        text += std::to_string(r.first);
        text += ':';
        text += std::to_string(r.second);
        text += ']';
    };
    // Buses come out in the order of their first bit, as the map has no order of its own. Nets
    // m[2][5] and m[0][7] leave the ranges (2, 0) and (7, 5); the last one goes in front of the
    // name, giving "wire [7:5] m [2:0];".
    for (const std::string_view base : busOrder) {
        const auto& ranges = buses[base].ranges;
        text += "\twire ";
        appendRange(ranges.back());
        text += ' ';
        appendVerilogIdentifier(text, base);
        for (std::size_t k = 0; k + 1 < ranges.size(); ++k) {
            if (!k)
                text += ' ';
            appendRange(ranges[k]);
        }
        text += ";\n";
    }
    if (!text.empty()) {
        std::fputs("\n\t//WIRES\n", file);
        std::fwrite(text.data(), 1, text.size(), file);
    }
    std::fputs("\n", file);
}

std::unordered_set<std::string_view> VerilogModelWriter::portNames() const
{
    // Takes the names of both port lists, moduleNodes with the whole ports of the module header
    // and modulePorts, whose entries the testbench sets one by one. A net can thus be matched by
    // its full name or by the base of its bus. The views point into the ports, which must outlive
    // the set.
    std::unordered_set<std::string_view> ports;
    for (const CellPort* p = m_api.moduleNodes->head; p; p = p->next) {
        if (p->name)
            ports.insert(p->name);
    }
    for (const CellPort* p = m_api.modulePorts->head; p; p = p->next) {
        if (p->name)
            ports.insert(p->name);
    }
    return ports;
}

void VerilogModelWriter::flush(FILE* file, bool all)
{
    // With `all` the limit is one byte, so just an empty buffer is skipped; otherwise text waits
    // until it reaches 1 << 18 = 262144 bytes, which keeps the number of writes low.
    if (m_out.size() < (all ? 1u : 1u << 18))
        return;
    std::fwrite(m_out.data(), 1, m_out.size(), file);
    m_out.clear();
}

void VerilogModelWriter::prepareIdle()
{
    if (m_idlePrepared)
        return;
    // Set before the work starts, so that a failed attempt is not repeated: m_idle then stays
    // empty for the later files too.
    m_idlePrepared = true;
    const IdleInputBits& idle = m_api.idleInputs;
    // The entries run parallel to idle.buses; a bus number handed out by the cursor or the port
    // walk indexes both.
    m_idle.assign(idle.buses.size(), IdleBus());
    const std::unordered_set<std::string_view> ports = portNames();
    std::string line, sample, net;
    std::string_view base;
    std::vector<long long> indices;
    // Called with a bus, its prototype cell and, where there is one, the cell of the bit `first`.
    // Returning false says that the prototype's text cannot stand for the other bits.
    const auto lines = [&](std::size_t b, const CellInstance& io, const CellInstance* copy, std::int32_t first) {
        const IdleInputBus& bus = idle.buses[b];
        IdleBus& entry = m_idle[b];
        entry.io = &io;
        // With no second cell there is nothing to cut lines from; just the prototype is recorded,
        // which writeInstances needs for its cursor.
        if (!copy)
            return true;
        entry.firstIo.assign(copy->name.c_str());
        line.clear();
        sample.clear();
        appendInstance(line, io);
        appendInstance(sample, *copy);
        // Both statements are built by the same appendInstance that writes ordinary cells, so the
        // statements of idle bits keep the same form. The second one, made from a real cell, is
        // the sample for index `first`.
        if (!entry.instance.cut(line, bus.prototype, sample, first))
            return false;
        // The testbench's lines that set the port bit.
        const std::string port = bitName(bus.bus, bus.prototype), own = bitName(bus.bus, first);
        // These lines must match what writeTestbench's `set` writes for an ordinary port, tabs and
        // spacing included; a change to one needs the same change to the other.
        for (IdleLine* set : {&entry.setZero, &entry.setOne}) {
            const char* end = set == &entry.setZero ? " = 0;\n" : " = 1;\n";
            line.assign("\t\t");
            appendVerilogNet(line, port.c_str());
            line += end;
            sample.assign("\t\t");
            appendVerilogNet(sample, own.c_str());
            sample += end;
            if (!set->cut(line, bus.prototype, sample, first))
                return false;
        }
        // The nets: the port bit is a port of the model; the others are
        // declared as bits of a bus whose last index is the bit's.
        std::int32_t lowest = -1, highest = -1;
        // The position in `packed` counts from bus.low. With low 4 and positions 1 and 3 set,
        // lowest becomes 5 and highest 7. Lowest is taken once, highest at each set position.
        for (std::size_t at = 0; at < bus.packed.size(); ++at) {
            if (bus.packed[at]) {
                highest = bus.low + static_cast<std::int32_t>(at);
                lowest = lowest < 0 ? highest : lowest;
            }
        }
        const std::string index = "[" + std::to_string(bus.prototype) + "]";
        std::vector<std::string> others;
        for (const clist_io* pins : {io.inputs, io.outputs}) {
            for (const CellPort* pin = pins->head; pin; pin = pin->next) {
                if (!pin->wireName || port == pin->wireName)
                    continue;
                // Two end bits describe the declaration of all bits only if the net's last index
                // is the bit's own. A net that is itself a port, lacks the "[n]" ending, does not
                // split into base and indices, or belongs to a port bus therefore rules the
                // prototype out.
                if (ports.count(pin->wireName) || !endsWith(pin->wireName, index) ||
                    !splitNetName(std::string_view(pin->wireName), base, indices) || ports.count(base))
                    return false;
                // With prototype 3, first bit 5 and ends 5 and 7, net n[3] yields n[5] here and
                // n[5], n[7] in `others`. The repeated name does no harm, since writeWires drops
                // nets it has seen.
                substituteBitIndex(pin->wireName, bus.prototype, first, net);
                entry.wires.push_back(net);
                for (std::int32_t end : {lowest, highest}) {
                    substituteBitIndex(pin->wireName, bus.prototype, end, net);
                    others.push_back(net);
                }
            }
        }
        entry.wires.insert(entry.wires.end(), others.begin(), others.end());
        return true;
    };
    // An empty m_idle is the sign for writeInstances and writeWires to treat the IO cells as
    // ordinary ones, so no half-prepared entries may stay behind.
    if (!keepIdleInputsForLines(&m_api, lines))
        m_idle.clear();
}

void VerilogModelWriter::appendInstance(std::string& out, const CellInstance& element)
{
    // The statement is built in a member string reused from call to call and added to `out` at the
    // end; `out` must therefore be another string than m_line.
    std::string& line = m_line;
    line.assign("\t");
    appendVerilogIdentifier(line, element.type.str());
    if (!element.pins.empty()) {
        line += " #(";
        bool first = true;
        // The element's `pins` are written as module parameters, ".name(value)", the name as a
        // Verilog identifier and the value as it stands.
        for (const Variable<String>& parameter : element.pins) {
            line += first ? "." : ", .";
            first = false;
            appendVerilogIdentifier(line, parameter.name);
            line += '(';
            line += parameter.value;
            line += ')';
        }
        line += ')';
    }
    line += ' ';
    appendVerilogIdentifier(line, element.name);
    line += " (";
    appendConnections(line, element);
    line += " );\n";
    out += line;
}

void VerilogModelWriter::writeInstances(FILE* file, const CellInstanceList& list)
{
    // The IO list is recognised by its address, not its contents: a copy of it would take this
    // plain path and leave the idle bits out.
    if (&list != &m_api.ioElements || m_idle.empty()) {
        for (const CellInstance& e : list) {
            appendInstance(m_out, e);
            flush(file);
        }
        flush(file, true);
        return;
    }
    // Kept in bus order, so that the bus number the cursor reports is also the index into m_idle.
    std::vector<const CellInstance*> prototypes;
    for (const IdleBus& bus : m_idle)
        prototypes.push_back(bus.io);
    IdleIoCursor cursor(m_api.idleInputs, prototypes);
    forEachIoCell(
        list, cursor,
        [&](const CellInstance& io) {
            appendInstance(m_out, io);
            flush(file);
        },
        [&](std::size_t bus, const std::int32_t* indexes, std::size_t count) {
            // A run of idle bits is written from the prototype's cut statement, once for the
            // indexes of the run, without cell objects for them.
            m_idle[bus].instance.append(m_out, indexes, count);
            flush(file);
        });
    flush(file, true);
}

void VerilogModelWriter::writeNetlist(FILE* file)
{
    // Must come before the port, net and cell lists are read, because preparing may turn idle bits
    // into ordinary objects of those lists.
    prepareIdle();
    write_box_head(file, prefix, "##    Type          Verilog netlist", nullptr);
    netlist_stats_write_stamp(&m_api, file, prefix);
    write_box_tail(file, prefix, "##        Verilog netlist", nullptr);
    std::fputs("//Project top module\n", file);
    String header;
    for (const CellPort* p = m_api.moduleNodes->head; p; p = p->next)
        header += (header.empty() ? "" : ", ") + verilogIdentifier(String(p->name));
    std::fprintf(file, "module %s(%s);\n", verilogIdentifier(m_api.moduleName).c_str(), header.c_str());
    // The module header names the ports in list order; the declarations are grouped by direction,
    // so the list is walked again for each group.
    auto ports = [&](unsigned direction) {
        for (const CellPort* p = m_api.moduleNodes->head; p; p = p->next) {
            if (p->direction == direction)
                writePort(file, p);
        }
    };
    std::fputs("\n\t//INPUTS\n", file);
    ports(CellPort::INPUT);
    if (m_api.inoutCount) {
        std::fputs("\n\t//INOUTS\n", file);
        ports(CellPort::INOUT);
    }
    std::fputs("\n\t//OUTPUTS\n", file);
    ports(CellPort::OUTPUT);
    // The nets are declared ahead of the instances, as Verilog would otherwise take an undeclared
    // name in a connection for an implicit one-bit wire.
    writeWires(file);
    const struct
    {
        const char* title;
        // Held by reference because writeInstances compares the address of the list to find the IO
        // cells.
        const CellInstanceList& list;
    } sections[] = {{"\n\t//IOs\n", m_api.ioElements}, {"\n\t//LUTs\n", m_api.elements}, {"\n\t//Macro\n", m_api.macros}};
    for (const auto& section : sections) {
        if (section.list.empty())
            continue;
        std::fputs(section.title, file);
        writeInstances(file, section.list);
    }
    if (sm_get(m_api.wireTable, "VDD"))
        std::fputs("\tassign VDD = 1'b1;\n", file);
    if (sm_get(m_api.wireTable, "GND"))
        std::fputs("\tassign GND = 1'b0;\n", file);
    std::fputs("\nendmodule\n\n", file);
}

bool VerilogModelWriter::wantsSourceLibrary() const
{
    if (m_api.libInstanceRead)
        return true;
    // Library elements that the mapping put in (supply drivers, buffers,
    // equivalents of LUTs) need their modules as much as those read.
    for (const CellInstance& e : m_api.elements) {
        if (e.kind == CellInstance::MACRO)
            continue;
        // An element without components is judged by itself, a joined one by its components. One
        // library element with a combinational model is enough to ask for the file.
        if (e.components.empty()) {
            if (e.libItem && hasCombinationalModel(e))
                return true;
            continue;
        }
        for (const CellInstance& inner : e.components) {
            if (inner.libItem && hasCombinationalModel(inner))
                return true;
        }
    }
    return false;
}

bool VerilogModelWriter::wantsGeneratedLibrary() const
{
    // Whatever the netlist read: a supply driver or buffer the mapping made
    // is a LUT of its own even when the netlist held none.
    if (m_api.lutRegCount != 0)
        return true;
    for (const CellInstance& e : m_api.elements) {
        if (!e.components.empty())
            return true;
        if (!e.libItem && hasCombinationalModel(e))
            return true;
    }
    return false;
}

CellInstanceList VerilogModelWriter::sourceLibraryElements()
{
    CellInstanceList list;
    auto consider = [&](const CellInstance& e) {
        // The first element of a type stands for the type, so each module is written once.
        // Sequential types may enter the list as well; writeModules sorts them out.
        if (e.libItem && !list.hasType(e.type))
            list.push_back(e);
    };
    for (const CellInstance& e : m_api.elements) {
        if (e.kind == CellInstance::MACRO)
            continue;
        if (e.components.empty()) {
            consider(e);
            continue;
        }
        for (const CellInstance& inner : e.components)
            consider(inner);
    }
    return list;
}

CellInstanceList VerilogModelWriter::generatedLibraryElements()
{
    // The parameter blocks of the elements of each type, in list order;
    // elements without parameters add nothing and stay out.
    std::unordered_map<std::string_view, std::vector<const VariableList<String>*>> parametersOfType;
    // The map keeps views of the type names and pointers to the parameter blocks of
    // m_api.elements. Both stay valid because the code below changes copies of the elements, not
    // the elements.
    for (const CellInstance& e : m_api.elements) {
        if (!e.pins.empty())
            parametersOfType[e.type.str()].push_back(&e.pins.get());
    }
    auto ofType = [&](const String& type) -> const std::vector<const VariableList<String>*>& {
        // Gives types without parameters something to refer to, since the function returns a
        // reference and must not return one to a temporary.
        static const std::vector<const VariableList<String>*> none;
        auto found = parametersOfType.find(type);
        return found == parametersOfType.end() ? none : found->second;
    };
    CellInstanceList list;
    auto add = [&](const CellInstance& e) {
        // The module of a type is shared by its elements, so the copy collects the parameter
        // blocks of all of them, not just those of the first.
        CellInstance copy = e;
        for (const VariableList<String>* pins : ofType(e.type))
            copy.pins.append(*pins);
        list.push_back(copy);
    };
    // First pass: components and single elements. Joined elements follow in a second pass, so the
    // modules of their components stand ahead of them in the file.
    for (const CellInstance& e : m_api.elements) {
        if (!e.components.empty()) {
            for (const CellInstance& inner : e.components) {
                if (!inner.libItem && !list.hasType(inner.type))
                    add(inner);
            }
        } else if (!e.libItem && !list.hasType(e.type)) {
            add(e);
        }
    }
    for (const CellInstance& e : m_api.elements) {
        if (e.components.empty() || list.hasType(e.type))
            continue;
        CellInstance copy = e;
        for (const VariableList<String>* pins : ofType(e.type))
            copy.pins.append(*pins);
        // The blocks of a component's type go to the component and to the joined element around
        // it, so both know the parameters the component uses. The joined element's own blocks were
        // added before.
        for (CellInstance& inner : copy.components) {
            for (const VariableList<String>* pins : ofType(inner.type)) {
                inner.pins.append(*pins);
                copy.pins.append(*pins);
            }
            // Parameter blocks kept by type in parsedPins are added in the same way; a type
            // without an entry there adds nothing.
            auto parsed = m_api.parsedPins.find(inner.type);
            if (parsed != m_api.parsedPins.end()) {
                for (const VariableList<String>& pins : parsed->second) {
                    inner.pins.append(pins);
                    copy.pins.append(pins);
                }
            }
        }
        list.push_back(copy);
    }
    return list;
}

void VerilogModelWriter::writeModules(FILE* file, const CellInstanceList& list)
{
    for (const CellInstance& e : list) {
        // Components are tested first, so a joined element goes to the combined writer without
        // being asked for a combinational model. What is left has no module and at most a warning.
        if (!e.components.empty())
            lutToVerilog_CombinedElement(e, file);
        else if (hasCombinationalModel(e))
            lutToVerilog_CombinationalLogic(e, file);
        else
            warnSequential(e);
    }
}

void VerilogModelWriter::writeSourceLibrary(FILE* file)
{
    const CellInstanceList list = sourceLibraryElements();
    write_box_head(file, prefix, "##    Type          Verilog library", nullptr);
    // The stamp describes the listed elements and is left out for an empty list; the head and tail
    // of the box are written either way.
    if (!list.empty())
        library_stats_write_stamp(&m_api, file, list, prefix);
    write_box_tail(file, prefix, "##        Verilog library only with source library elements", nullptr);
    writeModules(file, list);
}

void VerilogModelWriter::writeGeneratedLibrary(FILE* file)
{
    const CellInstanceList list = generatedLibraryElements();
    write_box_head(file, prefix, "##    Type          Verilog library", nullptr);
    if (!list.empty())
        library_stats_write_stamp(&m_api, file, list, prefix);
    write_box_tail(file, prefix, "##        Verilog library only with generated library", "##        elements");
    writeModules(file, list);
}

void VerilogModelWriter::writeTestbench(FILE* file)
{
    // The testbench can be asked for without the netlist, so it prepares the idle bits itself;
    // after writeNetlist this call returns at once.
    prepareIdle();
    write_box_head(file, prefix, "##    Type          Verilog testbench", nullptr);
    write_box_tail(file, prefix, "##        Verilog testbench", nullptr);
    // The suffix is joined on before the name is made an identifier, so any escaping covers the
    // whole name.
    const String bench = verilogIdentifier(m_api.moduleName + "_tb");
    std::fprintf(file, "`timescale 1ns/1ps\nmodule %s();\n\n", bench.c_str());
    // Whole ports: one declaration each, connected by name.
    const struct
    {
        // Inputs are declared as reg because the initial block assigns them; the other directions
        // are nets and so are wires.
        unsigned direction;
        const char* format;
    } declarations[] = {{CellPort::INPUT, "\treg %s;\n"}, {CellPort::INOUT, "\twire %s;\n"},
                        {CellPort::OUTPUT, "\twire %s;\n"}};
    for (const auto& d : declarations) {
        for (const CellPort* p = m_api.moduleNodes->head; p; p = p->next) {
            if (p->direction == d.direction)
                std::fprintf(file, d.format, portText(m_api, p).c_str());
        }
    }
    std::fputs("\n", file);
    std::fprintf(file, "\t%s DUT(\n", verilogIdentifier(m_api.moduleName).c_str());
    String connections;
    for (unsigned direction : {unsigned(CellPort::INPUT), unsigned(CellPort::OUTPUT)}) {
        for (const CellPort* p = m_api.moduleNodes->head; p; p = p->next) {
            if (p->direction != direction)
                continue;
            const String name = verilogIdentifier(String(p->name));
            connections += (connections.empty() ? "" : ",\n") + ("\t\t." + name + "(" + name + ")");
        }
    }
    std::fprintf(file, "%s\t);\n\n", connections.c_str());
    std::fprintf(file, "\tinitial begin\n\t\t$dumpfile(\"test.vcd\");\n\t\t$dumpvars(0, %s);\n", bench.c_str());
    // The input bits in list order, idle bits in their places, in runs:
    // fn(port, bus, indexes, count).
    const auto inputs = [&](auto fn) {
        // Passes on the named inputs and drops the rest. A bus number of zero or more marks a run
        // of idle bits with their indexes, a negative one an ordinary port.
        forEachPortOrIdleRun(m_api.idleInputs, m_api.modulePorts->head,
                             [&](const CellPort* p, long bus, const std::int32_t* indexes, std::size_t count) {
            if (p->direction == CellPort::INPUT && p->name)
                fn(p, bus, indexes, count);
        });
    };
    // "\t\t<bit> = <value>;\n" for each bit of the run.
    const auto set = [&](const CellPort* p, long bus, const std::int32_t* indexes, std::size_t count, bool one) {
        if (bus >= 0) {
            const IdleBus& idle = m_idle[static_cast<std::size_t>(bus)];
            (one ? idle.setOne : idle.setZero).append(m_out, indexes, count);
            return;
        }
        m_out += "\t\t";
        appendVerilogNet(m_out, p->name);
        m_out += one ? " = 1;\n" : " = 0;\n";
    };
    // All inputs start at 0 before the first delay, so that the walk below changes known values.
    inputs([&](const CellPort* p, long bus, const std::int32_t* indexes, std::size_t count) {
        set(p, bus, indexes, count, false);
        flush(file);
    });
    // Each bit in turn: "#50", the previous bit back to 0, this one to 1.
    struct
    {
        // Carries the bit last set to 1 across runs. The index is copied, not pointed to, because
        // the index array belongs to the run that is being visited.
        const CellPort* port = nullptr;
        long bus = -1;
        std::int32_t index = 0;
    } previous;
    // For inputs a, b and c this writes: #50, a = 1; #50, a = 0, b = 1; #50, b = 0, c = 1. The
    // first bit has no predecessor to clear, and the last one stays at 1.
    inputs([&](const CellPort* p, long bus, const std::int32_t* indexes, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            m_out += "\t\t#50\n";
            if (previous.port)
                set(previous.port, previous.bus, &previous.index, 1, false);
            set(p, bus, indexes ? indexes + k : nullptr, 1, true);
            // An ordinary port comes without an index array; the 0 stored for it is not used, as
            // its bus number is negative.
            previous = {p, bus, indexes ? indexes[k] : 0};
        }
        flush(file);
    });
    // Empties the buffer before the closing lines, which go straight to the file.
    flush(file, true);
    std::fputs("\tend\n\nendmodule\n", file);
}

int QuildaApi::gen_verilog(const String& sourceLibrary, const String& generatedLibrary, const String& netlist,
                           const String& testbench, StringList* written)
{
    // One writer serves all four files, so the idle bits are prepared once. The two wants...
    // checks run while the table below is built, before any file is written.
    VerilogModelWriter writer(*this);
    const struct
    {
        unsigned bit;
        const String& path;
        bool wanted;
        void (VerilogModelWriter::*write)(FILE*);
    } files[] = {
        {1, netlist, true, &VerilogModelWriter::writeNetlist},
        {2, sourceLibrary, writer.wantsSourceLibrary(), &VerilogModelWriter::writeSourceLibrary},
        {4, generatedLibrary, writer.wantsGeneratedLibrary(), &VerilogModelWriter::writeGeneratedLibrary},
        {8, testbench, true, &VerilogModelWriter::writeTestbench},
    };
    // Held by pointer so that the addresses kept in `set` stay valid while the vector grows.
    std::vector<std::unique_ptr<SafeOutputFile>> outputs;
    std::vector<SafeOutputFile*> set;
    StringList paths;
    for (const auto& f : files) {
        // The mode is a sum of the bits in the table: 9 asks for netlist and testbench. A
        // generated library that was asked for but has nothing to hold is reported; a source
        // library in that case is passed over silently.
        if (f.bit == 4 && (verilogGenMode & f.bit) && !f.wanted)
            reportWarning("Warning: zkm_genVerilog: No generated library written (%s): the mapped design holds no "
                          "LUT or joined element.\n",
                          f.path.c_str());
        if (!(verilogGenMode & f.bit) || !f.wanted)
            continue;
        outputs.push_back(std::make_unique<SafeOutputFile>(f.path));
        SafeOutputFile& out = *outputs.back();
        // A file without a stream is not written to but still joins the set, so commitAll decides
        // the outcome with it included.
        if (out.stream())
            (writer.*f.write)(out.stream());
        set.push_back(&out);
        paths.push_back(f.path);
    }
    const SafeOutputFile::SetResult result = SafeOutputFile::commitAll(set);
    if (result == SafeOutputFile::Failed)
        return 1;
    // The paths are handed over after the commit has not failed, so the caller's list gets no
    // names from a failed run.
    if (written) {
        for (const String& path : paths)
            written->push_back(path);
    }
    return result;
}

int flowGenVerilog(QuildaApi& api, const String& libraryFile, const String& generatedLibraryFile,
                   const String& netlistFile, const String& testbenchFile, const StringList&, StringList* written)
{
    return api.gen_verilog(libraryFile, generatedLibraryFile, netlistFile, testbenchFile, written);
}
