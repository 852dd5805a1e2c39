// Parameter (generic) values given by instances: each instance with its own
// values gets a copy of its module read with them, so ports, nets and the
// children below have the instance's widths; values that cannot be used
// are warnings that keep the module's own values. VHDL generics, constants,
// packages and types.
#include "QtPrinters.h"

#include "NetlistFixture.h"

namespace {

// The instantiation `name` of `parent` and the module record it stands for.
QPair<const NetlistModule*, ModuleInstantiation> instance(const NetlistModule* parent, const QString& name)
{
    // Both halves of the entry are returned, the key (the module read for the instance) and the
    // value (its connections), hence the iterator. One module can stand under several entries, as
    // u1 and u2 do in CopiesAreSharedAndCarryTheirChildren, so the search goes by instanceName and
    // takes the first match.
    for (auto it = parent->childInstances.cbegin(); it != parent->childInstances.cend(); ++it)
        if (it.value().instanceName == name)
            return {it.key(), it.value()};
    // An unknown instance gives a null module and an empty record. width() accepts that null; a
    // caller that dereferences .first itself needs the instance to exist.
    return {nullptr, {}};
}

// Gives a port's width by counting its single-bit records, so it measures what the reader really
// split up and not the declared bounds. A scalar counts as 1, a port whose bounds gave no bits as
// 0, and so does an unknown name.
int width(const NetlistModule* module, const char* port)
{
    // -1 can be no real width, so a missing instance fails the comparison instead of passing for a
    // port without bits.
    if (!module)
        return -1;
    int bits = 0;
    const QString name = QString::fromUtf8(port);
    // All three direction lists are searched because the caller gives no direction. A bit matches
    // by the exact name (a scalar) or by the name followed by '[', which keeps "a" from also
    // counting the bits of "a2".
    for (const QList<ModulePort*>* list : {&module->inputs, &module->outputs, &module->inouts})
        for (const ModulePort* bit : *list)
            if (bit->name == name || bit->name.startsWith(name + QLatin1Char('[')))
                ++bits;
    return bits;
}

} // namespace

TEST_F(NetlistTest, ParameterValuesSizeTheirInstances)
{
    // sub's a is W bits wide; each row instantiates it once in its own top.
    const QByteArray sub = "module sub #(parameter W = 2, D = 1) (input [W-1:0] a, output [D:0] q);\n"
                           " localparam L = W * 2;\nendmodule\n";
    // Each body names its instance u, because the checks look it up by that name. The slice of x
    // in a body has as many bits as the port should get, so the connection count can be checked
    // against the same width.
    struct Case {
        const char* body; // in top, which has wire [7:0] x and parameter P = 3
        int width;        // of u's port a
        const char* message;
    };
    // The rows give W by name, by position and by defparam, then values that cannot be used. P + 2
    // is worked out in top, where P is 3, so W is 5. When #(.W(7)) and a defparam of 4 meet, the
    // defparam wins. L is a localparam and cannot be set from outside, so it is reported like the
    // unknown V.
    const Case cases[] = {
        {"sub #(.W(4)) u (.a(x[3:0]));", 4, ""},
        {"sub #(4) u (.a(x[3:0]));", 4, ""},
        {"sub #4 u (.a(x[3:0]));", 4, ""},
        {"sub #(.W(P + 2)) u (.a(x[4:0]));", 5, ""},
        {"sub #(.W(4'd6)) u (.a(x[5:0]));", 6, ""},
        {"sub #(.W($clog2(64))) u (.a(x[5:0]));", 6, ""},
        {"sub u (.a(x[2:0])); defparam u.W = P;", 3, ""},
        {"sub #(.W(7)) u (.a(x[3:0])); defparam u.W = 4;", 4, ""},
        {"sub #(.W(2)) u (.a(x[1:0]));", 2, ""},
        {"sub #(.W($bits(x))) u (.a(x[1:0]));", 2,
         "1 m.v: Module 'top': Instance 'u': The value '$bits(x)' of parameter 'W' cannot be evaluated; the module's own value is kept."},
        {"sub #(.V(4)) u (.a(x[1:0]));", 2,
         "1 m.v: Module 'top': Instance 'u': Module 'sub' has no parameter 'V'; the value is not used."},
        {"sub #(.L(4)) u (.a(x[1:0]));", 2,
         "1 m.v: Module 'top': Instance 'u': Module 'sub' has no parameter 'L'; the value is not used."},
        {"sub #(2, 1, 9) u (.a(x[1:0]));", 2,
         "1 m.v: Module 'top': Instance 'u': Module 'sub' has no parameter in position 3; the value '9' is not used."},
        {"sub u (.a(x[1:0])); defparam u.v.W = 4;", 2,
         "1 m.v: Module 'top': The defparam of 'u.v.W' reaches below instance 'u'; it is not applied."},
    };
    for (const Case& c : cases) {
        // sub stands first in the text and top is asked for by name, so the choice of the top
        // plays no part in these rows.
        auto reader = readVerilog(sub + "module top; wire [7:0] x; parameter P = 3;\n " + c.body + "\nendmodule\n",
                                  QStringLiteral("top"));
        ASSERT_TRUE(reader->top) << c.body;
        const auto made = instance(reader->top, QStringLiteral("u"));
        EXPECT_EQ(width(made.first, "a"), c.width) << c.body;
        // A copy keeps the name of its module, so the name alone cannot tell the two apart; the
        // pointer checks below do that.
        EXPECT_EQ(made.first->name, QStringLiteral("sub")) << c.body;
        // Connections are kept bit by bit: a port of 4 bits joined to x[3:0] gives 4 pairs.
        EXPECT_EQ(made.second.connections.size(), c.width) << c.body;
        // An empty message stands for an empty list, so a row that should be silent fails on any
        // message, not just on an unexpected text.
        const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList();
        EXPECT_EQ(messages(*reader), expected) << c.body;
        // A copy only where the values differ from the module's own.
        const NetlistModule* written = reader->findModuleByName(QStringLiteral("sub"));
        // Width 2 can stand for "the module's own values" since W is 2 by default and no row gives
        // D anything but its default 1. That is why #(.W(2)) and #(2, 1, 9) also get the written
        // module itself. A new row that changes D but leaves W at 2 would break this shortcut.
        EXPECT_EQ(made.first == written, c.width == 2) << c.body;
        // variantOf leads from a copy back to the module it was made from, and is null on the
        // written module.
        EXPECT_EQ(made.first->variantOf, c.width == 2 ? nullptr : written) << c.body;
    }
}

TEST_F(NetlistTest, CopiesAreSharedAndCarryTheirChildren)
{
    // top -> mid (W 4 twice, W 3 once, W 2 as written) -> leaf (N = W), and
    // an input buffer on leaf's top bit, which moves with the width.
    auto reader = readVerilog("module leaf #(parameter N = 1) (input [N-1:0] p);\n"
                              " IBUF b (.I(p[N-1]), .O()); RAM256X8 ram ();\nendmodule\n"
                              "module mid #(parameter W = 2) (input [W-1:0] a);\n"
                              " leaf #(.N(W)) l (.p(a));\nendmodule\n"
                              "module top (input [3:0] x, input [3:0] y, input [2:0] z, input [1:0] v);\n"
                              " mid #(.W(4)) u1 (.a(x)); mid #(4) u2 (.a(y)); mid #(.W(3)) u3 (.a(z)); mid u4 (.a(v));\n"
                              "endmodule\n");
    const NetlistModule* top = reader->top;
    ASSERT_TRUE(top);
    // No top was asked for. leaf and mid are both instantiated by another module, which leaves top
    // as the one that nothing instantiates.
    EXPECT_EQ(top->name, QStringLiteral("top"));
    EXPECT_EQ(reader->log.entries.size(), 0) << messages(*reader).join('\n').toStdString();
    const NetlistModule* u1 = instance(top, QStringLiteral("u1")).first;
    // Comparing pointers proves the sharing: .W(4) by name and 4 by position come to the same
    // value, so both instances use one copy, while u3 with W = 3 has its own.
    EXPECT_EQ(u1, instance(top, QStringLiteral("u2")).first);
    EXPECT_NE(u1, instance(top, QStringLiteral("u3")).first);
    // u4 gives no values and so stands for mid as written, with W = 2.
    EXPECT_EQ(instance(top, QStringLiteral("u4")).first, reader->findModuleByName(QStringLiteral("mid")));
    // The search starts in the copy of mid, not in mid as written. There W is 4, so leaf is read
    // with N = 4 and p gets 4 bits; below u3 the same path gives 3.
    EXPECT_EQ(width(instance(u1, QStringLiteral("l")).first, "p"), 4);
    EXPECT_EQ(width(instance(instance(top, QStringLiteral("u3")).first, QStringLiteral("l")).first, "p"), 3);
    // Copies are not listed: the modules as written are.
    QStringList listed;
    // Copies carry the names of their modules, so a listed copy would show up here as a second
    // "mid" or "leaf".
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    EXPECT_EQ(listed, (QStringList{"leaf", "mid", "top"}));

    // Names the buffer tied to one bit of a top port, with its path through the hierarchy. The
    // empty string stands both for a bit without a buffer and for a bit that does not exist.
    auto io = [&](const char* port) {
        const ModulePort* p = top->findBitPort(QString::fromUtf8(port));
        return p && p->instance ? p->instance->name : QString();
    };
    // The buffer sits on p[N-1]. Below u1, N is 4, so p[3] leads through a[3] to x[3]; below u3, N
    // is 3 and it ends at z[2]; below u4, N is 2 and it ends at v[1].
    EXPECT_EQ(io("x[3]"), QStringLiteral("u1.l.b"));
    EXPECT_EQ(io("y[3]"), QStringLiteral("u2.l.b"));
    EXPECT_EQ(io("z[2]"), QStringLiteral("u3.l.b"));
    EXPECT_EQ(io("v[1]"), QStringLiteral("u4.l.b"));
    EXPECT_EQ(io("x[2]"), QString());
    QStringList blocks = names(top->macroBlocks);
    // Sorted first, so that the test does not depend on the order in which the instances are
    // walked.
    std::sort(blocks.begin(), blocks.end());
    // u1 and u2 share one copy of mid, yet each has its own block in top: blocks are made per
    // instance path, not per module record.
    EXPECT_EQ(blocks, (QStringList{"u1.l.ram", "u2.l.ram", "u3.l.ram", "u4.l.ram"}));
}

TEST_F(NetlistTest, ParameterizedTopIsChosenAndEndlessCopiesEnd)
{
    // Only copies of sub are instantiated: sub is still no top.
    auto chosen = readVerilog("module sub #(parameter W = 1) (input [W-1:0] a); endmodule\n"
                              "module top (input [1:0] x); sub #(2) u (.a(x)); endmodule\n");
    ASSERT_TRUE(chosen->top);
    EXPECT_EQ(chosen->top->name, QStringLiteral("top"));

    // A module that instantiates itself with ever new values.
    auto endless = readVerilog("module r #(parameter N = 1) (input a); r #(.N(N + 1)) u (.a(a)); endmodule\n",
                               QStringLiteral("r"));
    // Stopping at the limit does not lose the module: r is still there as the top.
    ASSERT_TRUE(endless->top);
    // Each level asks for N one higher than the last, so no earlier copy fits and sharing cannot
    // end the chain. With one child per level the depth of 64 is reached long before 4096 copies.
    // The check is for containment, so further messages do not fail it.
    EXPECT_TRUE(messages(*endless).contains(
        "2 m.v: Module 'r': Instance 'u': Module 'r' is given new parameter values more than 64 levels deep or in "
        "more than 4096 copies; the instance is not read with them."))
        << messages(*endless).join('\n').toStdString();
    EXPECT_GT(endless->log.errorCount, 0);
}

TEST_F(NetlistTest, VhdlGenericMapsConstantsAndTypes)
{
    // W_C = 3 makes word_t 3 bits wide (2 downto 0) and PAT_C 4 bits (3 downto 0). The component
    // is declared but instantiated nowhere, and must cause no message.
    const QString package = write(QStringLiteral("pkg.vhd"),
                                  "package pkg is\n"
                                  "  constant W_C : natural := 3;\n"
                                  "  constant ON_C : std_logic := '1';\n"
                                  "  constant PAT_C : std_logic_vector(W_C downto 0) := x\"9\";\n"
                                  "  subtype word_t is std_logic_vector(W_C - 1 downto 0);\n"
                                  "  component unused is generic (N : integer := 2);\n"
                                  "    port (d : in std_logic_vector(N - 1 downto 0)); end component;\n"
                                  "end package;\n");
    // M has no default, so each instance has to give it. u0 goes through the component declaration
    // with named generics, u1 names the entity directly and gives its generics by position, u2
    // names the entity with named generics.
    const QString design = write(QStringLiteral("g.vhd"),
                                 "entity reg is\n"
                                 "  generic (N : positive := 2; M : natural);\n"
                                 "  port (en : in std_logic; d : in std_logic_vector(N - 1 downto 0);\n"
                                 "        k : in std_logic_vector(M downto 0); q : out std_logic_vector(N - 1 downto 0));\n"
                                 "end entity;\n"
                                 "architecture rtl of reg is begin end architecture;\n"
                                 "use work.pkg.all;\n"
                                 "entity top is port (i : in word_t; o : out std_logic_vector(5 downto 0)); end entity;\n"
                                 "architecture rtl of top is\n"
                                 "  constant LOCAL_C : std_logic_vector(1 downto 0) := \"10\";\n"
                                 "  type pair_t is array (1 downto 0) of std_logic;\n"
                                 "  signal s : word_t;\n"
                                 "  signal t : pair_t;\n"
                                 "  component reg is generic (N : positive := 2; M : natural);\n"
                                 "    port (en : in std_logic; d : in std_logic_vector(N - 1 downto 0);\n"
                                 "          k : in std_logic_vector(M downto 0); q : out std_logic_vector(N - 1 downto 0));\n"
                                 "  end component;\n"
                                 "begin\n"
                                 "  u0 : reg generic map (N => W_C, M => 1) port map (en => ON_C, d => i, k => LOCAL_C, q => o(2 downto 0));\n"
                                 "  u1 : entity work.reg generic map (2, 0) port map (en => '0', d => t, k => (others => '1'), q => o(4 downto 3));\n"
                                 "  u2 : entity work.reg generic map (N => 4, M => 3) port map (en => ON_C, d => s(2 downto 0) & '0', k => PAT_C, q => open);\n"
                                 "end architecture;\n");
    // VHDL wants a package analysed before the units that use it, and the file list keeps that
    // order.
    auto reader = read({package, design}, QStringLiteral("top"));
    const NetlistModule* top = reader->top;
    ASSERT_TRUE(top);
    EXPECT_EQ(messages(*reader), QStringList());
    EXPECT_EQ(width(top, "i"), 3);
    const auto u0 = instance(top, QStringLiteral("u0"));
    const auto u1 = instance(top, QStringLiteral("u1"));
    // u0 has N = W_C = 3 and M = 1, so d is 2 downto 0 and k is 1 downto 0. u1 takes 2 and 0 by
    // position, which leaves k a single bit, 0 downto 0.
    EXPECT_EQ(width(u0.first, "d"), 3);
    EXPECT_EQ(width(u0.first, "k"), 2);
    EXPECT_EQ(width(u1.first, "d"), 2);
    EXPECT_EQ(width(u1.first, "k"), 1);
    const auto u2 = instance(top, QStringLiteral("u2"));
    EXPECT_EQ(width(u2.first, "k"), 4);
    // Constants end up as supply nets, '1' as VDD and '0' as GND. LOCAL_C is "10", so its left bit
    // ties k[1] to VDD and its right bit ties k[0] to GND.
    const QList<QPair<QString, QString>> u0Pairs = {
        {"en", "VDD"},      {"d[2]", "i[2]"}, {"d[1]", "i[1]"}, {"d[0]", "i[0]"}, {"k[1]", "VDD"},
        {"k[0]", "GND"},    {"q[2]", "o[2]"}, {"q[1]", "o[1]"}, {"q[0]", "o[0]"}};
    EXPECT_EQ(u0.second.connections, u0Pairs);
    // (others => '1') takes its length from the port, here one bit. The slice o(4 downto 3) is
    // matched from the left, so q[1] meets o[4].
    const QList<QPair<QString, QString>> u1Pairs = {
        {"en", "GND"}, {"d[1]", "t[1]"}, {"d[0]", "t[0]"}, {"k[0]", "VDD"}, {"q[1]", "o[4]"}, {"q[0]", "o[3]"}};
    EXPECT_EQ(u1.second.connections, u1Pairs);
    // A concatenation, a package constant in hexadecimal, an open output.
    const QList<QPair<QString, QString>> u2Pairs = {
        {"en", "VDD"},   {"d[3]", "s[2]"}, {"d[2]", "s[1]"}, {"d[1]", "s[0]"}, {"d[0]", "GND"},
        {"k[3]", "VDD"}, {"k[2]", "GND"},  {"k[1]", "GND"},  {"k[0]", "VDD"}};
    // s(2 downto 0) & '0' fills d from the left and leaves GND for d[0]. x"9" is 1001, which gives
    // VDD, GND, GND, VDD. The open q adds no pairs at all.
    EXPECT_EQ(u2.second.connections, u2Pairs);
}

TEST_F(NetlistTest, VhdlGenericsWithoutDefaultWarnOnlyWhereUnset)
{
    // Put in front of both designs below, so the port's bound stands on the same text and fails or
    // works just through the value of N.
    const QByteArray entity = "entity reg is generic (N : positive);\n"
                              "  port (d : in std_logic_vector(N - 1 downto 0)); end entity;\n";
    // Every instance gives N: no warning, the ports have N bits.
    auto given = read({write(QStringLiteral("a.vhd"),
                             entity + "entity top is port (x : in std_logic_vector(1 downto 0)); end entity;\n"
                                      "architecture rtl of top is begin\n"
                                      "  u : entity work.reg generic map (N => 2) port map (d => x);\nend architecture;\n")},
                      QStringLiteral("top"));
    EXPECT_EQ(messages(*given), QStringList());
    EXPECT_EQ(instance(given->top, QStringLiteral("u")).second.connections.size(), 2);

    // An instance without a value for N, and the entity as the top: the
    // port's bound is said once.
    const QString warning = QStringLiteral("1 b.vhd: Module 'reg': Port 'd': The bound 'N-1' cannot be evaluated; the port has no bits.");
    auto unset = read({write(QStringLiteral("b.vhd"),
                             entity + "entity top is port (x : in std_logic); end entity;\n"
                                      "architecture rtl of top is begin\n"
                                      "  u : entity work.reg port map (d => x);\n"
                                      "  v : entity work.reg port map (d => x);\nend architecture;\n")},
                      QStringLiteral("top"));
    // The filter keeps the messages about bounds, so others about the same instances do not
    // disturb the count. u and v both lack N, yet the warning must come once, not once per
    // instance.
    EXPECT_EQ(messages(*unset).filter(QStringLiteral("bound")), QStringList{warning});
    // The same file name is written again with the entity alone, so the expected text, which names
    // b.vhd, fits here too.
    auto asTop = read({write(QStringLiteral("b.vhd"), entity)}, QStringLiteral("reg"));
    EXPECT_EQ(messages(*asTop), QStringList{warning});
}

TEST_F(NetlistTest, VhdlIntegerPortsTakeTheBitsOfTheirRange)
{
    // The widths GHDL's synthesis gives the same ports; a lone "x : in
    // integer" (four tokens) stays the one bit it always was.
    auto reader = read({write(QStringLiteral("i.vhd"),
                              "entity ints is generic (W : natural := 15);\n"
                              "  port (a, a2 : in natural; b, b2 : in positive; c, c2 : in integer; s : in natural;\n"
                              "        d : in integer range -4 to 3; e : in integer range 5 downto 1;\n"
                              "        f : out natural range 0 to 0; g : in integer range 0 to W);\n"
                              "end entity;\n")});
    ASSERT_EQ(reader->modules.size(), 1);
    const NetlistModule* m = reader->modules.first();
    // natural and positive end at 2^31 - 1 and need 31 bits, integer needs 32. -4 to 3 fits 3 bits
    // in two's complement, 5 downto 1 needs 3 bits for the 5, 0 to 0 still takes one bit, and 0 to
    // W with W = 15 takes 4.
    const QList<QPair<const char*, int>> widths = {{"a", 31}, {"b2", 31}, {"c", 32}, {"s", 1}, {"d", 3},
                                                   {"e", 3},  {"f", 1},  {"g", 4}};
    for (const auto& port : widths)
        EXPECT_EQ(width(m, port.first), port.second) << port.first;
    EXPECT_EQ(messages(*reader), QStringList());
}
