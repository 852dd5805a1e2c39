// Verilog modules: headers, declarations, parameters, conditional
// declarations, library cells, netlists as yosys writes them, and the
// refusals of broken headers, hostile bounds and unbounded buses.
#include "QtPrinters.h"

#include "NetlistFixture.h"

#include <tcl.h>

namespace {

// One module and what the reader should make of it. Ports are compared as declared, with their
// bounds as text, while inputs and outputs are compared bit by bit, so a row checks both the
// declaration and its splitting.
struct PortCase {
    const char* what;
    const char* source;
    // There is room for three dimensions, so a scalar shows five bare separators. Bounds stay text
    // with the parameter values put in: [W-1:0] with W = 8 reads "8-1|0", not "7|0".
    QStringList ports;   // name:bounds (left|right per dimension)
    QStringList inputs;
    QStringList outputs;
    // Nets are listed whole: wire [7:0] n is the one entry "n", not eight bits.
    QStringList wires;
};

} // namespace

TEST_F(NetlistTest, VerilogDeclarations)
{
    // Parameter names must be replaced as whole words: with W = 1 and WIDTH = 3, [WIDTH-W:0] has
    // to become 3-1, which fails if the W inside WIDTH is replaced. A parameter's own value is
    // worked out first, so B = A + 1 arrives as 2. An array index comes before the bit in a name,
    // as in a[1][0].
    const PortCase cases[] = {
        {"header order wins over body order", "module m (a, b); output b; input a; endmodule",
         {"a:|||||", "b:|||||"}, {"a"}, {"b"}, {}},
        {"ANSI header with a parameter", "module m #(parameter W = 8) (input [W-1:0] d, output q); endmodule",
         {"d:8-1|0||||", "q:|||||"}, {"d[7]", "d[6]", "d[5]", "d[4]", "d[3]", "d[2]", "d[1]", "d[0]"}, {"q"}, {}},
        {"one range for every name", "module m (a, b); input [1:0] a, b; endmodule",
         {"a:1|0||||", "b:1|0||||"}, {"a[1]", "a[0]", "b[1]", "b[0]"}, {}, {}},
        {"an assigned output", "module m (y, a, b); output y = a & b; input a, b; endmodule",
         {"y:|||||", "a:|||||", "b:|||||"}, {"a", "b"}, {"y"}, {}},
        {"a net is no port", "module m; wire [7:0] n; endmodule", {}, {}, {}, {"n"}},
        {"type words before the range", "module m (input signed [1:0] a, b, output reg [0:1] q); endmodule",
         {"a:1|0||||", "b:1|0||||", "q:0|1||||"}, {"a[1]", "a[0]", "b[1]", "b[0]"}, {"q[0]", "q[1]"}, {}},
        {"SystemVerilog logic", "module m (input logic [1:0] a, b, input wire clk); endmodule",
         {"a:1|0||||", "b:1|0||||", "clk:|||||"}, {"a[1]", "a[0]", "b[1]", "b[0]", "clk"}, {}, {}},
        {"whole identifiers only", "module m (x, y); parameter N = 4; parameter NN = 2; parameter W = 1, WIDTH = 3;"
                                   " input [NN-1:0] x; output [WIDTH-W:0] y; endmodule",
         {"x:2-1|0||||", "y:3-1|0||||"}, {"x[1]", "x[0]"}, {"y[2]", "y[1]", "y[0]"}, {}},
        {"values built from earlier parameters", "module m (x); parameter A = 1, B = A + 1; input [B:0] x; endmodule",
         {"x:2|0||||"}, {"x[2]", "x[1]", "x[0]"}, {}, {}},
        {"array dimensions", "module m (a); input [1:0] a [0:1]; reg [7:0] mem [0:255]; endmodule",
         {"a:1|0|0|1||"}, {"a[0][1]", "a[0][0]", "a[1][1]", "a[1][0]"}, {}, {"mem"}},
        {"initial values with commas", "module m (q, r); output q, r; reg [1:0] s = {1'b0, 1'b1}, t; endmodule",
         {"q:|||||", "r:|||||"}, {}, {"q", "r"}, {"s", "t"}},
        {"escaped names and attributes",
         "(* top = 1 *)\n(* src = \"x.v:1\" *)\nmodule \\top.m (\\a.b , c);\n(* src = \"x.v:2\" *)\ninput \\a.b ;\n"
         "(* keep *) output [1:0] c;\nalways @(*) c = 0;\nendmodule\n",
         {"a.b:|||||", "c:1|0||||"}, {"a.b"}, {"c[1]", "c[0]"}, {}},
    };
    for (const PortCase& c : cases) {
        auto reader = readVerilog(c.source);
        // The rows dereference first() next, so a source that gives no module has to stop the test
        // here.
        ASSERT_EQ(reader->modules.size(), 1) << c.what;
        const NetlistModule* m = reader->modules.first();
        QStringList ports;
        // This walk shows the order of the ports, which follows the header: in the first row b is
        // declared before a in the body, yet a comes first.
        for (const ModulePort* p : m->ports)
            ports << p->name + QLatin1Char(':') + bounds(p);
        EXPECT_EQ(ports, c.ports) << c.what;
        // Bits run from the left bound to the right one, so [1:0] starts with bit 1 and [0:1] with
        // bit 0.
        EXPECT_EQ(names(m->inputs), c.inputs) << c.what;
        EXPECT_EQ(names(m->outputs), c.outputs) << c.what;
        EXPECT_EQ(names(m->wires), c.wires) << c.what;
        // Statements that declare nothing, such as the always block of the last row, must pass
        // without a message as well.
        EXPECT_EQ(reader->log.errorCount + reader->log.warningCount, 0) << c.what << messages(*reader).join('\n').toStdString();
    }
    auto escaped = readVerilog("(* top = 1 *) module \\top.m (a); input a; endmodule");
    // The backslash that opens an escaped name and the blank that ends it are not part of the
    // name; the dot is kept as an ordinary character.
    EXPECT_EQ(escaped->modules.first()->name, QStringLiteral("top.m"));
    EXPECT_EQ(escaped->top, escaped->modules.first());
}

// Each direction in body and header declarations: every bit in its
// direction's list with that direction, and each declared port too.
TEST_F(NetlistTest, VerilogPortDirections)
{
    struct Case {
        const char* what;
        const char* source;
        QStringList inputs;
        QStringList outputs;
        QStringList inouts;
    };
    // In the ANSI row q follows "inout wire [0:1] p" without words of its own and takes over both
    // the direction and the range, which makes four inout bits.
    const Case cases[] = {
        {"body declarations", "module m (a, bus, o); input a; inout [1:0] bus; output o; endmodule",
         {"a"}, {"o"}, {"bus[1]", "bus[0]"}},
        {"an ANSI header, the direction going on to the next name",
         "module m (input a, inout wire [0:1] p, q, output o); endmodule",
         {"a"}, {"o"}, {"p[0]", "p[1]", "q[0]", "q[1]"}},
        {"escaped names", "module m (\\x.y , z); inout \\x.y ; inout wire z; endmodule", {}, {}, {"x.y", "z"}},
    };
    for (const Case& c : cases) {
        auto reader = readVerilog(c.source);
        ASSERT_EQ(reader->modules.size(), 1) << c.what;
        const NetlistModule* m = reader->modules.first();
        EXPECT_EQ(names(m->inputs), c.inputs) << c.what;
        EXPECT_EQ(names(m->outputs), c.outputs) << c.what;
        EXPECT_EQ(names(m->inouts), c.inouts) << c.what;
        // Ties each list to the type its bits must carry, since the direction is stored twice: by
        // the list a bit is in and in the bit itself.
        const std::pair<const QList<ModulePort*>*, PortType> lists[] = {
            {&m->inputs, INPUT_PORT}, {&m->outputs, OUTPUT_PORT}, {&m->inouts, INOUT_PORT}};
        for (const auto& [list, type] : lists)
            for (const ModulePort* bit : *list) {
                EXPECT_EQ(bit->type, type) << c.what << ": " << bit->name.toStdString();
                // Cuts the name at the first '[', so "bus[1]" leads back to the declared port
                // "bus"; a scalar's name stays as it is.
                const QString declared = bit->name.section(QLatin1Char('['), 0, 0);
                // The next line uses the pointer, so a port that is not found has to stop the test
                // here.
                ASSERT_TRUE(m->findPort(declared)) << c.what << ": " << declared.toStdString();
                EXPECT_EQ(m->findPort(declared)->type, type) << c.what << ": " << declared.toStdString();
            }
        EXPECT_EQ(reader->log.errorCount + reader->log.warningCount, 0) << c.what;
    }
}

TEST_F(NetlistTest, ConditionalDeclarationsSeeMacrosOfEveryFile)
{
    // The branches on USE_B cut one input statement into pieces, so the names must be joined again
    // after the choice. In the NOPE block the inner `endif must close just the inner `ifndef:
    // otherwise g would come back to life.
    const QString first = write(QStringLiteral("a.v"),
                                "module m (a, b, c, d);\n input a,\n`ifdef USE_B\n b,\n`endif\n"
                                "`ifndef USE_B\n c,\n`else\n d,\n`endif\n x;\n"
                                "`ifdef NOPE\n input e,\n`ifndef USE_B\n f,\n`endif\n g;\n`endif\nendmodule\n");
    const QString last = write(QStringLiteral("b.vh"), "`define USE_B 1\n");
    // The macro is defined in the file that is read last, yet it decides the branches of the first
    // one, so the definitions of all files must be known before any declaration is read.
    auto reader = read({first, last});
    ASSERT_EQ(reader->modules.size(), 1);
    // b and d stand in the branches taken when USE_B is defined, c in the one left out. x is
    // missing from the module's header and still counts as an input.
    EXPECT_EQ(names(reader->modules.first()->inputs),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"), QStringLiteral("x")}));
    // Without the second file the same text takes the opposite branches: b and d go, c comes in.
    auto without = read({first});
    EXPECT_EQ(names(without->modules.first()->inputs),
              (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("x")}));
}

TEST_F(NetlistTest, VerilogLibraryCells)
{
    // IBUF2 starts like IBUF and is tied to the same pad, and must not take u1's place there. The
    // names with a backslash end at the blank, so in "\bus [1]" the index is a bit select and not
    // part of the name.
    auto reader = readVerilog("module top (pad, bus, o);\n input pad; inout [1:0] bus; output o; wire sig, x;\n"
                              " IBUF u1 (.I(pad), .O(sig));\n"
                              " IBUF2 u2 (.I(pad));\n"
                              " DSP48 u_dsp (.A(x));\n"
                              " ADD2 u_add (.A(x));\n"
                              " LUT4 u_lut (.A(x));\n"
                              " \\$_DFF_P_  _1_ (.C(x));\n"
                              " IOBUF #(.DRIVE(12)) \\u.io  (.PAD(\\bus [1] ), .O(sig));\n"
                              " RAM256X8 r1 (.CLK(x)), r2 (.CLK(x));\n"
                              "endmodule\n");
    const NetlistModule* top = reader->top;
    ASSERT_TRUE(top);
    // Blocks come in the order of the source. Of r1 and r2, which share one statement, the list
    // holds r1.
    EXPECT_EQ(names(top->macroBlocks), (QStringList{QStringLiteral("u_dsp"), QStringLiteral("_1_"), QStringLiteral("r1")}));
    // The cell is found in the library by its name without the escaping backslash.
    EXPECT_EQ(top->macroBlocks.at(1)->libData->name, QStringLiteral("$_DFF_P_"));
    EXPECT_EQ(top->macroBlocks.first()->cellType, CELL_MACRO);
    EXPECT_EQ(names(top->ipBlocks), QStringList{QStringLiteral("u_add")});
    EXPECT_EQ(top->ipBlocks.first()->cellType, CELL_IP);

    // The buffer is reached through the bit record of its pad; the declared port from findPort()
    // can be another object.
    const InstanceData* u1 = top->findBitPort(QStringLiteral("pad"))->instance;
    ASSERT_TRUE(u1);
    EXPECT_EQ(u1->name, QStringLiteral("u1"));
    EXPECT_EQ(u1->type, QStringLiteral("IBUF"));
    EXPECT_EQ(u1->cellType, CELL_IO);
    EXPECT_EQ(u1->bufType, INPUT_PORT);
    EXPECT_FALSE(u1->typeCanBeChanged);
    // The buffer records one pin, the one at the pad, and names the net there; the inner side, O
    // to sig, adds none.
    ASSERT_EQ(u1->inouts.size(), 1);
    EXPECT_EQ(u1->inouts.first()->wire, QStringLiteral("pad"));

    EXPECT_EQ(names(top->inouts), (QStringList{QStringLiteral("bus[1]"), QStringLiteral("bus[0]")}));
    ASSERT_TRUE(top->findBitPort(QStringLiteral("bus[1]")));
    EXPECT_EQ(top->findBitPort(QStringLiteral("bus[1]"))->type, INOUT_PORT);
    const InstanceData* io = top->findBitPort(QStringLiteral("bus[1]"))->instance;
    ASSERT_TRUE(io);
    EXPECT_EQ(io->name, QStringLiteral("u.io"));
    // The IOBUF names just bus[1], so its neighbour in the same bus stays without a buffer.
    EXPECT_FALSE(top->findBitPort(QStringLiteral("bus[0]"))->instance);
    EXPECT_FALSE(top->findBitPort(QStringLiteral("o"))->instance);
    EXPECT_EQ(reader->log.entries.size(), 0);
}

TEST_F(NetlistTest, NoChipMakesNoLibraryCells)
{
    // The source holds one buffer and one macro cell of the kinds that VerilogLibraryCells finds;
    // here neither may leave a trace in the result.
    const QString file = write(QStringLiteral("m.v"), "module top (pad); input pad; IBUF u1 (.I(pad)); DSP48 d (.A(pad)); endmodule");
    auto reader = read({file}, QString(), false);
    ASSERT_TRUE(reader->top);
    EXPECT_TRUE(reader->top->macroBlocks.isEmpty());
    EXPECT_FALSE(reader->top->findBitPort(QStringLiteral("pad"))->instance);
    // One warning stands for the whole read, not one for each of the two cells, and it is no
    // error: the module is still read.
    EXPECT_EQ(reader->log.warningCount, 1);
    EXPECT_EQ(reader->log.errorCount, 0);
}

TEST_F(NetlistTest, BrokenModulesAreErrorsNamingFileAndLine)
{
    struct Case {
        const char* what;
        const char* source;
        const char* message;
        QStringList listed;
    };
    const Case cases[] = {
        {"a module without a name", "module ok (a); input a; endmodule\nmodule\n; endmodule\nmodule b; endmodule",
         "%1:2: A module statement without a name.", {"ok", "b"}},
        {"a stray parenthesis in the header", "module m (a)); input a; endmodule\nmodule b; endmodule",
         "%1:1: Module 'm': The header holds a ')' that closes nothing.", {"b"}},
        {"an unclosed port list", "module m (a; input a; endmodule", "%1:1: Module 'm': The port list of the header is not closed.", {}},
        {"no endmodule", "module a;\n\nmodule b; endmodule", "%1:1: Module 'a' has no endmodule; it is not read.", {"b"}},
        {"no endmodule at the end", "module b; endmodule\nmodule c;", "%1:2: Module 'c' has no endmodule; it is not read.", {"b"}},
    };
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("m.v"), c.source);
        auto reader = read({path});
        EXPECT_EQ(reader->log.errorCount, 1) << c.what;
        // The leading 2 marks an error; %1 is filled with the full path, since these messages name
        // the file that way.
        EXPECT_TRUE(messages(*reader).contains(QStringLiteral("2 ") + QString::fromUtf8(c.message).arg(path)))
            << c.what << messages(*reader).join('\n').toStdString();
        QStringList listed;
        for (const NetlistModule* m : reader->modules)
            listed << m->name;
        EXPECT_EQ(listed, c.listed) << c.what;
    }
    // The lister reports the nameless module too.
    const QString path = write(QStringLiteral("l.v"), "module a; endmodule\nmodule ;\n");
    // The lister is a reader on its own that goes through one file with readFile(). It must count
    // the nameless module as an error and still keep module a.
    HdlCircuitReader lister(&chip, library, &data);
    lister.readFile(path);
    EXPECT_EQ(lister.modules.size(), 1);
    EXPECT_EQ(lister.log.errorCount, 1);
}

TEST_F(NetlistTest, BoundsAreNeverRunAndNeverUnbounded)
{
    // Clears the variable first, so that a value left in the interpreter by something else cannot
    // pass for one set by this read.
    Tcl_UnsetVar(data.getTclInterp(), "hdl_ran", TCL_GLOBAL_ONLY);
    // The value of W is a Tcl command. If the bound reached the interpreter as part of an
    // expression, the brackets would run it and set hdl_ran, which is what the next check looks
    // for.
    auto reader = readVerilog("module m (a, b, c, d, e, f);\n parameter W = [set ::hdl_ran 1];\n input [W:0] a;\n"
                              " input [2147483646:0] b;\n input [$bits(x)-1:0] c;\n input [N-1:0] d;\n"
                              " input [1:0] e;\n input [$clog2(5)-1:4'd0] f;\nendmodule\n");
    EXPECT_EQ(Tcl_GetVar(data.getTclInterp(), "hdl_ran", TCL_GLOBAL_ONLY), nullptr);
    const NetlistModule* m = reader->modules.first();
    // A bound that cannot be used costs a port its bits, not its place: all six stay in the port
    // list, though just e and f have bits.
    EXPECT_EQ(names(m->ports).size(), 6);
    // $clog2 and sized literals are worked out: f is [2:0].
    EXPECT_EQ(names(m->inputs), (QStringList{"e[1]", "e[0]", "f[2]", "f[1]", "f[0]"}));
    // Port b would have 2147483647 bits, far above the limit of 1048576. A bound that is no
    // arithmetic and a bus that is too wide are errors (2), while a bound that merely lacks a
    // value is a warning (1). The messages follow the order of the ports.
    const QStringList expected = {
        QStringLiteral("2 m.v: Module 'm': Port 'a': The bound '[set::hdl_ran1]' is not plain arithmetic; it is not evaluated."),
        QStringLiteral("2 m.v: Module 'm': Port 'b' has more than 1048576 bits; it is not split into single bits."),
        QStringLiteral("1 m.v: Module 'm': Port 'c': The bound '$bits(x)-1' cannot be evaluated; the port has no bits."),
        QStringLiteral("1 m.v: Module 'm': Port 'd': The bound 'N-1' cannot be evaluated; the port has no bits."),
    };
    EXPECT_EQ(messages(*reader), expected);
}
