// The library and instance commands against a circuit registry, in the
// process's interpreter: words as Tcl reads them, the records they make and
// the messages, with the file line, of what they cannot take.
#include "model/ChipModel.h"
#include "model/ChipReporter.h"
#include "commands/CircuitCommandHost.h"
#include "commands/TclFileRunner.h"
#include "model/CircuitRegistry.h"
#include "commands/VarloCommands.h"
#include "foundation/commandsHandler.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"

#include <gtest/gtest.h>

#include "CommandTestSupport.h"
#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct Host : CircuitCommandHost, ChipReporter {
    ChipModel model{this};
    CircuitRegistry registry;
    QStringList messages;
    QStringList loading;
    QList<QPair<QString, QString>> mapped;
    bool planner = false;

    Host() : CircuitCommandHost(nullptr, nullptr)
    {
        chip = &model;
        circuit = &registry;
    }
    void messageToConsole(const QString& text) override { messages << text; }
    void clearConsole(bool) override {}
    void message(const QString& text) override { messages << text; }
    void loadingText(const QString&) override {}
    bool pinPlannerMode() const override { return planner; }
    void countLoadedElement(const QString& text) override { loading << text; }
    void mapInstance(InstanceData* instance, const QString& cell) override { mapped.append({instance->name, cell}); }
};

Host& host()
{
    return registeredHost<Host>();
}

Tcl_Interp* interp()
{
    host();
    return commandsInterp();
}

int eval(const QString& script)
{
    interp();
    return evalScript(script);
}

QStringList pins(const QList<InoutData*>& list)
{
    QStringList out;
    for (const InoutData* p : list)
        out << p->name + "=" + p->wire;
    return out;
}

struct CircuitCommands : ::testing::Test {
    QTemporaryDir dir;

    void SetUp() override
    {
        host().registry.clearCircuit();
        host().registry.clearLibraries();
        host().model.reset();
        host().messages.clear();
        host().loading.clear();
        host().mapped.clear();
        host().planner = false;
    }

    // Writes `text` to a file of the folder and sources it.
    int source(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        Tcl_Obj* words[2] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj(file.fileName().toUtf8().constData(), -1)};
        Tcl_IncrRefCount(words[0]);
        Tcl_IncrRefCount(words[1]);
        const int code = Tcl_EvalObjv(interp(), 2, words, TCL_EVAL_GLOBAL);
        Tcl_DecrRefCount(words[0]);
        Tcl_DecrRefCount(words[1]);
        return code;
    }
};

} // namespace

// Five and six words; pins as items with ioType NONE_PORT, a bus pin as its
// bits; flags as list elements; functions one per line.
TEST_F(CircuitCommands, LibCellEntries)
{
    ASSERT_EQ(eval("zk_lib_cell T LE {a=A b=B y=Y} {INIT=16'h0000}"), TCL_OK);
    const InstanceLibData* t = host().registry.libraryByName("T");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, QString("T"));
    EXPECT_EQ(t->destCellType, QString("LE"));
    EXPECT_EQ(t->dataType, CELL_NONE);
    EXPECT_EQ(t->type, NONE_PORT);
    EXPECT_EQ(pins(t->pins), QStringList({"a=A", "b=B", "y=Y"}));
    for (const InoutData* p : t->pins)
        EXPECT_EQ(p->ioType, NONE_PORT);
    EXPECT_EQ(t->flags, QStringList("INIT=16'h0000"));
    EXPECT_TRUE(t->functions.isEmpty());
    EXPECT_EQ(host().loading, QStringList("\n(LE T)"));

    ASSERT_EQ(eval("zk_lib_cell F LE {\n\tI=PAD\n\tq=Q\n} {\n} {\n\t+f \"O = I\"\n\n+f x\r\n}"), TCL_OK);
    const InstanceLibData* f = host().registry.libraryByName("F");
    EXPECT_EQ(pins(f->pins), QStringList({"I=PAD", "q=Q"}));
    EXPECT_TRUE(f->flags.isEmpty());
    EXPECT_EQ(f->functions, QStringList({"\t+f \"O = I\"", "+f x"}));

    const struct {
        const char* pins;
        QStringList expected;
    } cases[] = {
        {"d[3:0]=D<3:0>", {"d[0]=D<0>", "d[1]=D<1>", "d[2]=D<2>", "d[3]=D<3>"}},
        {"d[3:0]=D[3:0]", {"d[3:0]=D[3:0]"}},
        {"lone p= u=w=z", {"lone=lone", "p=", "u=z"}},
        {"{a b=c} u\\}4=x", {"a b=c", "u}4=x"}},
    };
    for (const auto& k : cases) {
        ASSERT_EQ(eval(QString("zk_lib_cell B LE {%1} {}").arg(k.pins)), TCL_OK) << k.pins;
        EXPECT_EQ(pins(host().registry.libraryByName("B")->pins), k.expected) << k.pins;
    }
    EXPECT_TRUE(host().messages.isEmpty());
}

// IP entries: ports unexpanded, components bound by type at call time, an
// unknown type left out with a message naming the file line, positions from
// lines of four words or more.
TEST_F(CircuitCommands, LibIpEntries)
{
    const QByteArray library = "zk_lib_cell LUT4 LE {A=a B=b Y=y} {}\n"
                               "zk_lib_ip ADD2 {\n\tA=a\n\tB=b\n\tS[1:0]=s<1:0>\n} {\n"
                               "\tzk_inst u0 LUT4 { A=a B=b Y=s }\n"
                               "\tzk_inst u1 LUT9 { A=a }\n"
                               "\tzk_inst {u 2} LUT4 A=b Y=t\n"
                               "\tzk_inst short LUT4\n"
                               "} {\n\tzk_pos u0 5 7\n\tzk_pos {u 2} x 3 extra\n\tzk_pos u0 9\n\tzk_pos none 1 1\n}\n";
    ASSERT_EQ(source("lib.tcl", library), TCL_OK);
    const auto* ip = static_cast<const IpInstanceLibData*>(host().registry.libraryByName("ADD2"));
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->dataType, CELL_IP);
    EXPECT_EQ(ip->destCellType, QString("IP"));
    EXPECT_EQ(pins(ip->pins), QStringList({"A=a", "B=b", "S[1:0]=s<1:0>"}));
    ASSERT_EQ(ip->components.size(), 2);
    const IpComponent* u0 = ip->components[0];
    EXPECT_EQ(u0->name, QString("u0"));
    EXPECT_EQ(u0->libData, host().registry.libraryByName("LUT4"));
    EXPECT_EQ(u0->cellType, CELL_SOFT_IP_COMPONENT);
    EXPECT_EQ(u0->pinText, QString(" A=a B=b Y=s "));
    EXPECT_EQ(u0->positionX, 5);
    EXPECT_EQ(u0->positionY, 7);
    const IpComponent* u2 = ip->components[1];
    EXPECT_EQ(u2->name, QString("u 2"));
    EXPECT_EQ(u2->pinText, QString("A=b Y=t"));
    EXPECT_EQ(u2->positionX, 0);   // "x" is no number
    EXPECT_EQ(u2->positionY, 3);
    EXPECT_EQ(host().messages,
              QStringList("Error: zk_lib_ip - component u1 of ADD2 has the unknown library cell LUT9 and is left out.\n"
                          "    (file \"" + dir.filePath("lib.tcl") + "\" line 2)"));
}

// With a chip open, a library cell for a cell type the chip lacks is
// reported; the entry is still recorded.
TEST_F(CircuitCommands, CellTypeTheChipLacks)
{
    host().model.placeCell(ChipModel::IoCell, "io0", 0, 0, 0, 0, 0, "IO");
    host().messages.clear();
    ASSERT_EQ(source("io.tcl", "zk_lib_cell IBUF IO {O=o} {}\nzk_lib_cell XBUF IOB {O=o} {}\n"), TCL_OK);
    EXPECT_EQ(host().messages, QStringList("Error: zk_lib_cell - XBUF is placed on cells of type IOB, which the chip "
                                           "does not have.\n    (file \"" + dir.filePath("io.tcl") + "\" line 2)"));
    EXPECT_TRUE(host().registry.libraryByName("XBUF"));
}

// Instance words: pins as list items (no flags word: wires alone have no
// pin name; with one: "a" then "x"), the IO flags table, names as Tcl gives
// them.
TEST_F(CircuitCommands, InstanceWords)
{
    const struct {
        const char* command;
        QStringList pins;
        PortType buf;
    } cases[] = {
        {"zk_inst u1 T {a=alpha b=beta}", {"a=alpha", "b=beta"}, NONE_PORT},
        {"zk_inst u1 T {alpha beta gamma}", {"=alpha", "=beta", "=gamma"}, NONE_PORT},
        {"zk_inst u1 T {alpha beta gamma} inp_io=1", {"a=alpha", "x=beta", "x=gamma"}, INPUT_PORT},
        {"zk_inst u1 T {p= q=w=z} clk_inp_io=1", {"p=", "q=w"}, INPUT_PORT},
        {"zk_inst u1 T {} out_io=1", {}, OUTPUT_PORT},
        {"zk_inst u1 T {} clk_out_io=1", {}, OUTPUT_PORT},
        {"zk_ip u1 T {} inout_io=1", {}, INOUT_PORT},
        {"zk_inst u1 T {} {inp_io=1 clk_inp_io=1}", {}, NONE_PORT},
        {"zk_inst u1 T {} Inp_io=1", {}, NONE_PORT},
        {"zk_inst u1 T {} { INIT=3 }", {}, NONE_PORT},
        {"zk_inst u1 T { I=a\\[0\\] O=u\\}4 {Q=\\foo[exit]} }", {"I=a[0]", "O=u}4", "Q=\\foo[exit]"}, NONE_PORT},
        {"zk_inst u1 T \"a=b {c\"", {"a=b", "=c"}, NONE_PORT},   // no list: blanks and braces split
    };
    for (const auto& k : cases) {
        SetUp();
        ASSERT_EQ(eval(k.command), TCL_OK) << k.command;
        ASSERT_EQ(host().registry.instances().size(), 1) << k.command;
        const InstanceData* made = host().registry.instances().first();
        EXPECT_EQ(pins(made->inouts), k.pins) << k.command;
        EXPECT_EQ(made->bufType, k.buf) << k.command;
        EXPECT_EQ(made->cellType, CELL_NONE);
    }
    host().registry.clearCircuit();
    ASSERT_EQ(eval("zk_inst {ZK_BUF_a[0]} ibuf {I=a[0] O=ZK_I_a[0]} {inp_io=1}"), TCL_OK);
    const InstanceData* io = host().registry.instanceByName("ZK_BUF_a[0]");
    ASSERT_TRUE(io);
    EXPECT_EQ(io->shownName, io->name);
    EXPECT_EQ(io->type, QString("ibuf"));
    EXPECT_EQ(io->inouts[0]->ioType, INPUT_PORT);
    EXPECT_EQ(io->inouts[1]->ioType, INPUT_PORT);
    EXPECT_EQ(host().loading.last(), QString("\n(ibuf ZK_BUF_a[0])"));
}

// A library after its netlist binds the instances; mapping by name finds
// them; an unknown name is one warning, built without evaluating the name.
TEST_F(CircuitCommands, NetlistLibraryAndMapping)
{
    ASSERT_EQ(source("n.tcl", "zk_inst u1 T {a=n}\nzk_ip blk ADD2 {A=x B=y S=z}\n"), TCL_OK);
    ASSERT_EQ(source("l.tcl", "zk_lib_cell T LE {a=A y=Y} {}\n"
                              "zk_lib_ip ADD2 {A=a B=b S=s} {\n zk_inst c T {a=a y=s}\n} {}\n"),
              TCL_OK);
    EXPECT_EQ(host().registry.instanceByName("u1")->libData, host().registry.libraryByName("T"));
    EXPECT_EQ(host().registry.instanceByName("blk")->instType, INSTANCE_IP);
    EXPECT_EQ(pins(host().registry.instanceByName("blk.c")->inouts), QStringList({"a=x", "y=z"}));

    host().model.placeCell(ChipModel::IoCell, "le_3", 0, 0, 0, 0, 0, "LE");
    host().messages.clear();
    ASSERT_EQ(eval("zk_map_inst u1 le_3; zk_map_inst {d[3]} c1; zk_map_inst {$x[exit]} c2; zk_map_inst u1 {$c[1]}"),
              TCL_OK);
    EXPECT_EQ(host().mapped, (QList<QPair<QString, QString>>{{"u1", "le_3"}}));
    EXPECT_EQ(host().messages,
              QStringList({"Warning: Instance d[3] not found!", "Warning: Instance $x[exit] not found!",
                           "Warning: Cell $c[1] not found! Instance u1 is not placed."}));
    EXPECT_EQ(host().loading.mid(host().loading.size() - 4),
              QStringList({"\n(u1 in le_3)", "\n(d[3] in c1)", "\n($x[exit] in c2)", "\n(u1 in $c[1])"}));

    // From a file each such line is reported with its place; the others
    // are carried out.
    host().mapped.clear();
    host().messages.clear();
    ASSERT_EQ(source("p.tcl", "zk_map_inst u1 no_such_cell\nzk_map_inst ghost le_3\nzk_map_inst u1 le_3\n"), TCL_OK);
    const QString file = dir.filePath("p.tcl");
    EXPECT_EQ(host().messages,
              QStringList({"Warning: Cell no_such_cell not found! Instance u1 is not placed.\n    (file \"" + file
                               + "\" line 1)",
                           "Warning: Instance ghost not found!\n    (file \"" + file + "\" line 2)"}));
    EXPECT_EQ(host().mapped, (QList<QPair<QString, QString>>{{"u1", "le_3"}}));

    // The same through the chip files' runner, which calls the commands on
    // their words with no frame of Tcl's for the file: each line is named,
    // also one that Tcl evaluates, one of a file it sources from there, and
    // the lines that ask `info frame` themselves run.
    host().mapped.clear();
    host().messages.clear();
    QFile inner(dir.filePath("inner.tcl"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("\nzk_map_inst ghost3 le_3\n");
    inner.close();
    QFile place(dir.filePath("k.place.tcl"));
    ASSERT_TRUE(place.open(QIODevice::WriteOnly));
    place.write("info frame\nzk_map_inst nosuch_inst nosuch_cell\nset levels [info frame]\nif {1} {\n"
                "  zk_map_inst ghost2 le_3\n}\nsource {" + inner.fileName().toUtf8() + "}\nzk_map_inst ghost4 le_3\n"
                "zk_map_inst u1 le_3\n");
    place.close();
    ASSERT_EQ(runTclFile(interp(), place.fileName(), varloDirectCommands(&host())), TCL_OK) << qPrintable(scriptResult());
    const QString at = "\n    (file \"" + place.fileName() + "\" line %1)";
    EXPECT_EQ(host().messages, QStringList({"Warning: Instance nosuch_inst not found!" + at.arg(2),
                                            "Warning: Instance ghost2 not found!" + at.arg(4),
                                            "Warning: Instance ghost3 not found!\n    (file \"" + inner.fileName()
                                                + "\" line 2)",
                                            "Warning: Instance ghost4 not found!" + at.arg(8)}));
    EXPECT_EQ(host().mapped, (QList<QPair<QString, QString>>{{"u1", "le_3"}}));
    // Called from C where no script runs: no place to name, and no stop.
    host().messages.clear();
    Tcl_Obj* words[3] = {Tcl_NewStringObj("zk_map_inst", -1), Tcl_NewStringObj("ghost", -1),
                         Tcl_NewStringObj("le_3", -1)};
    for (Tcl_Obj* word : words)
        Tcl_IncrRefCount(word);
    EXPECT_EQ(Tcl_EvalObjv(interp(), 3, words, TCL_EVAL_GLOBAL), TCL_OK);
    for (Tcl_Obj* word : words)
        Tcl_DecrRefCount(word);
    EXPECT_EQ(host().messages, QStringList("Warning: Instance ghost not found!"));
}

// Pin-planner mode: entries are listed, nothing is bound.
TEST_F(CircuitCommands, PinPlannerLibraries)
{
    host().planner = true;
    ASSERT_EQ(eval("zk_inst p IBUF {}; zk_lib_cell IBUF IO {O=o} {}"), TCL_OK);
    EXPECT_EQ(host().registry.instanceByName("p")->libData, nullptr);
    EXPECT_EQ(host().registry.pinPlannerLibraries().size(), 1);
    EXPECT_EQ(host().registry.libraryNamesByCellType().value("IO"), QString("IBUF"));
}
