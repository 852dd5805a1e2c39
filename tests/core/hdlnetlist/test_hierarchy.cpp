// The circuit: which files are read as what, the top module, the
// instantiation scan and flattening (shared, diamond and cyclic
// hierarchies), and who owns the records.
#include "QtPrinters.h"

#include "NetlistFixture.h"

// Runs small Verilog and VHDL sources through the reader and checks the module records that come
// out. Reading collects modules and their instantiations, a module that nobody else instantiates
// becomes the top, and flattening then copies the contents of its children into it under dotted
// instance paths. The later steps rest on the earlier ones, so several tests check a message or a
// top module that follows from the scan. In the expected messages the leading digit is the
// severity: 2 counts as an error, 1 is a warning.
TEST_F(NetlistTest, FileNamesDecideTheLanguage)
{
    const QStringList files = {
        write(QStringLiteral("a.v"), "module a; endmodule"),
        write(QStringLiteral("b.vhd"), "entity b is end entity;"),
        write(QStringLiteral("c.txt"), "module c; endmodule"),
        write(QStringLiteral("X.V"), "module x; endmodule"),
        write(QStringLiteral("d.vh"), "module d; endmodule"),
        write(QStringLiteral("e.SV"), "module e; endmodule"),
        write(QStringLiteral("f.VHDL"), "entity f is end f;"),
    };
    auto reader = read(files, QStringLiteral("a"));
    QStringList listed;
    for (const NetlistModule* m : reader->modules)
        listed << m->name;
    // Verilog modules come first and VHDL entities after them, each group in file order, so b
    // moves behind e. The case of the extension does not matter, and c.txt adds no module although
    // its text is valid Verilog.
    EXPECT_EQ(listed, (QStringList{"a", "x", "d", "e", "b", "f"}));
    EXPECT_EQ(reader->log.entries.size(), 0);
    EXPECT_EQ(reader->fileList, files);

    // Read one at a time, the files keep their own order, since there is no grouping by language
    // across calls. A fresh reader per file keeps the module lists apart.
    QStringList scanned;
    for (const QString& file : files) {
        HdlCircuitReader lister(&chip, library, &data);
        lister.readFile(file);
        for (const NetlistModule* m : lister.modules)
            scanned << m->name + QLatin1Char('@') + QFileInfo(m->filePath).fileName();
        // A file is listed once it has been handed in, even when, like c.txt, it gives no module.
        EXPECT_EQ(lister.fileList, QStringList{file});
    }
    EXPECT_EQ(scanned, (QStringList{"a@a.v", "b@b.vhd", "x@X.V", "d@d.vh", "e@e.SV", "f@f.VHDL"}));
}

TEST_F(NetlistTest, TopModuleChoice)
{
    const QString one = write(QStringLiteral("one.v"), "module m2; endmodule\nmodule top (a); input a; endmodule\n");
    const QString two = write(QStringLiteral("two.v"), "module top (b); input b; endmodule\nmodule m1; m2 u (); endmodule\n");
    // Both files define top. The one read first wins, which the file path shows, as the names are
    // equal.
    auto named = read({one, two}, QStringLiteral("top"));
    ASSERT_TRUE(named->top);
    EXPECT_EQ(named->top->filePath, one);

    // A name that matches no module falls back to the automatic choice. m2 is read first but m1
    // instantiates it from the other file, so the next module, top, is taken. topName then holds
    // the module found and not the name asked for.
    auto automatic = read({one, two}, QStringLiteral("missing"));
    ASSERT_TRUE(automatic->top);
    EXPECT_EQ(automatic->top->name, QStringLiteral("top"));
    EXPECT_EQ(automatic->topName, QStringLiteral("top"));

    const QString chain = write(QStringLiteral("chain.v"), "module m2; endmodule\nmodule m1; m2 u (); endmodule\n");
    // Being first in the file is not enough: m2 is passed over because m1 uses it.
    auto child = read({chain});
    EXPECT_EQ(child->topName, QStringLiteral("m1"));

    // Modules that instantiate each other: no top, nothing said.
    const QString pair = write(QStringLiteral("pair.v"), "module a; b ub (); endmodule\nmodule b; a ua (); endmodule\n");
    auto none = read({pair});
    EXPECT_FALSE(none->top);
    EXPECT_EQ(none->log.entries.size(), 0);
}

TEST_F(NetlistTest, CyclicHierarchiesAreReportedNotEntered)
{
    const QString self = write(QStringLiteral("self.v"), "module m (a); input a; m u (.a(a)); endmodule\n");
    // An instantiation of itself does not count against a module as top, so m is still chosen
    // without being named.
    auto selfRead = read({self});
    ASSERT_TRUE(selfRead->top);
    EXPECT_EQ(messages(*selfRead), QStringList{QStringLiteral("2 Cyclic module hierarchy: m -> m.")});

    const QString pair = write(QStringLiteral("pair.v"),
                               "module a; b ub (); DSP48 d (); endmodule\nmodule b; a ua (); endmodule\n");
    // The top must be named here, because two modules that instantiate each other leave the
    // automatic choice empty.
    auto pairRead = read({pair}, QStringLiteral("a"));
    EXPECT_EQ(messages(*pairRead), QStringList{QStringLiteral("2 Cyclic module hierarchy: a -> b -> a.")});
    // Only the branch that closes the cycle is left out. The macro d, which stands after the
    // instance of b, still arrives, and without a prefix because it belongs to the top itself.
    EXPECT_EQ(names(pairRead->top->macroBlocks), (QStringList{"d"}));
}

TEST_F(NetlistTest, InstantiationScan)
{
    auto reader = readVerilog("module sub (a); input a; endmodule\n"
                              "module other (a); input a; endmodule\n"
                              "module top#(parameter W = 1) (x, y);\n input x, y;\n"
                              " sub u1 (.a(x));\n sub u1 (.a(y));\n other u1 (.a(x));\n"
                              " sub #(.P(2)) u2 (.a(x)), u3 (.a(y));\n"
                              " /* a comment // with a line comment */ sub u4 (.a(y));\n"
                              " sub u5[1:0] (.a(x));\n"
                              "endmodule\n");
    const NetlistModule* top = reader->findModuleByName(QStringLiteral("top"));
    NetlistModule* sub = reader->findModuleByName(QStringLiteral("sub"));
    ASSERT_TRUE(top && sub);
    // Children are the distinct modules, here sub and other, however many instances each has.
    EXPECT_EQ(top->children.size(), 2);
    QStringList instances;
    for (const ModuleInstantiation& i : top->childInstances.values(sub))
        instances << i.instanceName;
    // Sorted because the order in which the map returns the values of one key is not what is
    // tested.
    std::sort(instances.begin(), instances.end());
    // Both instances of sub called u1 stay in the records despite the error, while the u1 of other
    // sits under its own key. u2 and u3 come from one statement, and u4 is found behind a block
    // comment that contains a line comment mark.
    EXPECT_EQ(instances, (QStringList{"u1", "u1", "u2", "u3", "u4"}));
    // The value of a parameter sub does not have is not used, and said so.
    EXPECT_EQ(messages(*reader),
              (QStringList{"2 m.v: Module 'top': Instance 'u1': Name 'u1' is already used.",
                           "1 m.v: Module 'top': Instance 'u2': Module 'sub' has no parameter 'P'; the value is not used.",
                           "1 m.v: Module 'top': Instance 'u3': Module 'sub' has no parameter 'P'; the value is not used."}));
    EXPECT_EQ(reader->top, top);
}

TEST_F(NetlistTest, FlatteningCopiesEveryPathOnce)
{
    // top -> a, b; a -> c; b -> c; c -> d (macro m, an input buffer on d's
    // bus bit and a second one on a scalar port); c is also used twice in a.
    auto reader = readVerilog("module d (p, q); input [1:0] p; input q; RAM256X8 m (.CLK(q));\n"
                              "  IBUF ib (.I(p[1]), .O()); IBUF iq (.I(q), .O()); ADD2 add (.A(q)); endmodule\n"
                              "module c (cp, cq); input [1:0] cp; input cq; d u_d (.p(cp), .q(cq)); endmodule\n"
                              "module a (ap, aq, aq2); input [1:0] ap; input aq, aq2;\n"
                              "  c u_c (.cp(ap), .cq(aq)); c u_c2 (.cp({aq2, aq2}), .cq(aq2)); endmodule\n"
                              "module b (bp, bq); input [1:0] bp; input bq; c u_c (.cp(bp), .cq(bq)); endmodule\n"
                              "module top (tp, tq, tr, ts); input [1:0] tp; input tq, tr; input [1:0] ts;\n"
                              "  a u_a (.ap(tp), .aq(tq), .aq2(tr)); b u_b (.bp(ts), .bq(tr)); endmodule\n");
    const NetlistModule* top = reader->top;
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, QStringLiteral("top"));
    QStringList blocks = names(top->macroBlocks);
    std::sort(blocks.begin(), blocks.end());
    // d is reached by three paths, u_a.u_c, u_a.u_c2 and u_b.u_c, so its macro must appear three
    // times, neither merged by module nor copied again.
    EXPECT_EQ(blocks, (QStringList{"u_a.u_c.u_d.m", "u_a.u_c2.u_d.m", "u_b.u_c.u_d.m"}));
    EXPECT_EQ(top->ipBlocks.size(), 3);

    // Gives the buffer attached to a top port and the net on its first pin as "buffer:net", or an
    // empty string when the port is missing or has no buffer.
    auto io = [&](const char* port) {
        const ModulePort* p = top->findBitPort(QString::fromUtf8(port));
        return p && p->instance ? p->instance->name + QLatin1Char(':') + p->instance->inouts.first()->wire : QString();
    };
    // The net is renamed at each level: p[1] of d becomes cp[1], then ap[1], then tp[1] in the
    // top. Bit 0 passes through the same ports but has no buffer in d.
    EXPECT_EQ(io("tp[1]"), QStringLiteral("u_a.u_c.u_d.ib:tp[1]"));
    EXPECT_EQ(io("tp[0]"), QString());
    EXPECT_EQ(io("tq"), QStringLiteral("u_a.u_c.u_d.iq:tq"));
    EXPECT_EQ(io("ts[1]"), QStringLiteral("u_b.u_c.u_d.ib:ts[1]"));
    // tr reaches one buffer through a and one through b.
    EXPECT_EQ(reader->log.errorCount, 2);
    // One error falls in each of two modules. In a, aq2 feeds both cq and, through {aq2, aq2},
    // cp[1] of u_c2, so it meets the buffers iq and ib. In the top, tr meets a buffer through aq2
    // and another through bq.
    EXPECT_TRUE(messages(*reader).contains(QStringLiteral("2 top: Port tr type was set multiple times.\n")));
    EXPECT_TRUE(messages(*reader).contains(QStringLiteral("2 a: Port aq2 type was set multiple times.\n")));
}

TEST_F(NetlistTest, TakenCircuitOutlivesItsReader)
{
    std::unique_ptr<HdlCircuit> circuit;
    {
        auto reader = readVerilog("module sub (i); input i; IBUF b (.I(i)); DSP48 m (); endmodule\n"
                                  "module top (p); input p; sub s (.i(p)); endmodule\n");
        // The reader is destroyed at the end of this block, so everything read below must belong
        // to the circuit by then. A record still owned by the reader would leave a dangling
        // pointer.
        circuit = reader->takeCircuit();
    }
    ASSERT_TRUE(circuit->top);
    const ModulePort* p = circuit->top->findBitPort(QStringLiteral("p"));
    ASSERT_TRUE(p && p->instance);
    EXPECT_EQ(p->instance->name, QStringLiteral("s.b"));
    EXPECT_EQ(p->instance->inouts.first()->wire, QStringLiteral("p"));
    EXPECT_EQ(names(circuit->top->macroBlocks), QStringList{"s.m"});
}

TEST_F(NetlistTest, PortOrder)
{
    NetlistModule m(nullptr);
    auto add = [&](const char* name) {
        // The module takes ownership of the port, and m.ports only refers to it, so nothing is
        // deleted here.
        auto* p = m.ownPort(new ModulePort());
        p->name = QString::fromUtf8(name);
        m.ports << p;
    };
    add("b");
    add("a");
    add("c");
    // One unknown name, x, makes the whole order void: the ports stay as they were added instead
    // of being sorted in part.
    m.portOrder = QStringList{"a", " b", " x"};
    m.applyPortOrder();
    EXPECT_EQ(names(m.ports), (QStringList{"b", "a", "c"}));
    // An empty name voids the order in the same way.
    m.portOrder = QStringList{"a", "", "b"};
    m.applyPortOrder();
    EXPECT_EQ(names(m.ports), (QStringList{"b", "a", "c"}));
    // Blanks around names are ignored. When all names are known the order also selects: c is not
    // named, so it leaves the list.
    m.portOrder = QStringList{" a ", " b"};
    m.applyPortOrder();
    EXPECT_EQ(names(m.ports), (QStringList{"a", "b"}));
}
