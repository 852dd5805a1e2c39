// Test tool: runs setup commands, reads a gate-level netlist with Quilda's
// reader and prints the model; optionally writes the model back as plain
// Verilog (and a testbench that compares it with the netlist it was read from).
//
//   quilda_netlist_dump [--setup FILE] [--summary] [--verilog OUT.v]
//                       [--testbench TB.v --clock NAME [--reset NAME] [--cycles N] [--warmup N]]
//                       NETLIST
//
// Setup commands, one a line ("#" starts a comment):
//   mode sketch|zk|nb|nf|nj5|nb2|k47|wq     max_lut_inputs N
//   le_cells NAME...   io_cells NAME...     macro_cells NAME...
//   table_flag_template TEXT                blackbox 0|1
//   x_value 0|1        z_value 0|1          debug      hide_warnings
//   lut_template CELL LIBCELL PIN...        dff_template CELL LIBCELL PIN...
//   io_template CELL LIBCELL DIRECTION ROLE PIN...
//   lib_cell TYPE le|io|macro CELL PIN...   (an element of the loaded library)
//   flags NAME=0|1...                       (flags of the last template or library cell)
// A PIN is in:NAME[=CELLPIN][:ROLE] or out:NAME[=CELLPIN][:ROLE], ROLE one of
// data, clock, reset, set. A library pin NAME[i] is a bit of bus NAME.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/VerilogValue.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "text/strmap.h"
#include "netlist/wire.h"

namespace {

// Ends the tool with status 2 and the reason on stderr, so stdout holds model text alone. Because
// it is [[noreturn]], functions such as roleOf need no return value after calling it. std::exit
// does not unwind the stack, so nothing after the call runs, not even main's delete of the mapper
// object.
[[noreturn]] void usage(const std::string& message)
{
    std::fprintf(stderr, "quilda_netlist_dump: %s\n", message.c_str());
    std::exit(2);
}

// Splits at white space only. There is no quoting, so a setup argument can't contain a blank, and
// a blank line gives an empty vector. lutExpression relies on the same split to cut a function
// text into tokens.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

int roleOf(const std::string& text)
{
    if (text == "data")
        return CellPort::DATA;
    if (text == "clock")
        return CellPort::CLOCK;
    if (text == "reset")
        return CellPort::RESET;
    if (text == "set")
        return CellPort::SET;
    usage("unknown role " + text);
}

// in:NAME[=CELLPIN][:ROLE]
TemplateData::PinData pinOf(const std::string& word)
{
    // Traced for "in:A=I0:clock": side is "in" and rest is "A=I0:clock"; the second colon gives
    // role CLOCK and cuts rest to "A=I0"; the equals sign then gives name "A" and cellName "I0".
    TemplateData::PinData pin;
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos)
        usage("bad pin " + word);
    const std::string side = word.substr(0, colon);
    std::string rest = word.substr(colon + 1);
    // Only the exact word "out" makes an output (2); another word before the colon gives an input
    // (1).
    pin.direction = side == "out" ? 2 : 1;
    const std::size_t roleAt = rest.find(':');
    // The role has to come off before the equals sign is looked for, since cellName takes
    // everything after that sign. Without a second colon the role stays at PinData's default.
    if (roleAt != std::string::npos) {
        pin.role = roleOf(rest.substr(roleAt + 1));
        rest = rest.substr(0, roleAt);
    }
    const std::size_t eq = rest.find('=');
    // With no equals sign eq is npos, so substr returns the whole text and the pin has the same
    // name on both sides.
    pin.name = String(rest.substr(0, eq));
    pin.cellName = String(eq == std::string::npos ? rest : rest.substr(eq + 1));
    return pin;
}

// Fills a template from the words of one setup line. w[0] is the command, w[1] the cell and w[2]
// the library cell. Pins start at firstPin: 3 for LUT and DFF templates, 5 for IO templates, whose
// words 3 and 4 hold direction and role.
TemplateData templateOf(const std::vector<std::string>& w, std::size_t firstPin, int type, int instanceType)
{
    TemplateData t;
    t.cell = String(w.at(1));
    t.libCell = String(w.at(2));
    t.keyType = 2;
    t.instanceType = instanceType;
    t.type = type;
    for (std::size_t i = firstPin; i < w.size(); ++i)
        t.pins.push_back(pinOf(w[i]));
    return t;
}

// Builds a library element from "lib_cell TYPE KIND CELL PIN...", so pins start at word 4. A kind
// other than "io" or "macro" gives an LE element.
CellInstance libraryCell(const std::vector<std::string>& w)
{
    CellInstance e;
    e.type = String(w.at(1));
    const std::string kind = w.at(2);
    e.kind = kind == "io" ? CellInstance::IO : kind == "macro" ? CellInstance::MACRO : CellInstance::LE;
    e.cell = String(w.at(3));
    e.libItem = 1;
    for (std::size_t i = 4; i < w.size(); ++i) {
        const TemplateData::PinData pin = pinOf(w[i]);
        CellPort* port = new CellPort();
        // pin is gone at the end of this round, so the port can't keep its c_str() pointers and
        // gets copies.
        port->name = strCopy(pin.name.c_str());
        port->cellName = strCopy(pin.cellName.c_str());
        port->direction = static_cast<unsigned>(pin.direction);
        port->role = static_cast<unsigned>(pin.role);
        const std::size_t bracket = pin.name.find('[');
        // "D[3]" keeps its full text as the port name, and also gets busName "D" and the bus-bit
        // mark.
        if (bracket != std::string::npos) {
            port->isBusBit = 1;
            port->busName = strCopy(pin.name.substr(0, bracket).c_str());
        }
        io_list_move_back(pin.direction == 2 ? e.outputs : e.inputs, port);
    }
    return e;
}

// Applies the setup file line by line, in order. Later commands override or add to earlier ones,
// and "flags" depends on the template or library cell line before it. main calls this before
// parseFile, so the settings are in place when the netlist is read.
void runSetup(QuildaApi* api, const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        usage("cannot read " + path);
    // Points at the flags of the element stored last. Each template or cell command sets it again
    // after storing, so it refers to the object inside api and not to a local copy. A push_back
    // may move earlier elements, but the pointer is replaced before the next use.
    FlagList* lastFlags = nullptr;
    for (std::string line; std::getline(in, line);) {
        const std::size_t hash = line.find('#');
        // A line is a comment only when "#" is its first character. A later "#" stays in its word,
        // which a table flag template such as INIT<#> needs.
        const std::vector<std::string> w = words(hash == 0 ? std::string() : line);
        if (w.empty())
            continue;
        const std::string& cmd = w[0];
        // The pointers refer to the strings in w and are good for this line only. The command word
        // stays at index 0 and is counted in argc, so the cell names passed to the setters start
        // at index 1.
        std::vector<const char*> argv;
        for (const std::string& s : w)
            argv.push_back(s.c_str());
        const int argc = static_cast<int>(argv.size());
        if (cmd == "mode") {
            static const std::map<std::string, WorkingMode> modes{{"sketch", SKETCH}, {"zk", ZK},   {"nb", NB},
                                                                  {"nf", NF},         {"nj5", NJ5}, {"nb2", NB2},
                                                                  {"k47", K47},       {"wq", WQ}};
            auto it = modes.find(w.at(1));
            if (it == modes.end())
                usage("unknown mode " + w.at(1));
            api->set_workingMode(it->second);
        } else if (cmd == "max_lut_inputs") {
            api->set_maxLutInputs(static_cast<unsigned>(std::stoul(w.at(1))));
        } else if (cmd == "le_cells") {
            api->setLeCells(argc, argv.data());
        } else if (cmd == "io_cells") {
            api->setIoCells(argc, argv.data());
        } else if (cmd == "macro_cells") {
            api->setMacroCells(argc, argv.data());
        } else if (cmd == "table_flag_template") {
            api->setTableFlagTemplate(String(w.at(1)));
        } else if (cmd == "blackbox") {
            api->blackBoxMode = w.at(1) == "1";
        } else if (cmd == "x_value") {
            // xValue and zValue are globals, not members of api, so they hold for the whole
            // process.
            xValue = static_cast<std::int16_t>(std::stoi(w.at(1)));
        } else if (cmd == "z_value") {
            zValue = static_cast<std::int16_t>(std::stoi(w.at(1)));
        } else if (cmd == "debug") {
            // The log modes are bits and are OR-ed in, so "debug" and "hide_warnings" can be used
            // together, in either order.
            log_mode |= LOG_DEBUG;
        } else if (cmd == "hide_warnings") {
            log_mode |= LOG_HIDE_WARNINGS;
        } else if (cmd == "lut_template") {
            api->lutTemplate = templateOf(w, 3, TemplateData::LUT, CellInstance::LE);
            lastFlags = &api->lutTemplate.flags;
        } else if (cmd == "dff_template") {
            api->dffTemplate = templateOf(w, 3, TemplateData::DFF, CellInstance::LE);
            lastFlags = &api->dffTemplate.flags;
        } else if (cmd == "io_template") {
            TemplateData t = templateOf(w, 5, TemplateData::IO, CellInstance::IO);
            // A direction other than "out" or "inout" gives an input. This is the template's own
            // direction; each pin has another from its "in:" or "out:" prefix.
            t.direction = w.at(3) == "out" ? 2 : w.at(3) == "inout" ? 3 : 1;
            t.role = roleOf(w.at(4));
            api->ioTemplates.push_back(t);
            // t is a local copy, so later flags must go to the element in the vector.
            lastFlags = &api->ioTemplates.back().flags;
        } else if (cmd == "lib_cell") {
            api->libraryCells.push_back(libraryCell(w));
            lastFlags = &api->libraryCells.back().flags;
        } else if (cmd == "flags") {
            if (!lastFlags)
                usage("flags without a template or cell");
            for (std::size_t i = 1; i < w.size(); ++i) {
                const std::size_t eq = w[i].find('=');
                // "INIT0=1" adds INIT0 as true. A different value, or a word with no equals sign,
                // adds the flag as false.
                lastFlags->add(String(w[i].substr(0, eq)), eq != std::string::npos && w[i].substr(eq + 1) == "1");
            }
        } else {
            usage("unknown setup command " + cmd);
        }
    }
}

const char* kindName(unsigned kind)
{
    // The order must follow the numbers of the element kinds, as kind is used directly as index.
    // When a name is added, the bound below must grow with the table.
    static const char* const names[] = {"NONE", "LE", "IO", "IP", "MACRO", "BLACK_BOX"};
    return kind < 6 ? names[kind] : "?";
}

// Passing a null pointer to printf's %s is undefined, so unset names are shown as "-".
// modulePortDecls and writeVerilog use it too, to avoid building a std::string from null.
const char* text(const char* s)
{
    return s ? s : "-";
}

void printCounters(const QuildaApi* api)
{
    std::printf("module %s\n", api->moduleName.c_str());
    std::printf("inputs %u outputs %u inouts %u\n", api->inputCount, api->outputCount, api->inoutCount);
    std::printf("luts %u registers %u library_elements %u ip %u macros %u black_boxes %u\n", api->lutCount,
                api->regCount, api->libraryElementCount, api->ipCount, api->macroCount, api->blackBoxCount);
    std::printf("io %u io_inputs %u io_outputs %u io_inouts %u\n", api->ioCount, api->inputIoCount,
                api->outputIoCount, api->inoutIoCount);
    std::printf("elements %zu io_elements %zu macro_list %zu assigns %u wires %u\n", api->elements.size(),
                api->ioElements.size(), api->macros.size(), api->assigns->count, sm_get_count(api->wireTable));
    std::printf("max_lut_inputs %u no_lut_read %u lib_instance_read %u unconnected %u\n", api->maxLutInputs,
                static_cast<unsigned>(api->noLutRead), static_cast<unsigned>(api->libInstanceRead),
                api->unconnectedCount);
}

void printElement(const CellInstance& e)
{
    std::printf("element %s type=%s kind=%s cell=%s lut=%u reg=%u lib=%u width=%u role=%u direction=%u\n",
                e.name.c_str(), e.type.c_str(), kindName(e.kind), e.cell.c_str(), static_cast<unsigned>(e.usesLut),
                static_cast<unsigned>(e.usesReg), static_cast<unsigned>(e.libItem), static_cast<unsigned>(e.width),
                static_cast<unsigned>(e.role), static_cast<unsigned>(e.direction));
    if (!e.table.empty())
        std::printf("  table %s\n", e.table.c_str());
    for (const auto& f : e.functions)
        std::printf("  function %s = %s\n", f.first.c_str(), f.second.c_str());
    for (const auto& p : e.pins)
        std::printf("  parameter %s = %s\n", p.name.c_str(), p.value.c_str());
    if (!e.flags.empty()) {
        std::printf("  flags");
        for (const auto& f : e.flags)
            std::printf(" %s=%d", f.name.c_str(), f.value ? 1 : 0);
        std::printf("\n");
    }
    for (const CellPort* p = e.inputs->head; p; p = p->next)
        std::printf("  in %s (%s) role=%u -> %s\n", text(p->name), text(p->cellName), static_cast<unsigned>(p->role),
                    text(p->wireName));
    for (const CellPort* p = e.outputs->head; p; p = p->next)
        std::printf("  out %s (%s) role=%u -> %s\n", text(p->name), text(p->cellName), static_cast<unsigned>(p->role),
                    text(p->wireName));
}

// Callback for sm_enum. user is the std::map that printModel passes in, and the cast must match
// its exact type.
void collectWire(const char* key, void* value, void* user)
{
    static_cast<std::map<std::string, const wire*>*>(user)->emplace(key, static_cast<const wire*>(value));
}

void printModel(QuildaApi* api)
{
    printCounters(api);
    std::printf("nodes");
    for (const CellPort* p = api->moduleNodes->head; p; p = p->next)
        std::printf(" %s:%s%s", text(p->name), ioDirectionToStr(p->direction), p->isBus ? ":bus" : "");
    std::printf("\n");
    for (const CellPort* p = api->modulePorts->head; p; p = p->next)
        std::printf("port %s %s bus=%s\n", ioDirectionToStr(p->direction), text(p->name), text(p->busName));
    for (const CellPort* p = api->declaredBuses->head; p; p = p->next) {
        std::printf("bus %s", text(p->name));
        for (unsigned i = 0; i < p->dimensionCount; ++i)
            std::printf(" [%d:%d]", p->arrayDims[i][0], p->arrayDims[i][1]);
        std::printf("%s\n", p->frontArray ? " front" : "");
    }
    for (const CellPort* p = api->assigns->head; p; p = p->next)
        std::printf("assign %s = %s\n", text(p->name), text(p->wireName));
    // Element order within each list is kept, so the dump shows the order in which the model holds
    // them.
    for (const CellInstanceList* list : {&api->elements, &api->ioElements, &api->macros}) {
        for (const CellInstance& e : *list)
            printElement(e);
    }
    // The wires go through a sorted map, so the dump is ordered by name and does not depend on how
    // wireTable enumerates them.
    std::map<std::string, const wire*> wires;
    sm_enum(api->wireTable, collectWire, &wires);
    for (const auto& entry : wires) {
        const wire* w = entry.second;
        std::printf("wire %s driver=", entry.first.c_str());
        if (w->driver)
            std::printf("%s.%d", w->driver->name.c_str(), w->driverPort);
        else
            std::printf("-");
        std::printf(" loads=");
        // loads and loadPorts run in parallel: entry i names the element and its port number. Two
        // loads print as "u2.1,u3.0".
        for (std::uint32_t i = 0; i < w->loadCount; ++i)
            std::printf("%s%s.%d", i ? "," : "", w->loads[i]->name.c_str(), w->loadPorts[i]);
        std::printf("\n");
    }
}

// ---- Writing the model back as Verilog --------------------------------------

struct VerilogNames
{
    std::set<std::string> portBits;
    std::map<std::string, std::string> internal;

    std::string operator()(const char* wireName)
    {
        const std::string name = wireName ? wireName : "";
        if (name == "VDD")
            return "1'b1";
        if (name == "GND")
            return "1'b0";
        // A Verilog escaped identifier starts with a backslash and ends only at white space, so it
        // needs the blank before a following ")" or ";".
        if (portBits.count(name))
            return name[0] == '\\' ? name + " " : name;
        auto it = internal.find(name);
        if (it == internal.end())
            it = internal.emplace(name, "n" + std::to_string(internal.size())).first;
        return it->second;
    }
};

struct PortDecl
{
    std::string name;
    unsigned direction;
    std::string range; // "[l:r] " or empty
};

// Folds the single-bit module ports into one declaration per bus, in order of first appearance.
// With a declared bus D [1:0], the ports D[1] and D[0] give one entry D with range "[1:0] ". The
// model and the testbench both use this list, so their ports agree.
std::vector<PortDecl> modulePortDecls(const QuildaApi* api)
{
    std::vector<PortDecl> decls;
    std::set<std::string> seen;
    for (const CellPort* p = api->modulePorts->head; p; p = p->next) {
        const std::string base = p->isBusBit && p->busName ? p->busName : text(p->name);
        if (!seen.insert(base).second)
            continue;
        PortDecl d{base, p->direction, ""};
        if (p->isBusBit) {
            const CellPort* bus = io_list_get_by_name(api->declaredBuses, base.c_str());
            // A range is set only for a bus declared with one dimension; otherwise it stays empty.
            if (bus && bus->dimensionCount == 1)
                d.range = "[" + std::to_string(bus->arrayDims[0][0]) + ":" + std::to_string(bus->arrayDims[0][1]) + "] ";
        }
        decls.push_back(d);
    }
    return decls;
}

// Rewrites the first function of a LUT with wire names in place of pin names: "I0 & !I1" with I0
// on port a and I1 on an inner wire n3 becomes "a & ~n3 ". The caller must check that functions is
// not empty, because front() needs an element.
std::string lutExpression(const CellInstance& e, VerilogNames& names)
{
    const String& function = e.functions.front().second;
    // Constants are handled first, as the loop below would look for an input pin called "0" or "1"
    // and stop the tool.
    if (function == "0")
        return "1'b0";
    if (function == "1")
        return "1'b1";
    std::string out;
    for (const std::string& token : words(function)) {
        std::string t = token;
        bool negated = false;
        if (t[0] == '!') {
            negated = true;
            t = t.substr(1);
        }
        if (t == "(" || t == ")" || t == "&" || t == "|") {
            out += t + " ";
            continue;
        }
        const CellPort* port = io_list_get_by_name(e.inputs, t.c_str());
        if (!port)
            usage("function of " + std::string(e.name) + " names no input " + t);
        out += (negated ? "~" : "") + names(port->wireName) + " ";
    }
    return out;
}

void writeVerilog(QuildaApi* api, const std::string& path)
{
    std::ofstream out(path);
    if (!out)
        usage("cannot write " + path);
    VerilogNames names;
    // Must be filled before the first call of names, or a port bit would get an inner name and
    // lose its link to the port.
    for (const CellPort* p = api->modulePorts->head; p; p = p->next)
        names.portBits.insert(text(p->name));
    // The statements are collected here first, because inner wires are found only while they are
    // written, yet their declarations go ahead of them in the file.
    std::ostringstream body;
    for (const CellPort* p = api->assigns->head; p; p = p->next)
        body << "  assign " << names(p->name) << " = " << names(p->wireName) << ";\n";
    int registerIndex = 0;
    for (const CellInstance& e : api->elements) {
        if (e.usesLut && !e.functions.empty()) {
            body << "  assign " << names(e.outputs->head->wireName) << " = " << lutExpression(e, names) << ";\n";
        } else if (e.usesReg) {
            const bool latch = e.type.contains("DLATCH");
            // The cell name is the element type behind "\$", an escaped identifier ended by the
            // blank before the instance name. No such modules are written here, so a simulation
            // has to be given them.
            body << "  \\$" << e.type << " r" << registerIndex++ << " (";
            const char* separator = "";
            for (const CellPort* p = e.inputs->head; p; p = p->next) {
                // Pins are named by role and not by the names in the netlist. The clock role
                // becomes E on a latch and C on a flip-flop; a role other than clock, reset or set
                // becomes D.
                const char* pin = p->role == CellPort::CLOCK ? (latch ? "E" : "C")
                                  : p->role == CellPort::RESET ? "R"
                                  : p->role == CellPort::SET   ? "S"
                                                               : "D";
                body << separator << "." << pin << "(" << names(p->wireName) << ")";
                separator = ", ";
            }
            body << separator << ".Q(" << names(e.outputs->head->wireName) << "));\n";
        } else {
            body << "  // not written: " << e.name << " (" << e.type << ")\n";
        }
    }
    const std::vector<PortDecl> decls = modulePortDecls(api);
    // The suffix keeps this module apart from the netlist's own, so that the testbench can hold
    // both.
    out << "module " << api->moduleName << "_model(";
    for (std::size_t i = 0; i < decls.size(); ++i)
        out << (i ? ", " : "") << decls[i].name;
    out << ");\n";
    for (const PortDecl& d : decls)
        out << "  " << (d.direction == CellPort::OUTPUT ? "output " : d.direction == CellPort::INOUT ? "inout " : "input ")
            << d.range << d.name << ";\n";
    // internal is complete only now, after all statements have passed through names.
    for (const auto& entry : names.internal)
        out << "  wire " << entry.second << ";\n";
    out << body.str() << "endmodule\n";
}

// Bits in a range text in either direction: "[7:0] " gives 8, "[0:3] " gives 4, and an empty text
// is a single bit.
unsigned rangeWidth(const std::string& range)
{
    if (range.empty())
        return 1;
    int left = 0;
    int right = 0;
    std::sscanf(range.c_str(), "[%d:%d]", &left, &right);
    return static_cast<unsigned>(std::abs(left - right) + 1);
}

// Writes a testbench that feeds the same inputs to the netlist (ref) and the written model, and
// counts differing outputs. In each cycle inputs change while the clock is low, the clock rises
// and falls, and outputs are compared after the fall. With the defaults of 300 cycles and 40 for
// warmup, 260 cycles are compared.
void writeTestbench(QuildaApi* api, const std::string& path, const std::string& clock, const std::string& reset,
                    int cycles, int warmup)
{
    std::ofstream out(path);
    if (!out)
        usage("cannot write " + path);
    const std::vector<PortDecl> decls = modulePortDecls(api);
    const std::string& top = api->moduleName;
    out << "`timescale 1ns/1ps\nmodule tb;\n";
    for (const PortDecl& d : decls) {
        if (d.direction == CellPort::INPUT)
            out << "  reg " << d.range << d.name << ";\n";
        else
            out << "  wire " << d.range << d.name << "_ref, " << d.name << "_model;\n";
    }
    // Inputs connect both instances to the same reg; other ports get a wire for each instance. For
    // input a and output y this gives ".a(a), .y(y_ref)".
    auto connections = [&](const char* suffix) {
        std::string text;
        for (const PortDecl& d : decls)
            text += (text.empty() ? "." : ", .") + d.name + "(" + d.name +
                    (d.direction == CellPort::INPUT ? std::string() : std::string(suffix)) + ")";
        return text;
    };
    out << "  " << top << " ref(" << connections("_ref") << ");\n";
    out << "  " << top << "_model model(" << connections("_model") << ");\n";
    out << "  integer i, mismatches, compared, unknown;\n  initial begin\n    mismatches = 0; compared = 0; unknown = 0;\n";
    out << "    " << clock << " = 0;\n";
    out << "    for (i = 0; i < " << cycles << "; i = i + 1) begin\n";
    for (const PortDecl& d : decls) {
        if (d.direction != CellPort::INPUT || d.name == clock)
            continue;
        // Reset is high in cycles 0 and 1 and later at random, about once in 23 cycles. With no
        // --reset the name is empty, matches no port, and each input but the clock is plain
        // random.
        if (d.name == reset) {
            out << "      " << d.name << " = (i < 2) || ($random % 23 == 0);\n";
            continue;
        }
        out << "      " << d.name << " = {";
        // $random gives 32 bits, so the count is rounded up: 40 bits need (40 + 31) / 32 = 2
        // calls, and the assignment drops the surplus upper bits.
        for (unsigned k = 0; k < (rangeWidth(d.range) + 31) / 32; ++k)
            out << (k ? ", " : "") << "$random";
        out << "};\n";
    }
    out << "      #5 " << clock << " = 1;\n      #5 " << clock << " = 0;\n";
    out << "      if (i >= " << warmup << ") begin\n        compared = compared + 1;\n";
    for (const PortDecl& d : decls) {
        if (d.direction == CellPort::INPUT)
            continue;
        // The XOR over all bits is x as soon as one bit is x or z. Such outputs are counted but
        // still compared: !== treats x and z as values of their own, so x equals only x.
        out << "        if (^" << d.name << "_ref === 1'bx) unknown = unknown + 1;\n";
        out << "        if (" << d.name << "_ref !== " << d.name << "_model) begin\n"
            << "          mismatches = mismatches + 1;\n"
            << "          if (mismatches < 5) $display(\"cycle %0d " << d.name << ": %b / %b\", i, " << d.name
            << "_ref, " << d.name << "_model);\n        end\n";
    }
    out << "      end\n    end\n    $display(\"compared %0d unknown %0d mismatches %0d\", compared, unknown, mismatches);\n"
        << "    $finish;\n  end\nendmodule\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::string setup;
    std::string verilog;
    std::string testbench;
    std::string clock;
    std::string reset;
    std::string netlist;
    int cycles = 300;
    int warmup = 40;
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option or a netlist name.
        auto value = [&]() {
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            return std::string(argv[++i]);
        };
        if (arg == "--setup")
            setup = value();
        else if (arg == "--verilog")
            verilog = value();
        else if (arg == "--testbench")
            testbench = value();
        else if (arg == "--clock")
            clock = value();
        else if (arg == "--reset")
            reset = value();
        else if (arg == "--cycles")
            cycles = std::stoi(value());
        else if (arg == "--warmup")
            warmup = std::stoi(value());
        else if (arg == "--summary")
            summary = true;
        else if (!arg.empty() && arg[0] == '-')
            usage("unknown option " + arg);
        else
            netlist = arg;
    }
    if (netlist.empty())
        usage("no netlist");

    QuildaApi* api = new QuildaApi(nullptr);
    if (!setup.empty())
        runSetup(api, setup);
    FILE* file = std::fopen(netlist.c_str(), "r");
    if (!file)
        usage("cannot open " + netlist);
    parseFile(api, file, netlist.c_str());
    std::fclose(file);
    // --summary shortens only the printed dump; the Verilog and testbench files are written either
    // way.
    if (summary)
        printCounters(api);
    else
        printModel(api);
    if (!verilog.empty())
        writeVerilog(api, verilog);
    // The testbench needs the module that writeVerilog produces, so it can be simulated only
    // together with a file from --verilog.
    if (!testbench.empty()) {
        if (clock.empty())
            usage("--testbench needs --clock");
        writeTestbench(api, testbench, clock, reset, cycles, warmup);
    }
    delete api;
    g_api = nullptr;
    return 0;
}
