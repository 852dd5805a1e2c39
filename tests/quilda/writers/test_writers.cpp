// The Tcl netlist and Tcl cell-library writers.
#include <dirent.h>

#include "../passes/MapTestSupport.h"
#include "writers/TclWords.h"
#include "text/strUtil.h"

namespace {

std::string counter()
{
    return readText(demoFile("cnt.gate.v"));
}

// Names that start with a dot are skipped, which also drops the entries for the folder itself and
// its parent. readdir gives no fixed order, so the names are sorted to be comparable with a
// written-out list. A folder that cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The text between the line `from` and the next empty line.
std::string section(const std::string& text, const std::string& from)
{
    // The heading must fill a whole line, so the search includes the line breaks on both sides.
    // The match starts at the break before the heading, which is why the content begins at its
    // length plus 2: for #LUTs that is 7 characters further on. The break that ends the last line
    // of the section is not returned.
    const std::size_t start = text.find("\n" + from + "\n");
    if (start == std::string::npos)
        return "<no section " + from + ">";
    const std::size_t end = text.find("\n\n", start + 1);
    const std::size_t first = start + from.size() + 2;
    return text.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// A null wireName makes an unconnected pin; the netlist is expected to show GND for such an input
// and XXX for such an output.
CellPort* newPin(const char* name, const char* wireName)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->wireName = strCopy(wireName);
    return p;
}

} // namespace

TEST(TclWords, Quoting)
{
    // tclWord leaves a name without special characters bare, while tclBraced puts braces around it
    // in any case. A closing brace inside the text needs a backslash, or it would end the word
    // early.
    EXPECT_EQ(tclWord(String("cell_in4_8A")), String("cell_in4_8A"));
    EXPECT_EQ(tclBraced(String("r_reg[0]")), String("{r_reg[0]}"));
    EXPECT_EQ(tclBraced(String("a b")), String("{a b}"));
    EXPECT_EQ(tclBraced(String("u}4")), String("u\\}4"));
    EXPECT_EQ(tclListItem(String("Q=r[0]")), String("Q=r[0]"));
    EXPECT_EQ(tclListItem(String("")), String("{}"));
    // In Tcl a backslash at the end of a comment line continues the comment on the next line and
    // would swallow the command there. The added space prevents that, and the line break inside
    // the text becomes a space.
    EXPECT_EQ(tclCommentText(String("a\nb\\")), String("a b\\ "));
    // Every text, plain or adversarial, is one word whose value is the text itself.
    Tcl_Interp* interp = Tcl_CreateInterp();
    for (const char* text : {"cell_in4_8A", "a.b:c/d-1,+2=e", "x#", "a~b", "\\foo[exit] ", "a}b", "{x", "$tcl_version",
                             "\"q\"", "a;b", "\\", "x\\", "#c", "a\nb", "[exit]", "}{", "\\}", "", " a=b c=[d] ", "x\ty;z"}) {
        SCOPED_TRACE(text);
        // The set command returns the value it stored and takes one value at most. A text that
        // fell apart into several words would therefore be an error, and one that was substituted
        // would come back changed.
        for (const String& word : {tclWord(String(text)), tclBraced(String(text))}) {
            ASSERT_EQ(Tcl_Eval(interp, ("set v " + word).c_str()), TCL_OK) << word;
            EXPECT_STREQ(Tcl_GetStringResult(interp), text);
        }
        // The appending forms write what the quoting forms return.
        String appended("x ");
        // The string starts with "x " so that a form which overwrites instead of appending would
        // be noticed.
        appendTclWord(appended, String(text));
        EXPECT_EQ(appended, "x " + tclWord(String(text)));
        appended = "x ";
        appendTclBraced(appended, text);
        EXPECT_EQ(appended, "x " + tclBraced(String(text)));
        // Here the text passes two levels of quoting: as an item of a list, and the list as a
        // braced word. The second item shows that the first ends where it should; an empty text
        // must be written as {} or item 0 would be b=c.
        const String list = tclBraced(" " + tclListItem(String(text)) + " " + tclListItem(String("b=c")) + " ");
        ASSERT_EQ(Tcl_Eval(interp, ("lindex " + list + " 0").c_str()), TCL_OK) << list;
        EXPECT_STREQ(Tcl_GetStringResult(interp), text);
    }
    Tcl_DeleteInterp(interp);
}

using NetlistWriter = MapTest;

TEST_F(NetlistWriter, CounterSections)
{
    map(counter(), withJoinMode(sketchSettings(), 0)); // the flip-flops stand alone
    const std::string text = writeFiles();
    // Bus bits are listed from the highest down. The clock port is kept out of the input list and
    // stands only in the clock list below.
    EXPECT_EQ(section(text, "#INPUT LIST"), "set zk_input { a[1] a[0] en rst }");
    EXPECT_EQ(section(text, "#OUTPUT LIST"), "set zk_output { q[3] q[2] q[1] q[0] y }");
    EXPECT_EQ(section(text, "#CLOCK LIST"), "set zk_clock { clk }");
    EXPECT_EQ(text.find("#INOUTS LIST"), std::string::npos);
    EXPECT_EQ(section(text, "#CLOCK IOs"), "zk_inst {ZK_BUF_clk} ibuf {I=clk O=ZK_C_clk} {clk_inp_io=1}");
    EXPECT_NE(section(text, "#INPUT IOs").find("zk_inst {ZK_BUF_a[0]} ibuf {I=a[0] O=ZK_I_a[0]} {inp_io=1}\n"),
              std::string::npos);
    // The output cell reads the inner net r[2] that drives the port, not a net named after the
    // port.
    EXPECT_NE(section(text, "#OUTPUT IOs").find("zk_inst {ZK_BUF_q[2]} obuf {I=r[2] O=q[2]} {out_io=1}\n"),
              std::string::npos);
    const std::string luts = section(text, "#LUTs");
    // The section comes without its last line break, so twelve breaks stand for thirteen lines.
    EXPECT_EQ(std::count(luts.begin(), luts.end(), '\n'), 12);
    EXPECT_NE(luts.find("zk_inst {r_reg[0]} _DFF_PP0_ { r=ZK_I_rst clk=ZK_C_clk d=_00_ q=r[0] }\n"), std::string::npos)
        << luts;
}

// Nets whose names must change to stay legal keep apart from the nets that
// already bear the changed name: "\$n " beside n, "\a[0] " beside bit 0 of a.
TEST_F(NetlistWriter, ChangedNetNamesStayDistinct)
{
    // Each LUT feeds the next through an escaped net, so both renamed nets have a driver and a
    // reader. Without backslash, dollar sign and closing space, the first net would be n, which is
    // already an input, and gets the name n_1 instead.
    map(moduleText("m", {"input [1:0] a", "input n", "output y"},
                   "  wire \\$n ;\n  wire \\a[0] ;\n" + lutCell("l1", "2'h1", "{ a[0], n }", "\\$n ") +
                       lutCell("l2", "2'h1", "{ \\$n , a[1] }", "\\a[0] ") +
                       lutCell("l3", "2'h1", "{ \\a[0] , n }", "y")));
    std::string out;
    ASSERT_EQ(eval("zkm_genZkFiles -n {" + path("out.quilda.tcl") + "} -l {" + path("out.quilda.lib.tcl") + "}", &out),
              TCL_OK)
        << out;
    EXPECT_NE(out.find("Warning: Writing netlist: net '\\$n' is written as 'n_1' ('n' names another net).\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Warning: Writing netlist: net '\\a[0]' is written as 'a[0]_1' ('a[0]' names another net).\n"),
              std::string::npos)
        << out;
    const std::string luts = section(readText(path("out.quilda.tcl")), "#LUTs");
    for (const char* lut : {"{l1}", "{l2}", "{l3}"}) {
        const std::size_t at = luts.find(lut);
        ASSERT_NE(at, std::string::npos) << lut << "\n" << luts;
    }
    // The equals sign in front and the space behind make sure that the whole net name is matched
    // and not a part of a longer one.
    EXPECT_NE(luts.find("=n_1 "), std::string::npos) << luts;
    EXPECT_NE(luts.find("=a[0]_1 "), std::string::npos) << luts;
}

TEST_F(NetlistWriter, PinsParametersAndClockLists)
{
    // The -r option lets reset ports count as clocks; the role itself is set by hand on the next
    // line, after the mapping.
    map(moduleText("m", {"input a", "input r", "output y"}, lutCell("l", "2'h1", "a", "y")),
        sketchSettings() + "zkm_addToClockList -r\n");
    io_list_get_by_name(g_api->modulePorts, "r")->role = CellPort::RESET;
    // An element with inputs A, B and output Y, one input and the output unconnected.
    CellInstance e;
    // This is an escaped Verilog name. The netlist writes it as {e$1}, without the backslash and
    // the closing space.
    e.name = "\\e$1 ";
    e.type = "T";
    e.kind = CellInstance::LE;
    io_list_move_back(e.inputs, newPin("A", "n1"));
    io_list_move_back(e.inputs, newPin("B", "n2"));
    io_list_move_back(e.inputs, newPin("C", nullptr));
    io_list_move_back(e.outputs, newPin("Y", nullptr));
    // A plain decimal constant is written as its value, so 32'd8 becomes 8. Quotes around a string
    // are dropped, and a parameter with an empty string is left out altogether.
    e.pins.add(String("W"), String("32'd8"));
    e.pins.add(String("S"), String("\"\""));
    e.pins.add(String("N"), String("\"abc\""));
    e.pins.add(String("R"), String("1.5"));
    // Values that do not fit 63 bits, signs and reals stay as written.
    e.pins.add(String("INIT"), String("256'h" + std::string(64, 'f')));
    e.pins.add(String("M"), String("-7"));
    e.pins.add(String("T"), String("1e-9"));
    g_api->elements.push_back(e);
    // The element is used again with the same pins. Its only parameter is now the empty string, so
    // the parameter block must still be written, but with nothing in it.
    e.name = "e2";
    e.pins.clear();
    e.pins.add(String("S"), String("\"\""));
    g_api->elements.push_back(e);
    const std::string text = writeFiles();
    // The input pins come out in the reverse of the order in which they were added, followed by
    // the output.
    EXPECT_NE(text.find("zk_inst {e$1} T { C=GND B=n2 A=n1 Y=XXX } { W=8 N=abc R=1.5 INIT=256'h" + std::string(64, 'f') +
                        " M=-7 T=1e-9 }\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("zk_inst {e2} T { C=GND B=n2 A=n1 Y=XXX } { }\n"), std::string::npos) << text;
    // A reset port that counts as a clock stands in both lists.
    EXPECT_EQ(section(text, "#INPUT LIST"), "set zk_input { a r }");
    EXPECT_EQ(section(text, "#CLOCK LIST"), "set zk_clock { r }");
}

TEST_F(NetlistWriter, IoProcedureModeWithoutZkIo)
{
    map(counter(), sketchSettings() + "zkm_setIoProcUsingMode 1\n");
    // A file from an earlier run is put in place first, so that the test can tell an untouched
    // file from one that was emptied or replaced before the stop.
    write("out.quilda.tcl", "earlier netlist\n");
    auto [status, out] = expectStop([&] { g_api->make_netlist(String(path("out.quilda.tcl"))); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "Error: 'zk_io' procedure not found.\n");
    // The earlier file is left as it was; no half-written file remains.
    EXPECT_EQ(readText(path("out.quilda.tcl")), "earlier netlist\n");
    // Apart from the design net.v, only the earlier netlist may be there; a temporary file under
    // another name would show up in this list.
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"net.v", "out.quilda.tcl"}));
}

TEST_F(NetlistWriter, IoProcedureModeWithZkIo)
{
    map(counter(), sketchSettings() + "zkm_setIoProcUsingMode 1\nproc zk_io {args} {}\n");
    const std::string text = writeFiles();
    EXPECT_EQ(section(text, "#CLOCK IOs"), "zk_io {ZK_BUF_clk} ibuf {I=clk O=ZK_C_clk} {clk_inp_io=1}");
    // The search includes the start of the buffer name, because the other elements are still
    // written with zk_inst.
    EXPECT_EQ(text.find("zk_inst {ZK_BUF"), std::string::npos);
}

TEST_F(NetlistWriter, UnwritableFiles)
{
    map(counter());
    std::string out;
    EXPECT_EQ(eval("zkm_genZkFiles -l {" + path("no/such/dir/x.lib.tcl") + "}", &out), TCL_ERROR);
    EXPECT_EQ(out, "Error: Unable to write file: " + path("no/such/dir/x.lib.tcl") +
                       " (No such file or directory)\n  Library ---> [FAILED]\n");
    // These calls bypass the Tcl command, so the messages go to standard output and are captured
    // there. Both return 1, but only the library writer puts "Error: " in front of its message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(g_api->make_netlist(String()), 1);
    EXPECT_EQ(g_api->make_library(String()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File name is empty!\nError: File name is empty!\n");
}

using LibraryWriter = MapTest;

TEST_F(LibraryWriter, SketchBlocks)
{
    map(counter(), withJoinMode(sketchSettings(), 0));
    writeFiles();
    const std::string text = readText(path("out.quilda.lib.tcl"));
    EXPECT_NE(text.find("###    Mode          Only elements used in netlist                                     \n"),
              std::string::npos);
    EXPECT_NE(text.find("set ZkPinInfo(IO) {I:I O:O}\nset ZkPinInfo(LE) {I0:I I1:I I2:I I3:I d:I clk:I r:I s:I O:O "
                        "q:O}\nset ZkPortInfo(IO) {PAD:B}\n"),
              std::string::npos);
    // SKETCH writes empty flag blocks; the comment holds the reversed table.
    EXPECT_NE(text.find("#\n#cell_in4I3I2I1I0_F000 table: [1111000000000000]\nzk_lib_cell cell_in4I3I2I1I0_F000 LE {\n"
                        "\tI0=I0\n\tI1=I1\n\tO=O\n} {\n} {\n\t+f \"O = ( I0 & I1 )\"\n\n}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("#\n#ibuf\nzk_lib_cell ibuf IO {\n\tI=PAD\n\tO=DIN\n} {\n} {\n\t+f \"O = I\"\n\n}\n"),
              std::string::npos);
    EXPECT_NE(text.find("###      LUT-Only   8"), std::string::npos);
}

TEST_F(LibraryWriter, FlagSelections)
{
    // The three truth values say which flags the block must hold: those from the LUT table, those
    // with value 0 and those with value 1. The prototype setting leaves only the table flags.
    struct Case
    {
        const char* settings;
        bool tableFlags, zeroFlags, oneFlags;
    } cases[] = {
        {"", true, true, true},
        {"zkm_prototype\n", true, false, false},
        {"zkm_setLibSkipZeroFlags\n", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        map(counter(), sketchSettings("ZK") + c.settings);
        writeFiles();
        const std::string text = readText(path("out.quilda.lib.tcl"));
        const std::size_t at = text.find("zk_lib_cell cell_in4I3I2I1I0_F000 LE");
        ASSERT_NE(at, std::string::npos);
        // The block ends at the first line that holds nothing but a closing brace, searched for
        // from behind the pin list. Without the cut, flags of later cells would be found as well.
        const std::string block = text.substr(at, text.find("\n}\n", text.find("} {", at) + 3) - at);
        // Comparing the search result with the expected truth value checks both directions: a
        // wanted flag must be there and an unwanted one must not.
        EXPECT_EQ(block.find("\tINIT<15:0>=F000\n") != std::string::npos, c.tableFlags) << block;
        EXPECT_EQ(block.find("\tc_LocalRout=0\n") != std::string::npos, c.zeroFlags) << block;
        EXPECT_EQ(block.find("\tc_RegCh=1\n") != std::string::npos, c.oneFlags) << block;
        run("zkm_destroy");
    }
}

TEST_F(LibraryWriter, BufferCellsAndFullLibrary)
{
    map(counter(), sketchSettings() + "zkm_addBuffers\n");
    writeFiles();
    std::string text = readText(path("out.quilda.lib.tcl"));
    // One block per IO type, before the cell information.
    const std::string ibuf = "#\nzk_lib_cell ibuf IO {\n\tI=PAD\n\tO=DIN\n} {\n\n} {\n\t+f \"O = I\"\n\n}\n";
    // The first and the last match are the same only if the block occurs once or not at all. The
    // next check rules out the second case, since a failed search gives the largest position,
    // which is not less than any other.
    EXPECT_EQ(text.find(ibuf), text.rfind(ibuf));
    EXPECT_LT(text.find(ibuf), text.find("set ZkPinInfo"));
    run("zkm_destroy");
    // No element of the counter uses the cell named spare, so it can reach the file only when the
    // whole library is written.
    map(counter(), sketchSettings() + "zkm_setLibraryMode 1\n",
        readText(demoFile("sketch_lib.tcl")) + "zk_lib_cell spare LE {\n\tI0=I0\n\tO=O\n} {\n} {\n}\n");
    writeFiles();
    text = readText(path("out.quilda.lib.tcl"));
    EXPECT_NE(text.find("###    Mode          Full library (not only used elements)"), std::string::npos);
    EXPECT_NE(text.find("zk_lib_cell spare LE"), std::string::npos);
}

// The ports of a mapper object's elements share its pool of names: a copy
// that outlives the mapper object takes own copies of its texts.
void ownPortTexts(CellInstanceList& elements)
{
    for (CellInstance& element : elements) {
        for (const clist_io* pins : {element.inputs, element.outputs}) {
            for (CellPort* p = pins->head; p; p = p->next) {
                // Goes through the four text fields by member pointer and hands each text back to
                // its own port. The texts must still be valid at this point, so this has to run
                // before zkm_destroy.
                for (CellPort::Text text : {&CellPort::name, &CellPort::busName, &CellPort::wireName, &CellPort::cellName})
                    p->setText(text, p->*text);
            }
        }
    }
}

// The written library read back with zkm_addLib gives the same elements.
TEST_F(LibraryWriter, RoundTrip)
{
    for (const char* mode : {"", "ZK"}) {
        SCOPED_TRACE(mode);
        map(counter(), sketchSettings(mode));
        writeFiles();
        // The library holds one block per type, so logic and IO elements are put together and
        // reduced to one of each type before the comparison.
        CellInstanceList written = CellInstanceList(g_api->elements);
        written.append(g_api->ioElements);
        written = written.getUniqsByType(true, false, true);
        ownPortTexts(written);
        run("zkm_destroy");
        run(sketchSettings(mode) + "zkm_addLib {" + path("out.quilda.lib.tcl") + "}");
        const CellInstanceList& read = g_api->libraryCells;
        EXPECT_EQ(read.size(), written.size());
        for (const CellInstance& w : written) {
            SCOPED_TRACE(w.type);
            const CellInstance* r = const_cast<CellInstanceList&>(read).getByType(w.type);
            // Equal sizes and a match for each written type show together that nothing was lost or
            // added on the way. The lookup must stop the test on failure, as the lines below use
            // the pointer.
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->cell, w.cell);
            for (const clist_io* pins : {w.inputs, w.outputs}) {
                for (const CellPort* p = pins->head; p; p = p->next) {
                    // The list being walked decides the side of the read element to search, so a
                    // pin that changed from input to output is not found.
                    const CellPort* q = io_list_get_by_name(pins == w.inputs ? r->inputs : r->outputs, p->name);
                    ASSERT_NE(q, nullptr) << p->name;
                    EXPECT_STREQ(q->cellName, p->cellName);
                }
            }
            // Only this mode writes flags; the other leaves the flag blocks empty, so flags and
            // table cannot come back from its file.
            if (std::string(mode) == "ZK") {
                EXPECT_EQ(r->flags.size(), w.flags.size());
                for (const Flag& f : w.flags) {
                    const Flag* g = r->flags.getByNameC(f.name);
                    ASSERT_NE(g, nullptr) << f.name;
                    EXPECT_EQ(g->value, f.value) << f.name;
                }
                EXPECT_EQ(r->table, w.table);
            }
            EXPECT_EQ(r->functions.size(), w.functions.size());
            // The size check above does not end the test, so both lists are tested for being empty
            // before their first entries are read.
            if (!w.functions.empty() && !r->functions.empty())
                EXPECT_EQ(r->functions.front().second, w.functions.front().second);
        }
        run("zkm_destroy");
    }
}

// The sections of an IP block, an inout port and its cell, and an output
// clock in the Tcl netlist; the IP block in the Verilog model.
TEST_F(NetlistWriter, IpInoutAndClockOutSections)
{
    // Inside the block P1 leads to the data pin of the flip-flop, P2 to its clock and P3 to its
    // output. In the design P2 is connected to clk, so the clock net ZK_C_clk is expected there.
    const std::string library = readText(demoFile("sketch_lib.tcl")) +
                                "zk_lib_cell dff LE {\n\td=D\n\tclk=CLK\n\tq=Q\n} {\n} {\n}\n"
                                "zk_lib_ip blk {\n\tP1=n1\n\tP2=n2\n\tP3=x1\n} {\n"
                                "\tzk_inst u1 dff { d=n1 clk=n2 q=x1 }\n} {\n}\n";
    const std::string netlist = moduleText("m", {"input a", "input clk", "input b", "output y", "output co", "output z"},
                                           "  blk k (\n    .P1(a),\n    .P2(clk),\n    .P3(y)\n  );\n"
                                           "  assign co = clk;\n" + lutCell("l", "2'h1", "b", "z"));
    map(netlist, withJoinMode(sketchSettings(), 0), library);
    ASSERT_NE(element("k"), nullptr);
    ASSERT_EQ(element("k")->kind, unsigned(CellInstance::IP));
    // co stands for an output clock; z for an inout port with an inout cell.
    io_list_get_by_name(g_api->modulePorts, "co")->role = CellPort::CLOCK;
    // The design has no inout port, so z is turned into one after the mapping. The port, its IO
    // cell and the inout count are changed together to agree with each other.
    io_list_get_by_name(g_api->modulePorts, "z")->direction = CellPort::INOUT;
    io("ZK_BUF_z")->direction = CellPort::INOUT;
    ++g_api->inoutCount;
    const std::string text = writeFiles();
    EXPECT_NE(text.find("\n#IPs\nzk_ip {k} blk { P2=ZK_C_clk P1=ZK_I_a P3=ZK_O_y }\n"), std::string::npos) << text;
    EXPECT_EQ(section(text, "#INOUTS LIST"), "set zk_inout { z }");
    EXPECT_EQ(section(text, "#CLOCK OUT LIST"), "set zk_clock_out { co }");
    // The cell keeps its type obuf; the changed direction moves it to the inout section and gives
    // it the inout_io mark.
    EXPECT_EQ(section(text, "#INOUT IOs"), "zk_inst {ZK_BUF_z} obuf {I=ZK_O_z O=z} {inout_io=1}");
    std::string out;
    // Mode 15 is 1 + 2 + 4 + 8 and asks for all four files, though only the netlist model is read
    // here.
    ASSERT_EQ(eval("zkm_genVerilog -n {" + path("m.v") + "} -l {" + path("m.lib.v") + "} -g {" + path("m.glib.v") +
                       "} -t {" + path("m.tb.v") + "} --mode 15",
                   &out),
              TCL_OK)
        << out;
    const std::string model = readText(path("m.v"));
    // The Verilog model lists the pins as P1, P2, P3, while the Tcl netlist above starts with P2.
    EXPECT_NE(model.find("\tblk k (.P1(ZK_I_a), .P2(ZK_C_clk), .P3(ZK_O_y) );\n"), std::string::npos) << model;
}
