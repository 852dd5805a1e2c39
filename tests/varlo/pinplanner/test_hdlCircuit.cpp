// The circuit from HDL netlists: ports, macro and IP instances into the
// registry; the reading's log decides whether the circuit opens.

#include "PlannerFixture.h"

#include "hdl/ModulePort.h"
#include "model/IpInstanceData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"
#include "programdata/ProgramData.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

ProgramData& model()
{
    static ProgramData* shared = new ProgramData(QStringLiteral("/nowhere/bin"));
    return *shared;
}

class HdlCircuitTest : public PlannerTest
{
protected:
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    bool build(const QStringList& files, const QString& top = QString())
    {
        return planner.buildCircuitFromHdl(&model(), files, top);
    }
    QStringList lines(const char* prefix) const
    {
        QStringList out;
        for (const QString& line : host.console) {
            if (line.startsWith(QLatin1String(prefix)))
                out << line;
        }
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(HdlCircuitTest, PortsBecomeUntypedIoInstancesOfTheirDirection)
{
    const QString top = write("top.v", "module top(input a, output [1:0] y, inout z);\nendmodule\n");
    ASSERT_TRUE(build({top}));
    EXPECT_EQ(planner.circuitName, QStringLiteral("top"));
    EXPECT_EQ(planner.circuitFilePath, top);

    const QList<InstanceData*> untyped = registry.instancesOfType(QString());
    QStringList seen;
    for (const InstanceData* io : untyped)
        seen << QStringLiteral("%1:%2:%3").arg(io->name).arg(io->bufType).arg(io->cellType);
    EXPECT_EQ(seen, (QStringList{"a:1:2", "y[1]:2:2", "y[0]:2:2", "z:3:2"}));
    // The records point at their instances, by name.
    ASSERT_TRUE(planner.hdlRecord(QStringLiteral("z")));
    EXPECT_EQ(planner.hdlRecord(QStringLiteral("z"))->instance, registry.instanceByName(QStringLiteral("z")));

    // Bound by direction afterwards: each carries its own net on the pad pin.
    ioLibraries();
    bindPorts();
    EXPECT_EQ(registry.instanceByName(QStringLiteral("a"))->type, QStringLiteral("IBUF"));
    EXPECT_EQ(registry.instanceByName(QStringLiteral("z"))->type, QStringLiteral("IOBUF"));
    EXPECT_EQ(registry.instanceByName(QStringLiteral("a"))->inouts.first()->wire, QStringLiteral("a"));
}

TEST_F(HdlCircuitTest, MissingFilesAreWarnedAndSkipped)
{
    const QString top = write("top.v", "module top(input a);\nendmodule\n");
    const QString missing = dir.filePath("gone.v");
    ASSERT_TRUE(build({missing, top}));
    const QStringList warnings = lines("Warning: ");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(missing));
    EXPECT_FALSE(warnings.first().contains(QLatin1Char('<')));
    EXPECT_EQ(registry.instances().size(), 1);

    host.console.clear();
    EXPECT_FALSE(build({}));
    EXPECT_EQ(host.console, QStringList{"Info: No input files selected."});
    host.console.clear();
    EXPECT_FALSE(build({missing}));
    EXPECT_EQ(host.console.last(), QStringLiteral("Error: No input files selected."));
}

TEST_F(HdlCircuitTest, ReaderErrorsRefuseTheCircuitWarningsOpenIt)
{
    struct Case {
        const char* name;
        QByteArray text;
        const char* message;
    };
    const Case cases[] = {
        {"cycle", "module a(input x);\n b u(.x(x));\nendmodule\nmodule b(input x);\n a u(.x(x));\nendmodule\n",
         "Cyclic module hierarchy"},
        {"header", "module m(input a, output b;\nendmodule\n", "m.v"},
        {"unclosed", "module m(input a);\n", "endmodule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.console.clear();
        const QString path = write("m.v", c.text);
        EXPECT_FALSE(build({path}, QStringLiteral("a")));
        EXPECT_TRUE(registry.instances().isEmpty());
        EXPECT_TRUE(planner.hdlRecords().isEmpty());
        const QStringList errors = lines("Error: ");
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_TRUE(errors.join('\n').contains(QLatin1String(c.message))) << qPrintable(errors.join('\n'));
    }

    // Library cells without a chip are a warning only: the ports open.
    host.console.clear();
    planner.setChip(nullptr);
    ioLibraries();
    const QString top = write("w.v", "module w(input a, output y);\n IBUF u(.I(a), .O(y));\nendmodule\n");
    EXPECT_TRUE(build({top}));
    EXPECT_FALSE(lines("Warning: ").isEmpty());
    EXPECT_TRUE(lines("Error: ").isEmpty());
    EXPECT_EQ(registry.instances().size(), 2);
}

// A top module that no file defines is one error box; a module defined in
// several files is one box naming it once; either way nothing is read.
TEST_F(HdlCircuitTest, MissingTopModuleAndDuplicateModulesAreRefused)
{
    const QString top = write("top.v", "module top(input a);\n sub u(.a(a));\nendmodule\n");
    const QString sub = write("sub.v", "module sub(input a);\nendmodule\n");
    EXPECT_FALSE(build({top, sub}, QStringLiteral("nosuchtop")));
    EXPECT_EQ(host.errors, QStringList{"Top module <b>nosuchtop</b> not found."});
    EXPECT_TRUE(registry.instances().isEmpty());
    EXPECT_TRUE(planner.hdlRecords().isEmpty());
    // Named right, or not named, it opens.
    host.errors.clear();
    EXPECT_TRUE(build({top, sub}, QStringLiteral("top")));
    EXPECT_EQ(planner.circuitName, QStringLiteral("top"));
    EXPECT_TRUE(host.errors.isEmpty());

    registry.clearCircuit();
    planner.clearHdl();
    const QString again = write("again.v", "module sub(input b);\nendmodule\nmodule top(input a);\nendmodule\n");
    const QString third = write("third.v", "module sub(input c);\nendmodule\n");
    EXPECT_FALSE(build({top, sub, again, third}, QStringLiteral("top")));
    EXPECT_EQ(host.errors, QStringList{"Multiple definitions of modules sub, top were found"});
    EXPECT_TRUE(registry.instances().isEmpty());
}

// VHDL extended identifiers stay as VHDL spells them: the top is named by
// its own spelling, and its ports are one instance each.
TEST_F(HdlCircuitTest, VhdlExtendedIdentifiersNameTheTopAndThePorts)
{
    const QString path = write("abc.vhd", "entity \\abc\\ is port (\\p1\\ : in std_logic; \\p 2\\ : out std_logic; "
                                          "q3 : out std_logic); end entity;\n");
    EXPECT_FALSE(build({path}, QStringLiteral("abc")));
    EXPECT_EQ(host.errors, QStringList{"Top module <b>abc</b> not found."});
    EXPECT_TRUE(registry.instances().isEmpty());
    host.errors.clear();
    ASSERT_TRUE(build({path}, QStringLiteral("\\abc\\")));
    EXPECT_TRUE(host.errors.isEmpty());
    QStringList names;
    for (const InstanceData* instance : registry.instances())
        names << instance->name;
    EXPECT_EQ(names, (QStringList{"\\p1\\", "\\p 2\\", "q3"}));
}

TEST_F(HdlCircuitTest, IoCellsMacrosAndIpBlocksOfTheNetlist)
{
    config.chip_le_types = QStringList{QStringLiteral("LE")};
    ioLibraries();
    InstanceLibData* lut = library("LUT4", "LE", NONE_PORT, {{"A", PIN_INTERNAL, INPUT_PORT}}, CELL_LE);
    library("RAM8", "RAM", NONE_PORT, {{"D", PIN_EXTERNAL, INPUT_PORT}}, CELL_MACRO);
    auto* ip = new IpInstanceLibData();
    ip->name = QStringLiteral("ADD3");
    ip->destCellType = QStringLiteral("LE");
    ip->dataType = CELL_IP;
    for (const char* name : {"c0", "c1", "c2"}) {
        auto* component = new IpComponent();
        component->name = QString::fromLatin1(name);
        component->libData = lut;
        ip->components << component;
    }
    registry.setInstanceLibrary(ip->name, ip, true);

    const QString top = write("top.v",
                              "module top(input a, output y);\n"
                              " wire n;\n IBUF ib(.I(a), .O(n));\n OBUF ob(.I(n), .O(y));\n"
                              " RAM8 mem(.D(n));\n ADD3 add(.A(n));\nendmodule\n");
    ASSERT_TRUE(build({top}));
    QStringList names;
    for (const InstanceData* instance : registry.instances())
        names << instance->name;
    // The IO cells the netlist connects to the ports, the macro, then the
    // IP block after its components.
    EXPECT_EQ(names, (QStringList{"ib", "ob", "mem", "add.c0", "add.c1", "add.c2", "add"}));
    auto* block = static_cast<IpInstanceData*>(registry.instanceByName(QStringLiteral("add")));
    EXPECT_EQ(block->instType, INSTANCE_IP);
    ASSERT_EQ(block->components.size(), 3);
    EXPECT_EQ(block->components.first()->parent, block);
    EXPECT_EQ(registry.instanceByName(QStringLiteral("mem"))->type, QStringLiteral("RAM8"));
    EXPECT_FALSE(registry.instanceByName(QStringLiteral("mem"))->typeCanBeChanged);
    EXPECT_EQ(registry.instanceByName(QStringLiteral("ib"))->type, QStringLiteral("IBUF"));

    // The reading's IO cells stay the reading's: clearing the circuit first,
    // then the records, frees each once.
    registry.clearCircuit();
    planner.clearHdl();
}

} // namespace

namespace {

// What the user made of a circuit, kept by name across a new reading of
// its files: the IP block's components and the macro go back onto their
// cells; a macro whose new library cell needs other cells, and one the files
// no longer have, are named on the console.
TEST_F(HdlCircuitTest, WorkIsKeptAcrossANewReading)
{
    config.chip_le_types = QStringList{QStringLiteral("LE")};
    config.chip_another_types << QStringLiteral("ROM");
    InstanceLibData* lut = library("LUT4", "LE", NONE_PORT, {{"A", PIN_INTERNAL, INPUT_PORT}}, CELL_LE);
    library("RAM8", "RAM", NONE_PORT, {{"D", PIN_EXTERNAL, INPUT_PORT}}, CELL_MACRO);
    library("ROM8", "ROM", NONE_PORT, {{"D", PIN_EXTERNAL, INPUT_PORT}}, CELL_MACRO);
    auto* ip = new IpInstanceLibData();
    ip->name = QStringLiteral("ADD2");
    ip->destCellType = QStringLiteral("LE");
    ip->dataType = CELL_IP;
    for (const char* name : {"c0", "c1"}) {
        auto* component = new IpComponent();
        component->name = QString::fromLatin1(name);
        component->libData = lut;
        ip->components << component;
    }
    registry.setInstanceLibrary(ip->name, ip, true);
    CellObject* le0 = cell("le0", "LE", 0, 0);
    CellObject* le1 = cell("le1", "LE", 1, 0);
    CellObject* le2 = cell("le2", "LE", 2, 0);
    CellObject* ram0 = cell("ram0", "RAM", 0, 1);
    CellObject* ram1 = cell("ram1", "RAM", 1, 1);

    const QString top = write("top.v", "module top(input a);\n RAM8 mem(.D(a));\n RAM8 buf0(.D(a));\n"
                                       " ADD2 add(.A(a));\nendmodule\n");
    ASSERT_TRUE(build({top}));
    scene.placeInstance(le2, registry.instanceByName("add.c0"), true);
    scene.placeInstance(le0, registry.instanceByName("add.c1"), true);
    scene.placeInstance(ram1, registry.instanceByName("mem"), true);
    scene.placeInstance(ram0, registry.instanceByName("buf0"), true);
    const PinPlanner::Work work = planner.work();

    // The files changed meanwhile: mem is a ROM now, buf0 is gone.
    write("top.v", "module top(input a);\n ROM8 mem(.D(a));\n ADD2 add(.A(a));\nendmodule\n");
    scene.resetCells(true);
    registry.clearCircuit();
    planner.clearHdl();
    ASSERT_TRUE(build({top}));
    host.console.clear();
    planner.restoreWork(work);
    EXPECT_EQ(registry.instanceByName("add.c0")->currentCell, le2);
    EXPECT_EQ(registry.instanceByName("add.c1")->currentCell, le0);
    EXPECT_FALSE(le1->instance);
    EXPECT_FALSE(registry.instanceByName("mem")->currentCell);
    EXPECT_FALSE(ram0->instance || ram1->instance);
    EXPECT_EQ(host.console,
              (QStringList{"Warning: mem is not placed on ram1 again: its library cell ROM8 is placed on cells of type ROM.",
                           "Warning: buf0 is not placed on ram0 again: the circuit no longer has it."}));

    scene.resetCells(true);
    registry.clearCircuit();
    planner.clearHdl();
}

} // namespace
