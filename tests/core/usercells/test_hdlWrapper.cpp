// HDL wrappers and the stub library: an adder cell with tied pins, pin
// situations, and iverilog, yosys and GHDL as judges.
#include "UserCellFixture.h"

#include "usercells/HdlWrapper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Bit 1 of A is tied, so the port shrinks to the one free bit but stays a vector, [0:0]. CI is
// tied as well and gets no port at all; both constants appear only in the instance. The text is
// compared as a whole, so tabs, line breaks and pin order count too.
const char* kVerilogExample =
    "module top_add (\n"
    "\tA,\n"
    "\tB,\n"
    "\tS );\n"
    "\n"
    "\tinput [0:0] A;\n"
    "\tinput B;\n"
    "\toutput S;\n"
    "\n"
    "\tADD4 ADD4_instance (\n"
    "\t\t.A_0(A[0]),\n"
    "\t\t.A_1(1'b1),\n"
    "\t\t.B(B),\n"
    "\t\t.CI(1'b0),\n"
    "\t\t.S(S)\n"
    "\t);\n"
    "\n"
    "endmodule\n";

// The component declares the cell's bit ports, so the formals of the port
// map exist (checked with ghdl -a below).
const char* kVhdlExample =
    "LIBRARY ieee;\n"
    "USE ieee.All;\n"
    "use IEEE.std_logic_1164.all;\n"
    "entity top_add is\n"
    "\tport (\n"
    "\t\tA : in STD_LOGIC_VECTOR (0 downto 0);\n"
    "\t\tB : in STD_LOGIC;\n"
    "\t\tS : out STD_LOGIC\n"
    "\t);\n"
    "end top_add;\n"
    "\n"
    "architecture top_add_arch of top_add is\n"
    "\tcomponent ADD4 is\n"
    "\t\tport (\n"
    "\t\t\tA_0 : in STD_LOGIC;\n"
    "\t\t\tA_1 : in STD_LOGIC;\n"
    "\t\t\tB : in STD_LOGIC;\n"
    "\t\t\tCI : in STD_LOGIC;\n"
    "\t\t\tS : out STD_LOGIC\n"
    "\t\t);\n"
    "\tend component;\n"
    "begin\n"
    "ADD4_inst : ADD4\n"
    "\tport map(\n"
    "\t\tA_0 => A(0),\n"
    "\t\tA_1 => '1',\n"
    "\t\tB => B,\n"
    "\t\tCI => '0',\n"
    "\t\tS => S\n"
    "\t);\n"
    "end top_add_arch;";

// A hand-written model of a library cell, the judge's view of its ports.
const char* kAdd4Model = "module ADD4(input A_0, input A_1, input B, input CI, output S);\n"
                         "  assign S = A_0 ^ A_1 ^ B ^ CI;\n"
                         "endmodule\n";

// Lets two independent tools elaborate the design from `top`. The file names are relative to
// `dir`, where the tools run. A tool that cannot be started yields exit code -1, so a missing tool
// fails the test instead of skipping it.
void expectVerilogAccepted(const QString& dir, const QStringList& files, const QString& top)
{
    // The null target makes iverilog check and elaborate without writing any output.
    const ToolRun iv = runTool(QStringLiteral("iverilog"), QStringList{"-g2005", "-t", "null", "-s", top} + files, dir);
    EXPECT_EQ(iv.exitCode, 0) << iv.output.toStdString();
    QStringList reads;
    // For the adder the script becomes "read_verilog top_add.v; read_verilog ADD4.v; hierarchy
    // -check -top top_add". With -check, yosys stops on an instance whose module is unknown.
    for (const QString& f : files)
        reads << QStringLiteral("read_verilog %1;").arg(f);
    const ToolRun ys = runTool(QStringLiteral("yosys"),
                               {"-q", "-p", reads.join(' ') + QStringLiteral(" hierarchy -check -top %1").arg(top)}, dir);
    EXPECT_EQ(ys.exitCode, 0) << ys.output.toStdString();
}

void expectVhdlAccepted(const QString& dir, const QString& file)
{
    // Only analyses the file. The component declaration inside the wrapper is enough for that, so
    // no VHDL entity for the cell has to be written. GHDL runs in `dir`, so its library files land
    // there.
    const ToolRun gh = runTool(QStringLiteral("ghdl"), {"-a", "--std=08", file}, dir);
    EXPECT_EQ(gh.exitCode, 0) << gh.output.toStdString();
}

} // namespace

TEST(HdlWrapper, AdderWithTiedPinsVerilogAndVhdl)
{
    // The fixture returns a raw pointer to a new cell; the test takes ownership of it.
    std::unique_ptr<LibCell> cell(add4Cell());
    QString verilog;
    ASSERT_TRUE(HdlWrapper::verilogWrapper(*cell, QStringLiteral("top_add"), &verilog));
    EXPECT_EQ(verilog, QString::fromLatin1(kVerilogExample));
    QString vhdl;
    ASSERT_TRUE(HdlWrapper::vhdlWrapper(*cell, QStringLiteral("top_add"), &vhdl));
    EXPECT_EQ(vhdl, QString::fromLatin1(kVhdlExample));

    QTemporaryDir tmp;
    writeText(tmp.filePath("top_add.v"), verilog);
    // The wrapper only instantiates ADD4, so elaboration needs a module with that name and the
    // same bit ports.
    writeText(tmp.filePath("ADD4.v"), QString::fromLatin1(kAdd4Model));
    expectVerilogAccepted(tmp.path(), {"top_add.v", "ADD4.v"}, QStringLiteral("top_add"));
    writeText(tmp.filePath("top_add.vhd"), vhdl);
    expectVhdlAccepted(tmp.path(), QStringLiteral("top_add.vhd"));
}

// Pin situations: each cell is wrapped in both languages, and the
// Verilog wrapper is elaborated against the stub library of the same cell
// (the stub declares every pin the wrapper connects).
TEST(HdlWrapper, PinSituationsAreLegalHdl)
{
    // The two Contain lists apply to the Verilog text and the last one to the VHDL text; it
    // defaults to empty for cases that check Verilog alone. `make` builds a new cell that the loop
    // below owns.
    struct Case {
        const char* label;
        std::function<LibCell*()> make;
        QStringList mustContain;
        QStringList mustNotContain;
        QStringList vhdlMustContain = {};
    };
    const QList<Case> cases{
        {"input bus all tied: no port, bits still tied",
         [] {
             // With both bits tied nothing of A is left to connect from outside, so the port list
             // must start with B, while the instance still receives both constants.
             auto* c = new LibCell(QStringLiteral("C1"));
             c->inputPins << bus("A", DIRECTION_INPUT, 2, false, {{0, "1"}, {1, "0"}});
             c->inputPins << pin("B", DIRECTION_INPUT);
             c->outputPins << pin("Y", DIRECTION_OUTPUT);
             return c;
         },
         {".A_0(1'b1)", ".A_1(1'b0)", "\tB,\n\tY );"},
         {"input [", "\tA,"}},
        {"hard bus connected whole",
         [] {
             // A hard bus is one port of the cell, so it is connected by its own name and not bit
             // by bit as A_0, A_1 and so on.
             auto* c = new LibCell(QStringLiteral("C2"));
             c->inputPins << bus("A", DIRECTION_INPUT, 4, true);
             c->outputPins << bus("Y", DIRECTION_OUTPUT, 4, true);
             return c;
         },
         {".A(A)", ".Y(Y)", "input [3:0] A;", "output [3:0] Y;"},
         {},
         {"\t\tA => A,\n", "\t\tY => Y\n"}},
        {"single pin tied to 1'b1",
         [] {
             auto* c = new LibCell(QStringLiteral("C3"));
             c->inputPins << pin("X", DIRECTION_INPUT, "1'b1") << pin("D", DIRECTION_INPUT);
             c->outputPins << pin("Q", DIRECTION_OUTPUT);
             return c;
         },
         {".X(1'b1)"},
         {"input X"},
         {"X => '1'"}},
        {"single pin tied to a multi-digit value",
         [] {
             // Verilog takes the values as they are written. In VHDL the pin is a single STD_LOGIC
             // and gets the lowest bit: 2'b10 ends in 0 and gives '0', while 3 is binary 11 and
             // gives '1'.
             auto* c = new LibCell(QStringLiteral("C4"));
             c->inputPins << pin("X", DIRECTION_INPUT, "2'b10") << pin("Z", DIRECTION_INPUT, "3") << pin("D", DIRECTION_INPUT);
             c->outputPins << pin("Q", DIRECTION_OUTPUT);
             return c;
         },
         {".X(2'b10)", ".Z(3)"},
         {},
         {"X => '0'", "Z => '1'"}},
        {"output bus with a tied bit: the bit is left open",
         [] {
             // An output cannot be driven by a constant from outside, so the tied bit stays
             // unconnected. The free bits close up: S_2 moves to S[1], and the port is only two
             // bits wide.
             auto* c = new LibCell(QStringLiteral("C5"));
             c->inputPins << pin("D", DIRECTION_INPUT);
             c->outputPins << bus("S", DIRECTION_OUTPUT, 3, false, {{1, "0"}});
             return c;
         },
         {".S_0(S[0])", ".S_1()", ".S_2(S[1])", "output [1:0] S;"},
         {"S_1(1'b"},
         {"S_1 => open", "S_2 => S(1)"}},
        {"hard input bus with a tied bit",
         [] {
             // A hard bus cannot leave out a bit, so the constant goes into a concatenation,
             // highest bit first: cell bits 2, 1 and 0 get A[1], 1'b1 and A[0]. On the output side
             // the whole bus goes to S_cellbits, and only its free bit 1 is passed on, as S[0].
             auto* c = new LibCell(QStringLiteral("C6"));
             c->inputPins << bus("A", DIRECTION_INPUT, 3, true, {{1, "1"}});
             c->outputPins << bus("S", DIRECTION_OUTPUT, 2, true, {{0, "1"}});
             return c;
         },
         {".A({A[1], 1'b1, A[0]})", "input [1:0] A;", "assign S[0] = S_cellbits[1];"},
         {}},
    };
    for (const Case& c : cases) {
        // Adds the label to every failure inside the loop, including those reported by the tool
        // helpers.
        SCOPED_TRACE(c.label);
        std::unique_ptr<LibCell> cell(c.make());
        QString verilog, vhdl, stub;
        ASSERT_TRUE(HdlWrapper::verilogWrapper(*cell, QStringLiteral("wrap"), &verilog));
        ASSERT_TRUE(HdlWrapper::vhdlWrapper(*cell, QStringLiteral("wrap"), &vhdl));
        // Made from the same cell object, so a pin that the wrapper connects but the stub does not
        // declare makes the elaboration below fail.
        ASSERT_TRUE(HdlWrapper::verilogStubLibrary({cell.get()}, &stub));
        for (const QString& s : c.mustContain)
            EXPECT_TRUE(verilog.contains(s)) << s.toStdString() << "\n" << verilog.toStdString();
        for (const QString& s : c.mustNotContain)
            EXPECT_FALSE(verilog.contains(s)) << s.toStdString() << "\n" << verilog.toStdString();
        for (const QString& s : c.vhdlMustContain)
            EXPECT_TRUE(vhdl.contains(s)) << s.toStdString() << "\n" << vhdl.toStdString();
        QTemporaryDir tmp;
        writeText(tmp.filePath("wrap.v"), verilog);
        writeText(tmp.filePath("stub.v"), stub);
        expectVerilogAccepted(tmp.path(), {"wrap.v", "stub.v"}, QStringLiteral("wrap"));
        writeText(tmp.filePath("wrap.vhd"), vhdl);
        expectVhdlAccepted(tmp.path(), QStringLiteral("wrap.vhd"));
    }
}

TEST(HdlWrapper, HostileNamesAndValuesAreRefused)
{
    std::unique_ptr<LibCell> cell(add4Cell());
    // Filled beforehand to show that a refused call leaves the output alone.
    QString out = QStringLiteral("untouched");
    QString bad;
    // The cell itself is still valid, so the module name, which is no legal identifier, is the
    // only reason for the refusal.
    EXPECT_FALSE(HdlWrapper::verilogWrapper(*cell, QStringLiteral("x); endmodule //"), &out, &bad));
    EXPECT_EQ(out, QStringLiteral("untouched"));
    // Index 2 is CI, after A and B. The value would close the connection and add another one to
    // the instance; it must be refused, and `bad` must return exactly this text.
    cell->inputPins.at(2)->value = QStringLiteral("1'b0), .evil(1");
    EXPECT_FALSE(HdlWrapper::verilogWrapper(*cell, QStringLiteral("top"), &out, &bad));
    EXPECT_EQ(bad, QStringLiteral("1'b0), .evil(1"));
    // Restored so that the pin name changed next is the only fault left.
    cell->inputPins.at(2)->value = QStringLiteral("1'b0");
    cell->outputPins.at(0)->name = QStringLiteral("S;");
    EXPECT_FALSE(HdlWrapper::vhdlWrapper(*cell, QStringLiteral("top"), &out, &bad));
    EXPECT_EQ(bad, QStringLiteral("S;"));
    // VHDL forbids doubled and trailing underscores.
    cell->outputPins.at(0)->name = QStringLiteral("S");
    EXPECT_FALSE(HdlWrapper::vhdlWrapper(*cell, QStringLiteral("top__add"), &out, &bad));
    // The same name is legal in Verilog, so the refusal above comes from the VHDL rules alone. The
    // success also shows that the cell is valid again after the changes.
    EXPECT_TRUE(HdlWrapper::verilogWrapper(*cell, QStringLiteral("top__add"), &out, &bad));
}

TEST(HdlWrapper, StubLibraryCompilesWithIverilog)
{
    std::unique_ptr<LibCell> a(new LibCell(QStringLiteral("ADD_W8")));
    // The range is part of the pin name here. The stub has to split it, listing plain A as the
    // port and declaring it as input [7:0] A.
    a->addPin(QStringLiteral("A[7:0]"), DIRECTION_INPUT);
    a->addPin(QStringLiteral("B[7:0]"), DIRECTION_INPUT);
    a->addPin(QStringLiteral("CI"), DIRECTION_INPUT);
    a->addPin(QStringLiteral("S[7:0]"), DIRECTION_OUTPUT);
    // An inner pin is no port of the cell, so it must not appear in the stub.
    a->addPin(QStringLiteral("INIT"), DIRECTION_INNER);
    std::unique_ptr<LibCell> b(add4Cell());
    QString stub;
    ASSERT_TRUE(HdlWrapper::verilogStubLibrary({a.get(), b.get()}, &stub));
    EXPECT_TRUE(stub.startsWith(QStringLiteral("module ADD_W8 (\n\tA,\n\tB,\n\tCI,\n\tS );\n\n\tinput [7:0] A;\n")));
    EXPECT_FALSE(stub.contains(QStringLiteral("INIT")));
    // Starts non-empty to show that an empty cell list succeeds and clears the text instead of
    // leaving it as it was.
    QString empty = QStringLiteral("x");
    ASSERT_TRUE(HdlWrapper::verilogStubLibrary({}, &empty));
    EXPECT_TRUE(empty.isEmpty());

    QTemporaryDir tmp;
    writeText(tmp.filePath("p.ulib.v"), stub);
    // Both stubs share one file, and no top module is named, since neither instantiates the other.
    const ToolRun iv = runTool(QStringLiteral("iverilog"), {"-g2005", "-t", "null", "p.ulib.v"}, tmp.path());
    EXPECT_EQ(iv.exitCode, 0) << iv.output.toStdString();
}
