// VHDL entities: port clauses, closing rules, library cells by name and by
// position, instantiations of entities, and the errors of the VHDL pass.
// The structural fixture is analysed by GHDL in its own test.
#include "QtPrinters.h"

#include "NetlistFixture.h"

TEST_F(NetlistTest, VhdlPortClauses)
{
    auto reader = read({write(QStringLiteral("p.vhd"),
                              "entity top is\n"
                              "  generic (W : integer := 8);\n"
                              "  port (a, b : in std_logic_vector(1 downto 0);\n"
                              "        c : in integer;\n"
                              "        d : out integer_vector(0 to 1);\n"
                              "        x : buffer std_logic;\n"
                              "        send_data : out std_logic;\n"
                              "        e : IN STD_LOGIC_VECTOR(W - 1 DOWNTO 0);\n"
                              "        f : inout bit_vector(0 to 1) := \"00\";\n"
                              "        g, h : in integer);\n"
                              "end entity top;\n")},
                       QString());
    ASSERT_EQ(reader->modules.size(), 1);
    const NetlistModule* m = reader->modules.first();
    QStringList ports;
    for (const ModulePort* p : m->ports)
        ports << p->name + QLatin1Char(':') + bounds(p);
    EXPECT_EQ(ports, (QStringList{"a:||1|0||", "b:||1|0||", "c:|||||", "d:31|0|0|1||", "x:|||||", "send_data:|||||",
                                  "e:||8-1|0||", "f:||0|1||", "g:||31|0||", "h:||31|0||"}));
    EXPECT_EQ(m->inputs.size(), 2 + 2 + 1 + 8 + 32 + 32);
    EXPECT_EQ(m->inputs.at(0)->name, QStringLiteral("a[1]"));
    EXPECT_EQ(m->outputs.size(), 64 + 1 + 1);
    EXPECT_EQ(m->outputs.at(0)->name, QStringLiteral("d[0][31]"));
    EXPECT_EQ(names(m->inouts), (QStringList{"f[0]", "f[1]"}));
    // A scalar port's direction record is a copy of the declared one.
    EXPECT_NE(m->findBitPort(QStringLiteral("c")), m->findPort(QStringLiteral("c")));
    EXPECT_EQ(reader->log.entries.size(), 0) << messages(*reader).join('\n').toStdString();
}

TEST_F(NetlistTest, VhdlStructuralNetlist)
{
    const QString file = testDataPath("/data/structural.vhd");
    auto reader = read({file});
    ASSERT_EQ(reader->modules.size(), 2);
    const NetlistModule* stage = reader->modules.at(0);
    const NetlistModule* top = reader->top;
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, QStringLiteral("Chip"));
    EXPECT_EQ(names(stage->inputs), (QStringList{"d_in[1]", "d_in[0]"}));
    EXPECT_EQ(names(stage->outputs), (QStringList{"d_out[0]", "d_out[1]"}));
    EXPECT_EQ(names(top->inputs), (QStringList{"clk", "send_data[1]", "send_data[0]"}));
    EXPECT_EQ(names(top->outputs), (QStringList{"vendor_id[0]", "vendor_id[1]", "spare"}));
    EXPECT_EQ(names(top->inouts), (QStringList{"pad_io"}));
    EXPECT_EQ(names(top->wires), (QStringList{"clk_i", "identity_sel", "data_i", "data_o"}));

    auto io = [&](const char* port) {
        const ModulePort* p = top->findBitPort(QString::fromUtf8(port));
        return p && p->instance ? p->instance->name + QLatin1Char(':') + p->instance->type : QString();
    };
    EXPECT_EQ(io("clk"), QStringLiteral("u_clk:IBUF"));
    EXPECT_EQ(io("send_data[1]"), QStringLiteral("u_d1:IBUF"));
    EXPECT_EQ(io("send_data[0]"), QStringLiteral("u_d0:IBUF"));
    EXPECT_EQ(io("vendor_id[0]"), QStringLiteral("u_v0:OBUF"));
    EXPECT_EQ(io("vendor_id[1]"), QStringLiteral("u_v1:OBUF"));
    EXPECT_EQ(io("pad_io"), QStringLiteral("u_io:IOBUF"));
    EXPECT_EQ(io("spare"), QString());
    EXPECT_EQ(names(top->macroBlocks), QStringList{"u_ram"});

    ASSERT_EQ(top->childInstances.size(), 1);
    const ModuleInstantiation inst = top->childInstances.first();
    EXPECT_EQ(inst.instanceName, QStringLiteral("u_stage"));
    const QList<QPair<QString, QString>> expected = {{"d_in[1]", "data_i[1]"}, {"d_in[0]", "data_i[0]"},
                                                     {"d_out[0]", "data_o[1]"}, {"d_out[1]", "data_o[0]"}};
    EXPECT_EQ(inst.connections, expected);
    EXPECT_EQ(reader->log.entries.size(), 0) << messages(*reader).join('\n').toStdString();
}

TEST_F(NetlistTest, VhdlUnitsCloseAndOpenByTheirWords)
{
    // The architecture comes first, the entity in a later file; "END TOP"
    // closes; "type ... of" switches nothing.
    const QString arch = write(QStringLiteral("arch.vhd"),
                               "architecture rtl of top is\n type t is array (0 to 3) of std_logic;\n"
                               " signal identity_sel : std_logic;\nbegin\n"
                               " m1 : RAM256X8 port map (CLK => identity_sel);\nend rtl;\n");
    const QString entity = write(QStringLiteral("ent.vhd"), "ENTITY top IS PORT (a : IN std_logic); END TOP;\n"
                                                           "entity e2 is end;\n");
    auto reader = read({arch, entity});
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    EXPECT_EQ(listed, (QStringList{"top", "e2"}));
    EXPECT_EQ(names(reader->modules.first()->macroBlocks), QStringList{"m1"});
    EXPECT_EQ(names(reader->modules.first()->ports), QStringList{"a"});

    HdlCircuitReader lister(&chip, library, &data);
    lister.readFile(entity);
    EXPECT_EQ(lister.modules.size(), 2);
}

TEST_F(NetlistTest, VhdlPassErrors)
{
    const QString good = write(QStringLiteral("good.vhd"), "entity g is end g;\n");
    const QString noName = write(QStringLiteral("noname.vhd"), "entity n is end n;\narchitecture rtl of is\nbegin end;\nentity lost is end lost;\n");
    const QString missing = dir.filePath(QStringLiteral("missing.vhd"));
    const QString later = write(QStringLiteral("later.vhd"), "entity later is end later;\n");
    auto reader = read({good, noName, missing, later});
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    EXPECT_EQ(listed, (QStringList{"g", "n"}));
    EXPECT_EQ(messages(*reader), (QStringList{QStringLiteral("2 %1: No name provided.").arg(noName),
                                              QStringLiteral("2 File doesn't exist: %1").arg(missing)}));
    // A folder where a file belongs.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.vhd")));
    auto folder = read({dir.filePath(QStringLiteral("folder.vhd"))});
    EXPECT_EQ(folder->log.errorCount, 1);
}

TEST_F(NetlistTest, VhdlInstantiationErrors)
{
    auto reader = read({write(QStringLiteral("h.vhd"),
                              "entity sub is port (i : in bit; o : out bit); end sub;\n"
                              "entity top is port (p : in bit; q : out bit); end top;\n"
                              "architecture a of top is begin\n"
                              " u1 : sub port map (p, q, p);\n"
                              " u2 : sub port map (i => p, q);\n"
                              " u3 : sub port map (i => nope, o => q);\n"
                              "end a;\n")});
    EXPECT_EQ(messages(*reader),
              (QStringList{"2 h.vhd: Module 'top': Instance 'u1': The size of ports (#) doesn't match the size of signal (#).",
                           "2 h.vhd: Module 'top': Instance 'u2': Mixed connection types",
                           "2 h.vhd: Module 'top': Instance 'u3': Can't find signal 'nope'."}));
}
