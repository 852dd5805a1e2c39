#pragma once
// Runs Quilda's mapping flow in the test process: netlists and libraries
// written to a folder of the test, the standard SKETCH settings of the demo
// script, and lookups into the mapped design.

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "../shell/QuildaShellFixture.h"
#include "netlist/CellInstance.h"
#include "passes/mappingPasses.h"
#include "reader/parser.h"
#include "netlist/wire.h"

// The settings of demo/quilda/map_sketch.tcl before its library and netlist.
inline std::string sketchSettings(const std::string& mode = "")
{
    return "zkm_setWorkingMode " + mode + "\n"
           "zkm_setJoinMode 31\n"
           "zkm_setMaxClocksNumber 4\n"
           "zkm_setMappingMode 0\n"
           "zkm_setIoCells IO\n"
           "zkm_setLeCells LE\n"
           "zkm_setTableFlagTemplate \"INIT<#>\"\n"
           "zkm_setLutTemplate -c LE -i I0=I0 I1=I1 I2=I2 I3=I3 -o O=O\n"
           "zkm_setDffTemplate -c LE -i d=D clk=CLK r=R s=S -o q=Q -s clk=clock r=reset s=set\n"
           "zkm_setSecondaryOutput O=LO\n"
           "zkm_addIoTemplate -lc ibuf -d in -r data\n"
           "zkm_addIoTemplate -lc ibuf -d in -r clock\n"
           "zkm_addIoTemplate -lc obuf -d out -r data\n";
}

// The settings with another join mode.
inline std::string withJoinMode(std::string settings, int joinMode)
{
    const std::size_t at = settings.find("zkm_setJoinMode 31");
    if (at != std::string::npos)
        settings.replace(at, 18, "zkm_setJoinMode " + std::to_string(joinMode));
    return settings;
}

inline std::string demoFile(const char* name)
{
    return std::string(TERRANT_SOURCE_DIR) + "/demo/quilda/" + name;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Netlist pieces as yosys writes them.
inline std::string lutCell(const std::string& name, const std::string& lut, const std::string& inputs,
                           const std::string& output)
{
    // WIDTH: the inputs connected, one-bit names in a concatenation or alone.
    unsigned width = inputs.empty() ? 0 : 1;
    for (char c : inputs)
        width += c == ',' ? 1 : 0;
    return "  \\$lut  #(\n    .LUT(" + lut + "),\n    .WIDTH(32'd" + std::to_string(width) + ")\n  ) " + name +
           " (\n    .A(" + inputs + "),\n    .Y(" + output + ")\n  );\n";
}

// A $_DFF_PP0_ (clock, data, output, reset) or, without reset, a $_DFF_P_.
inline std::string dffCell(const std::string& name, const std::string& clock, const std::string& data,
                           const std::string& q, const std::string& reset = "")
{
    std::string text = "  \\$_DFF_" + std::string(reset.empty() ? "P_" : "PP0_") + "  " + name + " (\n    .C(" + clock +
                       "),\n    .D(" + data + "),\n    .Q(" + q + ")";
    if (!reset.empty())
        text += ",\n    .R(" + reset + ")";
    return text + "\n  );\n";
}

// Clock ports c1.. with the given numbers of flip-flops each.
inline std::string clockedNetlist(std::initializer_list<int> loads)
{
    std::string body;
    int k = 0, c = 0;
    for (int n : loads) {
        ++c;
        for (int i = 0; i < n; ++i, ++k)
            body += dffCell("f" + std::to_string(k), "c" + std::to_string(c), "d", "q[" + std::to_string(k) + "]");
    }
    std::string header = "module m(d, q";
    std::string declarations = "  input d;\n  output [" + std::to_string(k - 1 < 0 ? 0 : k - 1) + ":0] q;\n";
    for (int i = 1; i <= c; ++i) {
        header += ", c" + std::to_string(i);
        declarations += "  input c" + std::to_string(i) + ";\n";
    }
    return header + ");\n" + declarations + body + "endmodule\n";
}

// A module with the port declarations ("input a", "output [1:0] q", ...),
// wire declarations and body.
inline std::string moduleText(const std::string& name, std::initializer_list<std::string> ports,
                              const std::string& body)
{
    std::string header, declarations;
    for (const std::string& p : ports) {
        const std::string portName = p.substr(p.rfind(' ') + 1);
        header += (header.empty() ? "" : ", ") + portName;
        declarations += "  " + p + ";\n";
    }
    return "module " + name + "(" + header + ");\n" + declarations + body + "endmodule\n";
}

// Problems of the wire table against the pins of the elements, one line
// each: a pin whose wire does not list it, a driver or load that no pin
// stands for, a duplicate load. Empty when the two agree.
inline std::string wireTableProblems(QuildaApi* api)
{
    std::string problems;
    std::set<const CellInstance*> known;
    for (CellInstanceList* list : {&api->elements, &api->ioElements, &api->macros}) {
        for (CellInstance& e : *list) {
            known.insert(&e);
            int index = 0;
            for (CellPort* p = e.inputs->head; p; p = p->next, ++index) {
                const wire* w = p->wireName ? findWire(api, p->wireName) : nullptr;
                bool listed = false;
                for (std::uint32_t i = 0; w && i < w->loadCount; ++i)
                    listed |= w->loads[i] == &e && w->loadPorts[i] == index;
                if (p->wireName && !listed)
                    problems += e.name + ": input " + p->name + " not a load of " + p->wireName + "\n";
            }
            for (CellPort* p = e.outputs->head; p; p = p->next) {
                const wire* w = p->wireName ? findWire(api, p->wireName) : nullptr;
                if (p->wireName && (!w || w->driver != &e))
                    problems += e.name + ": output " + p->name + " not the driver of " + p->wireName + "\n";
            }
        }
    }
    std::pair<std::set<const CellInstance*>*, std::string*> state(&known, &problems);
    sm_enum(
        api->wireTable,
        [](const char* name, void* value, void* data) {
            auto* state = static_cast<std::pair<std::set<const CellInstance*>*, std::string*>*>(data);
            const wire* w = static_cast<const wire*>(value);
            std::string& out = *state->second;
            if (w->driver) {
                const CellPort* p = io_list_get_at(w->driver->outputs, static_cast<unsigned>(w->driverPort));
                if (!state->first->count(w->driver) || !p || !p->wireName || std::string(p->wireName) != name)
                    out += std::string(name) + ": driver without its pin\n";
            }
            std::set<std::pair<const CellInstance*, int>> seen;
            for (std::uint32_t i = 0; i < w->loadCount; ++i) {
                const CellInstance* e = w->loads[i];
                const CellPort* p = state->first->count(e) ? io_list_get_at(e->inputs, w->loadPorts[i]) : nullptr;
                if (!p || !p->wireName || std::string(p->wireName) != name)
                    out += std::string(name) + ": load without its pin\n";
                if (!seen.insert({e, w->loadPorts[i]}).second)
                    out += std::string(name) + ": duplicate load\n";
            }
        },
        &state);
    return problems;
}

class MapTest : public QuildaShellTest
{
protected:
    void SetUp() override
    {
        QuildaShellTest::SetUp();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(TERRANT_BINARY_DIR) + "/test-map/" + info->test_suite_name() + "." + info->name();
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    // The settings, the demo library (or `library`), then zkm_read of the
    // netlist text; returns what the commands printed.
    std::string map(const std::string& netlist, const std::string& settings = sketchSettings(),
                    const std::string& library = "")
    {
        const std::string lib = library.empty() ? demoFile("sketch_lib.tcl") : write("lib.tcl", library);
        std::string out;
        const std::string script = settings + "zkm_addLib {" + lib + "}\nzkm_read {" + write("net.v", netlist) + "}\n";
        EXPECT_EQ(eval(script, &out), TCL_OK) << out << Tcl_GetStringResult(interp);
        return out;
    }

    // The settings and library, then only the netlist reader: the passes
    // can be run one by one afterwards.
    void readOnly(const std::string& netlist, const std::string& settings = sketchSettings(),
                  const std::string& library = "")
    {
        const std::string lib = library.empty() ? demoFile("sketch_lib.tcl") : write("lib.tcl", library);
        run(settings + "zkm_addLib {" + lib + "}");
        FILE* f = std::fopen(write("net.v", netlist).c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        parseFile(g_api, f);
        testing::internal::GetCapturedStdout();
        std::fclose(f);
    }

    // Writes both Tcl files; returns the netlist text.
    std::string writeFiles()
    {
        std::string out;
        EXPECT_EQ(eval("zkm_genZkFiles -n {" + path("out.quilda.tcl") + "} -l {" + path("out.quilda.lib.tcl") + "}",
                       &out),
                  TCL_OK)
            << out;
        return readText(path("out.quilda.tcl"));
    }

    CellInstance* element(const char* name) { return g_api->elements.getByName(String(name)); }
    CellInstance* io(const char* name) { return g_api->ioElements.getByName(String(name)); }
    wire* net(const char* name) { return findWire(g_api, name); }

    // The wire of the element's pin of that name.
    static std::string pinWire(const CellInstance* e, const char* pin)
    {
        if (!e)
            return "<no element>";
        const CellPort* p = io_list_get_by_name(e->inputs, pin);
        if (!p)
            p = io_list_get_by_name(e->outputs, pin);
        return !p ? "<no pin>" : p->wireName ? p->wireName : "<no wire>";
    }

    std::string dir;
};
