// Module chains as deep as a netlist is long, read and flattened within a
// stack use that does not grow with their depth.
#include "QtPrinters.h"
#include "SmallStack.h"
#include "SmallStackSupport.h"

#include "NetlistFixture.h"

namespace {

// A recursive flattening fitted a 1 MB stack at these depths without a
// sanitizer (under 40 bytes a level at -O2): the depth of its stack is
// measured instead, which does not grow with the chain's (a recursion of
// 16 bytes a level would add 36 KB).
constexpr int chainDepth = 2500;
constexpr int shallowDepth = 250;
// What the reading of the deep chain may take beyond the shallow one's.
constexpr std::size_t stackGrowthBound = 8 * 1024;

QByteArray verilogModule(int i, bool last, const char* parameter)
{
    const QByteArray header = parameter ? QByteArray("#(parameter W = 1) (input [W-1:0] a, output [W-1:0] y)")
                                        : QByteArray("(input a, output y)");
    const QByteArray body = last ? QByteArray(" DSP48 d ();\n assign y = a;\n")
                                 : " m" + QByteArray::number(i + 1) + (parameter ? " #(.W(W))" : "")
                                       + " u (.a(a), .y(y));\n";
    return "module m" + QByteArray::number(i) + ' ' + header + ";\n" + body + "endmodule\n";
}

QByteArray vhdlEntity(int i, bool last, bool component)
{
    const QByteArray name = "m" + QByteArray::number(i);
    const QByteArray next = "m" + QByteArray::number(i + 1);
    const QByteArray ports = "port (a : in std_logic; y : out std_logic)";
    QByteArray text = "library ieee; use ieee.std_logic_1164.all;\nentity " + name + " is " + ports + "; end entity;\n"
                      + "architecture rtl of " + name + " is\n";
    if (!last && component)
        text += " component " + next + " is " + ports + "; end component;\n";
    text += "begin\n";
    if (last)
        text += " y <= a;\n d : RAM256X8 port map (CLK => a);\n";
    else if (component)
        text += " u : " + next + " port map (a => a, y => y);\n";
    else
        text += " u : entity work." + next + " port map (a => a, y => y);\n";
    return text + "end architecture;\n";
}

} // namespace

// Chains of modules as deep as a netlist is long: Verilog in file order and
// leaf first, a parameter passed down through every level, VHDL through
// "entity work." and through components. Each is read and flattened on a
// stack whose deepest use is measured: the top holds the whole chain, the
// leaf's macro block under its full hierarchical name, and the chain ten
// times deeper takes no more stack than a small bound more, well within the
// 1 MB the programs may get.
TEST_F(NetlistTest, DeepChainsAreFlattenedOnASmallStack)
{
    struct Family {
        const char* name;
        const char* file;
    };
    const Family families[] = {{"in order", "chain.v"},     {"leaf first", "reverse.v"},
                               {"parameter", "param.v"},     {"entity work", "entity.vhd"},
                               {"component", "component.vhd"}};
    for (const Family& family : families) {
        const QByteArray kind(family.name);
        std::size_t used[2] = {};
        for (const int depth : {shallowDepth, chainDepth}) {
            QByteArray text;
            for (int i = 0; i <= depth; ++i) {
                const bool last = i == depth;
                if (kind == "in order")
                    text += verilogModule(i, last, nullptr);
                else if (kind == "leaf first")
                    text.prepend(verilogModule(i, last, nullptr));
                else if (kind == "parameter")
                    text += verilogModule(i, last, "W");
                else
                    text += vhdlEntity(i, last, kind == "component");
            }
            const QString file = write(QString::fromLatin1(family.file), text);
            std::unique_ptr<HdlCircuitReader> reader;
            used[depth == chainDepth] = smallstack::deepestUse([&] { reader = read({file}, QStringLiteral("m0")); });
            ASSERT_TRUE(reader && reader->top) << family.name << ", " << depth;
            EXPECT_EQ(reader->log.errorCount, 0) << family.name << ": " << messages(*reader).join('\n').toStdString();
            EXPECT_EQ(reader->top->name, QStringLiteral("m0")) << family.name;
            EXPECT_EQ(names(reader->top->ports), (QStringList{"a", "y"})) << family.name;
            QByteArray leafName = "d";
            for (int i = depth; i > 0; --i)
                leafName.prepend("u.");
            EXPECT_EQ(names(reader->top->macroBlocks), QStringList{QString::fromLatin1(leafName)}) << family.name;
        }
        EXPECT_LT(used[1], used[0] + stackGrowthBound)
            << family.name << ": " << used[0] << " bytes of stack at " << shallowDepth << " levels, " << used[1]
            << " at " << chainDepth;
        EXPECT_LT(used[1], std::size_t(1) << 20) << family.name;
    }

    // A cycle through the whole chain is still named and not entered.
    QByteArray cycle;
    for (int i = 0; i < chainDepth; ++i)
        cycle += "module m" + QByteArray::number(i) + " (input a);\n m"
                 + QByteArray::number((i + 1) % chainDepth) + " u (.a(a));\nendmodule\n";
    const QString file = write(QStringLiteral("cycle.v"), cycle);
    std::unique_ptr<HdlCircuitReader> reader;
    onSmallStack([&] { reader = read({file}, QStringLiteral("m0")); });
    ASSERT_TRUE(reader);
    const QStringList said = messages(*reader);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(QStringLiteral("2 Cyclic module hierarchy: m0 -> m1 -> m2 -> ")));
    EXPECT_TRUE(said.first().endsWith(QStringLiteral(" -> m%1 -> m0.").arg(chainDepth - 1)));
}
