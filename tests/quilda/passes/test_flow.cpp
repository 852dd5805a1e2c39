// The mapping flow of zkm_read on the demo counter and on small netlists:
// its periphery, its exits and the library mapping.
#include <cstring>
#include <utility>

#include "MapTestSupport.h"
#include "passes/MappingFlow.h"

using Flow = MapTest;

namespace {

// Reads the demo netlist as text, so each test can write its own copy under a name it chooses.
std::string counter()
{
    return readText(demoFile("cnt.gate.v"));
}

} // namespace

// Maps the counter with join mode 0 and then inspects the result from three sides: the pins of the
// IO cells, the load counts and drivers of the nets, and the role lists and totals kept in the
// session object. The flip-flops and the LUT are looked up by their netlist names.
TEST_F(Flow, CounterPeriphery)
{
    map(counter(), withJoinMode(sketchSettings(), 0));
    // Bound after map() has returned. g_api is a plain pointer that an error stop sets to null, as
    // ExitPaths shows, so a reference taken from it is good only while the session lives.
    QuildaApi& a = *g_api;
    // Every port has its IO cell; the loads of the input ports moved inside.
    for (const char* port : {"clk", "rst", "en", "a[1]", "a[0]", "q[3]", "q[2]", "q[1]", "q[0]", "y"}) {
        // A bus bit needs the escaped form with one leading backslash: "clk" is expected as
        // ZK_BUF_clk, but "a[1]" as \ZK_BUF_a[1].
        const std::string name = std::string(port).find('[') == std::string::npos ? std::string("ZK_BUF_") + port
                                                                                 : std::string("\\ZK_BUF_") + port;
        EXPECT_NE(io(name.c_str()), nullptr) << port;
    }
    // Three scalar inputs, two bits of a, four bits of q and y make ten. The loop above proves
    // that the named cells exist, this count that there are no others.
    EXPECT_EQ(a.ioElements.size(), 10u);
    EXPECT_EQ(pinWire(io("ZK_BUF_clk"), "O"), "ZK_C_clk");
    EXPECT_EQ(pinWire(io("\\ZK_BUF_a[0]"), "I"), "a[0]");
    // The wire on the inner side of an input cell is named after its role: ZK_C_ for the clock,
    // ZK_I_ for a data input.
    EXPECT_EQ(pinWire(io("\\ZK_BUF_a[0]"), "O"), "ZK_I_a[0]");
    ASSERT_NE(net("a[0]"), nullptr);
    EXPECT_EQ(net("a[0]")->loadCount, 1u);
    EXPECT_EQ(net("clk")->loadCount, 1u);
    // The loop below samples two of these four loads, the clk pins of the first and the last bit
    // of r.
    EXPECT_EQ(net("ZK_C_clk")->loadCount, 4u);
    for (const char* reg : {"\\r_reg[0]", "\\r_reg[3]"}) {
        EXPECT_EQ(pinWire(element(reg), "clk"), "ZK_C_clk");
        EXPECT_EQ(pinWire(element(reg), "r"), "ZK_I_rst");
    }
    // q[k] is driven only through "assign q = r;": its cell reads r[k].
    EXPECT_EQ(pinWire(io("\\ZK_BUF_q[2]"), "I"), "r[2]");
    EXPECT_EQ(pinWire(io("\\ZK_BUF_q[2]"), "O"), "q[2]");
    // y: the LUT now drives ZK_O_y, the cell drives y.
    EXPECT_EQ(pinWire(element("_07_"), "O"), "ZK_O_y");
    // pinWire() goes from the pin to the net, driver from the net back to the element. A pass that
    // moves a pin has to update both, so both directions are checked.
    EXPECT_EQ(net("y")->driver, io("ZK_BUF_y"));
    EXPECT_EQ(net("ZK_O_y")->driver, element("_07_"));
    // Roles: clk is the clock, rst a reset whose IO cell is a data cell.
    EXPECT_EQ(io_list_get_by_name(a.modulePorts, "clk")->role, unsigned(CellPort::CLOCK));
    EXPECT_EQ(io("ZK_BUF_clk")->role, unsigned(CellPort::CLOCK));
    EXPECT_NE(io_list_get_by_name(a.resets, "rst"), nullptr);
    EXPECT_EQ(io_list_get_by_name(a.modulePorts, "rst")->role, unsigned(CellPort::DATA));
    EXPECT_EQ(a.ioCount, 10u);
    // Inputs are clk, rst, en, a[1] and a[0]; outputs are the four bits of q and y. The two counts
    // must add up to ioCount.
    EXPECT_EQ(a.inputIoCount, 5u);
    EXPECT_EQ(a.outputIoCount, 5u);
    // map() hands its text over in a file net.v of the test directory; SecondReadIsRefused reads
    // the same file again.
    EXPECT_EQ(String(a.netlistFile), String(path("net.v")));
}

// Settings or netlists that the flow can't go on with end in a stop: exit status 1, one error
// message and no session left. The first two cases each leave out one of the two cell lists; the
// third lets a LUT without a library match fail under mapping mode 2.
TEST_F(Flow, ExitPaths)
{
    const String netlist(write("n.v", counter()));
    struct Case
    {
        const char* name;
        std::string settings;
        const char* message;
        // The default lets a row leave the netlist out. A row that gives its own text is there for
        // the parser; the 3 in its expected message is the line of the second "input a;".
        const char* netlist = nullptr; // else the counter
    } cases[] = {
        {"no IO cells", "zkm_setLeCells LE", "Error: Cells list for IOs not setted. Use next command: zkm_setIoCells <list>\n"},
        {"no LE cells", "zkm_setIoCells IO",
         "Error: Cells list for LEs is not setted. Use next command: zkm_setLeCells <list>\n"},
        {"mapping mode 2", sketchSettings() + "zkm_setMappingMode 2\nzkm_addLib {" + demoFile("sketch_lib.tcl") + "}",
         "Error: Mapping: Suitable library element for element '_07_' not found.\n"},
        {"port declared twice", sketchSettings(), "Error: Parsing | 3: Port 'a' is declared twice.\n",
         "module top(a);\n  input a;\n  input a;\nendmodule\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stop of the previous case left g_api null. The settings must therefore run first in
        // each round, since read_data is called through that pointer below.
        run("zkm_setWorkingMode\n" + c.settings);
        const String file = c.netlist ? String(write("twice.v", c.netlist)) : netlist;
        // Calls read_data directly rather than through zkm_read; expectStop() hands back the exit
        // status and the printed text.
        auto [status, out] = expectStop([&] { g_api->read_data(file); });
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // The first and the last "Error" are at the same place only if there is one. With none,
        // both searches give npos and the test would pass too, but the message check above already
        // rules that out.
        EXPECT_EQ(out.find("Error"), out.rfind("Error")) << "one message only: " << out;
        EXPECT_EQ(g_api, nullptr);
    }
}

// Unlike the stops above, a bad file name is an ordinary Tcl error. The session survives it, so
// the three names are tried one after another without new settings.
TEST_F(Flow, FileNamesThatCannotBeRead)
{
    std::string out;
    run("zkm_setWorkingMode");
    EXPECT_EQ(eval("zkm_read {}", &out), TCL_ERROR);
    EXPECT_EQ(out, "Incorrect file name!\n  Parsing ---> [FAILED]\n");
    // The directory exists, yet it gets the same message as a file that is missing.
    EXPECT_EQ(eval("zkm_read {" + dir + "}", &out), TCL_ERROR);
    EXPECT_EQ(out, "Error: File not exists or it is a directory:\n" + dir + "\n  Parsing ---> [FAILED]\n");
    EXPECT_EQ(eval("zkm_read {" + path("missing.v") + "}", &out), TCL_ERROR);
    EXPECT_NE(out.find("File not exists"), std::string::npos);
}

TEST_F(Flow, SecondReadIsRefused)
{
    map(counter());
    // Taken before the second read, so that the comparison below shows a refusal that adds and
    // removes nothing.
    const std::size_t elements = g_api->elements.size();
    std::string out;
    // net.v is the file that map() has just read without trouble, so the refusal can't come from
    // its name or its contents.
    EXPECT_EQ(eval("zkm_read {" + path("net.v") + "}", &out), TCL_ERROR);
    EXPECT_EQ(out, "Error: zkm_read: A netlist has already been read. Call zkm_destroy before reading another "
                   "one.\n  Parsing ---> [FAILED]\n");
    EXPECT_EQ(g_api->elements.size(), elements);
    EXPECT_EQ(g_api->ioElements.size(), 10u);
}

// Under mapping mode 1 a LUT whose pins and table match a library element takes that element's
// type. The LUT is the AND of a and b, table 4'h8.
TEST_F(Flow, LibraryMapping)
{
    const std::string netlist = "module m(a, b, y);\n  input a;\n  input b;\n  output y;\n" +
                                lutCell("l1", "4'h8", "{ a, b }", "y") + "endmodule\n";
    // A library element with the LUT's pins and table stands for it.
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell and2 LE {\n\tI0=I0\n\tI1=I1\n\tO=O\n} {\n\tINIT<15:12>=F\n} {\n}\n";
    map(netlist, sketchSettings() + "zkm_setMappingMode 1\n", library);
    CellInstance* lut = element("l1");
    ASSERT_NE(lut, nullptr);
    // The one set bit of 4'h8, bit 3, fills four entries of the 16-entry table, the last four
    // characters here. INIT<15:12>=F in the library names the same four entries, which is why the
    // two match.
    EXPECT_EQ(lut->table, String("0000000000001111"));
    EXPECT_EQ(lut->type, String("and2")) << lut->table;
    EXPECT_TRUE(lut->libItem);
    // A mapped LUT changes columns in the statistics: it counts as a library element and no longer
    // as a LUT.
    EXPECT_EQ(g_api->lutCount, 0u);
    EXPECT_EQ(g_api->libraryElementCount, 1u);
}

// Mode 1 treats a missing match as a warning and leaves the LUT as it was, still counted in
// lutCount. Mode 2 stops on the same condition, see ExitPaths.
TEST_F(Flow, MappingModeOneKeepsUnmappedElementsWithAWarning)
{
    const std::string netlist = "module m(a, y);\n  input a;\n  output y;\n" + lutCell("l1", "2'h1", "a", "y") +
                                "endmodule\n";
    const std::string out = map(netlist, sketchSettings() + "zkm_setMappingMode 1\n");
    EXPECT_NE(out.find("Warning: Mapping: Suitable library element for element 'l1' not found.\n"), std::string::npos);
    EXPECT_FALSE(element("l1")->libItem);
    EXPECT_EQ(g_api->lutCount, 1u);
}

// A library element with pins only never takes over a LUT: the LUT would
// lose its table and its function.
TEST_F(Flow, BareLibraryElementDoesNotEraseLogic)
{
    const std::string netlist = "module m(a, y);\n  input a;\n  output y;\n" + lutCell("l1", "2'h1", "a", "y") +
                                "endmodule\n";
    // The last two braces of LUT4 are empty: it has matching pins, but neither a table nor a
    // function to compare with the LUT's.
    const std::string library =
        readText(demoFile("sketch_lib.tcl")) + "zk_lib_cell LUT4 LE {\n\tI0=I0\n\tO=O\n} {\n} {\n}\n";
    map(netlist, sketchSettings() + "zkm_setMappingMode 1\n", library);
    CellInstance* lut = element("l1");
    ASSERT_NE(lut, nullptr);
    EXPECT_NE(lut->type, String("LUT4"));
    // The two bits of 2'h1 are held as a full 16-entry table, and that table must survive the
    // mapping.
    EXPECT_EQ(lut->table.size(), 16u);
    // Must be an ASSERT: front() on an empty list is undefined, so the test has to end here if the
    // function is gone.
    ASSERT_EQ(lut->functions.size(), 1u);
    EXPECT_FALSE(lut->functions.front().second.empty());
}

// No netlist is read. The test loads a library with one IP block and calls checkIpBlocks() itself,
// once for each value of globalToLogicEnabled.
TEST_F(Flow, IpBlockPortsTakeRolesAndDirectionsFromTheirInstances)
{
    // Inner nets: n1 is read by u1 and driven by u2 (an output); n2 reaches
    // three clock pins and one data pin; n4 is read, driven, then read again
    // (the last mark wins: an input).
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell dff LE {\n\td=D\n\tclk=CLK\n\tq=Q\n} {\n} {\n}\n"
                                "zk_lib_ip blk {\n\tP1=n1\n\tP2=n2\n\tP4=n4\n} {\n"
                                "\tzk_inst u1 dff { d=n1 clk=n2 q=x1 }\n"
                                "\tzk_inst u2 dff { d=n4 clk=n2 q=n1 }\n"
                                "\tzk_inst u3 dff { d=n2 clk=n2 q=n4 }\n"
                                "\tzk_inst u4 dff { d=n4 clk=x2 q=x3 }\n} {\n}\n";
    write("lib.tcl", library);
    run(sketchSettings() + "zkm_addLib {" + path("lib.tcl") + "}");
    for (bool toLogic : {false, true}) {
        SCOPED_TRACE(toLogic);
        // Put back at the end of the round, so that the second round starts from the list as it
        // was loaded and not from directions and roles already set by the first.
        CellInstanceList saved = g_api->libraryCells;
        g_api->globalToLogicEnabled = toLogic;
        checkIpBlocks(g_api);
        // Looked up again in each round, after the check, because the list is replaced between the
        // rounds.
        const CellInstance* blk = g_api->libraryCells.getByType(String("blk"));
        ASSERT_NE(blk, nullptr);
        EXPECT_EQ(blk->subInstances.size(), 4u);
        // The search goes by the inner net, the right side of P1=n1, not by the outer name P1.
        const CellPort* p1 = io_list_get_by_cellName(blk->outputs, "n1");
        ASSERT_NE(p1, nullptr);
        EXPECT_EQ(p1->direction, unsigned(CellPort::OUTPUT));
        const CellPort* p2 = io_list_get_by_cellName(blk->inputs, "n2");
        ASSERT_NE(p2, nullptr);
        // The three clock pins make n2 a clock only with the flag on. With it off, the data pin d
        // of u3 decides and the port is DATA.
        EXPECT_EQ(p2->role, unsigned(toLogic ? CellPort::CLOCK : CellPort::DATA));
        EXPECT_NE(io_list_get_by_cellName(blk->inputs, "n4"), nullptr);
        g_api->libraryCells = saved;
    }
}

// The flow runs its passes in the documented order; each is named after the
// function it runs and has its help.
TEST_F(Flow, PassTableOrder)
{
    using Run = void (*)(QuildaApi*);
    // Order counts in this comparison, so adding, removing or moving a pass means changing this
    // list too. The casts to Run settle which signature is meant.
    const std::vector<std::pair<std::string, Run>> expected = {
        {"findGlobalControlSignals", findGlobalControlSignals},
        {"acceptAssigns", acceptAssigns},
        {"checkTypeOfDff_NB", static_cast<Run>(checkTypeOfDff_NB)},
        {"checkForGlobalReset_NB", checkForGlobalReset_NB},
        {"checkForClockLogic_NB", checkForClockLogic_NB},
        {"checkForSetIO", checkForSetIO},
        {"join", join},
        {"checkLutGroundingFlags", static_cast<Run>(checkLutGroundingFlags)},
        {"moveFeedbacksInside", moveFeedbacksInside},
        {"mapToLibrary", mapToLibrary},
        {"createPeriphery", createPeriphery},
        {"createVddAndGndLuts", createVddAndGndLuts},
        {"rewireChainedClocks", rewireChainedClocks},
        {"applyBufferRequests", applyBufferRequests},
        {"sortIoElements", sortIoElements},
        {"countFeedbacks", countFeedbacks},
        {"compensateLutInversion", static_cast<Run>(compensateLutInversion)},
        {"settleIdleInputBits", settleIdleInputBits},
    };
    std::vector<std::pair<std::string, Run>> table;
    // mappingFlow is an array of pointers closed by a null pointer; without that last entry the
    // loop would run past its end.
    for (const MappingPass* const* pass = mappingFlow; *pass; ++pass) {
        table.emplace_back((*pass)->name, (*pass)->run);
        EXPECT_GT(std::strlen((*pass)->help), 40u) << (*pass)->name;
    }
    // A pair is equal only if both halves are, so a pass with the right name but the wrong
    // function fails here.
    EXPECT_EQ(table, expected);
    EXPECT_EQ(workingModeNames(checkForSetIoPass.modes), "NB, NB2");
    EXPECT_EQ(workingModeNames(joinPass.modes), "all working modes");
}

// Settings of the NB preparation, the IO controls and the added buffers map
// the counter and leave a consistent wire table.
TEST_F(Flow, NoPassIsPending)
{
    const std::string noJoin = "zkm_setJoinMode 0\n";
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell BUFX LE {\n\tI0=I0\n\tO=O\n} {\n} {\n\t+f \"O = I0\"\n}\n";
    // Each text is a whole set of settings for its own run: NB and NB2 with four-input LUTs, then
    // an IO control, then an added buffer.
    for (const std::string& settings :
         {sketchSettings("NB") + "zkm_setMaxLutInputs 4\n" + noJoin, sketchSettings("NB2") + "zkm_setMaxLutInputs 4\n" + noJoin,
          sketchSettings() + noJoin + "zkm_addIoControl -c IO -lc ibuf -d in -r data\n",
          sketchSettings() + noJoin + "zkm_addBuffer LE LE -buf BUFX\n"}) {
        SCOPED_TRACE(settings);
        // A session that has read a netlist refuses another one, so each round has to begin with
        // an empty one.
        run("zkm_destroy");
        const std::string out = map(counter(), settings, library);
        // find() is case-sensitive, hence one search for each spelling.
        EXPECT_EQ(out.find("not available"), std::string::npos) << out;
        EXPECT_EQ(out.find("Not available"), std::string::npos) << out;
        // An empty string means that no inconsistency was found; otherwise the text itself appears
        // in the failure.
        EXPECT_EQ(wireTableProblems(g_api), "");
    }
}
