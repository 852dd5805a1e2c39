// The Verilog model of mapped designs: which files a mode writes, the
// failure path, the testbench and the wire section.
#include <unistd.h>

#include "../passes/MapTestSupport.h"

namespace {

// The settings and libraries of the bus-pin equivalence test.
std::string busPinSettings()
{
    const std::string data = std::string(TEST_DATA_DIR) + "/data/";
    std::string settings = readText(data + "buspins_map.tcl");
    settings.erase(settings.rfind("zkm_addLib"));
    return settings + "zkm_addLib {" + demoFile("sketch_lib.tcl") + "}\nzkm_addLib {" + data + "buspins_lib.tcl}\n";
}

} // namespace

class VerilogModel : public MapTest
{
protected:
    // zkm_genVerilog with the four names in the test folder; returns the
    // command's output.
    std::string generate(const std::string& mode, int expected = TCL_OK)
    {
        std::string out;
        EXPECT_EQ(eval("zkm_genVerilog -n {" + path("m.v") + "} -l {" + path("m.lib.v") + "} -g {" + path("m.glib.v") +
                           "} -t {" + path("m.tb.v") + "} --mode " + mode,
                       &out),
                  expected)
            << out;
        return out;
    }
    std::string written()
    {
        std::string files;
        for (const char* name : {"m.v", "m.lib.v", "m.glib.v", "m.tb.v"}) {
            if (access(path(name).c_str(), F_OK) == 0)
                files += std::string(files.empty() ? "" : " ") + name;
        }
        return files;
    }
};

TEST_F(VerilogModel, FilesByModeAndDesign)
{
    struct Case
    {
        const char* mode;
        const char* lutDesign;     // LUTs only: no source library
        const char* libraryDesign; // library elements only: no generated library
    } cases[] = {
        {"0", "", ""},
        {"1", "m.v", "m.v"},
        {"2", "", "m.lib.v"},
        {"4", "m.glib.v", ""},
        {"8", "m.tb.v", "m.tb.v"},
        {"15", "m.v m.glib.v m.tb.v", "m.v m.lib.v m.tb.v"},
    };
    map(readText(demoFile("cnt.gate.v")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::system(("rm -f '" + dir + "'/m.*").c_str());
        const std::string out = generate(c.mode);
        EXPECT_EQ(written(), c.lutDesign);
        // The result line names the files written, nothing else.
        std::string listed = "  Verilog ---> [OK] : ";
        for (const String& name : String(c.lutDesign).split(String(" ")))
            listed += path(name) + " ";
        EXPECT_EQ(out, listed + "\n");
    }
    run("zkm_destroy");
    run(busPinSettings() + "zkm_read {" + std::string(TEST_DATA_DIR) + "/data/buspins.v}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::system(("rm -f '" + dir + "'/m.*").c_str());
        generate(c.mode);
        EXPECT_EQ(written(), c.libraryDesign);
    }
}

// Every cell the netlist instantiates is defined in the libraries written
// (or in the models of the IO cells and flip-flops, which come from
// elsewhere), whatever the design holds: iverilog compiles them together.
TEST_F(VerilogModel, EveryCellOfTheNetlistIsDefined)
{
    const std::string groundCell = readText(demoFile("sketch_lib.tcl")) +
                                   "zk_lib_cell gndc LE {\n\tO=O\n} {\n} {\n\t+f \"O = 0\"\n}\n";
    const std::string constants = moduleText("k", {"input [1:0] a", "output [3:0] y"}, "  assign y = { 2'h0, a };\n");
    const struct
    {
        const char* name;
        std::string netlist, library;
        const char* files;
        const char* module;  // the supply driver's module and where it is
        bool unwritten; // the generated library is said to be not written
    } cases[] = {
        // A constant bit and no LUT: the supply driver is a LUT of the mapping.
        {"constant LUT", constants, "", "m.v m.glib.v", "m.glib.v:module cell_in0_0000 (O);", false},
        // The supply driver is the library's element: its module is written.
        {"constant library cell", constants, groundCell, "m.v m.lib.v", "m.lib.v:module gndc (O);", true},
        // Only a flip-flop: nothing for either library.
        {"flip-flop only", moduleText("f", {"input c", "input d", "output q"}, dffCell("r", "c", "d", "q")), "", "m.v",
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -f '" + dir + "'/m.*").c_str());
        map(c.netlist, sketchSettings(), c.library);
        const std::string out = generate("7");
        EXPECT_EQ(written(), c.files);
        const std::string module = c.module;
        if (!module.empty()) {
            const std::string file = module.substr(0, module.find(':'));
            EXPECT_NE(readText(path(file)).find(module.substr(module.find(':') + 1)), std::string::npos);
        }
        EXPECT_EQ(out.find("Warning: zkm_genVerilog: No generated library written (" + path("m.glib.v") + ")") !=
                      std::string::npos,
                  c.unwritten)
            << out;
        std::string sources;
        for (const String& name : String(c.files).split(String(" ")))
            sources += " '" + path(name) + "'";
        const std::string command = "iverilog -g2005 -o '" + path("m.vvp") + "'" + sources + " '" + TEST_DATA_DIR +
                                    "/data/sketch_models.v' > '" + path("iverilog.txt") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readText(path("iverilog.txt"));
        run("zkm_destroy");
    }
}

TEST_F(VerilogModel, UnwritableFileStopsTheRun)
{
    map(readText(demoFile("cnt.gate.v")));
    std::system(("mkdir -p '" + path("m.v") + "'").c_str());
    const std::string out = generate("15", TCL_ERROR);
    EXPECT_EQ(out, "Error: " + path("m.v") + " is not a regular file (a folder); it is not replaced.\n  Verilog ---> [FAILED]\n");
    EXPECT_EQ(written(), "m.v"); // the folder; nothing after it
    std::string listing;
    FILE* ls = popen(("ls -A '" + dir + "'").c_str(), "r");
    char line[512];
    while (std::fgets(line, sizeof line, ls))
        listing += line;
    pclose(ls);
    EXPECT_EQ(listing, "m.v\nnet.v\n") << "no temporary file is left";
}

TEST_F(VerilogModel, TestbenchDrivesEveryInputBitInTurn)
{
    map(readText(demoFile("cnt.gate.v")));
    generate("8");
    const std::string tb = readText(path("m.tb.v"));
    // Whole ports declared and connected once.
    EXPECT_NE(tb.find("\treg [1:0] a;\n\twire [3:0] q;\n"), std::string::npos) << tb;
    EXPECT_NE(tb.find("\t\t.a(a),\n\t\t.q(q),\n\t\t.y(y)\t);\n\n"), std::string::npos) << tb;
    // Five input bits: five steps of 50 ns, the last one leaves rst high.
    std::size_t steps = 0;
    for (std::size_t at = tb.find("#50"); at != std::string::npos; at = tb.find("#50", at + 1))
        ++steps;
    EXPECT_EQ(steps, 5u);
    EXPECT_NE(tb.find("\t\t#50\n\t\ten = 0;\n\t\trst = 1;\n\tend\n\nendmodule\n"), std::string::npos) << tb;

    // A design without inputs: only the dump lines.
    run("zkm_destroy");
    map(moduleText("k", {"output y"}, "  assign y = 1'b1;\n"));
    generate("8");
    const std::string constant = readText(path("m.tb.v"));
    EXPECT_NE(constant.find("\tinitial begin\n\t\t$dumpfile(\"test.vcd\");\n\t\t$dumpvars(0, k_tb);\n\tend\n"),
              std::string::npos)
        << constant;
}

TEST_F(VerilogModel, NetlistTexts)
{
    // Bits 0 and 5 of an inner bus n and a parameterised library element
    // whose bus pins are connected as concatenations.
    map(moduleText("w", {"input [1:0] a", "output y", "output z"},
                   "  wire [7:0] n;\n" + lutCell("l0", "2'h1", "a[0]", "n[0]") + lutCell("l5", "2'h2", "a[1]", "n[5]") +
                       lutCell("ly", "2'h1", "n[0]", "y") + lutCell("lz", "2'h1", "n[5]", "z")));
    generate("1");
    const std::string netlist = readText(path("m.v"));
    EXPECT_NE(netlist.find("//Project top module\nmodule w(a, y, z);\n\n\t//INPUTS\n\tinput [1:0] a;\n\n\t//OUTPUTS\n"
                           "\toutput y;\n\toutput z;\n"),
              std::string::npos)
        << netlist;
    EXPECT_NE(netlist.find("\twire [5:0] n;\n"), std::string::npos) << netlist;
    EXPECT_EQ(netlist.find("INOUTS"), std::string::npos);

    run("zkm_destroy");
    run(busPinSettings() + "zkm_read {" +
        write("p.v", "module p(s, y);\n  input [1:0] s;\n  output y;\n"
                     "  MUX2 #(.INIT(4'h1), .MODE(\"x\")) u1 (.A(s), .D({ s[0], 1'b1 }), .Y(y));\nendmodule\n") +
        "}");
    generate("1");
    EXPECT_NE(readText(path("m.v")).find("\tMUX2 #(.INIT(4'h1), .MODE(\"x\")) u1 (.A( { ZK_I_s[1] , ZK_I_s[0] } ), "
                                         ".D( { ZK_I_s[0] , VDD_local } ), .Y(ZK_O_y) );\n"),
              std::string::npos)
        << readText(path("m.v"));
}
