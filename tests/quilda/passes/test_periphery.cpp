// The less-travelled branches of IO-cell creation and the periphery: the
// messages of the template lookups, inout ports, feed-through ports and the
// clock rewiring of working modes K47 and WQ.
#include "MapTestSupport.h"

using Periphery = MapTest;

namespace {

std::string oneLut()
{
    return moduleText("m", {"input a", "output y"}, lutCell("l", "2'h1", "a", "y"));
}

} // namespace

TEST_F(Periphery, NoIoCellForThePort)
{
    const std::string settings = withJoinMode(sketchSettings(), 0);
    // No template of the output direction and no output cell in the library.
    std::string noOutput = settings;
    noOutput.erase(noOutput.find("zkm_addIoTemplate -lc obuf"), std::string("zkm_addIoTemplate -lc obuf -d out -r data\n").size());
    readOnly(oneLut(), noOutput, "set ZkPinInfo(IO) {I:I O:O}\nzk_lib_cell ibuf IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n}\n");
    auto [status, out] = expectStop([&] {
        findGlobalControlSignals(g_api);
        acceptAssigns(g_api);
        createPeriphery(g_api);
    });
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("Error: Creating IO for 'y': Can't find IO cell for port 'y'. Set IO cell using script "
                       "commands."),
              std::string::npos)
        << out;
}

// A clock port whose clock template names a cell the library lacks falls
// back to a data cell.
TEST_F(Periphery, ClockPortFallsBackToADataCell)
{
    std::string settings = withJoinMode(sketchSettings(), 0);
    settings.replace(settings.find("-lc ibuf -d in -r clock"), 23, "-lc nosuch -d in -r clock");
    const std::string netlist = moduleText("m", {"input clk", "input d", "output q"}, dffCell("f", "clk", "d", "q"));
    const std::string out = map(netlist, settings);
    EXPECT_NE(out.find("Warning: Creating IO for 'clk': Can't find suitable IO for CLOCK signal type. Trying to create "
                       "IO with DATA signal type.\n"),
              std::string::npos)
        << out;
    ASSERT_NE(io("ZK_BUF_clk"), nullptr);
    EXPECT_EQ(io("ZK_BUF_clk")->role, unsigned(CellPort::DATA));
    EXPECT_EQ(pinWire(element("f"), "clk"), pinWire(io("ZK_BUF_clk"), "O"));
}

// An output port fed straight from an input port: the output cell reads the
// input cell's inward net.
TEST_F(Periphery, PortToPortFeedThrough)
{
    map(moduleText("m", {"input a", "output y", "output z"}, "  assign y = a;\n" + lutCell("l", "2'h1", "a", "z")),
        withJoinMode(sketchSettings(), 0));
    EXPECT_EQ(pinWire(io("ZK_BUF_y"), "I"), pinWire(io("ZK_BUF_a"), "O"));
    EXPECT_EQ(pinWire(element("l"), "I0"), pinWire(io("ZK_BUF_a"), "O"));
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// The control element of the inner input cell has no output: it yields no
// wire, so the outer cell's control buffer is not fed from the inner cell
// (the inward net of the inner cell is no source once a buffer stands there).
TEST_F(Periphery, InnerBufferWithoutOutputsYieldsNoWire)
{
    std::string settings = withJoinMode(sketchSettings(), 0);
    settings.replace(settings.find("-lc ibuf -d in -r data"), 22, "-lc ibuf -d in -r data -ctrl sink");
    settings.replace(settings.find("-lc obuf -d out -r data"), 23, "-lc obuf -d out -r data -ctrl cbuf");
    settings += "zkm_setControlCells CTRL\n";
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "set ZkPinInfo(CTRL) {I:I O:O}\n"
                                "zk_lib_cell sink CTRL {\n\tI=I\n} {\n} {\n}\n"
                                "zk_lib_cell cbuf CTRL {\n\tI=I\n\tO=O\n} {\n} {\n\t+f \"O = I\"\n}\n";
    map(moduleText("m", {"input a", "output y"}, "  assign y = a;\n"), settings, library);
    const CellInstance* sink = g_api->macros.getByName(String("ZK_BUF_a_CONTROL"));
    const CellInstance* outer = g_api->macros.getByName(String("ZK_BUF_y_CONTROL"));
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(sink->direction, unsigned(CellPort::INPUT));
    EXPECT_EQ(sink->outputs->count, 0u);
    EXPECT_EQ(pinWire(sink, "I"), "ZK_I_a");
    EXPECT_EQ(pinWire(outer, "I"), "ZK_O_y");
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// K47 and WQ: clock loads behind a chained input cell move to the first
// cell's output; data loads stay. The flip-flop g, read before the cells,
// makes clk a clock port.
TEST_F(Periphery, ChainedClockCellsRewired)
{
    const std::string netlist =
        moduleText("m", {"input clk", "input d", "output q", "output y", "output p"},
                   dffCell("g", "clk", "d", "p") + "  wire c1;\n  wire c2;\n  gbuf u1 (\n    .I(clk),\n    .O(c1)\n  );\n"
                   "  gbuf u2 (\n    .I(c1),\n    .O(c2)\n  );\n" +
                       dffCell("f", "c2", "d", "q") + lutCell("l", "4'h8", "{ c2, d }", "y"));
    for (const char* mode : {"K47", "WQ", "ZK"}) {
        SCOPED_TRACE(mode);
        run("zkm_destroy");
        // gbuf: an input cell of the clock role.
        map(netlist, withJoinMode(sketchSettings(mode), 0) + "zkm_addIoTemplate -lc gbuf -d in -r clock\n",
            readText(demoFile("sketch_lib.tcl")) + "zk_lib_cell gbuf IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n}\n");
        const bool rewired = std::string(mode) != "ZK";
        EXPECT_EQ(pinWire(element("f"), "clk"), rewired ? "c1" : "c2");
        EXPECT_EQ(pinWire(element("l"), "I0"), "c2");
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}

// A port that reaches nothing through its net or assigns takes the default
// IO template before the plain one; the others take the plain one.
TEST_F(Periphery, DefaultTemplatesForPortsThatReachNothing)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell gbuf IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n\t+f \"O = I\"\n}\n";
    map(moduleText("m", {"input a", "input b", "input c", "output y", "output z"},
                   "  assign z = b;\n" + lutCell("l", "2'h1", "a", "y")),
        withJoinMode(sketchSettings(), 0) + "zkm_addIoTemplate -lc gbuf -d in -r data --default\n", library);
    EXPECT_EQ(io("ZK_BUF_c")->type, String("gbuf"));
    EXPECT_EQ(io("ZK_BUF_a")->type, String("ibuf"));
    EXPECT_EQ(io("ZK_BUF_b")->type, String("ibuf"));
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// An IO cell of the netlist behind an assign of an input port serves the
// port: its pad pin moves onto the port net and no cell is added.
TEST_F(Periphery, NetlistIoCellBehindAnAssign)
{
    map(moduleText("m", {"input a", "output y"},
                   "  wire a2;\n  wire n;\n  assign a2 = a;\n  ibuf u (\n    .I(a2),\n    .O(n)\n  );\n" +
                       lutCell("l", "2'h1", "n", "y")),
        withJoinMode(sketchSettings(), 0));
    EXPECT_EQ(io("ZK_BUF_a"), nullptr);
    ASSERT_NE(io("u"), nullptr);
    EXPECT_EQ(pinWire(io("u"), "I"), "a");
    EXPECT_EQ(pinWire(element("l"), "I0"), "n");
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// An inout port takes the direction its net is used in: read by logic, an
// input cell; driven by logic, an output cell.
TEST_F(Periphery, InoutPortsResolvedByUse)
{
    map(moduleText("m", {"inout r", "inout w", "output y"},
                   lutCell("l", "2'h1", "r", "y") + lutCell("k", "2'h1", "r", "w")),
        withJoinMode(sketchSettings(), 0));
    ASSERT_NE(io("ZK_BUF_r"), nullptr);
    ASSERT_NE(io("ZK_BUF_w"), nullptr);
    EXPECT_EQ(io("ZK_BUF_r")->type, String("ibuf"));
    EXPECT_EQ(io("ZK_BUF_w")->type, String("obuf"));
    EXPECT_EQ(io_list_get_by_name(g_api->modulePorts, "r")->direction, unsigned(CellPort::INPUT));
    EXPECT_EQ(io_list_get_by_name(g_api->modulePorts, "w")->direction, unsigned(CellPort::OUTPUT));
    EXPECT_EQ(pinWire(element("k"), "O"), pinWire(io("ZK_BUF_w"), "I"));
    EXPECT_EQ(wireTableProblems(g_api), "");
}

// zkm_setInoutData naming one cell for two ports: the second port shares the
// first one's IO cell on the pin its type entry names.
TEST_F(Periphery, InoutDataSharesOneCell)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "set ZkPinInfo(IO) {I:I O:O I0:I I1:I O0:O O1:O}\n"
                                "zk_lib_cell iodual IO {\n\tI0=I0\n\tI1=I1\n\tO0=O0\n\tO1=O1\n} {\n} {\n}\n";
    map(moduleText("m", {"input a", "input b", "output y"}, lutCell("l", "4'h8", "{ a, b }", "y")),
        withJoinMode(sketchSettings("ZK"), 0) + // SKETCH drops the unused pins
            "zkm_addIoTemplate -lc iodual -d in -r data\n"
            "zkm_setInoutTypeData a iodual I0\nzkm_setInoutData a D1\n"
            "zkm_setInoutTypeData b iodual I1\nzkm_setInoutData b D1\n",
        library);
    const CellInstance* cell = io("ZK_BUF_a");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->type, String("iodual"));
    EXPECT_EQ(io("ZK_BUF_b"), nullptr);
    EXPECT_EQ(pinWire(cell, "I0"), "a");
    EXPECT_EQ(pinWire(cell, "I1"), "b");
    // b's loads read the output across from its pad pin, not a's net.
    EXPECT_EQ(pinWire(cell, "O0"), "ZK_I_a");
    EXPECT_EQ(pinWire(cell, "O1"), "ZK_I_b");
    EXPECT_EQ(pinWire(element("l"), "I0"), "ZK_I_a");
    EXPECT_EQ(pinWire(element("l"), "I1"), "ZK_I_b");
    EXPECT_EQ(g_api->ioElements.size(), 2u); // the shared cell and the output cell
    EXPECT_EQ(std::string(io_list_get_by_name(g_api->inoutData, "b")->cellName), "ZK_BUF_a");
    EXPECT_EQ(wireTableProblems(g_api), "");
}
