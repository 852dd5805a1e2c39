// VHDL entities: port clauses, closing rules, library cells by name and by
// position, instantiations of entities, and the errors of the VHDL pass.
// The structural fixture is analysed by GHDL in its own test.
#include "QtPrinters.h"

#include "NetlistFixture.h"

TEST_F(NetlistTest, VhdlPortClauses)
{
    // send_data has "end" inside its name and must not close the entity. The keywords of e are in
    // capitals, which VHDL treats like small ones, and the initial value of f must not be taken as
    // part of its type.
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
    // The index range of a VHDL array goes into the second pair and the range of its elements into
    // the first: integer_vector(0 to 1) gives 31|0 for the integer and 0|1 for the index. A single
    // "c : in integer" keeps no bounds, while the two names g, h get the full 32 bits.
    EXPECT_EQ(ports, (QStringList{"a:||1|0||", "b:||1|0||", "c:|||||", "d:31|0|0|1||", "x:|||||", "send_data:|||||",
                                  "e:||8-1|0||", "f:||0|1||", "g:||31|0||", "h:||31|0||"}));
    // In the order of the ports: a, b, c, e with W = 8, g and h.
    EXPECT_EQ(m->inputs.size(), 2 + 2 + 1 + 8 + 32 + 32);
    EXPECT_EQ(m->inputs.at(0)->name, QStringLiteral("a[1]"));
    // Two integers of 32 bits for d, then x and send_data; a buffer port counts as an output.
    EXPECT_EQ(m->outputs.size(), 64 + 1 + 1);
    // The array index stands before the bit of the element, and both start at their left bounds.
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
    // Modules keep the order of the file, so the entity that is instantiated comes before the one
    // that uses it.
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

    // Gives the buffer at a bit as "name:type", so one comparison checks both; a bit without a
    // buffer gives the empty string.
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
    // A port without a buffer must stay without one, even though its neighbours have theirs.
    EXPECT_EQ(io("spare"), QString());
    EXPECT_EQ(names(top->macroBlocks), QStringList{"u_ram"});

    ASSERT_EQ(top->childInstances.size(), 1);
    const ModuleInstantiation inst = top->childInstances.first();
    EXPECT_EQ(inst.instanceName, QStringLiteral("u_stage"));
    // Bits are joined by their place from the left, not by equal numbers. d_out runs upwards and
    // data_o downwards, so d_out[0] meets data_o[1].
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
    // The two entities close in different ways, one by its own name in capitals and one by a bare
    // "end".
    const QString entity = write(QStringLiteral("ent.vhd"), "ENTITY top IS PORT (a : IN std_logic); END TOP;\n"
                                                           "entity e2 is end;\n");
    // The architecture is given before its entity, so its contents must be kept until the entity
    // is known. Its signal identity_sel holds the word "entity" and must not open a unit.
    auto reader = read({arch, entity});
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    EXPECT_EQ(listed, (QStringList{"top", "e2"}));
    // Shows that the architecture found its entity in the later file: m1 is written in arch.vhd
    // but belongs to top.
    EXPECT_EQ(names(reader->modules.first()->macroBlocks), QStringList{"m1"});
    EXPECT_EQ(names(reader->modules.first()->ports), QStringList{"a"});

    HdlCircuitReader lister(&chip, library, &data);
    // The lister works on a single file and must find the same unit ends as the full read.
    lister.readFile(entity);
    EXPECT_EQ(lister.modules.size(), 2);
}

TEST_F(NetlistTest, VhdlPassErrors)
{
    const QString good = write(QStringLiteral("good.vhd"), "entity g is end g;\n");
    // The architecture does not say which entity it belongs to. n before it is complete; lost
    // after it shows what happens to the rest of the file.
    const QString noName = write(QStringLiteral("noname.vhd"), "entity n is end n;\narchitecture rtl of is\nbegin end;\nentity lost is end lost;\n");
    // This path is never written, so opening it must fail.
    const QString missing = dir.filePath(QStringLiteral("missing.vhd"));
    const QString later = write(QStringLiteral("later.vhd"), "entity later is end later;\n");
    auto reader = read({good, noName, missing, later});
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    // An error inside a file ends that file, so lost is not read, but the next file is still
    // tried. A file that does not exist ends the whole pass, so later is not read either. What was
    // complete before, g and n, is kept.
    EXPECT_EQ(listed, (QStringList{"g", "n"}));
    EXPECT_EQ(messages(*reader), (QStringList{QStringLiteral("2 %1: No name provided.").arg(noName),
                                              QStringLiteral("2 File doesn't exist: %1").arg(missing)}));
    // A folder where a file belongs.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.vhd")));
    auto folder = read({dir.filePath(QStringLiteral("folder.vhd"))});
    // A folder exists but cannot be read as a file, so a test for existence alone would not catch
    // it.
    EXPECT_EQ(folder->log.errorCount, 1);
}

TEST_F(NetlistTest, VhdlInstantiationErrors)
{
    // u1 gives three signals for two ports. u2 goes on by position after a named pair, which VHDL
    // does not allow. u3 is well formed but names a signal that is declared nowhere.
    auto reader = read({write(QStringLiteral("h.vhd"),
                              "entity sub is port (i : in bit; o : out bit); end sub;\n"
                              "entity top is port (p : in bit; q : out bit); end top;\n"
                              "architecture a of top is begin\n"
                              " u1 : sub port map (p, q, p);\n"
                              " u2 : sub port map (i => p, q);\n"
                              " u3 : sub port map (i => nope, o => q);\n"
                              "end a;\n")});
    // One error per instance, in the order of the source: a bad instance does not keep the
    // following ones from being checked.
    EXPECT_EQ(messages(*reader),
              (QStringList{"2 h.vhd: Module 'top': Instance 'u1': The size of ports (#) doesn't match the size of signal (#).",
                           "2 h.vhd: Module 'top': Instance 'u2': Mixed connection types",
                           "2 h.vhd: Module 'top': Instance 'u3': Can't find signal 'nope'."}));
}

// Extended identifiers are one name each, as VHDL spells them, and compare
// case-sensitively; basic names compare in any letter case. GHDL's own
// names for them are checked in core_hdlnetlist_ghdl_cases.
TEST_F(NetlistTest, VhdlExtendedIdentifiersAreNames)
{
    const QString path = write(QStringLiteral("abc.vhd"),
                               "entity \\abc\\ is port (\\p1\\ : in std_logic; \\p 2\\ : out std_logic; "
                               "q3 : out std_logic); end entity;\n"
                               "entity \\Abc\\ is port (\\my in\\, \\Q\\, \\q\\ : in bit); end \\Abc\\;\n"
                               "entity Basic is port (CLK : in bit; \\pad 1\\ : in bit; \\x\\\\y\\ : out bit); end BASIC;\n"
                               "architecture rtl of BASIC is\n"
                               "  signal \\s 1\\ : bit;\n"
                               "begin\n"
                               "  \\u 1\\ : IBUF port map (I => \\pad 1\\, O => \\s 1\\);\n"
                               "  \\m 1\\ : RAM256X8 port map (CLK => clk);\n"
                               "end architecture;\n");
    auto reader = read({path}, QStringLiteral("\\abc\\"));
    EXPECT_EQ(reader->log.errorCount, 0) << messages(*reader).join('\n').toStdString();
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    EXPECT_EQ(listed, (QStringList{"\\abc\\", "\\Abc\\", "Basic"}));
    ASSERT_TRUE(reader->top);
    EXPECT_EQ(reader->top->name, QStringLiteral("\\abc\\"));
    // The backslashes stay part of a stored name, unlike those of Verilog's escaped names, and a
    // blank inside such a name does not split it.
    EXPECT_EQ(names(reader->top->ports), (QStringList{"\\p1\\", "\\p 2\\", "q3"}));
    EXPECT_EQ(names(reader->top->inputs), QStringList{"\\p1\\"});
    EXPECT_EQ(names(reader->top->outputs), (QStringList{"\\p 2\\", "q3"}));
    EXPECT_EQ(names(reader->modules.at(1)->ports), (QStringList{"\\my in\\", "\\Q\\", "\\q\\"}));
    // "abc" is a basic name, another one than \abc\.
    EXPECT_FALSE(reader->findModuleByName(QStringLiteral("abc")));

    const NetlistModule* basic = reader->modules.at(2);
    EXPECT_EQ(names(basic->ports), (QStringList{"CLK", "\\pad 1\\", "\\x\\\\y\\"}));
    const ModulePort* pad = basic->findBitPort(QStringLiteral("\\pad 1\\"));
    ASSERT_TRUE(pad);
    ASSERT_TRUE(pad->instance);
    EXPECT_EQ(pad->instance->name, QStringLiteral("\\u 1\\"));
    EXPECT_EQ(names(basic->macroBlocks), QStringList{"\\m 1\\"});

    HdlCircuitReader lister(&chip, library, &data);
    lister.readFile(path);
    QStringList scanned;
    for (const NetlistModule* m : lister.modules)
        scanned << m->name;
    // Both ways of reading must agree on names and order, whatever the spelling.
    EXPECT_EQ(scanned, listed);

    // An extended name's end is case-sensitive: \ABC\ does not end \abc\.
    auto unclosed = read({write(QStringLiteral("case.vhd"), "entity \\abc\\ is port (a : in bit); end \\ABC\\;\n")});
    // An entity whose end is not found is dropped, not kept half read.
    EXPECT_TRUE(unclosed->modules.isEmpty());
    EXPECT_EQ(messages(*unclosed),
              QStringList{QStringLiteral("2 %1:1: Entity '\\abc\\' has no end: the file ends inside it; it is not read.")
                              .arg(dir.filePath(QStringLiteral("case.vhd")))});
}

// The top named as VHDL names compare (GHDL's "-e TOP" elaborates "top"),
// a Verilog module as written.
TEST_F(NetlistTest, TopNamedByEachLanguagesRule)
{
    const QString vhdl = write(QStringLiteral("tops.vhd"),
                               "entity Basic is port (a : in bit); end entity;\n"
                               "entity \\Ext\\ is port (b : in bit); end entity;\n");
    const QString verilog = write(QStringLiteral("tops.v"), "module Vtop(input c); endmodule\n");
    const struct {
        const char* asked;
        const char* found;   // empty: another module is taken, the named one is missing
    } cases[] = {
        {"Basic", "Basic"}, {"BASIC", "Basic"}, {"basic", "Basic"},
        {"\\Ext\\", "\\Ext\\"}, {"\\EXT\\", ""}, {"Ext", ""},
        {"Vtop", "Vtop"}, {"VTOP", ""},
    };
    for (const auto& c : cases) {
        auto reader = read({vhdl, verilog}, QString::fromUtf8(c.asked));
        // A top is there even when the name fits nothing, so a set pointer does not prove that the
        // wanted module was found; names() has to tell.
        ASSERT_TRUE(reader->top) << c.asked;
        const bool named = HdlCircuitReader::names(reader->top, QString::fromUtf8(c.asked));
        if (*c.found) {
            EXPECT_TRUE(named) << c.asked;
            // The result carries the declared spelling, not the one asked for: BASIC finds a
            // module named Basic.
            EXPECT_EQ(reader->top->name, QString::fromUtf8(c.found)) << c.asked;
        } else {
            EXPECT_FALSE(named) << c.asked << " took " << reader->top->name.toStdString();
        }
    }
}

// A file that ends inside a unit, a list or a statement is refused with the
// line where that starts (the innermost one); GHDL refuses each of these.
TEST_F(NetlistTest, VhdlFileCutShort)
{
    const QByteArray entity = "entity top is port (a : in bit; b : out bit); end entity;\n";
    struct Case {
        const char* name;
        QByteArray text;
        const char* message; // %1 the file; empty for a clean read
    };
    const QList<Case> cases = {
        {"whole", entity + "architecture rtl of top is\nbegin\n  b <= a;\nend architecture;\n", ""},
        {"in the port list", "entity top is\n  port (a : in bit;\n        b : out",
         "%1:2: The list 'port (' of 'top' has no closing ')': the file ends inside it."},
        {"after the port list", "entity top is\n  port (a : in bit);\n",
         "%1:1: Entity 'top' has no end: the file ends inside it; it is not read."},
        {"in the generic list", "entity top is\n  generic (W : integer :=",
         "%1:2: The list 'generic (' of 'top' has no closing ')': the file ends inside it."},
        {"at 'architecture rtl of'", entity + "architecture rtl of", "%1: No name provided."},
        {"in the architecture header", entity + "architecture rtl of top",
         "%1:2: Architecture 'rtl' of 'top' has no end: the file ends inside it."},
        {"architecture without end", entity + "architecture rtl of top is\nbegin\n  b <= a;\n",
         "%1:2: Architecture 'rtl' of 'top' has no end: the file ends inside it."},
        {"in the port map", entity + "architecture rtl of top is\nbegin\n  u1 : entity work.top\n    port map (a => a,\n",
         "%1:5: The list 'port map (' of 'u1' has no closing ')': the file ends inside it."},
        {"in the generic map", entity + "architecture rtl of top is\nbegin\n  u1 : entity work.top generic map (W =>",
         "%1:4: The list 'generic map (' of 'u1' has no closing ')': the file ends inside it."},
        {"in a component", entity + "architecture rtl of top is\n  component c\n    port (i : in bit);\n",
         "%1:3: Component 'c' has no end: the file ends inside it."},
        {"in a package", "package p is\n  constant c : integer := 1;\n",
         "%1:1: Package 'p' has no end: the file ends inside it."},
        {"after a context clause", entity + "library ieee;\nuse ieee.std_logic_1164.all;\n",
         "%1:2: The context clause that starts here (library, use) is followed by no entity, architecture, package "
         "or configuration: the file ends first."},
        {"in a statement outside units", entity + "library ieee",
         "%1:2: The statement that starts here has no ';': the file ends inside it."},
        {"in an end", entity + "architecture rtl of top is\nbegin\nend rtl",
         "%1:2: Architecture 'rtl' of 'top' has no end: the file ends inside it."},
    };
    for (const Case& c : cases) {
        // Every row writes the same file name, so the row's own name has to be attached to a
        // failure to tell them apart.
        SCOPED_TRACE(c.name);
        const QString path = write(QStringLiteral("cut.vhd"), c.text);
        auto reader = read({path});
        const QString expected = *c.message ? QString::fromUtf8(c.message).arg(path) : QString();
        // The whole list is compared, so a cut must give one error and no second one for the units
        // around it.
        EXPECT_EQ(messages(*reader), expected.isEmpty() ? QStringList() : QStringList{"2 " + expected});
    }
}
