// Modules of single elements: golden texts checked by hand against the
// writer's layout, and iverilog as the judge that every module compiles and
// binds without implicit nets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "netlist/CellInstance.h"
#include "writers/LutVerilogModule.h"
#include "writers/VerilogText.h"
#include "text/strUtil.h"

namespace {

CellPort* pin(const char* name, const char* wireName, const char* busName = nullptr)
{
    CellPort* p = new CellPort();
    p->name = strCopy(name);
    p->wireName = strCopy(wireName);
    if (busName) {
        p->isBusBit = 1;
        p->busName = strCopy(busName);
    }
    return p;
}

CellInstance element(const char* name, const char* type, std::initializer_list<CellPort*> inputs,
                     std::initializer_list<CellPort*> outputs)
{
    CellInstance e;
    e.name = name;
    e.type = type;
    e.kind = CellInstance::LE;
    for (CellPort* p : inputs)
        io_list_move_back(e.inputs, p);
    for (CellPort* p : outputs)
        io_list_move_back(e.outputs, p);
    return e;
}

template <typename Write>
std::string text(Write write)
{
    FILE* f = std::tmpfile();
    write(f);
    std::rewind(f);
    std::string out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

std::string readFile(const std::string& path)
{
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Compiles the source with iverilog (implicit nets reported) and, with
// `run`, simulates it; returns what iverilog printed, prefixed "failed: "
// when it refused, else what vvp printed.
std::string simulate(const std::string& name, const std::string& source, bool run = true)
{
    const std::string dir = std::string(TERRANT_BINARY_DIR) + "/test-writers";
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string path = dir + "/" + name;
    std::ofstream(path + ".v") << source;
    if (std::system(("iverilog -g2005 -Wimplicit -o '" + path + ".vvp' '" + path + ".v' > '" + path + ".log' 2>&1")
                        .c_str()) != 0)
        return "failed: " + readFile(path + ".log");
    const std::string log = readFile(path + ".log");
    if (!log.empty() || !run)
        return log;
    if (std::system(("vvp -n '" + path + ".vvp' > '" + path + ".out' 2>&1").c_str()) != 0)
        return "vvp failed: " + readFile(path + ".out");
    return readFile(path + ".out");
}

} // namespace

TEST(VerilogNames, IdentifiersAndNets)
{
    const struct
    {
        const char* name;
        const char* identifier;
        const char* net;
    } cases[] = {
        {"a_1$", "a_1$", "a_1$"},
        {"r[3]", "\\r[3] ", "r[3]"},
        {"m[1][7]", "\\m[1][7] ", "m[1][7]"},
        {"\\a.b [2]", "\\a.b_[2] ", "\\a.b [2]"},
        {"\\x ", "\\x ", "\\x "},
        {"wire", "\\wire ", "\\wire "},
        {"1a", "\\1a ", "\\1a "},
        {"A<1>", "\\A<1> ", "\\A<1> "},
        {"cell_in4A[3]A[2]_F0", "\\cell_in4A[3]A[2]_F0 ", "\\cell_in4A[3]A[2]_F0 "},
        {"$_DFF_P_", "\\$_DFF_P_ ", "\\$_DFF_P_ "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verilogIdentifier(c.name), String(c.identifier)) << c.name;
        EXPECT_EQ(verilogNet(c.name), String(c.net)) << c.name;
    }
    EXPECT_TRUE(hasEdgeMark("!/CK & Q | /CK & D"));
    EXPECT_TRUE(hasEdgeMark("\\CK & D"));
    EXPECT_FALSE(hasEdgeMark("( A & !B ) | C"));
}

// The writers append names and connections without temporaries; they must
// give the texts of verilogNet and connectionList exactly.
TEST(VerilogNames, AppendedFormsEqualTheReturnedOnes)
{
    for (const char* name : {"a", "r[3]", "r[0]", "r[03]", "r[-1]", "r[-0]", "m[1][7]", "m[1]x", "m[1", "[3]", "r[]",
                             "wire[2]", "wire", "1a[2]", "A<1>", "a[1]<2>", "r[123456789012345678]", "\\a.b [2]",
                             "\\x ", "", "a b[1]", "$n[1]", "\\u0._0135_ ", "\\u0._0002_ [0]", "\\a b [1]",
                             "\\ab[1] ", "\\a  ", "\\", "\\ [1]", "\\a [1][2]x", "\\a [1] ", "\\a [01]", "\\a [-3]",
                             "a\tb", "\\wire [1]", "\\a [1]<2>", "\\a [1234567890123456789]", "\\a [2][-0]"}) {
        std::string out = "<";
        appendVerilogNet(out, name);
        EXPECT_EQ(out, "<" + verilogNet(String(name))) << name;
        out = "<";
        appendVerilogIdentifier(out, name);
        EXPECT_EQ(out, "<" + verilogIdentifier(String(name))) << name;
    }
    // Runs broken by another pin, a bus pin without wire, an empty wire
    // name, a pin without name, the same bus on both sides.
    CellPort* unnamed = pin("x", "n9");
    std::free(unnamed->name);
    unnamed->name = nullptr;
    CellPort* open = pin("D[2]", "d2", "D");
    std::free(open->wireName);
    open->wireName = nullptr;
    CellInstance e = element("u", "T",
                             {pin("D[0]", "d[0]", "D"), pin("D[1]", "wire", "D"), pin("C", "c[07]"), open,
                              pin("D[3]", "", "D"), pin("E", ""), unnamed, pin("for", "\\q [1]")},
                             {pin("D[4]", "o[1][2]", "D"), pin("Y", "y")});
    std::vector<PinGroup> groups = groupPins(e.inputs);
    const std::vector<PinGroup> outputs = groupPins(e.outputs);
    groups.insert(groups.end(), outputs.begin(), outputs.end());
    const String expected = connectionList(
        groups, [](const CellPort* p) { return p->wireName ? verilogNet(String(p->wireName)) : String(); });
    std::string out;
    appendConnections(out, e);
    EXPECT_EQ(out, expected);
}

TEST(LutModules, CombinationalLayouts)
{
    CellInstance lut = element("u", "t2", {pin("A", "a"), pin("B", "b")}, {pin("Y", "y")});
    lut.functions.emplace_back(String("Y"), String("( A & !B )"));
    EXPECT_EQ(text([&](FILE* f) { lutToVerilog_CombinationalLogic(lut, f); }),
              "module t2 (A, B, Y);\n\tinput A;\n\tinput B;\n\toutput Y;\n\n\tassign Y = ( A & !B );\nendmodule\n\n");

    CellInstance one = element("k", "vdd", {}, {pin("Y", "y")});
    one.functions.emplace_back(String("Y"), String("1"));
    one.pins.add(String("INIT"), String("4'h1"));
    one.pins.add(String("WIDTH"), String("32'd2"));
    const std::string source = text([&](FILE* f) { lutToVerilog_CombinationalLogic(one, f); });
    EXPECT_EQ(source, "module vdd (Y);\n\toutput Y;\n\n\tparameter INIT = 0;\n\tparameter WIDTH = 0;\n\n"
                      "\tassign Y = 1'b1;\nendmodule\n\n");
    EXPECT_EQ(simulate("output_only", source, false), "");
}

// A LUT the mapping made looks its table up: with every input 0, 1 or x
// the output is what the known inputs decide, x only where they leave it
// open (iverilog over all 3^n values against the completions of the
// function). Names the function leaves out are no select; a text that is
// no expression is written as it is.
TEST(LutModules, LutsLookUpTheirTable)
{
    using Function = bool (*)(unsigned);
    const struct
    {
        const char* text;
        Function f; // bit k of the argument: the k-th of A, B, C
        const char* assign;
    } cases[] = {
        {"( A & !B )", [](unsigned v) { return (v & 1) && !(v & 2); }, "A ? (B ? 1'b0 : 1'b1) : 1'b0"},
        {"( !A & B & C ) | ( A & !B & C ) | ( A & B & C )", [](unsigned v) { return (v & 4) && (v & 3); },
         "A ? (C ? 1'b1 : 1'b0) : (B ? (C ? 1'b1 : 1'b0) : 1'b0)"},
        {"( A & B & !C ) | ( A & B & C )", [](unsigned v) { return (v & 3) == 3; }, "A ? (B ? 1'b1 : 1'b0) : 1'b0"},
        {"( A & !B & !C ) | ( !A & B & !C ) | ( !A & !B & C ) | ( A & B & C )",
         [](unsigned v) { return ((v ^ (v >> 1) ^ (v >> 2)) & 1) != 0; }, nullptr},
        {"1", [](unsigned) { return true; }, "1'b1"},
        {"!(A | ~B) ^ C & 1", [](unsigned v) { return (!((v & 1) || !(v & 2))) != ((v & 4) != 0); }, nullptr},
    };
    const char* names[] = {"A", "B", "C"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CellInstance lut = element("u", "t3", {pin("A", "a"), pin("B", "b"), pin("C", "c")}, {pin("Y", "y")});
        lut.usesLut = 1;
        lut.functions.emplace_back(String("Y"), String(c.text));
        const std::string source = text([&](FILE* f) { lutToVerilog_CombinationalLogic(lut, f); });
        if (c.assign)
            EXPECT_NE(source.find(std::string("\tassign Y = ") + c.assign + ";\n"), std::string::npos) << source;
        // Expected: per value of C, B, A (A fastest), 0, 1 or x.
        std::string expected;
        for (unsigned code = 0; code < 27; ++code) {
            unsigned known = 0, ones = 0;
            for (unsigned k = 0, rest = code; k < 3; ++k, rest /= 3) {
                if (rest % 3 != 2)
                    known |= 1u << k;
                if (rest % 3 == 1)
                    ones |= 1u << k;
            }
            bool seen[2] = {false, false};
            for (unsigned v = 0; v < 8; ++v) {
                if ((v & known) == ones)
                    seen[c.f(v)] = true;
            }
            expected += seen[0] && seen[1] ? 'x' : seen[1] ? '1' : '0';
        }
        std::string bench = source + "module top;\n  reg [1:0] v [0:2];\n  reg A, B, C;\n  wire y;\n"
                                     "  t3 u (.A(A), .B(B), .C(C), .Y(y));\n  integer i, k;\n  initial begin\n"
                                     "    for (i = 0; i < 27; i = i + 1) begin\n";
        for (int k = 0; k < 3; ++k)
            bench += std::string("      k = i") + (k ? " / " + std::to_string(k == 1 ? 3 : 9) : "") + " % 3; " +
                     names[k] + " = k == 2 ? 1'bx : k;\n";
        bench += "      #1 $write(\"%b\", y);\n    end\n    $display;\n  end\nendmodule\n";
        EXPECT_EQ(simulate("lookup", bench), expected + "\n");
    }

    // No expression: the text as written.
    CellInstance broken = element("u", "t1", {pin("A", "a")}, {pin("Y", "y")});
    broken.usesLut = 1;
    broken.functions.emplace_back(String("Y"), String("( A &"));
    EXPECT_NE(text([&](FILE* f) { lutToVerilog_CombinationalLogic(broken, f); }).find("\tassign Y = ( A &;\n"),
              std::string::npos);
}

TEST(LutModules, BusPinsBecomeVectorPorts)
{
    // A<1:0> in descending order, D[0..1] ascending, and a run out of order.
    CellInstance mux = element("u", "MUX2",
                               {pin("A<1>", "s1", "A"), pin("A<0>", "s0", "A"), pin("D[0]", "d0", "D"),
                                pin("D[1]", "d1", "D"), pin("E[2]", "e2", "E"), pin("E[0]", "e0", "E")},
                               {pin("Y", "y")});
    mux.functions.emplace_back(String("Y"), String("A<1> & D[1] | !A<1> & A<0> & D[0] | E[2] & !E[0]"));
    const std::string source = text([&](FILE* f) { lutToVerilog_CombinationalLogic(mux, f); });
    EXPECT_EQ(source, "module MUX2 (A, D, E, Y);\n\tinput [1:0] A;\n\tinput [0:1] D;\n\tinput [1:0] E;\n"
                      "\toutput Y;\n\n\tassign Y = A[1] & D[1] | !A[1] & A[0] & D[0] | E[1] & !E[0];\nendmodule\n\n");
    // The netlist connects runs as concatenations, first pin first.
    std::vector<PinGroup> groups = groupPins(mux.inputs);
    EXPECT_EQ(connectionList(groups, [](const CellPort* p) { return String(p->wireName); }),
              ".A( { s1 , s0 } ), .D( { d0 , d1 } ), .E( { e2 , e0 } )");
    // Simulated: each pin of the runs lands on its own bit.
    const std::string bench = source + R"(
module top;
  reg s1, s0, d0, d1, e2, e0;
  wire y;
  MUX2 u (.A({ s1, s0 }), .D({ d0, d1 }), .E({ e2, e0 }), .Y(y));
  integer i, bad;
  initial begin
    bad = 0;
    for (i = 0; i < 64; i = i + 1) begin
      {s1, s0, d0, d1, e2, e0} = i;
      #1 if (y !== ((s1 & d1) | (!s1 & s0 & d0) | (e2 & !e0))) bad = bad + 1;
    end
    if (bad) $display("bad %0d", bad);
  end
endmodule
)";
    EXPECT_EQ(simulate("bus_pins", bench), "");
}

TEST(LutModules, SequentialFunctionsHaveNoCombinationalModel)
{
    CellInstance latch = element("u", "dffp", {pin("CK", "c"), pin("D", "d")}, {pin("Q", "q")});
    latch.functions.emplace_back(String("Q"), String("!/CK & Q | /CK & D"));
    EXPECT_FALSE(hasCombinationalModel(latch));
    CellInstance reg = element("r", "_DFF_P_", {pin("d", "d")}, {pin("q", "q")});
    reg.usesReg = 1;
    EXPECT_FALSE(hasCombinationalModel(reg));
    reg.usesLut = 1;
    EXPECT_TRUE(hasCombinationalModel(reg));
}

// A joined element: a LUT and a flip-flop. The LUT reads the element's input
// a (as I0, another name) and VDD; its output reaches the flip-flop through
// the inner wire n_mid and leaves as the secondary output lo; the flip-flop
// has an escaped name and a parameter.
TEST(LutModules, JoinedElement)
{
    CellInstance joined = element("j", "JE", {pin("a", "n_a"), pin("clk", "n_clk")}, {pin("q", "n_q"), pin("lo", "n_mid")});
    joined.usesLut = joined.usesReg = 1;
    CellInstance lut = element("lut", "L2", {pin("I0", "n_a"), pin("I1", "VDD")}, {pin("O", "n_mid")});
    CellInstance ff = element("\\r_reg[0]", "FF", {pin("d", "n_mid"), pin("clk", "n_clk")}, {pin("q", "n_q")});
    ff.pins.add(String("INIT"), String("1'b0"));
    joined.components.push_back(lut);
    joined.components.push_back(ff);
    joined.pins.add(String("MODE"), String("1"));
    const std::string source = text([&](FILE* f) { lutToVerilog_CombinedElement(joined, f); });
    EXPECT_EQ(source, "module JE (a, clk, q, lo);\n\tinput a;\n\tinput clk;\n\toutput q;\n\toutput lo;\n\n"
                      "\tparameter MODE = 0;\n\tparameter INIT = 0;\n\n"
                      "\twire VDD;\n\n"
                      "\tL2 lut (.I0(a), .I1(VDD), .O(lo));\n"
                      "\tFF \\r_reg[0]  (.d(lo), .clk(clk), .q(q));\n\n"
                      "\tdefparam \\r_reg[0] .INIT = INIT;\n\n"
                      "\tassign VDD = 1'b1;\n\nendmodule\n\n");
    // Compiled and simulated with models of its parts: lo follows the LUT
    // (a | 1 = 1) and q takes it at the clock edge.
    const std::string bench = source + R"(
module L2 (input I0, input I1, output O);
  assign O = I0 & I1;
endmodule
module FF (input d, input clk, output reg q);
  parameter INIT = 1'bx;
  initial q = INIT;
  always @(posedge clk) q <= d;
endmodule
module top;
  reg a, clk;
  wire q, lo;
  JE #(.MODE(1), .INIT(1'b0)) j (.a(a), .clk(clk), .q(q), .lo(lo));
  initial begin
    a = 1; clk = 0;
    #1 if (lo !== 1'b1 || q !== 1'b0) $display("before: lo %b q %b", lo, q);
    clk = 1;
    #1 if (q !== 1'b1) $display("after: q %b", q);
    a = 0;
    #1 if (lo !== 1'b0) $display("lo %b", lo);
  end
endmodule
)";
    EXPECT_EQ(simulate("joined", bench), "");

    // Without the secondary output the LUT reaches the flip-flop through an
    // inner wire, the only one.
    io_list_erase(joined.outputs, joined.outputs->tail);
    const std::string inner = text([&](FILE* f) { lutToVerilog_CombinedElement(joined, f); });
    EXPECT_NE(inner.find("\twire VDD;\n\twire n_mid;\n\n"), std::string::npos) << inner;
    EXPECT_NE(inner.find("\tL2 lut (.I0(a), .I1(VDD), .O(n_mid));\n\tFF \\r_reg[0]  (.d(n_mid), .clk(clk), .q(q));\n"),
              std::string::npos)
        << inner;
}
