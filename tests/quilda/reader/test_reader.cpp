// The gate-level Verilog reader: statements, comments, synthesizer cells,
// library instances and black boxes, fatal errors; the yosys netlists of the
// DES and square-root examples through the dump tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "NetlistTestSupport.h"
#include "../text/QuildaTestSupport.h"
#include "netlist/VerilogValue.h"
#include "reader/parser.h"
#include "reader/portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "text/strmap.h"
#include "netlist/wire.h"

namespace {

// The trailing slash is part of the value, so callers append a bare fixture name.
const std::string dataDir = std::string(TEST_DATA_DIR) + "/data/";

// The dump tool on a netlist (a .gz fixture is unpacked first).
Outcome dump(const std::string& netlist, const std::string& setup, const std::string& options = std::string())
{
    std::string path = dataDir + netlist;
    // The length test comes first because size() is unsigned: for a name under three characters,
    // size() - 3 would wrap round and compare() would throw.
    if (netlist.size() > 3 && netlist.compare(netlist.size() - 3, 3, ".gz") == 0) {
        // The unpacked copy keeps the fixture's name without ".gz", so "des_lut4.v.gz" becomes
        // "quilda_reader_des_lut4.v" in the build directory. Two tests that dump the same fixture
        // write the same file.
        const std::string unpacked = std::string(TERRANT_BINARY_DIR) + "/quilda_reader_" + netlist.substr(0, netlist.size() - 3);
        // A failed unpack gives status -1, which matches neither the 0 nor the 1 that the tests
        // expect, so it cannot pass for a refusal by the tool.
        if (runCommand("zcat '" + path + "' > '" + unpacked + "'").status != 0)
            return Outcome{-1, "cannot unpack " + path};
        path = unpacked;
    }
    // The paths are wrapped in single quotes for the shell, while options goes in bare so that it
    // can carry several arguments. A path that holds a single quote would break the command.
    return runCommand(std::string(DUMP_TOOL) + " --setup '" + dataDir + setup + "' " + options + " '" + path + "'");
}

// The text is taken from the captured output of zcat, so this leaves no unpacked file behind.
// Callers use it to derive expected figures from the netlist itself.
std::string readGz(const std::string& name)
{
    return runCommand("zcat '" + dataDir + name + "'").out;
}

// Counts matches that do not overlap: the search resumes behind the last hit, so "aa" is found
// twice in "aaaa". The searched text must not be empty, since the position would then never
// advance and the loop would not end.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The size comparison guards the subtraction behind it, which would wrap for a tail longer than
// the text. Tests use this for fatal messages, which must be the last thing printed, whatever came
// before them.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Fixture that reads netlist text in this process, against a small target set up by hand instead
// of from a setup file. The api pointer is only a shortcut: the object is freed through g_api,
// because a fatal error may already have destroyed it by the time a test ends. Several tests call
// TearDown() and SetUp() in their body to start again with an empty netlist.
struct ReaderTest : ::testing::Test
{
    void SetUp() override
    {
        setDebugMode(false);
        setWarningsHidden(false);
        api = new QuildaApi();
        configure();
    }
    // Kept apart from SetUp() because readFatal() and ExpandedBitsAreBounded must configure a
    // replacement object after a fatal error has destroyed the first one.
    void configure()
    {
        api->leCells.push_back(String("LE"));
        // The "#" is the place of a table position: the flags read back later are named like
        // "c_LUT<4>".
        api->tableFlagTemplate = String("c_LUT<#>");
        // With four inputs a table has 16 entries, so the tests expect narrower LUTs to be widened
        // to 16 characters. Tests that need another limit change this after SetUp().
        api->maxLutInputs = 4;
        api->lutTemplate.cell = String("LE");
        api->lutTemplate.libCell = String("LUT4");
        api->lutTemplate.instanceType = CellInstance::LE;
        // Each pair is the pin name used in function texts and the cell pin behind it. The order
        // matters: the first net of a LUT's connection goes to "a", which has the highest weight
        // in the table index. The last argument is the direction, 1 for inputs here and 2 for the
        // output below.
        for (auto [name, cell] : {std::pair{"a", "I0"}, {"b", "I1"}, {"c", "I2"}, {"d", "I3"}})
            api->lutTemplate.pins.push_back(templatePin(name, cell, 1));
        api->lutTemplate.pins.push_back(templatePin("y", "O", 2));
        api->dffTemplate.cell = String("LE");
        api->dffTemplate.libCell = String("DFF");
        api->dffTemplate.instanceType = CellInstance::LE;
        // The roles tell clock, data, reset and set pins apart. The reset and set pins must be
        // present for cells such as $_DFFSR_PNN_; FlipFlopErrors rebuilds the list without them to
        // provoke the refusal.
        api->dffTemplate.pins.push_back(templatePin("clk", "CLK", 1, CellPort::CLOCK));
        api->dffTemplate.pins.push_back(templatePin("d", "D", 1, CellPort::DATA));
        api->dffTemplate.pins.push_back(templatePin("rst", "RST", 1, CellPort::RESET));
        api->dffTemplate.pins.push_back(templatePin("set", "SET", 1, CellPort::SET));
        api->dffTemplate.pins.push_back(templatePin("q", "Q", 2, CellPort::DATA));
    }
    void TearDown() override
    {
        // Both switches are global and not part of the API object, so a test such as DebugTrace
        // would otherwise leave its setting to the tests behind it.
        setDebugMode(false);
        setWarningsHidden(false);
        // Deleting a null g_api does nothing, so this also holds after a fatal error has destroyed
        // the object. Clearing the pointer keeps a second TearDown() from freeing it twice.
        delete g_api;
        g_api = nullptr;
    }

    // For netlists that must be accepted: no exit catcher is installed here, so one that is
    // expected to fail has to go through readFatal(). The parser takes a FILE*, hence the
    // temporary file.
    void read(const std::string& text)
    {
        FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        // After the write the position is at the end of the file. Without the rewind the parser
        // would see an empty netlist, and C also requires a reposition between writing to a stream
        // and reading from it.
        std::rewind(file);
        parseFile(api, file);
        std::fclose(file);
    }

    // Reads a netlist that must end the program: its status and output.
    Outcome readFatal(const std::string& text)
    {
        // Must exist before the parser runs, so that the program's exit arrives as a
        // QuildaExitCalled exception instead of ending the test process.
        QuildaExitCatcher catcher;
        FILE* file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        Outcome run{0, std::string()};
        testing::internal::CaptureStdout();
        try {
            parseFile(api, file);
            // A non-fatal failure, so the code below still runs: the capture is ended, the file is
            // closed and the caller gets an outcome with status 0.
            ADD_FAILURE() << "no fatal error for:\n" << text;
        } catch (const QuildaExitCalled& e) {
            run.status = e.status;
        }
        // Placed behind the try block so that the capture ends on both paths. A capture left open
        // would swallow later output and clash with the next one.
        run.out = testing::internal::GetCapturedStdout();
        std::fclose(file);
        // Has to be noted before the replacement is created below, since g_api would then no
        // longer tell whether the error destroyed the old object.
        run.destroyed = !g_api;
        // Lets a test run several failing netlists in a row. The new object has the settings of
        // configure() only: library cells, working mode or limits that the test had set are gone
        // and must be set again for the next case.
        if (!g_api) {
            api = new QuildaApi();
            configure();
        }
        return run;
    }

    // Gives null for a name that has no wire record, which the comment tests rely on to show that
    // a declaration was skipped.
    wire* getWire(const char* name) { return static_cast<wire*>(sm_get(api->wireTable, name)); }

    // Flattens a port list into strings in list order, either the pin names or, with wires set,
    // the nets on them. Order is part of what the tests check, because buses are expanded from the
    // highest bit down.
    static std::vector<std::string> portNames(const clist_io* list, bool wires = false)
    {
        std::vector<std::string> out;
        for (const CellPort* p = list->head; p; p = p->next) {
            const char* text = wires ? p->wireName : p->name;
            // A missing name becomes "-", because building a std::string from a null pointer is
            // undefined.
            out.push_back(text ? text : "-");
        }
        return out;
    }

    QuildaApi* api = nullptr;
};

using Strings = std::vector<std::string>;

// The report of an unsupported construction at a 0-based position.
std::string unsupported(unsigned line, const std::string& text, std::size_t at, const std::string& found)
{
    std::string marker(text.size(), '~');
    marker[at] = '^';
    return "Error: Parsing | " + std::to_string(line) + ":" + std::to_string(at + 1) +
           ": String contains unsupported construction ('" + found + "'):\n\n" + text + "\n" + marker +
           "\n\nMaybe unsynthesized description has been loaded.\n";
}

} // namespace

// ---- The yosys netlists ------------------------------------------------------

TEST(YosysNetlists, DesLut4)
{
    // The netlist text is read separately so that the expected LUT count comes from the fixture
    // itself, while the register and port counts are fixed figures.
    const std::string netlist = readGz("des_lut4.v.gz");
    const Outcome run = dump("des_lut4.v.gz", "lut4_sketch.setup");
    ASSERT_EQ(run.status, 0) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("luts " + std::to_string(count(netlist, "\\$lut")) + " registers 512 "), std::string::npos);
    EXPECT_NE(run.out.find("inputs 129 outputs 64 inouts 0\n"), std::string::npos);
    // Spot checks against the netlist text.
    EXPECT_NE(run.out.find("element _4055_ type=cell_in4dcba_5335 kind=LE cell=LE lut=1 reg=0 lib=0 width=4"),
              std::string::npos);
    // The table is indexed by 8a + 4b + 2c + d, starting at its first character. Ones at 0, 2, 4,
    // 5, 8, 9, 12 and 14 give the eight terms in order, such as 5 = 0101 for "!a & b & !c & d".
    // The hex digits of the type read the same table from its last character: reversed it is 0101
    // 0011 0011 0101, hence 5335.
    EXPECT_NE(run.out.find("  table 1010110011001010\n"
                           "  function y = ( !a & !b & !c & !d ) | ( !a & !b & c & !d ) | ( !a & b & !c & !d ) | "
                           "( !a & b & !c & d ) | ( a & !b & !c & !d ) | ( a & !b & !c & d ) | ( a & b & !c & !d ) | "
                           "( a & b & c & !d )\n"),
              std::string::npos);
    // The first net of the connection lands on pin a and cell pin I0, the last on d and I3. These
    // lines therefore pin down the input order as well as the nets.
    EXPECT_NE(run.out.find("  in a (I0) role=1 -> pt[1]\n  in b (I1) role=1 -> key[3]\n  in c (I2) role=1 -> _0135_\n"
                           "  in d (I3) role=1 -> _0128_\n  out y (O) role=1 -> _0002_[0]\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("element \\round1.s3.so_reg[1] type=_DFF_P_ kind=LE cell=LE lut=0 reg=1 lib=0 width=0 role=0 "
                           "direction=0\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("  function q = !/clk & q | /clk & d\n  in clk (CLK) role=2 -> clk\n"
                           "  in d (D) role=1 -> _0002_[0]\n  out q (Q) role=1 -> \\round1.s3.so [4]\n"),
              std::string::npos);
    // The number behind an instance is the 0-based place of the pin in its input or output list:
    // the flip-flop drives the wire with its first output, ".0".
    EXPECT_NE(run.out.find("wire \\round1.s3.so [4] driver=\\round1.s3.so_reg[1].0 loads=_4360_.3,_6396_.1,_6940_.2\n"),
              std::string::npos);
    // Input 0 of the flip-flop is the clock, so its data pin shows up as ".1".
    EXPECT_NE(run.out.find("wire _0002_[0] driver=_4055_.0 loads=\\round1.s3.so_reg[1].1\n"), std::string::npos);
    // The leading newline ties the match to a whole line, so the net is listed exactly once. A
    // module input has no element behind it and shows "-" as its driver.
    EXPECT_EQ(count(run.out, "\nwire pt[1] driver=- loads="), 1u);
    EXPECT_NE(run.out.find("assign \\fp.ct [1] = ct[1]\n"), std::string::npos);
}

TEST(YosysNetlists, RefusedNetlists)
{
    // Flip-flops that were not legalised, expressions, a hierarchy.
    const Outcome enable = dump("sqrt_no_dfflegalize.v.gz", "lut4_sketch.setup");
    // Status 1 is the tool's own refusal; a failure to unpack the fixture would show as -1.
    EXPECT_EQ(enable.status, 1);
    EXPECT_TRUE(endsWith(enable.out, "Error: Parsing | 3061: Unknown element type: _DFFE_PP0P_(\\acc2_reg[0]).\n"))
        << enable.out;
    const Outcome expressions = dump("sqrt_expr.v.gz", "lut4_sketch.setup");
    EXPECT_EQ(expressions.status, 1);
    EXPECT_TRUE(endsWith(expressions.out, "Error: Parsing | 429: syntax error in:\n8'hb4 >> \n" + std::string(gateLevelHint)))
        << expressions.out;
    const Outcome hierarchy = dump("hierarchy.v", "lut4_sketch.setup");
    EXPECT_EQ(hierarchy.status, 1);
    EXPECT_TRUE(endsWith(hierarchy.out, "Error: Parsing | 19: The netlist holds 2 modules (sub, top); Quilda reads one "
                                        "flattened module. Write the netlist of the top module only, flattened "
                                        "(yosys: synth -flatten).\n"))
        << hierarchy.out;
}

// The same netlist is dumped twice. With the plain setup, the unknown type MYSTERY ends the run;
// with black boxes switched on it passes, and the other cells can be checked in the full dump.
TEST(YosysNetlists, LibraryFlow)
{
    const Outcome run = dump("libflow.v", "libflow.setup");
    ASSERT_EQ(run.status, 1);
    EXPECT_TRUE(endsWith(run.out, "Error: Parsing | 49: element with type 'MYSTERY' wasn't load from TCL library or it "
                                  "doesn't exist there!\n"))
        << run.out;

    std::ofstream setup(std::string(TERRANT_BINARY_DIR) + "/quilda_reader_blackbox.setup");
    // The directive starts with a newline so that it gets a line of its own even if the copied
    // setup does not end in one.
    setup << std::ifstream(dataDir + "libflow.setup").rdbuf() << "\nblackbox 1\n";
    // Closing flushes the file before the dump tool, a separate process, opens it.
    setup.close();
    const Outcome boxed = runCommand(std::string(DUMP_TOOL) + " --setup '" + TERRANT_BINARY_DIR +
                                 "/quilda_reader_blackbox.setup' '" + dataDir + "libflow.v'");
    ASSERT_EQ(boxed.status, 0) << boxed.out;
    // rfind() with position 0 matches only at the start of the text, so this is a test for a
    // prefix: the black-box notice comes first and the module follows directly.
    EXPECT_EQ(boxed.out.rfind("Try to pass x1 as blackbox...\nmodule top\n", 0), 0u) << boxed.out;
    // The LUT4 and the DFFR come from the library, so they count as library elements and leave the
    // LUT and register counters at 0.
    EXPECT_NE(boxed.out.find("luts 0 registers 0 library_elements 2 ip 0 macros 1 black_boxes 1\n"), std::string::npos);
    // Buses are listed from the highest bit down, with the cell pin of each bit in brackets. DI[0]
    // is on a constant 0, which appears as the net GND.
    EXPECT_NE(boxed.out.find("element \\mem[0] type=RAM16 kind=MACRO cell=RAMC lut=0 reg=0 lib=1 width=0 role=0 direction=0\n"
                             "  parameter INIT = 16'h00ff\n  parameter MODE = \"slow\"\n  flags c_INIT<0>=1\n"
                             "  in AD[3] (A3) role=1 -> a[3]\n  in AD[2] (A2) role=1 -> a[2]\n"
                             "  in AD[1] (A1) role=1 -> a[1]\n  in AD[0] (A0) role=1 -> a[0]\n"
                             "  in DI[1] (D1) role=1 -> d[0]\n  in DI[0] (D0) role=1 -> GND\n"
                             "  in WE (WE) role=1 -> we\n  in CK (CK) role=1 -> clk\n"
                             "  out DO[1] (O1) role=1 -> dout[1]\n  out DO[0] (O0) role=1 -> dout[0]\n"),
              std::string::npos)
        << boxed.out;
    EXPECT_NE(boxed.out.find("element u1 type=LUT4 kind=LE cell=LE lut=0 reg=0 lib=1 width=0 role=0 direction=0\n"
                             "  parameter INIT = 16'h8000\n  in A (I0) role=1 -> a[0]\n  in B (I1) role=1 -> a[1]\n"
                             "  in C (I2) role=1 -> a[2]\n  in D (I3) role=1 -> a[3]\n  out Z (O) role=1 -> l\n"),
              std::string::npos);
    EXPECT_NE(boxed.out.find("element r1 type=DFFR kind=LE cell=LE lut=0 reg=0 lib=1 width=0 role=0 direction=0\n"
                             "  in CK (CLK) role=2 -> clk\n  in D (D) role=1 -> l\n  in RN (R) role=3 -> rst_n\n"
                             "  out Q (Q) role=1 -> q\n"),
              std::string::npos);
    // No library entry tells the directions of a black box, so even its pin O is listed as an
    // input. For the same reason there are no cell pins ("-") and no roles.
    EXPECT_NE(boxed.out.find("element x1 type=MYSTERY kind=BLACK_BOX cell= lut=0 reg=0 lib=0 width=0 role=0 direction=0\n"
                             "  in I (-) role=0 -> l\n  in O (-) role=0 -> m\n"),
              std::string::npos);
    // The black box counts as a load of the wire like a known cell, beside the data pin of r1.
    EXPECT_NE(boxed.out.find("wire l driver=u1.0 loads=r1.1,x1.0\n"), std::string::npos);
}

TEST(YosysNetlists, FatalErrorsEndTheProcess)
{
    // Unlike the fixture tests, which turn the exit into an exception, this one checks the exit
    // status of the real process.
    const std::string netlist = std::string(TERRANT_BINARY_DIR) + "/quilda_reader_always.v";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(netlist) << "module top(clk, q);\n  input clk;\n  output q;\n  reg q;\n  always @(posedge clk) q <= 1;\n"
                              "endmodule\n";
    const Outcome run = runCommand(std::string(DUMP_TOOL) + " --setup '" + dataDir + "lut4_sketch.setup' '" + netlist + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, unsupported(5, "  always @(posedge clk) q <= 1;", 2, "always"));
}

// ---- Statements and comments -------------------------------------------------

TEST_F(ReaderTest, ModuleHeaders)
{
    read("module top(a,b);\nendmodule\n");
    EXPECT_EQ(api->moduleName, "top");
    // A header that only names its ports fills moduleNodes and creates a wire for each of them;
    // directions come with the declarations in the body.
    EXPECT_EQ(portNames(api->moduleNodes), (Strings{"a", "b"}));
    EXPECT_NE(getWire("a"), nullptr);
    EXPECT_NE(getWire("b"), nullptr);

    // Starts again with an empty object, so that the lists and counters below belong to the next
    // netlist only.
    TearDown();
    SetUp();
    read("module top(input a,\n  output [1:0] y);\nendmodule\n");
    // Ports declared inside the header bypass moduleNodes and go straight to modulePorts, bit by
    // bit. The counters count bits too: the two bits of y make outputCount 2.
    EXPECT_EQ(api->moduleNodes->count, 0u);
    EXPECT_EQ(portNames(api->modulePorts), (Strings{"a", "y[1]", "y[0]"}));
    EXPECT_EQ(api->inputCount, 1u);
    EXPECT_EQ(api->outputCount, 2u);

    TearDown();
    SetUp();
    read("module top(d, q);\n  input [3:0] d;\n  output q;\nendmodule\n");
    // With declarations in the body both lists are filled: modulePorts holds the single bits,
    // highest first, while moduleNodes keeps d as one entry that is marked as a bus.
    EXPECT_EQ(portNames(api->modulePorts), (Strings{"d[3]", "d[2]", "d[1]", "d[0]", "q"}));
    EXPECT_EQ(api->moduleNodes->head->direction, unsigned(CellPort::INPUT));
    EXPECT_TRUE(api->moduleNodes->head->isBus);
    EXPECT_EQ(api->moduleNodes->tail->direction, unsigned(CellPort::OUTPUT));
    EXPECT_FALSE(api->moduleNodes->tail->isBus);
    EXPECT_STREQ(api->modulePorts->head->busName, "d");
    EXPECT_NE(getWire("d[0]"), nullptr);
}

TEST_F(ReaderTest, Comments)
{
    // Covers a line comment, a block comment inside a statement and one that spans lines with a
    // declaration right behind its end. In "\odd//name" the slashes belong to the name, because an
    // escaped name runs to the next white space.
    read("/* Generated by Yosys */\nmodule top(a);\n  wire w1; // wire w2;\n  wire w3 /* c */ ;\n"
         "  wire w4; /* a comment\n  wire w5;\n  over lines */ wire w6;\n  wire \\odd//name ;\nendmodule\n");
    for (const char* declared : {"w1", "w3", "w4", "w6", "\\odd//name"})
        EXPECT_NE(getWire(declared), nullptr) << declared;
    // "c" is checked as well: the text of a comment inside a declaration must not turn into a net.
    for (const char* commented : {"w2", "w5", "c"})
        EXPECT_EQ(getWire(commented), nullptr) << commented;
}

TEST_F(ReaderTest, Assigns)
{
    read("module top(y, y1, y0, a, k);\n  output y;\n  output y1, y0;\n  input a;\n  output [7:0] k;\n"
         "  assign y = a;\n  assign { y1, y0 } = 2'b10;\n  assign k = 8'hx5;\nendmodule\n");
    EXPECT_EQ(portNames(api->assigns), (Strings{"y", "y1", "y0", "k[7]", "k[6]", "k[5]", "k[4]", "k[3]", "k[2]", "k[1]", "k[0]"}));
    // Both sides are paired from the highest bit down. 2'b10 gives y1 VDD and y0 GND. In 8'hx5 the
    // four unknown bits read as GND by default, and 5 = 0101 gives GND, VDD, GND, VDD.
    EXPECT_EQ(portNames(api->assigns, true),
              (Strings{"a", "VDD", "GND", "GND", "GND", "GND", "GND", "GND", "VDD", "GND", "VDD"}));

    TearDown();
    SetUp();
    // Must follow SetUp(), which creates a new object. With this setting the four x bits become
    // VDD, while the digit 5 stays as it was.
    api->unknownBits.x = 1;
    read("module top(k);\n  output [7:0] k;\n  assign k = 8'hx5;\nendmodule\n");
    EXPECT_EQ(portNames(api->assigns, true), (Strings{"VDD", "VDD", "VDD", "VDD", "GND", "VDD", "GND", "VDD"}));

    // A line of any length: a concatenation of 150000 bits.
    TearDown();
    SetUp();
    std::string wide = "module top(o);\n  assign {";
    for (int i = 0; i < 150000; ++i)
        wide += (i ? ", n" : " n") + std::to_string(i);
    // The constant has the one digit 0 but a width of 150000, so it must be extended to match the
    // left side bit for bit.
    wide += " } = 150000'b0;\nendmodule\n";
    read(wide);
    EXPECT_EQ(api->assigns->count, 150000u);
    EXPECT_STREQ(api->assigns->tail->name, "n149999");
}

TEST_F(ReaderTest, EmptyAndStrayLines)
{
    // Stray closing brackets make no element and no error, and the words behind endmodule are not
    // parsed as a statement.
    read("module top(a);\n  );\n  }\n\nendmodule\nthis is not read\n");
    EXPECT_EQ(api->moduleName, "top");
    EXPECT_EQ(api->elements.size(), 0u);
}

// A netlist must hold a whole module: empty or cut short at a statement
// boundary, it is refused instead of mapping with undriven outputs.
TEST_F(ReaderTest, IncompleteNetlistsAreRefused)
{
    // The number is the line at which the input ended, 0 for empty text. A lone "endmodule" is
    // refused too, since no module header came before it.
    const std::pair<const char*, unsigned> cases[] = {
        {"", 0},
        {"\n// only a comment\n", 2},
        {"module top(a, y);\n  input a;\n  output y;\n", 3},
        {"module top(a, y);\n  input a;\n  output y;\n  assign y = a;\n", 4},
        {"endmodule\n", 1},
    };
    for (const auto& [text, line] : cases) {
        const Outcome run = readFatal(text);
        EXPECT_EQ(run.status, 1) << text;
        // parseFile() is given only a stream, and '-' stands where the message names the netlist.
        EXPECT_EQ(run.out, "Error: Parsing | " + std::to_string(line) +
                               ": The netlist '-' holds no complete module: it is empty or ends before 'endmodule'.\n")
            << text;
    }
}

// ---- Synthesizer cells ---------------------------------------------------------

TEST_F(ReaderTest, LutCells)
{
    read("module top(a, b, y);\n  input a, b;\n  output y;\n  \\$lut  #(\n    .LUT(4'h8),\n    .WIDTH(32'd2)\n"
         "  ) _12_ (\n    .A({ a, b }),\n    .Y(y)\n  );\nendmodule\n");
    ASSERT_EQ(api->elements.size(), 1u);
    const CellInstance& lut = api->elements.front();
    EXPECT_EQ(lut.name, "_12_");
    // 4'h8 has only bit 3 set, so the output is 1 for a = b = 1. Widened to four inputs, a and b
    // keep the two highest weights, and the entries 12 to 15, which are 8 + 4 plus any c and d,
    // become 1. Read from the last character this is F000, the end of the type name.
    EXPECT_EQ(lut.table, "0000000000001111");
    // The width stays that of the LUT in the netlist, although its table was widened to four
    // inputs.
    EXPECT_EQ(lut.width, 2u);
    EXPECT_EQ(lut.type, "cell_in4dcba_F000");
    // One flag for each of the 16 table entries.
    EXPECT_EQ(lut.flags.size(), 16u);
    EXPECT_EQ(portNames(lut.inputs), (Strings{"a", "b"}));
    EXPECT_EQ(portNames(lut.inputs, true), (Strings{"a", "b"}));
    ASSERT_EQ(lut.functions.size(), 1u);
    EXPECT_EQ(lut.functions.front().first, "y");
    EXPECT_EQ(lut.functions.front().second, "( a & b )");
    EXPECT_EQ(api->lutCount, 1u);
    EXPECT_FALSE(api->noLutRead);
    EXPECT_EQ(getWire("y")->driver, &lut);
    // The lookup by type must find the element under the name that was built from its table.
    EXPECT_EQ(api->elements.getByType(String("cell_in4dcba_F000")), &lut);
}

// Flip-flops of one type on the same pins hold one function list; a change
// to one leaves the others alone.
TEST_F(ReaderTest, FlipFlopsOfOneFunctionShareTheirList)
{
    read("module top(c, d, e, q1, q2, q3);\n  input c, d, e;\n  output q1, q2, q3;\n"
         "  \\$_DFF_P_  _1_ (\n    .C(c),\n    .D(d),\n    .Q(q1)\n  );\n"
         "  \\$_DFF_P_  _2_ (\n    .C(c),\n    .D(e),\n    .Q(q2)\n  );\n"
         "  \\$_DFF_N_  _3_ (\n    .C(c),\n    .D(d),\n    .Q(q3)\n  );\nendmodule\n");
    ASSERT_EQ(api->elements.size(), 3u);
    std::vector<CellInstance*> all;
    for (CellInstance& e : api->elements)
        all.push_back(&e);
    // Const references, so that the comparisons below look at the lists without asking for write
    // access.
    const CellInstance& first = *all[0];
    const CellInstance& second = *all[1];
    const CellInstance& third = *all[2];
    // Comparing addresses, not texts, shows that there is one list in memory. The two cells differ
    // in their data nets, d and e, but the function names the template's pins.
    EXPECT_EQ(&first.functions.front(), &second.functions.front()) << "the pins, not the nets, are named";
    EXPECT_NE(first.functions.front().second, third.functions.front().second);
    // Equal c_str() pointers mean one stored text for the type, which a comparison of the contents
    // would not show.
    EXPECT_EQ(first.type.c_str(), second.type.c_str());
    const String before = first.functions.front().second;
    // The change is made through the non-const pointer to the second cell, which must then get a
    // function of its own. WholeWords limits the replacement to the pin name d itself.
    all[1]->functions.front().second.replaceAll(String("d"), String("x"), String::WholeWords);
    EXPECT_EQ(first.functions.front().second, before);
    EXPECT_NE(second.functions.front().second, before);
}

// LUTs of one table hold one function text; a change to one
// LUT's function leaves the others' alone.
TEST_F(ReaderTest, LutsOfOneTableShareTheirFunctionText)
{
    std::string text = "module top(a, b, c, x, y, z, w);\n  input a, b, c;\n  output x, y, z, w;\n";
    // x and y agree in table and inputs, z has the same table on other nets, and w has another
    // table. Together they separate sharing by table from sharing by connection.
    const char* luts[][3] = {{"4'h8", "a, b", "x"}, {"4'h8", "a, b", "y"}, {"4'h8", "b, c", "z"}, {"4'h6", "a, b", "w"}};
    for (const auto& [table, inputs, output] : luts)
        text += std::string("  \\$lut  #(\n    .LUT(") + table + "),\n    .WIDTH(32'd2)\n  ) _" + output +
                "_ (\n    .A({ " + inputs + " }),\n    .Y(" + output + ")\n  );\n";
    read(text + "endmodule\n");
    ASSERT_EQ(api->elements.size(), 4u);
    // LUTs of one function on one output share the whole list.
    const CellInstance& first = api->elements.front();
    const CellInstance& second = *std::next(api->elements.begin());
    // Checked by address and through const references, before the loop below takes writable access
    // to the functions.
    EXPECT_EQ(&first.functions.front(), &second.functions.front());
    std::vector<SharedText*> functions;
    for (CellInstance& lut : api->elements)
        functions.push_back(&lut.functions.front().second);
    // The texts name the LUT's pins, whatever nets they are on.
    EXPECT_EQ(*functions[0], "( a & b )");
    EXPECT_EQ(functions[0]->c_str(), functions[1]->c_str());
    EXPECT_EQ(functions[0]->c_str(), functions[2]->c_str());
    // 4'h6 has bits 1 and 2 set. With a as the higher weight, index 1 is "!a & b" and index 2 is
    // "a & !b".
    EXPECT_EQ(*functions[3], "( !a & b ) | ( a & !b )");

    // Edits one of three LUTs that hold the same text. The first LUT must keep "( a & b )", or a
    // change to one element would spread to others in the netlist.
    functions[1]->replaceAll(String("a"), String("c"), String::WholeWords);
    EXPECT_EQ(*functions[1], "( c & b )");
    EXPECT_EQ(*functions[0], "( a & b )");

    // Equal tables are held once too, and a changed one is the LUT's own.
    std::vector<CellInstance*> all;
    for (CellInstance& lut : api->elements)
        all.push_back(&lut);
    EXPECT_EQ(all[0]->table.c_str(), all[2]->table.c_str());
    EXPECT_NE(all[0]->table.c_str(), all[3]->table.c_str());
    // So are their types and cells.
    EXPECT_EQ(all[0]->type.c_str(), all[2]->type.c_str());
    EXPECT_NE(all[0]->type, all[3]->type);
    // The first and the last LUT differ in table and type, yet both take their cell name from the
    // LUT template, so that text is shared as well.
    EXPECT_EQ(all[0]->cell.c_str(), all[3]->cell.c_str());
    const String before = all[0]->table;
    // Flips the first entry whatever it holds, so the table is certain to differ. The write goes
    // through edit(), after which the first LUT must still have the old text.
    all[2]->table.edit()[0] = all[2]->table[0] == '1' ? '0' : '1';
    EXPECT_EQ(all[0]->table, before);
    EXPECT_NE(all[2]->table, before);
}

// LUT connections as yosys writes them for flattened hierarchies: a select
// of an escaped bus takes the selected bits only, and an escaped name runs
// to white space whatever it holds. Wires by hand from the text.
TEST_F(ReaderTest, EscapedNamesInConnections)
{
    const std::string header = "module top(a, b, y);\n  input a, b;\n  output y;\n  wire [3:0] \\u.r ;\n"
                               "  wire [7:0] \\g[0].u.count_instr ;\n";
    // Each connection is paired with the nets it must expand to, highest bit first. The last three
    // cases use names that contain commas, brackets, semicolons or an apostrophe, characters that
    // would end or split an expression outside an escaped name.
    const std::pair<const char*, Strings> cases[] = {
        {".A(\\u.r [2:1])", {"\\u.r [2]", "\\u.r [1]"}},
        {".A(\\u.r [3])", {"\\u.r [3]"}},
        {".A({ a, \\g[0].u.count_instr [1:0], b })", {"a", "\\g[0].u.count_instr [1]", "\\g[0].u.count_instr [0]", "b"}},
        {".A({ \\u.r [0], \\u.r [3:1] })", {"\\u.r [0]", "\\u.r [3]", "\\u.r [2]", "\\u.r [1]"}},
        {".A({ \\a,b , \\c{d} , \\e(f) , \\g;h  })", {"\\a,b", "\\c{d}", "\\e(f)", "\\g;h"}},
        {".A(\\n'1 )", {"\\n'1"}},
        {".A({ \\x} , \\y) })", {"\\x}", "\\y)"}},
    };
    for (const auto& [connection, wires] : cases) {
        TearDown();
        SetUp();
        // A table of the LUT's width.
        const std::string table = std::to_string(1u << wires.size()) + "'h1";
        // The space behind "\o,ut" is needed: it ends the escaped name, and without it the closing
        // bracket would be taken as part of the name.
        read(header + "  \\$lut  #(\n    .LUT(" + table + "),\n    .WIDTH(32'd" + std::to_string(wires.size()) +
             ")\n  ) _1_ (\n    " +
             connection + ",\n    .Y(\\o,ut )\n  );\nendmodule\n");
        ASSERT_EQ(api->elements.size(), 1u) << connection;
        const CellInstance& lut = api->elements.front();
        EXPECT_EQ(portNames(lut.inputs, true), wires) << connection;
        EXPECT_EQ(portNames(lut.outputs, true), (Strings{"\\o,ut"})) << connection;
        EXPECT_EQ(getWire("\\o,ut")->driver, &lut) << connection;
    }
}

// Connection lists that are not ".PIN(expression)" are refused with the line
// instead of losing a connection.
TEST_F(ReaderTest, BrokenConnectionListsAreRefused)
{
    // Among them are a brace or select that is not closed, text before, between or behind the
    // connections, a missing comma in a concatenation and a pin without its leading dot.
    const char* cases[] = {
        ".A({ a, b ),\n    .Y(y)",
        ".A({ a, b }) junk,\n    .Y(y)",
        "junk,\n    .A(a),\n    .Y(y)",
        ".A({ a, b }),\n    .Y(y) z",
        ".A({ a b }),\n    .Y(y)",
        ".A(\\u.r [1),\n    .Y(y)",
        "A(a),\n    .Y(y)",
    };
    for (const char* connections : cases) {
        const Outcome run = readFatal(std::string("module top(a, b, y);\n  \\$lut  #(\n    .LUT(4'h8),\n    .WIDTH(32'd2)\n"
                                                  "  ) _1_ (\n    ") +
                                      connections + "\n  );\nendmodule\n");
        EXPECT_EQ(run.status, 1) << connections;
        // Only the prefix and the phrase below are compared, because the quoted text differs from
        // case to case.
        EXPECT_EQ(run.out.rfind("Error: Parsing | ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("Syntax error in"), std::string::npos) << run.out;
    }
}

TEST_F(ReaderTest, LutInputsTakenFromTheWidestLut)
{
    // With 0 no limit is given, and the reader must take it from the widest LUT in the netlist.
    api->maxLutInputs = 0;
    testing::internal::CaptureStdout();
    read("module top(a, b, c, d, y, z);\n  input a, b, c, d;\n  output y, z;\n  \\$lut  #(\n    .LUT(4'h8),\n    .WIDTH(32'd2)\n  ) _1_ (\n"
         "    .A({ a, b }),\n    .Y(y)\n  );\n  \\$lut  #(\n    .LUT(16'h8000),\n    .WIDTH(32'd4)\n  ) _2_ (\n"
         "    .A({ a, b, c, d }),\n    .Y(z)\n  );\nendmodule\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(api->maxLutInputs, 4u);
    const CellInstance& first = api->elements.front();
    // This two-input LUT stands before the four-input one, yet its table already has 16 entries.
    // The widening therefore has to use the width of the widest LUT, not the widest seen so far.
    EXPECT_EQ(first.table, "0000000000001111");
    EXPECT_EQ(first.type, "cell_in4dcba_F000");
    EXPECT_EQ(first.functions.front().second, "( a & b )");
    const CellInstance& second = api->elements.back();
    EXPECT_EQ(second.functions.front().second, "( a & b & c & d )");
    // Only index 15 is 1 for a four-input AND. It is the last character of the table and so the
    // top bit of the hex digits: 8000.
    EXPECT_EQ(api->elements.getByType(String("cell_in4dcba_8000")), &second);
}

TEST_F(ReaderTest, LutWiderThanTheTarget)
{
    api->maxLutInputs = 3;
    const Outcome run = readFatal("module top(y);\n  \\$lut  #(\n    .LUT(16'h8000),\n    .WIDTH(32'd4)\n  ) _2_ (\n"
                              "    .A({ a, b, c, d }),\n    .Y(z)\n  );\nendmodule\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error: Parsing | 8: lut width is greater than maximum: LUT '_2_' has 4 inputs, the maximum is 3.\n");
}

TEST_F(ReaderTest, FlipFlops)
{
    // The instances also cover a comment between instance name and bracket, an escaped instance
    // name with an index, and a cell written on one line. The nets q2 and q3 are used without a
    // declaration.
    read("module top(clk, d, q, r, s);\n  input clk, d, r, s;\n  output q;\n  \\$_DFF_P_  _3_ /* _3_ */ (\n    .C(clk),\n    .D(d),\n    .Q(q)\n  );\n"
         "  \\$_DFFSR_PNN_ \\r[0]  (\n    .C(clk),\n    .D(d),\n    .Q(q2),\n    .R(r),\n    .S(s)\n  );\n"
         "  \\$_DLATCH_N_ l (.E(clk), .D(d), .Q(q3));\nendmodule\n");
    ASSERT_EQ(api->elements.size(), 3u);
    const CellInstance& dff = api->elements.front();
    EXPECT_EQ(dff.name, "_3_");
    EXPECT_EQ(dff.type, "_DFF_P_");
    EXPECT_TRUE(dff.usesReg);
    EXPECT_EQ(dff.functions.front().first, "q");
    // "/clk" stands for the clock edge: q holds its value without the edge and takes d with it.
    EXPECT_EQ(dff.functions.front().second, "!/clk & q | /clk & d");
    EXPECT_EQ(portNames(dff.inputs), (Strings{"clk", "d"}));
    const CellInstance* sr = api->elements.getByName(String("\\r[0]"));
    ASSERT_NE(sr, nullptr);
    // Set and reset are active low here. The reset is the outermost AND, so rst = 0 forces 0 even
    // while set = 0 asks for 1.
    EXPECT_EQ(sr->functions.front().second, "((!/clk & q | /clk & d) | !set) & rst");
    EXPECT_EQ(portNames(sr->inputs, true), (Strings{"clk", "d", "r", "s"}));
    const CellInstance* latch = api->elements.getByName(String("l"));
    ASSERT_NE(latch, nullptr);
    // The latch's enable E is placed on the template's clock pin. There is no "/" since it works
    // on the level: it holds while clk is 1 and passes d while clk is 0.
    EXPECT_EQ(latch->functions.front().second, "clk & q | !clk & d");
    EXPECT_EQ(api->regCount, 3u);
}

// Cells of yosys that the reader has no element for: refused with the type,
// the instance and the cell's first line, and the recipe to run.
TEST_F(ReaderTest, UnreadSynthesizerCells)
{
    // Each case holds the cell text, the type as it must be printed, and the start of the message.
    // The cells differ in layout, with and without parameters, on one line or several, so the
    // reported line cannot depend on where a cell ends.
    const struct
    {
        const char* cell;
        const char* type;
        const char* instance;
    } cases[] = {
        {"  \\$pow  #(\n    .A_SIGNED(32'd0),\n    .A_WIDTH(32'd2),\n    .B_WIDTH(32'd4),\n    .Y_WIDTH(32'd8)\n"
         "  ) _0_ (\n    .A(2'h3),\n    .B(b),\n    .Y(y)\n  );\n",
         "$pow", "Cell '_0_'"},
        {"  \\$mul  #(\n    .A_WIDTH(32'd4)\n  ) \\u.m[0]  (\n    .A(a),\n    .B(b),\n    .Y(y)\n  );\n", "$mul",
         "Cell '\\u.m[0]'"},
        {"  \\$alu #( .WIDTH(32'd4) ) _1_ ( .A(a), .B(b), .CI(1'h0), .BI(1'h0), .Y(y) );\n", "$alu", "Cell '_1_'"},
        {"  \\$shl  #(\n    .Y_WIDTH(32'd8)\n  ) _2_ (\n    .A(a),\n    .B(b),\n    .Y(y)\n  );\n", "$shl",
         "Cell '_2_'"},
        {"  \\$mux  #(\n    .WIDTH(32'd8)\n  ) _3_ (\n    .A(a),\n    .B(b),\n    .S(s),\n    .Y(y)\n  );\n", "$mux",
         "Cell '_3_'"},
        {"  \\$mem_v2  #(\n    .ABITS(32'd4),\n    .INIT(128'hx)\n  ) \\m.mem  (\n    .RD_ADDR(a),\n    .RD_DATA(y)\n"
         "  );\n",
         "$mem_v2", "Cell '\\m.mem'"},
        // A flip-flop and a gate that the recipe does not leave.
        {"  \\$_SDFF_PP0_  _1_ (\n    .C(c),\n    .D(d),\n    .Q(q)\n  );\n", "$_SDFF_PP0_", "Cell '_1_'"},
        {"  \\$_AND_  _4_ (\n    .A(a),\n    .B(b),\n    .Y(y)\n  );\n", "$_AND_", "Cell '_4_'"},
        // No instance name to show.
        {"  \\$neg ( .A(a) );\n", "$neg", "A cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The cell begins on line 4.
        const Outcome run = readFatal(std::string("module top(a, b, y);\n  input [3:0] a, b;\n  output [7:0] y;\n") +
                                      c.cell + "endmodule\n");
        EXPECT_EQ(run.status, 1);
        // Compares the first line only; the advice behind it is checked by phrases. Without a
        // newline, find() gives npos, npos + 1 is 0 and the text is empty, so the comparison fails
        // instead of passing by chance.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
                  std::string("Error: Parsing | 4: ") + c.instance + " of type " + c.type +
                      " is not a cell that Quilda reads.\n");
        for (const char* advice : {"only the gate and LUT cells of the yosys recipe of docs/quilda-netlists.md",
                                   "synth -flatten -noabc", "techmap"})
            EXPECT_NE(run.out.find(advice), std::string::npos) << run.out;
        TearDown();
        SetUp();
    }
}

TEST_F(ReaderTest, FlipFlopErrors)
{
    Outcome run = readFatal("module top(c, d, e, q);\n  \\$_DFFE_PP_  _1_ (\n    .C(c),\n    .D(d),\n    .E(e),\n"
                        "    .Q(q)\n  );\nendmodule\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error: Parsing | 7: Unknown element type: _DFFE_PP_(_1_).\n");
    // The fatal error must destroy the API object before the program exits.
    EXPECT_TRUE(run.destroyed);


    // Works on the object that readFatal() has just created. This template has no reset pin, so
    // the R pin of $_DFF_PP0_ has no place to go, while clock and data would still fit.
    api->dffTemplate.pins.clear();
    api->dffTemplate.pins.push_back(templatePin("clk", "CLK", 1, CellPort::CLOCK));
    api->dffTemplate.pins.push_back(templatePin("d", "D", 1, CellPort::DATA));
    api->dffTemplate.pins.push_back(templatePin("q", "Q", 2, CellPort::DATA));
    run = readFatal("module top(c, d, r, q);\n  \\$_DFF_PP0_  _1_ (\n    .C(c),\n    .D(d),\n    .Q(q),\n    .R(r)\n"
                    "  );\nendmodule\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error: Parsing | 7: Element _1_(_DFF_PP0_) cannot be parsed because DFF template does not have "
                       "one or more required ports.\n");
}

// ---- Library instances -------------------------------------------------------

namespace {

// Builds a library entry by hand. Direction 2 puts a pin among the outputs and any other value
// among the inputs. The bits of a bus must be listed from the highest down, as a connection is
// matched to them in list order.
CellInstance libraryCell(const char* type, unsigned kind, std::initializer_list<std::pair<const char*, int>> pins)
{
    CellInstance cell;
    cell.type = String(type);
    cell.cell = String("LE");
    cell.kind = kind;
    cell.libItem = 1;
    for (const auto& [name, direction] : pins) {
        // Allocated here and handed to the cell's list by the move below; nothing in this function
        // frees it.
        CellPort* p = new CellPort();
        p->name = strCopy(name);
        p->cellName = strCopy(name);
        const char* bracket = std::strchr(name, '[');
        if (bracket) {
            p->isBusBit = 1;
            // The part in front of the bracket is the bus name, so "D[1]" gives "D". This lets one
            // connection .D(...) in the netlist find both bits.
            p->busName = strCopy(std::string(name, bracket).c_str());
        }
        io_list_move_back(direction == 2 ? cell.outputs : cell.inputs, p);
    }
    return cell;
}

} // namespace

TEST_F(ReaderTest, LibraryInstances)
{
    api->libraryCells.push_back(libraryCell("LUT4", CellInstance::LE, {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"Z", 2}}));
    api->libraryCells.push_back(libraryCell("RAM", CellInstance::MACRO, {{"D[1]", 1}, {"D[0]", 1}, {"E", 1}, {"O", 2}}));
    // The comment inside the connection list holds ") (", which must not count when the brackets
    // are matched. C and D of u1 are left out, and E of r0 is present but empty.
    read("module top(a, b, y);\n  input a;\n  input [2:0] b;\n  output y;\n  LUT4 u1 (.A(a), .B(b[2]),\n    // note ) (\n    .Z(y));\n"
         "  RAM # ( .INIT(1) ) r0 ( .D({ x, 1'b0 }), .E(), .O(o) );\nendmodule\n");
    const CellInstance* u1 = api->elements.getByName(String("u1"));
    ASSERT_NE(u1, nullptr);
    // Omitted pins get numbered placeholder nets instead of staying without a wire.
    EXPECT_EQ(portNames(u1->inputs, true), (Strings{"a", "b[2]", "UNCONNECTED_0", "UNCONNECTED_1"}));
    EXPECT_EQ(portNames(u1->outputs, true), (Strings{"y"}));
    EXPECT_TRUE(api->libInstanceRead);
    // Only u1 is counted here; the RAM is a macro, with its own counter and list.
    EXPECT_EQ(api->libraryElementCount, 1u);
    const CellInstance* r0 = api->macros.getByName(String("r0"));
    ASSERT_NE(r0, nullptr);
    ASSERT_NE(r0->pins.getByNameC(String("INIT")), nullptr);
    EXPECT_EQ(r0->pins.getByNameC(String("INIT"))->value, "1");
    // {x, 1'b0} is spread over D[1] and D[0] in that order. The placeholder numbering runs on from
    // u1, so the empty E gets number 2.
    EXPECT_EQ(portNames(r0->inputs, true), (Strings{"x", "GND", "UNCONNECTED_2"}));
    EXPECT_EQ(api->macroCount, 1u);
    // A placeholder net is a full wire record that knows its load.
    EXPECT_EQ(getWire("UNCONNECTED_2")->loads[0], r0);
}

TEST_F(ReaderTest, LibraryInstanceErrors)
{
    const std::pair<const char*, std::string> cases[] = {
        {"  RAM r0 (.D({ x, y, z }), .E(e));\n", "Error: Parsing | 2: Incorrect wires list size for element 'r0'\n"},
        {"  RAM r0 (.E(x[1:0]));\n",
         "Error: Parsing | 2: Incorrect wires list size while parsing pin 'E' of 'r0' element. \nPorts size: 1\n"
         "Wires size: 2\n"},
        {"  RAM r0 (.E(a, b));\n",
         "Error: Parsing | 2: Incorrect wires list size while parsing pin 'E' of 'r0' element. \nPorts size: 1\n"
         "Wires size: 2\n"},
        {"  RAM r0 (.Q(q));\n", "Error: Parsing | 2: Can't find pin 'Q' of 'r0' element. Check the library.\n"},
        {"  RAM r0 (a, b);\n", "Error: Parsing | 2: Incorrect wires list for 'r0' element\n"},
        {"  RAM r0 (.E(e)\n", "Error: Parsing | 3: Syntax error in: \n  RAM r0 (.E(e)\nendmodule\n\n" + std::string(gateLevelHint)},
        {"  NOPE n0 (.A(a));\n",
         "Error: Parsing | 2: element with type 'NOPE' wasn't load from TCL library or it doesn't exist there!\n"},
        {"  RAM (.E(e));\n", "Error: Parsing | 2: Syntax error in: \n  RAM (.E(e));\n\n" + std::string(gateLevelHint)},
    };
    for (const auto& [statement, message] : cases) {
        // Repeated in each round because the fatal error of the last case destroyed the object,
        // and readFatal() restores neither library cells nor the working mode.
        api->libraryCells.push_back(libraryCell("RAM", CellInstance::MACRO, {{"D[1]", 1}, {"D[0]", 1}, {"E", 1}}));
        api->set_workingMode(ZK);
        const Outcome run = readFatal(std::string("module top(a);\n") + statement + "endmodule\n");
        EXPECT_EQ(run.status, 1) << statement;
        EXPECT_EQ(run.out, message) << statement;
    }
}

TEST_F(ReaderTest, CellsMissingFromTheLibrary)
{
    // SKETCH too: a missing cell is refused, even when its pins carry the
    // flip-flop template's pin names.
    const Outcome sketch = readFatal("module top(a);\n  XYZ u (.clk(c), .d(a), .q(o));\nendmodule\n");
    EXPECT_EQ(sketch.status, 1);
    EXPECT_EQ(sketch.out, "Error: Parsing | 2: element with type 'XYZ' wasn't load from TCL library or it doesn't exist "
                          "there!\n");

    TearDown();
    SetUp();
    api->set_workingMode(ZK);
    api->blackBoxMode = 1;
    testing::internal::CaptureStdout();
    read("module top(a);\n  input a;\n  XYZ u (.P(a), .B({ x, y }), .N());\nendmodule\n");
    // Passing a cell as a black box is announced even without debug mode.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Try to pass u as blackbox...\n");
    const CellInstance* box = api->elements.getByName(String("u"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, unsigned(CellInstance::BLACK_BOX));
    EXPECT_EQ(box->type, "XYZ");
    // With no library entry the pins come from the connections themselves: two nets on B make the
    // bits B[1] and B[0]. As in the library-flow dump, they count as inputs.
    EXPECT_EQ(portNames(box->inputs), (Strings{"P", "B[1]", "B[0]", "N"}));
    EXPECT_EQ(portNames(box->inputs, true), (Strings{"a", "x", "y", "UNCONNECTED_0"}));
    EXPECT_EQ(api->blackBoxCount, 1u);
}

// Escaped names of types, modules and instances mean the name without the
// escape; a "#" at the end of an escaped instance name is part of the name.
TEST_F(ReaderTest, EscapedTypeModuleAndInstanceNames)
{
    // The library holds only "bb", so "\bb" can be resolved only if the escape is dropped from the
    // type.
    api->set_workingMode(ZK);
    api->libraryCells.push_back(libraryCell("bb", CellInstance::LE, {{"I", 1}, {"O", 2}}));
    read("module \\cnt (a, y);\n  input a;\n  output y;\n  \\bb  x1 (.I(a), .O(m));\n  bb x2 (.I(m), .O(y));\n  bb \\u# (.I(a), .O(n));\nendmodule\n");
    EXPECT_EQ(api->moduleName, "cnt");
    ASSERT_EQ(api->elements.size(), 3u);
    for (const CellInstance& e : api->elements)
        EXPECT_EQ(e.type, "bb") << e.name;
    // Looked up with its backslash: "#" is not allowed in a plain name, so this instance name
    // keeps the escape.
    const CellInstance* hash = api->elements.getByName(String("\\u#"));
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(portNames(hash->inputs, true), (Strings{"a"}));
    EXPECT_EQ(portNames(hash->outputs, true), (Strings{"n"}));
    // Shows that the "#" was not read as the start of a parameter list.
    EXPECT_EQ(hash->pins.size(), 0u);
}

// Parameter values are kept as the text that was read.
TEST_F(ReaderTest, ParameterValuesKeptAsWritten)
{
    api->set_workingMode(ZK);
    api->libraryCells.push_back(libraryCell("bb", CellInstance::LE, {{"I", 1}, {"O", 2}}));
    // 63 digits "f" and one "e" are 64 hex digits, or 256 bits, more than a built-in integer
    // holds. The string parameter further down contains a comma, a dot and brackets, which must
    // not split the parameter list.
    const std::string init = "256'h" + std::string(63, 'f') + "e";
    read("module top(a, y);\n  input a;\n  output y;\n  bb #(\n    .INIT(" + init + "),\n    .M(-7),\n    .R(1.5),\n    .E(1e-9),\n"
         "    .S(\"a, b.(c)\")\n  ) x1 (.I(a), .O(y));\nendmodule\n");
    ASSERT_EQ(api->elements.size(), 1u);
    const CellInstance& x1 = api->elements.front();
    const std::pair<const char*, std::string> expected[] = {
        {"INIT", init}, {"M", "-7"}, {"R", "1.5"}, {"E", "1e-9"}, {"S", "\"a, b.(c)\""}};
    EXPECT_EQ(x1.pins.size(), 5u);
    for (const auto& [name, value] : expected) {
        ASSERT_NE(x1.pins.getByNameC(String(name)), nullptr) << name;
        EXPECT_EQ(x1.pins.getByNameC(String(name))->value, value) << name;
    }
}

TEST_F(ReaderTest, IoCellsAndNbAdjustments)
{
    TemplateData io;
    io.type = TemplateData::IO;
    io.keyType = 2;
    io.libCell = String("IBUF");
    io.cell = String("IOC");
    io.instanceType = CellInstance::IO;
    io.pins.push_back(templatePin("I", "PAD", 1));
    io.pins.push_back(templatePin("O", "O", 2));
    api->ioTemplates.push_back(io);
    api->libraryCells.push_back(libraryCell("LEC", CellInstance::LE, {{"d", 1}, {"s", 1}, {"r", 1}, {"y", 2}}));
    // Gives the last input, "r", the reset role. It must be set on the stored copy before the
    // netlist is read, since the helper assigns no roles.
    api->libraryCells.back().inputs->tail->role = CellPort::RESET;
    api->set_workingMode(NB);
    read("module top(a, y);\n  input a;\n  output y;\n  IBUF b0 (.I(a), .O(n));\n"
         "  LEC l0 (.d(1'b0), .s(1'b0), .r(n), .y(y));\nendmodule\n");
    // Cells that match an IO template go into a list of their own, not into elements.
    const CellInstance* buffer = api->ioElements.getByName(String("b0"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->direction, unsigned(CellPort::INPUT));
    EXPECT_EQ(api->ioCount, 1u);
    EXPECT_EQ(api->inputIoCount, 1u);

    const CellInstance* le = api->elements.getByName(String("l0"));
    ASSERT_NE(le, nullptr);
    // Both d and s are tied to 0, but only s disappears from the inputs; d stays as the data pin
    // and r is moved to the cell pin "A".
    EXPECT_EQ(portNames(le->inputs), (Strings{"d", "r"}));
    EXPECT_EQ(le->inputs->head->role, unsigned(CellPort::DATA));
    EXPECT_STREQ(le->inputs->tail->cellName, "A");
    EXPECT_TRUE(le->usesLut);
    for (const char* flag : {"c_IN", "c_F", "c_GR", "c_LUT<4>"})
        EXPECT_TRUE(le->flags.getByNameC(String(flag))->value) << flag;
    for (const char* flag : {"c_LS", "c_LUT<3>"})
        EXPECT_FALSE(le->flags.getByNameC(String(flag))->value) << flag;
}

// ---- Fatal errors ------------------------------------------------------------

TEST_F(ReaderTest, FatalErrors)
{
    const std::string always = unsupported(2, "  always @(a) x = 1;", 2, "always");
    const std::string directive = unsupported(1, "`timescale 1ns/1ps", 0, "`");
    const std::string gate = unsupported(4, "  wire x; or g (x, y);", 10, "or");
    // Texts that end without "endmodule" are used as well: the faulty statement must be reported
    // first, not the incomplete module.
    const std::pair<const char*, std::string> cases[] = {
        {"module top(a);\n  always @(a) x = 1;\nendmodule\n", always.c_str()},
        {"`timescale 1ns/1ps\n", directive.c_str()},
        {"module top(a);\n  wire \\data$and , y;\n  wire orx, data_or;\n  wire x; or g (x, y);\nendmodule\n",
         gate.c_str()},
        {"module top();\n", "Error: Parsing | 1: Syntax error in: \nmodule top();\n\n" + std::string(gateLevelHint)},
        {"module top;\n", "Error: Parsing | 1: Syntax error in: \nmodule top;\n\n" + std::string(gateLevelHint)},
        {"module top(a,\n  b", "Error: Parsing | 2: Syntax error in: \nmodule top(a,\n  b\n" + std::string(gateLevelHint)},
        {"module top(a);\n  input\n", "Error: Parsing | 2: Syntax error in: \n  input\n\n" + std::string(gateLevelHint)},
        {"module top(a);\n  wire wire;\n", "Error: Parsing | 2: Syntax error in: \n  wire wire;\n\n" + std::string(gateLevelHint)},
        {"module top(a);\n  wire a; wire b;\n", "Error: Parsing | 2: syntax error in:\n   a; wire b;\n\n" + std::string(gateLevelHint)},
        {"module top(y, a);\n  assign y=;\n", "Error: Incorrect size of assigned list.\n  assign y=;\n"},
        {"module top(y, a);\n  assign y a;\n", "Error: assign parsing failed on:\n  assign y a;\n"},
        {"module top(y);\n  wire [1:0] y;\n  assign y = a;\n",
         "Error: Incorrect size of assigned list.\n  assign y = a;\n"},
        {"module top(y);\n  assign y = 99999999999999999999999;\n",
         "Error: Parsing | 2: Cannot read the value in:\n  assign y = 99999999999999999999999;\n\n(stoll)\n"},
        {"module a(x);\nmodule b(y);\n",
         "Error: Parsing | 2: The netlist holds more than one module (a, b); Quilda reads one flattened module. Write "
         "the netlist of the top module only, flattened (yosys: synth -flatten).\n"},
        {"module top(a, b, y);\n  wire a;\n\n  wire b;\n  \\$lut #(\n    .LUT(4'h8),\n    .WIDTH(32'd2)\n  ) _1_ (\n",
         "Error: Parsing | 8: Syntax error in: \n  \\$lut #(\n\n" + std::string(gateLevelHint)},
        // A constant declared as a net (it was expanded into millions of nets).
        {"module top(a);\n  input 9551615'd4;\nendmodule\n", "Error: Parsing | 2: syntax error in:\n   9551615'd4;\n\n" + std::string(gateLevelHint)},
        {"module top(a);\n  wire w, 4'b0101;\nendmodule\n", "Error: Parsing | 2: syntax error in:\n   w, 4'b0101;\n\n" + std::string(gateLevelHint)},
        // The declared bits are freed before the stop (the leak checker of
        // this test sees them otherwise).
        {"module top(a);\n  input a;\n  input a;\nendmodule\n", "Error: Parsing | 3: Port 'a' is declared twice.\n"},
        {"module top(a, b);\n  input [1:0] a;\n  output b, a;\nendmodule\n",
         "Error: Parsing | 3: Port 'a[1]' is declared twice.\n"},
    };
    for (const auto& [netlist, message] : cases) {
        const Outcome run = readFatal(netlist);
        EXPECT_EQ(run.status, 1) << netlist;
        // The whole output is compared, so the quoted statement and its line breaks count too. For
        // a bus declared twice the message names the bit that clashes first, the highest one,
        // a[1].
        EXPECT_EQ(run.out, message) << netlist;
    }
}

// Each bit a netlist names becomes a record: all the bits that one read
// expands to are bounded, wide buses named again and again included.
TEST_F(ReaderTest, ExpandedBitsAreBounded)
{
    // Declares the bus that is expanded below, and leaves the line counter at 3, the line that
    // appears in the message.
    read("module top(a);\n  input [7:0] a;\nendmodule\n");
    // Needed here because the expansion is called directly and not through readFatal().
    QuildaExitCatcher catcher;
    // This reference belongs to the current API object and must not be used after the fatal error
    // below; the check at the end fetches the state again.
    ReaderState& state = readerState(api);
    state.reading = true;
    // Leaves room for exactly 12 bits: the 4 of b and the 8 of a fill it to the limit, which is
    // still allowed, and the next 8 go over it. This avoids building millions of records.
    state.expandedBits = maxNetlistBits - 12;
    clist_io* bits = convertVariableToWiresVerilog(api, String("b[3:0]"), 0, 0);
    EXPECT_EQ(bits->count, 4u);
    // The caller owns the returned list and has to free it. Freeing does not lower the count of
    // expanded bits, or the third call below would fit.
    io_list_delete(&bits);
    bits = convertVariableToWiresVerilog(api, String("a"), 0, 0); // the declared bus, 8 bits
    EXPECT_EQ(bits->count, 8u);
    io_list_delete(&bits);
    testing::internal::CaptureStdout();
    try {
        convertVariableToWiresVerilog(api, String("a"), 0, 0);
        ADD_FAILURE() << "no fatal error";
    } catch (const QuildaExitCalled& e) {
        EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Parsing | 3: The netlist expands to more than 16777216 bits; Quilda reads netlists of up to "
              "16777216 bits.\n");
    EXPECT_EQ(g_api, nullptr);
    // Replaces the destroyed object, both for the checks below and so that api does not dangle for
    // the rest of the test.
    api = new QuildaApi();
    configure();
    // Outside a read nothing is counted.
    EXPECT_FALSE(readerState(api).reading);
    bits = convertVariableToWiresVerilog(api, String("b[3:0]"), 0, 0);
    EXPECT_EQ(bits->count, 4u);
    io_list_delete(&bits);
}

// A netlist of a hierarchy of 100,001 modules is refused in a message that
// names the first five and counts the rest, not one that lists them all.
TEST_F(ReaderTest, ManyModulesAreCountedNotListed)
{
    std::string text = "module top(a);\n  input a;\nendmodule\n";
    for (int i = 0; i < 100000; ++i)
        text += "module m" + std::to_string(i) + "(a);\n  input a;\nendmodule\n";
    const Outcome run = readFatal(text);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Error: Parsing | 4: The netlist holds 100001 modules (top, m0, m1, m2, m3 and 99996 more); "
                       "Quilda reads one flattened module. Write the netlist of the top module only, flattened "
                       "(yosys: synth -flatten).\n");
}

TEST_F(ReaderTest, LineNumbersCountStatementLines)
{
    const Outcome run = readFatal("module top(a,\n  b);\n  input\n    a;\n  wire [1:0]\n    w;\n  always\n");
    EXPECT_EQ(run.out.rfind("Error: Parsing | 7:3:", 0), 0u) << run.out;
}

TEST_F(ReaderTest, DebugTrace)
{
    // TearDown() switches this off again, so the trace does not leak into other tests.
    setDebugMode(true);
    testing::internal::CaptureStdout();
    read("module top(a, y);\n  input a;\n  output y;\n  wire w;\n  \\$lut  #(\n    .LUT(2'h1),\n    .WIDTH(32'd1)\n  ) _1_ (\n"
         "    .A(a),\n    .Y(y)\n  );\nendmodule\n");
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the start is compared, up to the point where the trace of the LUT instance begins.
    EXPECT_EQ(out.rfind("Parsing Verilog...\nParsing module name ---> [OK]\nGetting INPUT port ---> [OK]\n"
                        "Getting OUTPUT port ---> [OK]\nGetting input ---> [OK]\nParsing instance ---> ",
                        0),
              0u)
        << out;
    // 2'h1 is an inverter: the output is 1 for a = 0, which fills the first eight of the 16
    // entries. Read from the last character the table gives 00FF.
    EXPECT_NE(out.find("imported [LUT]: cell_in4dcba_00FF _1_\n\nLogical element data printing:\n"), std::string::npos)
        << out;
}
