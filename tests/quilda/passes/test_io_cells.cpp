// IO cell creation: names, reuse of netlist IO cells, template checks, the
// clock limit and the control buffer of an IO template.
#include "MapTestSupport.h"

using IoCells = MapTest;

// These functions work on names alone, so a plain TEST without the mapping fixture is enough.
TEST(IoCellNames, Table)
{
    EXPECT_EQ(ioCellName(String("a")), String("ZK_BUF_a"));
    // The bracket makes the cell name an escaped one, so a backslash goes in front of the prefix.
    EXPECT_EQ(ioCellName(String("a[3]")), String("\\ZK_BUF_a[3]"));
    // The backslash of an escaped port name moves ahead of the prefix, and the blank that ends
    // such a name stays at the end.
    EXPECT_EQ(ioCellName(String("\\x.y ")), String("\\ZK_BUF_x.y "));
    // A backslash inside an escaped name is part of the name.
    EXPECT_EQ(ioCellName(String("\\b\\c ")), String("\\ZK_BUF_b\\c "));
    // A wire name keeps a bit select without escaping, unlike the cell name above: a[3] gives
    // ZK_I_a[3]. A name that was already escaped stays escaped, as the next line shows.
    EXPECT_EQ(ioWireName(String("ZK_I_"), String("a[3]")), String("ZK_I_a[3]"));
    EXPECT_EQ(ioWireName(String("ZK_C_"), String("\\b\\c ")), String("\\ZK_C_b\\c "));
}

// The netlist brings its own input cell u on port a. The flow must take it over and make a new
// cell for y alone.
TEST_F(IoCells, NetlistIoCellOnThePadIsKept)
{
    map(moduleText("m", {"input a", "output y"}, "  wire n;\n  ibuf u ( .I(a), .O(n) );\n" + lutCell("l", "2'h1", "n", "y")));
    EXPECT_EQ(io("ZK_BUF_a"), nullptr);
    EXPECT_NE(io("u"), nullptr);
    EXPECT_NE(io("ZK_BUF_y"), nullptr);
    // The LUT keeps reading n, the output of u. No ZK_I_ wire is put in between, since nothing had
    // to be moved off the pad.
    EXPECT_EQ(pinWire(element("l"), "I0"), "n");
    EXPECT_EQ(g_api->ioCount, 2u); // the netlist's cell and the one of y
    EXPECT_EQ(g_api->inputIoCount, 1u);
}

// Both runs name a library cell that doesn't exist. The first text writes zkm_setWorkingMode
// itself and cuts 19 characters, the length of that line with its newline, from the sketch
// settings, so that the nosuch template comes before the others.
TEST_F(IoCells, TemplateWhoseLibraryCellIsMissing)
{
    const std::string netlist = write("n.v", moduleText("m", {"input a", "output y"}, lutCell("l", "2'h1", "a", "y")));
    // A plain template warns and gives nothing; the port then has no cell.
    run("zkm_setWorkingMode\nzkm_addIoTemplate -lc nosuch -d in -r data\n" + sketchSettings().substr(19) +
        "zkm_addLib {" + demoFile("sketch_lib.tcl") + "}");
    auto [status, out] = expectStop([&] { g_api->read_data(String(netlist)); });
    // The whole output is compared, so the order of warning and error is fixed and nothing else
    // may be printed.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Warning: Creating IO for 'a': Templates check: Can't find IO cell (nosuch) in library for port 'a'. "
                   "Trying to use template's data only.\n"
                   "Error: Creating IO for 'a': IO cell for port 'a' can't be created. There is no template or library "
                   "element that fits perfectly.\n");
    // A bound template stops at once.
    run(sketchSettings() + "zkm_bindIoToPorts -lc nosuch -d in -r data --module_ports a\nzkm_addLib {" +
        demoFile("sketch_lib.tcl") + "}");
    // Assigns to the variables of the first stop; a second structured binding would need new
    // names.
    std::tie(status, out) = expectStop([&] { g_api->read_data(String(netlist)); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: Creating IO for 'a': Binded IOs check: Can't find IO cell (nosuch) in library for port "
                   "'a'.\n");
}

// With two clocks and a limit of one, the second clock is treated as data. A limit of 0 means no
// limit.
TEST_F(IoCells, ClockTemplatesOnlyForTheFirstClocks)
{
    // c1 drives two flip-flops and c2 one, so c1 comes first when the limit leaves room for a
    // single clock.
    const std::string body = dffCell("f0", "c1", "d", "q[0]") + dffCell("f1", "c1", "d", "q[1]") +
                             dffCell("f2", "c2", "d", "q[2]");
    const std::string netlist = moduleText("m", {"input c1", "input c2", "input d", "output [2:0] q"}, body);
    for (int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        map(netlist, sketchSettings() + "zkm_setMaxClocksNumber " + std::to_string(limit) + "\n");
        EXPECT_EQ(io("ZK_BUF_c1")->role, unsigned(CellPort::CLOCK));
        EXPECT_EQ(io("ZK_BUF_c2")->role, unsigned(limit == 0 ? CellPort::CLOCK : CellPort::DATA));
        // The wire prefix follows the role given to the IO cell, so the flip-flop's clock pin
        // shows the same decision from the inside.
        EXPECT_EQ(pinWire(element("f2"), "clk"), limit == 0 ? "ZK_C_c2" : "ZK_I_c2");
        run("zkm_destroy");
    }
}

// A clock cell of the library's own, named by the clock template: only the
// busiest clocks within the limit get it, the others a data cell and the
// warning.
TEST_F(IoCells, ClockCellOfItsOwnWithinTheLimit)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell cbuf IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n\t+f \"O = I\"\n}\n";
    std::string settings = sketchSettings();
    // 23 is the length of the text searched for. Should the settings no longer hold it, find()
    // gives npos and replace() throws, so the test can't go on with the wrong cell.
    settings.replace(settings.find("-lc ibuf -d in -r clock"), 23, "-lc cbuf -d in -r clock");
    // c1, c2, c3 drive 1, 5 and 7 flip-flops: c3 is the busiest, c1 the least busy.
    const std::string netlist = clockedNetlist({1, 5, 7});
    // rank[k] is the number of clocks busier than c(k+1): two for c1, one for c2, none for c3.
    const int rank[] = {2, 1, 0};
    for (int limit : {0, 1, 2, 3}) {
        SCOPED_TRACE(limit);
        // The 24 characters are the command, its blank and one digit. The text is changed in place
        // in each round, so this works only while the limits have a single digit.
        settings.replace(settings.find("zkm_setMaxClocksNumber "), 24, "zkm_setMaxClocksNumber " + std::to_string(limit));
        const std::string out = map(netlist, settings, library);
        std::string warnings, seen;
        for (int k = 0; k < 3; ++k) {
            const std::string port = "c" + std::to_string(k + 1);
            SCOPED_TRACE(port);
            const CellInstance* cell = io(("ZK_BUF_" + port).c_str());
            ASSERT_NE(cell, nullptr);
            // With limit 2, c3 (rank 0) and c2 (rank 1) get the clock cell, while c1 (rank 2)
            // falls back to ibuf.
            const bool clockCell = limit == 0 || rank[k] < limit;
            EXPECT_EQ(cell->type, String(clockCell ? "cbuf" : "ibuf"));
            // Compares the low four bits of the role and leaves any higher ones out.
            EXPECT_EQ(cell->role & 0xF, unsigned(clockCell ? CellPort::CLOCK : CellPort::DATA));
            // Takes the first flip-flop of each clock. They are numbered through: c1 has f0, c2
            // has f1 to f5, c3 starts at f6.
            EXPECT_EQ(pinWire(element(("f" + std::to_string(k == 0 ? 0 : k == 1 ? 1 : 6)).c_str()), "clk"),
                      (clockCell ? "ZK_C_" : "ZK_I_") + port);
            if (!clockCell)
                warnings += "Warning: Creating IO for '" + port + "': Can't find suitable IO for CLOCK signal type. "
                            "Trying to create IO with DATA signal type.\n";
        }
        // Gathers the IO warnings line by line, each with its newline. The comparison below thus
        // also catches one that is repeated, unexpected or out of port order.
        for (std::size_t at = out.find("Warning: Creating IO for '"); at != std::string::npos;
             at = out.find("Warning: Creating IO for '", at + 1))
            seen += out.substr(at, out.find('\n', at) - at + 1);
        EXPECT_EQ(seen, warnings) << out;
        run("zkm_destroy");
    }
}

// With -ctrl in the template, a control buffer goes between the IO cell and the logic: ZK_BUF_a
// drives ZK_I_a_CONTROL, the buffer reads that and drives ZK_I_a, and the LUT reads ZK_I_a as it
// would without a buffer.
TEST_F(IoCells, ControlBufferOfTheIoTemplate)
{
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "set ZkPinInfo(CTL) {A:I Y:O}\n"
                                "zk_lib_cell ctl CTL {\n\tA=A\n\tY=Y\n} {\n} {\n\t+f \"Y = A\"\n}\n";
    std::string settings = sketchSettings();
    // 22 is the length of the text replaced; the new one differs by the added -ctrl ctl.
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
    // The second call above returned the name of the buffer, and this count shows that it did not
    // add another.
    EXPECT_EQ(g_api->macros.size(), 1u);
    // The output cell's template names no control element.
    EXPECT_TRUE(createControlBuffer_fromIoTemplate(g_api, "y", io("ZK_BUF_y")).empty());
    // The buffer must also reach the written files, in the section for macros.
    EXPECT_NE(writeFiles().find("\n#MACROs\nzk_inst {ZK_BUF_a_CONTROL} ctl { A=ZK_I_a_CONTROL Y=ZK_I_a }\n"),
              std::string::npos);
}
