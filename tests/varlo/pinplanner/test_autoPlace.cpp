// Automatic placement: cells by instance name, then IO instances around the
// perimeter in a fixed order; missing IO types in one box.

#include "PlannerFixture.h"

#include "programdata/ProgramData.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

class AutoPlaceTest : public PlannerTest
{
};

TEST_F(AutoPlaceTest, NamesFindAliasesInGroupOrderThroughThreeForms)
{
    CellObject* io1 = cell("io1", "IO", 0, 0, {"x_1_", "y<2>"});
    CellObject* ram = cell("ram", "RAM", 0, 0, {"x[1]", "z[0]"});
    const struct {
        const char* name;
        CellObject* expected;
    } cases[] = {
        {"x[1]", io1},   // the first group's underscore form wins over a later exact alias
        {"y[2]", io1},   // angle brackets
        {"z[0]", ram},   // exact, in the second group
        {"y<2>", io1},
        {"w", nullptr},
        {"x", nullptr},  // aliases are whole names
    };
    for (const auto& c : cases)
        EXPECT_EQ(planner.cellForName(QString::fromLatin1(c.name)), c.expected) << c.name;
}

TEST_F(AutoPlaceTest, PerimeterOrderAndNamePatterns)
{
    QList<CellObject*> cells;
    const int grid[][2] = {{2, 1}, {2, 3}, {1, 0}, {1, 2}, {3, 1}, {3, 0}, {0, 0}, {0, 2}, {5, 5}, {4, 1}};
    int n = 0;
    for (const auto& g : grid)
        cells << cell(QStringLiteral("c%1").arg(n++), "IO", g[0], g[1]);
    QStringList order;
    for (const CellObject* c : PinPlanner::ioCellOrder(cells))
        order << QStringLiteral("%1,%2").arg(c->data->column).arg(c->data->row);
    EXPECT_EQ(order, (QStringList{"2,3", "2,1", "1,0", "1,2", "3,0", "3,1", "0,2", "0,0", "4,1", "5,5"}));

    // Same place, same order: ties go by cell name whatever the list order.
    CellObject* b = cell("b", "IO", 7, 7);
    CellObject* a = cell("a", "IO", 7, 7);
    EXPECT_EQ(PinPlanner::ioCellOrder({b, a}), (QList<CellObject*>{a, b}));

    const QRegularExpression pad(PinPlanner::namePattern({"PAD%d", "CLK.IN"}));
    EXPECT_TRUE(pad.match("PAD12").hasMatch());
    EXPECT_TRUE(pad.match("XPAD12Y").hasMatch());
    EXPECT_FALSE(pad.match("PADX").hasMatch());
    EXPECT_TRUE(pad.match("CLK.IN").hasMatch());
    EXPECT_FALSE(pad.match("CLKXIN").hasMatch()) << "a configured dot is a dot";
    EXPECT_TRUE(PinPlanner::namePattern({}).isEmpty());
}

TEST_F(AutoPlaceTest, InputsFromTheStartOthersFromTheEnd)
{
    ioLibraries();
    // Order: c2r1, c1r0, c1r1, c0r0 (and one cell without a name, one locked).
    cell("top", "IO", 2, 1, {"P1"});
    cell("left0", "IO", 1, 0, {"P2"});
    cell("bare", "IO", 1, 1);
    CellObject* locked = cell("locked", "IO", 1, 2, {"P3"});
    locked->setEditable(false);
    cell("bottom", "IO", 0, 0, {"P4"});
    cell("named", "IO", 3, 0, {"clk"});
    InstanceData* in1 = port("in1", INPUT_PORT);
    InstanceData* out1 = port("out1", OUTPUT_PORT);
    InstanceData* in2 = port("in2", INPUT_PORT);
    InstanceData* io1 = port("io1", INOUT_PORT);
    InstanceData* clk = port("clk", INPUT_PORT);
    bindPorts();

    EXPECT_TRUE(planner.autoPlace().isEmpty());
    EXPECT_EQ(cellOf(clk), QStringLiteral("named"));
    EXPECT_EQ(cellOf(in1), QStringLiteral("top"));
    EXPECT_EQ(cellOf(in2), QStringLiteral("left0"));
    EXPECT_EQ(cellOf(out1), QStringLiteral("bottom"));
    EXPECT_EQ(cellOf(io1), QString()) << "no free named editable cell is left";
    EXPECT_TRUE(host.boxes.isEmpty());

    // Every map is undoable.
    const int records = scene.actionStack()->size();
    EXPECT_EQ(records, 4);
    for (int i = 0; i < records; ++i)
        scene.undo();
    for (const InstanceData* instance : registry.instances())
        EXPECT_FALSE(instance->currentCell) << qPrintable(instance->name);

    // With configured names only matching aliases are taken.
    config.chip_io_input_names = QStringList{"P%d"};
    config.chip_io_output_names = QStringList{"Q%d"};
    cell("q", "IO", 0, 9, {"XQ7"});
    planner.autoPlace();
    EXPECT_EQ(cellOf(out1), QStringLiteral("q"));
    EXPECT_EQ(cellOf(in1), QStringLiteral("top"));
}

// An inout port is placed as an output: from the end of the perimeter
// order, on the output names.
TEST_F(AutoPlaceTest, InoutPortsTakeCellsFromTheEnd)
{
    ioLibraries();
    cell("first", "IO", 2, 1, {"P1"});
    cell("second", "IO", 1, 0, {"Q2"});
    cell("last", "IO", 0, 0, {"P3"});
    InstanceData* io = port("io", INOUT_PORT);
    InstanceData* in = port("in", INPUT_PORT);
    bindPorts();
    planner.autoPlace();
    EXPECT_EQ(cellOf(io), QStringLiteral("last"));
    EXPECT_EQ(cellOf(in), QStringLiteral("first"));

    for (int i = scene.actionStack()->size(); i > 0; --i)
        scene.undo();
    config.chip_io_input_names = QStringList{"P%d"};
    config.chip_io_output_names = QStringList{"Q%d"};
    planner.autoPlace();
    EXPECT_EQ(cellOf(io), QStringLiteral("second"));
    EXPECT_EQ(cellOf(in), QStringLiteral("first"));
}

TEST_F(AutoPlaceTest, MissingIoTypesInOneDetailedBox)
{
    ioLibraries();
    cell("p", "IO", 0, 0, {"P1"});
    port("a", INPUT_PORT);
    bindPorts();
    config.chip_io_types = QStringList{"IOX", "IO", "IOB"};
    EXPECT_EQ(planner.autoPlace(), (QStringList{"IOX", "IOB"}));
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes.first(), QStringLiteral("Warning|There are cells that weren't placed by the *.place.tcl file.|IOX\nIOB"));
    EXPECT_EQ(host.console.last(),
              QStringLiteral("Warning: There are cells that weren't placed by the *.place.tcl file.: IOX, IOB."));
    EXPECT_EQ(cellOf(registry.instanceByName("a")), QStringLiteral("p"));

    planner.setChip(nullptr);
    EXPECT_TRUE(planner.autoPlace().isEmpty());
}

ProgramData& model()
{
    static ProgramData* shared = new ProgramData(QStringLiteral("/nowhere/bin"));
    return *shared;
}

// A yosys netlist of 389 ports placed on 400 IO cells: every port on a
// cell, the same cells whatever order the chip listed its cells in.
TEST(AutoPlaceLarge, YosysNetlistPlacedDeterministically)
{
    const QString yosys = QStandardPaths::findExecutable(QStringLiteral("yosys"));
    ASSERT_FALSE(yosys.isEmpty()) << "yosys is needed";
    QTemporaryDir dir;
    QFile source(dir.filePath("big.v"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("module big(input clk, input [127:0] a, input [127:0] b, output reg [127:0] y, inout [3:0] io);\n"
                 "always @(posedge clk) y <= a ^ b;\n"
                 "assign io = y[3:0] == 0 ? 4'bz : y[7:4];\nendmodule\n");
    source.close();
    QProcess run;
    run.setWorkingDirectory(dir.path());
    run.start(yosys, {"-q", "-p", "read_verilog big.v; synth -top big; write_verilog -noattr net.v"});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();

    auto placeOnce = [&](bool reversed, QStringList* boxes) {
        auto world = std::make_unique<PlannerWorld>();
        QList<QPair<int, int>> sites;
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 100; ++row)
                sites << qMakePair(column, row);
        if (reversed)
            std::reverse(sites.begin(), sites.end());
        for (const auto& s : sites) {
            const QString name = QStringLiteral("P%1_%2").arg(s.first).arg(s.second);
            world->cell(name, "IO", s.first, s.second, {name});
        }
        world->ioLibraries();
        EXPECT_TRUE(world->planner.buildCircuitFromHdl(&model(), {dir.filePath("net.v")}, "big"));
        world->bindPorts();
        world->planner.autoPlace();
        *boxes = world->host.boxes;
        QMap<QString, QString> placed;
        for (const InstanceData* instance : world->registry.instances())
            placed.insert(instance->name, PlannerWorld::cellOf(instance));
        return placed;
    };
    QStringList boxes;
    const QMap<QString, QString> first = placeOnce(false, &boxes);
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(first.size(), 389);
    const QStringList cells = first.values();
    EXPECT_FALSE(cells.contains(QString()));
    EXPECT_EQ(QSet<QString>(cells.begin(), cells.end()).size(), 389);
    // Inputs fill the perimeter from its start in declaration order (yosys
    // declares a, b, then clk): 256 bits take column 2 down, column 1 up and
    // 56 cells of column 3 up; clk is the 57th of column 3. The first output
    // bit takes the last cell, the bottom of column 0.
    EXPECT_EQ(first.value("clk"), QStringLiteral("P3_56"));
    EXPECT_EQ(first.value("a[127]"), QStringLiteral("P2_99"));
    EXPECT_EQ(first.value("y[127]"), QStringLiteral("P0_0"));
    EXPECT_EQ(placeOnce(true, &boxes), first);
}

} // namespace
