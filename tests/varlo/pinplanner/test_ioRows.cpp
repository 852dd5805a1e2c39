// What the editable IO rows offer, and the undoable choice of a port.

#include "PlannerFixture.h"

#include "pinplanner/IoRowChoices.h"
#include "placement/UnitedInstanceData.h"

namespace {

// Checks the lists that an IO row offers for an instance, namely library types, library cells,
// cells and ports, and then the choice of a port as an undoable action. The iorow functions get
// the instance plus lookup tables or a cell group and return the strings to show. Choosing a port
// goes through the planner, which moves the net between pad pins and leaves a record on the
// scene's action stack.
class IoRowsTest : public PlannerTest
{
protected:
    // Taken from the registry anew on each call, so library cells a test registers between two
    // checks are included.
    iorow::Libraries tables() const
    {
        return iorow::Libraries{registry.libraryNamesByCellType(), registry.librariesByName()};
    }
    // Unwired pins are listed too, with nothing after the equals sign, so one comparison shows
    // both where the net is and that it is nowhere else.
    QStringList wiring(const InstanceData* instance) const
    {
        QStringList out;
        for (const InoutData* pin : instance->inouts)
            out << pin->name + QLatin1Char('=') + pin->wire;
        return out;
    }
};

TEST_F(IoRowsTest, LibraryTypesAndCellsOfTheInstancesDirection)
{
    ioLibraries();
    library("OBUFB", "IOB", OUTPUT_PORT, {{"O", PIN_EXTERNAL, OUTPUT_PORT}});
    library("LUT", "LE", NONE_PORT, {}, CELL_LE);
    InstanceData* in = port("in", INPUT_PORT);
    InstanceData* out = port("out", OUTPUT_PORT);
    InstanceData* none = port("none", NONE_PORT);
    bindPorts();
    // The cell types to choose from, which get filtered by direction: IOB holds only an output
    // buffer, so the input port is not offered it.
    const QStringList offered{"IO", "IOB", "LE"};
    EXPECT_EQ(iorow::libTypes(in, offered, tables()), QStringList{"IO"});
    EXPECT_EQ(iorow::libTypes(out, offered, tables()), (QStringList{"IO", "IOB"}));
    EXPECT_EQ(iorow::libTypes(none, offered, tables()), QStringList{"LE"}) << "NONE_PORT takes NONE_PORT entries";
    // Library cells in registration order, of the direction.
    EXPECT_EQ(iorow::types(in, tables()), (QStringList{"IBUF", "IOBUF"}));
    // OBUFB fits the direction but is missing, because the list stays within the cell type of the
    // library cell the port holds, here IO.
    EXPECT_EQ(iorow::types(out, tables()), (QStringList{"OBUF", "IOBUF"}));
    // An entry of no fitting direction that the instance holds is shown too.
    out->setLibData(ibuf, false);
    EXPECT_EQ(iorow::types(out, tables()), (QStringList{"OBUF", "IOBUF", "IBUF"}));
    out->setLibData(obuf, false);

    auto* macro = new InstanceData();
    macro->name = macro->shownName = "mem";
    macro->cellType = CELL_MACRO;
    macro->setLibData(library("RAM8", "RAM", NONE_PORT, {}, CELL_MACRO), false);
    registry.addInstance(macro);
    // RAM is not among the offered types: a macro gets the type of its own library cell.
    EXPECT_EQ(iorow::libTypes(macro, offered, tables()), QStringList{"RAM"});
    EXPECT_EQ(iorow::types(macro, tables()), QStringList{"RAM8"});

    cell("named", "IO", 0, 0, {"P1"});
    cell("bare", "IO", 0, 1);
    cell("locked", "IO", 0, 2, {"P3"})->setEditable(false);
    // An ordinary port is offered an empty entry and the editable cells with pin names, shown in
    // brackets. The unit below is also offered the cell without names and the locked one.
    EXPECT_EQ(iorow::cells(chip.group("IO"), in), (QStringList{"", "[P1]"}));
    UnitedInstanceData united;
    EXPECT_EQ(iorow::cells(chip.group("IO"), &united), (QStringList{"", "[P1]", "bare", "[P3]"}));
    // Without a group even the empty entry is left out.
    EXPECT_TRUE(iorow::cells(nullptr, in).isEmpty());
}

TEST_F(IoRowsTest, PortEntriesAndTheChosenOne)
{
    // X is internal, so it shows up neither among the instance's pins nor among the port entries.
    InstanceLibData* diff = library("DIFF", "IO", INOUT_PORT,
                                    {{"A", PIN_EXTERNAL, INOUT_PORT}, {"B", PIN_EXTERNAL, INOUT_PORT},
                                     {"C", PIN_EXTERNAL, OUTPUT_PORT}, {"X", PIN_INTERNAL, INPUT_PORT}});
    InstanceData* io = port("io", INOUT_PORT);
    io->setLibData(diff, false);
    EXPECT_EQ(wiring(io), (QStringList{"A=io", "B=", "C="}));
    const iorow::PortChoice free = iorow::ports(io, io, "io");
    EXPECT_EQ(free.entries, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(free.chosen, QStringLiteral("A"));

    // A fixed inout wired to two pads shows them as one entry.
    io->typeCanBeChanged = false;
    // Wired by hand to get one net on two pads, which setLibData alone does not produce here: it
    // puts the net on A only.
    io->inouts[1]->wire = "io";
    const iorow::PortChoice fixed = iorow::ports(io, io, "io");
    EXPECT_EQ(fixed.entries, QStringList{"A, B"});
    EXPECT_EQ(fixed.chosen, QStringLiteral("A, B"));
    io->inouts[0]->wire.clear();
    io->inouts[1]->wire.clear();
    EXPECT_EQ(iorow::ports(io, io, "io").chosen, QStringLiteral("A")) << "the first free pad";

    InstanceData* out = port("out", OUTPUT_PORT);
    // Giving a pin name instead of a flag puts the net on that pin, so C is the chosen entry
    // rather than the first pad.
    out->setLibData(diff, QStringLiteral("C"));
    const iorow::PortChoice output = iorow::ports(out, out, "out");
    EXPECT_EQ(output.entries, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(output.chosen, QStringLiteral("C"));
}

TEST_F(IoRowsTest, ChoosingAPortIsUndoableAndMovesTheWire)
{
    InstanceLibData* diff = library("DIFF", "IO", INOUT_PORT,
                                    {{"A", PIN_EXTERNAL, INOUT_PORT}, {"B", PIN_EXTERNAL, INOUT_PORT}});
    InstanceData* io = port("io", INOUT_PORT);
    io->setLibData(diff, false);
    CellObject* c = cell("c", "IO", 0, 0, {"P"});
    planner.mapInstToCell(io, c);
    scene.rebuildWires();
    // Drops whatever the setup recorded, so that the stack size below counts port choices alone.
    scene.clearActionStack();

    planner.choosePort(io, io, "B");
    EXPECT_EQ(wiring(io), (QStringList{"A=", "B=io"}));
    EXPECT_EQ(io->currentCell, c);
    // Asserted, not just expected, because the next line reads record 0.
    ASSERT_EQ(scene.actionStack()->size(), 1);
    EXPECT_EQ(scene.actionStack()->record(0)->kind, ActionRecord::PortChange);
    planner.choosePort(io, io, "B");
    EXPECT_EQ(scene.actionStack()->size(), 1) << "the same port records nothing";

    scene.undo();
    EXPECT_EQ(wiring(io), (QStringList{"A=io", "B="}));
    EXPECT_EQ(io->currentCell, c);
    scene.redo();
    EXPECT_EQ(wiring(io), (QStringList{"A=", "B=io"}));
    EXPECT_TRUE(scene.wireSystem()->wireByName("io")) << "the placed net still has its wire";
}

} // namespace
