// IO cell creation: names, reuse of netlist IO cells, template checks, the
// clock limit and the control buffer of an IO template.
#include "MapTestSupport.h"

using IoCells = MapTest;

TEST(IoCellNames, Table)
{
    EXPECT_EQ(ioCellName(String("a")), String("ZK_BUF_a"));
    EXPECT_EQ(ioCellName(String("a[3]")), String("\\ZK_BUF_a[3]"));
    EXPECT_EQ(ioCellName(String("\\x.y ")), String("\\ZK_BUF_x.y "));
    // A backslash inside an escaped name is part of the name.
    EXPECT_EQ(ioCellName(String("\\b\\c ")), String("\\ZK_BUF_b\\c "));
    EXPECT_EQ(ioWireName(String("ZK_I_"), String("a[3]")), String("ZK_I_a[3]"));
    EXPECT_EQ(ioWireName(String("ZK_C_"), String("\\b\\c ")), String("\\ZK_C_b\\c "));
}

TEST_F(IoCells, NetlistIoCellOnThePadIsKept)
{
    map(moduleText("m", {"input a", "output y"}, "  wire n;\n  ibuf u ( .I(a), .O(n) );\n" + lutCell("l", "2'h1", "n", "y")));
    EXPECT_EQ(io("ZK_BUF_a"), nullptr);
    EXPECT_NE(io("u"), nullptr);
    EXPECT_NE(io("ZK_BUF_y"), nullptr);
    EXPECT_EQ(pinWire(element("l"), "I0"), "n");
    EXPECT_EQ(g_api->ioCount, 2u); // the netlist's cell and the one of y
    EXPECT_EQ(g_api->inputIoCount, 1u);
}

TEST_F(IoCells, TemplateWhoseLibraryCellIsMissing)
{
    const std::string netlist = write("n.v", moduleText("m", {"input a", "output y"}, lutCell("l", "2'h1", "a", "y")));
    // A plain template warns and gives nothing; the port then has no cell.
    run("zkm_setWorkingMode\nzkm_addIoTemplate -lc nosuch -d in -r data\n" + sketchSettings().substr(19) +
        "zkm_addLib {" + demoFile("sketch_lib.tcl") + "}");
    auto [status, out] = expectStop([&] { g_api->read_data(String(netlist)); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Warning: Creating IO for 'a': Templates check: Can't find IO cell (nosuch) in library for port 'a'. "
                   "Trying to use template's data only.\n"
                   "Error: Creating IO for 'a': IO cell for port 'a' can't be created. There is no template or library "
                   "element that fits perfectly.\n");
    // A bound template stops at once.
    run(sketchSettings() + "zkm_bindIoToPorts -lc nosuch -d in -r data --module_ports a\nzkm_addLib {" +
        demoFile("sketch_lib.tcl") + "}");
    std::tie(status, out) = expectStop([&] { g_api->read_data(String(netlist)); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Creating IO for 'a': Binded IOs check: Can't find IO cell (nosuch) in library for port "
                   "'a'.\n");
}

TEST_F(IoCells, ClockTemplatesOnlyForTheFirstClocks)
{
    const std::string body = dffCell("f0", "c1", "d", "q[0]") + dffCell("f1", "c1", "d", "q[1]") +
                             dffCell("f2", "c2", "d", "q[2]");
    const std::string netlist = moduleText("m", {"input c1", "input c2", "input d", "output [2:0] q"}, body);
    for (int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        map(netlist, sketchSettings() + "zkm_setMaxClocksNumber " + std::to_string(limit) + "\n");
        EXPECT_EQ(io("ZK_BUF_c1")->role, unsigned(CellPort::CLOCK));
        EXPECT_EQ(io("ZK_BUF_c2")->role, unsigned(limit == 0 ? CellPort::CLOCK : CellPort::DATA));
        EXPECT_EQ(pinWire(element("f2"), "clk"), limit == 0 ? "ZK_C_c2" : "ZK_I_c2");
        run("zkm_destroy");
    }
}

TEST_F(IoCells, ControlBufferOfTheIoTemplate)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "set ZkPinInfo(CTL) {A:I Y:O}\n"
                                "zk_lib_cell ctl CTL {\n\tA=A\n\tY=Y\n} {\n} {\n\t+f \"Y = A\"\n}\n";
    std::string settings = sketchSettings();
    settings.replace(settings.find("-lc ibuf -d in -r data"), 22, "-lc ibuf -d in -r data -ctrl ctl");
    map(moduleText("m", {"input a", "output y"}, lutCell("l", "2'h1", "a", "y")),
        "zkm_setControlCells CTL\n" + settings, library);
    CellInstance* buffer = g_api->macros.getByName(String("ZK_BUF_a_CONTROL"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(pinWire(buffer, "A"), "ZK_I_a_CONTROL");
    EXPECT_EQ(pinWire(buffer, "Y"), "ZK_I_a");
    EXPECT_EQ(pinWire(io("ZK_BUF_a"), "O"), "ZK_I_a_CONTROL");
    EXPECT_EQ(net("ZK_I_a")->driver, buffer);
    EXPECT_EQ(pinWire(element("l"), "I0"), "ZK_I_a");
    EXPECT_TRUE(buffer->marked);
    // Asked again, the buffer is found, not made twice.
    EXPECT_EQ(createControlBuffer_fromIoTemplate(g_api, "a", io("ZK_BUF_a")), StringList{String("ZK_BUF_a_CONTROL")});
    EXPECT_EQ(g_api->macros.size(), 1u);
    // The output cell's template names no control element.
    EXPECT_TRUE(createControlBuffer_fromIoTemplate(g_api, "y", io("ZK_BUF_y")).empty());
    EXPECT_NE(writeFiles().find("\n#MACROs\nzk_inst {ZK_BUF_a_CONTROL} ctl { A=ZK_I_a_CONTROL Y=ZK_I_a }\n"),
              std::string::npos);
}
