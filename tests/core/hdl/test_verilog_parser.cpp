// The Verilog reader: units, parameters, ports, defines, substitution,
// re-parsing and hostile input.

#include <gtest/gtest.h>

#include "hdl/VerilogParser.h"
#include "HdlTestSupport.h"

namespace {

// One row of the table below. The unnamed namespace keeps this type apart from the one of the same
// name in the VHDL tests.
struct SourceCase {
    const char* title;
    const char* source;
    // Units come in groups and not strictly in source order: file-level local parameters, then
    // modules with interfaces and packages, then functions, then defines.
    std::vector<const char*> units; // describeRecord() of the parse
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SourceCase. A failed case then shows its title instead of raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.title;
}

class VerilogSource : public ::testing::TestWithParam<SourceCase> {};

TEST_P(VerilogSource, Units)
{
    // A new folder for each case starts with no units indexed, so a define of one row cannot be
    // substituted in another.
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("a.v"), GetParam().source);
    QStringList expected;
    for (const char* line : GetParam().units)
        expected << QString::fromUtf8(line);
    // The whole list is compared, so an extra unit, a missing one or a changed order fails as well
    // as a wrong port.
    EXPECT_EQ(describeRecord(record), expected);
}

// In the expected text v[] is the range before a port's name, and a[] and b[] are the ranges after
// it. Substitution works on text and calculates nothing: with W = 8, "W*2" becomes "8*2" and
// "[W-1:0]" becomes "[8-1:0]". Only whole identifiers are replaced, so W = 2 leaves WIDTH alone. A
// range carries over to later names until a new direction starts: in "input [7:0] a, b, input
// [1:0] y, z, output w, x" b gets [7:0], z gets [1:0] and x gets none. Ports inside functions and
// tasks are not the module's.
INSTANTIATE_TEST_SUITE_P(Hdl, VerilogSource, ::testing::Values(
    SourceCase{"ansi header with parameters",
        "module m #(parameter W = 8, parameter D = W*2) (input clk, input [W-1:0] d, output reg [7:0] q);\nendmodule\n",
        {"module m params(W=8, D=8*2) ports(clk in, d in bus v[8-1:0], q out bus v[7:0])"}},
    SourceCase{"non-ansi declarations",
        "module m (a, b);\n  input a;\n  output [3:0] b;\nendmodule\n",
        {"module m ports(a in, b out bus v[3:0])"}},
    SourceCase{"a range is shared by later names of its declaration only",
        "module m (input [7:0] a, b, input [1:0] y, z, output w, x);\nendmodule\n",
        {"module m ports(a in bus v[7:0], b in bus v[7:0], y in bus v[1:0], z in bus v[1:0], w out, x out)"}},
    SourceCase{"array after the name",
        "module m;\n  input [7:0] mem [0:3];\n  input [1:0] two [0:1][2:5];\nendmodule\n",
        {"module m ports(mem in bus v[7:0] a[0:3], two in bus v[1:0] a[0:1] b[2:5])"}},
    SourceCase{"escaped names",
        "module \\top$1 (input \\data[0] , output y);\nendmodule\n",
        {"module \\top$1 ports(data[0] in, y out)"}},
    SourceCase{"body parameters",
        "module m;\n  parameter W = 8, D = 4;\n  parameter [3:0] P = 2;\n  parameter integer I = 1;\n"
        "  parameter int unsigned U = 3;\n  parameter logic [1:0] L = 2'b01;\n  parameter S = \"a, b;\";\nendmodule\n",
        {"module m params(W=8, D=4, P[3:0]=2, I=1, U=3, L[1:0]=2'b01, S=\"a, b;\")"}},
    SourceCase{"header parameters with types, ranges and concatenations",
        "module m #(parameter integer N = 4, parameter [7:0] P = 8'hff, parameter int K = 2,\n"
        "           parameter [3:0] C = {2'b01, 2'b10}, E = N + 1) ();\nendmodule\n",
        {"module m params(N=4, P=8'hff, K=2, C={2'b01,2'b10}, E=4+1)"}},
    SourceCase{"type words keep the packed range",
        "module m (input signed [7:0] a, input logic [7:0] b, input wire [7:0] c, output reg [7:0] q,\n"
        "          input wire signed [3:0] s, output logic signed [1:0] t, input logic clk);\n"
        "  output reg signed [5:0] r;\nendmodule\n",
        {"module m ports(a in bus v[7:0], b in bus v[7:0], c in bus v[7:0], q out bus v[7:0], s in bus v[3:0], "
         "t out bus v[1:0], clk in, r out bus v[5:0])"}},
    SourceCase{"a port may be named like a type word",
        "module m (logic, signed);\n  input logic;\n  output signed;\nendmodule\n",
        {"module m ports(logic in, signed out)"}},
    SourceCase{"endmodule and the next header in one statement",
        "module m (input a);\nendmodule\nmodule n (input b);\nendmodule\n",
        {"module m ports(a in)", "module n ports(b in)"}},
    SourceCase{"comments hide units",
        "// module x (input a);\n/* module y (input b);\n */ module z; endmodule\n",
        {"module z"}},
    SourceCase{"comment marks inside strings",
        "module m;\n  initial $display(\"module x; // not /* a comment\");\n  input a;\nendmodule\n"
        "module n (input b); endmodule\n",
        {"module m ports(a in)", "module n ports(b in)"}},
    SourceCase{"a closing parenthesis too many ends the parse",
        "module a; endmodule\nmodule bad (a)); endmodule\nmodule c; endmodule\n",
        {"module a"}},
    SourceCase{"a module without endmodule is dropped",
        "module a; endmodule\nmodule b (input x);\n",
        {"module a"}},
    SourceCase{"macromodule and names that hold keywords",
        "macromodule mm (input a); endmodule\nmodule output_stage (input a, output b); endmodule\n",
        {"module mm ports(a in)", "module output_stage ports(a in, b out)"}},
    SourceCase{"file-level local parameters",
        "localparam N = 4, M = N + 1;\nlocalparam int unsigned W = 3;\nlocalparam [1:0] V = 2'b10;\n"
        "module m #(parameter P = M) (input [N-1:0] a); endmodule\n",
        {"localparam N=4", "localparam M=4+1", "localparam W=3", "localparam V=2'b10",
         "module m params(P=4+1) ports(a in bus v[4-1:0])"}},
    SourceCase{"functions and tasks",
        "function [7:0] f;\n  input x;\nendfunction\n"
        "module m (input a);\n  function g;\n    input x;\n  begin g = x; end\n  endfunction\n"
        "  task t;\n    input y;\n  endtask output z;\n"
        "  import \"DPI-C\" function int c_fn(input int v);\n  input w;\nendmodule\n",
        {"module m ports(a in, z out, w in)", "function f"}},
    SourceCase{"whole identifiers only",
        "`define W 2\nmodule m #(parameter WIDTH = 8, parameter W2 = WIDTH) (input [WIDTH-1:0] a, input [`W:0] b);\n"
        "endmodule\n",
        {"module m params(WIDTH=8, W2=8) ports(a in bus v[8-1:0], b in bus v[2:0])", "define W=2"}},
    SourceCase{"interfaces and packages",
        "interface bus_if (input clk);\n  logic a;\nendinterface\npackage p;\n  function int f(int x); return x; endfunction\n"
        "endpackage\ninterface glued#(parameter W = 1)(input clk);\nendinterface\n",
        {"interface bus_if", "package p", "interface glued"}},
    SourceCase{"default values, macro defaults and directives in a port list",
        "`define D1 = 1'b1\nmodule m (input E `D1, input [15:0] M `DV(16'h 0000),\n`ifdef X\n  input F = 1'b0,\n`endif\n"
        "  output Q);\nendmodule\n",
        {"module m ports(E in, M in bus v[15:0], F in, Q out)", "define D1=="}},
    SourceCase{"attribute instances",
        "(* top = 1 *)\nmodule m ((* keep, x = 1 *) input a, output b);\n  (* src = \"a;b\" *) wire c;\n"
        "  always @(*) c = a;\nendmodule\n",
        {"module m ports(a in, b out)"}}));

// Like SourceCase, but the expected lines cover the defines alone, so a row may contain other
// units without listing them.
struct DefineCase {
    const char* title;
    const char* source;
    std::vector<const char*> defines;
};

void PrintTo(const DefineCase& c, std::ostream* os)
{
    *os << c.title;
}

// A fixture of its own, because a parameterized suite has one parameter type.
class VerilogDefines : public ::testing::TestWithParam<DefineCase> {};

TEST_P(VerilogDefines, Collected)
{
    SourceFolder folder;
    // The list of defines belongs to the Verilog record, hence the cast. A record of another type
    // gives null, and the assertion below ends the test before it is used.
    auto* record = dynamic_cast<VerilogFileData*>(folder.add(QStringLiteral("d.v"), GetParam().source));
    ASSERT_TRUE(record);
    QStringList found;
    for (const HdlConstruction* unit : record->defines)
        found << describeUnit(unit);
    QStringList expected;
    for (const char* line : GetParam().defines)
        expected << QString::fromUtf8(line);
    EXPECT_EQ(found, expected);
}

// A value ends at the first blank: "a + b" gives a. It is expanded from earlier defines with or
// without the backtick: after WIDTH is 8, "`WIDTH-1" gives 8-1 and "WIDTH-8" gives 8-8. Conditions
// are not evaluated, so both branches of an `ifdef are collected. A define inside a module or
// function is left out, and an argument list stays part of the name.
INSTANTIATE_TEST_SUITE_P(Hdl, VerilogDefines, ::testing::Values(
    DefineCase{"chained", "`define WIDTH 8\n`define MSB `WIDTH-1\n`define LSB WIDTH-8\n",
               {"define WIDTH=8", "define MSB=8-1", "define LSB=8-8"}},
    DefineCase{"one word of value", "`define ADD a + b\n", {"define ADD=a"}},
    DefineCase{"no value", "`define A\n`define B 1\n", {"define A=", "define B=1"}},
    DefineCase{"not inside units",
               "module m;\n`define X 1\nendmodule\nfunction f;\n`define Y 1\nendfunction\n`define Z 3\n",
               {"define Z=3"}},
    DefineCase{"both branches", "`ifdef F\n`define X 1\n`else\n`define X 2\n`endif\n", {"define X=1", "define X=2"}},
    DefineCase{"function-like", "`define MAX(a,b) ((a)>(b)?(a):(b))\n", {"define MAX(a,b)=((a)>(b)?(a):(b))"}},
    DefineCase{"self reference stays", "`define X X+1\n", {"define X=X+1"}}));

TEST(VerilogParser, BothBranchesLeaveTheLastInTheIndex)
{
    SourceFolder folder;
    auto* record = dynamic_cast<VerilogFileData*>(
        folder.add(QStringLiteral("d.v"), "`ifdef F\n`define X 1\n`else\n`define X 2\n`endif\n"));
    // Guards the at(1) below, which needs two entries.
    ASSERT_EQ(record->defines.size(), 2);
    // The record keeps both defines of X, while the index has one entry for the name, the define
    // read last.
    EXPECT_EQ(folder.indexed(QStringLiteral("X")), QList<HdlConstruction*>{record->defines.at(1)});
}

TEST(VerilogParser, ReparseAfterRenameDestroysTheOldUnit)
{
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("a.v"), "module m (input a); endmodule\nmodule keep; endmodule\n");
    // Good only until a.v is parsed again. After that the pointer must not be followed, so the
    // checks below go by name or by list.
    HdlConstruction* old = unitNamed(record->modules, QStringLiteral("m"));
    ASSERT_TRUE(old);
    // A unit of another file that instantiates m, as the hierarchy links it.
    HDLFileData* top = folder.add(QStringLiteral("top.v"), "module top; m u1 (.a(x)); endmodule\n");
    HdlConstruction* topUnit = top->modules.first();
    topUnit->children.append(old);

    folder.write(QStringLiteral("a.v"), "module k (input a); endmodule\nmodule keep; endmodule\n");
    // Parsing a known file refills its record and returns the same one, so pointers to a record
    // outlive a re-parse while pointers to its units do not.
    EXPECT_EQ(folder.parse(QStringLiteral("a.v")), record);
    EXPECT_EQ(unitNames(record->modules), (QStringList{QStringLiteral("k"), QStringLiteral("keep")}));
    // An entry left under the old name would lead lookups to a destroyed unit.
    EXPECT_TRUE(folder.indexed(QStringLiteral("m")).isEmpty());
    EXPECT_EQ(folder.indexed(QStringLiteral("k")), QList<HdlConstruction*>{record->modules.first()});
    EXPECT_TRUE(topUnit->children.isEmpty()); // no pointer to the destroyed m is left
}

// Two files may declare the same name. Each record keeps its own unit, but the index holds one,
// from the file parsed last.
TEST(VerilogParser, SameModuleInTwoFiles)
{
    SourceFolder folder;
    HDLFileData* a = folder.add(QStringLiteral("a.v"), "module m (input a); endmodule\n");
    HDLFileData* b = folder.add(QStringLiteral("b.v"), "module m (input b); endmodule\n");
    // Kept to compare by address: both units are named m, so a name could not tell which one the
    // index holds.
    HdlConstruction* mOfB = b->modules.first();
    EXPECT_EQ(folder.indexed(QStringLiteral("m")), QList<HdlConstruction*>{mOfB});
    EXPECT_EQ(portNames(a->modules.first()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(portNames(mOfB), QStringList{QStringLiteral("b")});

    // Re-parsing a.v without m keeps b.v's m in the index.
    folder.write(QStringLiteral("a.v"), "module other; endmodule\n");
    folder.parse(QStringLiteral("a.v"));
    // The entry under m is not a.v's unit, so releasing a.v's units must compare the unit and not
    // just clear the name.
    EXPECT_EQ(folder.indexed(QStringLiteral("m")), QList<HdlConstruction*>{mOfB});
}

// W is the define that goes away; GONE stays in both versions of defs.vh, so that file still has a
// define to collect.
TEST(VerilogParser, RemovedDefineStopsBeingSubstituted)
{
    SourceFolder folder;
    folder.add(QStringLiteral("defs.vh"), "`define W 4\n`define GONE 1\n");
    HDLFileData* m = folder.add(QStringLiteral("m.v"), "module m (input [`W:0] a); endmodule\n");
    // `W is replaced while m.v is parsed, using the index filled by defs.vh. That is why defs.vh
    // has to be added first.
    EXPECT_EQ(describeRecord(m), QStringList{QStringLiteral("module m ports(a in bus v[4:0])")});

    folder.write(QStringLiteral("defs.vh"), "`define GONE 1\n");
    auto* defs = dynamic_cast<VerilogFileData*>(folder.parse(QStringLiteral("defs.vh")));
    EXPECT_EQ(unitNames(defs->defines), QStringList{QStringLiteral("GONE")});
    EXPECT_TRUE(folder.indexed(QStringLiteral("W")).isEmpty());
    // The port holds text that was already substituted, so dropping W changes nothing in m until
    // m.v is parsed again.
    folder.parse(QStringLiteral("m.v"));
    // With no W in the index the reference stays as written, backtick included: [4:0] turns into
    // [`W:0].
    EXPECT_EQ(describeRecord(m), QStringList{QStringLiteral("module m ports(a in bus v[`W:0])")});
}

// Modules and defines share one index by name, and here the define, parsed later, replaces the
// module of the other file.
TEST(VerilogParser, DefineTakesOverAModuleName)
{
    SourceFolder folder;
    folder.add(QStringLiteral("m.v"), "module X; endmodule\n");
    auto* d = dynamic_cast<VerilogFileData*>(folder.add(QStringLiteral("d.v"), "`define X 5\n"));
    EXPECT_EQ(folder.indexed(QStringLiteral("X")), QList<HdlConstruction*>{d->defines.first()});
}

TEST(VerilogParser, DroppedUnitsAreNotLeftInTheIndex)
{
    SourceFolder folder;
    // An open local parameter and an open module at the end are dropped.
    HDLFileData* record =
        folder.add(QStringLiteral("a.v"), "localparam A = 1, ;\nmodule m (input a); endmodule\nmodule open_end;\n");
    // The comma after "A = 1" opens a second parameter that gets no name; it is dropped, while A
    // stays. getModuleDatas() lists the local parameter as well as the module.
    EXPECT_EQ(unitNames(record->getModuleDatas()), (QStringList{QStringLiteral("A"), QStringLiteral("m")}));
    // Counts the whole index, so an entry for open_end or for the nameless parameter would show up
    // as a third.
    EXPECT_EQ(folder.index.size(), 2);
}

TEST(VerilogParser, MacroGrowthIsBounded)
{
    // L0 is 3 characters long, and each later define is the one before it twice plus a '+': 3, 7,
    // 15 and so on, or 2^(n+2)-1 for Ln. L14 would have 65535 characters and still fit the limit;
    // L15 would have 131071. Without a limit L39 would need about 2.2 million million characters.
    QByteArray source = "`define L0 x+x\n";
    for (int i = 1; i < 40; ++i)
        source += QStringLiteral("`define L%1 L%2+L%2\n").arg(i).arg(i - 1).toUtf8();
    source += "module m (input [L39:0] a); endmodule\n";
    SourceFolder folder;
    auto* record = dynamic_cast<VerilogFileData*>(folder.add(QStringLiteral("a.v"), source));
    // The limit applies to the text of a value, not to the number of defines: all 40 are still
    // recorded.
    ASSERT_EQ(record->defines.size(), 40);
    for (const HdlConstruction* define : record->defines)
        EXPECT_LE(valueOf(define).size(), 65536);
    ASSERT_EQ(record->modules.size(), 1);
    // The port range names L39 and is substituted separately, so it needs the same limit as the
    // define values.
    EXPECT_LE(record->modules.first()->ports.first().endIndexVector.size(), 65536);
}

TEST(VerilogParser, HostileInputEndsCleanly)
{
    // The byte after the first endmodule is a NUL in the middle of the text.
    static const char withNul[] = "module m (input a); endmodule\0module hidden; endmodule\n";
    // The length is passed because QByteArray would otherwise stop at the first NUL. One is
    // subtracted to leave out the terminator that sizeof counts.
    const QByteArray nulSource(withNul, sizeof(withNul) - 1);
    // These texts end inside a port list, comment, string or declaration, nest brackets 300000
    // deep, or leave out names and values where the grammar wants them.
    QList<QByteArray> sources;
    sources << QByteArray("module m (input a") << QByteArray("/* never closed module x; endmodule")
            << QByteArray("module m; initial $display(\"unterminated\nendmodule\n")
            << nulSource
            << QByteArray(300000, '(') << QByteArray(300000, ')') << QByteArray(300000, '[')
            << QByteArray("module") << QByteArray("function") << QByteArray("interface ;package ;")
            << QByteArray("localparam localparam = = , , ;") << QByteArray("`define") << QByteArray("\\\\\\ \\")
            << QByteArray("module m #(parameter = , parameter) (input [:] a, output [] b, inout [1:2:3] c);endmodule");
    static const char alphabet[] = "module;()[]#,=`\\\"/* \n\tabcinputoutput";
    QByteArray noise;
    // A fixed seed and 32-bit wrap-around give the same noise on every run, so a failure can be
    // repeated.
    quint32 seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits, since the low bits of such a generator repeat after short periods.
        // The index stays below sizeof - 1, which keeps the terminating NUL out of the noise.
        noise += alphabet[(seed >> 16) % (sizeof(alphabet) - 1)];
    }
    sources << noise;
    // 20000 function headers with no endfunction, so nothing that is opened gets closed.
    QByteArray wide;
    for (int i = 0; i < 20000; ++i)
        wide += "function [ x ] ";
    sources << wide;

    expectCleanParses(QStringLiteral("h.v"), sources, Verilog);

    // The shared check above does not compare units, so the NUL text is parsed once more here:
    // reading stops at the NUL, and "hidden" behind it is not found.
    SourceFolder folder;
    HDLFileData* record = folder.add(QStringLiteral("n.v"), nulSource);
    EXPECT_EQ(unitNames(record->modules), QStringList{QStringLiteral("m")});
}

// Each comment or attribute becomes one blank, and so do the newline and the tab. The mask also
// replaces the text within quotes by underscores, six for "x // y". Both results have the same
// length, so a position found in the mask is valid in the text, and a search in the mask cannot
// hit a keyword within a string. "@(*)" must survive, although it begins like an attribute.
TEST(VerilogParser, NormalizeKeepsStringsAndMasksThem)
{
    QString mask;
    const QString text =
        VerilogParser::normalize(QStringLiteral("a // c\n\"x // y\" /* z */ b\t(* at *) @(*)"), &mask);
    EXPECT_EQ(text, QStringLiteral("a  \"x // y\"   b   @(*)"));
    EXPECT_EQ(mask, QStringLiteral("a  \"______\"   b   @(*)"));
}

} // namespace
