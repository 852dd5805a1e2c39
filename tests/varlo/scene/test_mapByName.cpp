// zk_map_inst's scene side: the four console lines byte for byte, silence
// for an unknown cell, and never an undo step.
#include "scene/ActionStack.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

// Drives name-based mapping through two scripted sequences and checks what is left on the cells.
// The first runs seven calls against one fixture, so a step starts from the occupancy its
// predecessors left, and it compares the console text and history size after each call. The second
// moves an instance that has no tree row.
TEST(MapByName, ConsoleLinesAndMoves)
{
    SceneFixture f;
    CellObject* le1 = f.cell("LE_1", 0, 0);
    CellObject* le2 = f.cell("LE_2", 4, 0);
    f.cell("IO_1", 8, 0, "IO");
    InstanceData* u1 = f.instance("u1", {"x=n"});
    InstanceData* u2 = f.instance("u2", {"a=n"});
    InstanceData* bare = f.instance("bare", {}, QString());

    struct Step {
        InstanceData* inst;
        const char* cell;
        const char* line;  // null: no line
    };
    // Order matters: u1 has to sit on LE_1 before the same-cell row, and on LE_2 before u2 can
    // displace it there.
    const Step steps[] = {
        {u1, "nosuch", nullptr},
        {bare, "LE_1", "Warning: \t Instance bare[lut4] has no library data and will not be placed. (Skipped)"},
        {u1, "IO_1", "  Error: \t Instance u1[lut4] can't be placed in cell IO_1[IO]. Different cells types"},
        {u1, "LE_1", nullptr},
        {u1, "LE_1", "   Info: \t Attempt to map the instance u1[lut4] in the same cell LE_1[LE]"},
        {u1, "LE_2", nullptr},
        {u2, "LE_2", "Warning: \t Instance u1[lut4] has been replaced by instance u2[lut4] in cell LE_2[LE]"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cell);
        // Without this, a line from the previous row would still be in the list and break the
        // exact comparison.
        f.host.console.clear();
        f.scene.mapInstanceToCellByName(s.inst, QString::fromLatin1(s.cell), false);
        if (s.line)
            EXPECT_EQ(f.host.console, QStringList {QString::fromUtf8(s.line)});
        else
            EXPECT_TRUE(f.host.console.isEmpty());
        EXPECT_EQ(f.scene.actionStack()->size(), 0);
    }
    EXPECT_EQ(le1->instance, nullptr);
    EXPECT_EQ(le2->instance, u2);
    EXPECT_EQ(u1->currentCell, nullptr);
    // Both u1 and u2 have a pin on n, so a join left behind by displaced u1 would show up here as
    // an extra cell.
    EXPECT_EQ(f.scene.wireSystem()->wireByName("n")->cells, (QList<CellObject*> {le2}));
}

TEST(MapByName, InstanceWithoutTreeRowMovesByItsCell)
{
    SceneFixture f;
    CellObject* from = f.cell("LE_1", 0, 0);
    CellObject* to = f.cell("LE_2", 4, 0);
    InstanceData* port = f.instance("port");
    // Guards the premise: with a tree row present, the test would no longer cover this case.
    ASSERT_EQ(port->treeWidgetItem, nullptr);
    f.scene.mapInstanceToCellByName(port, "LE_1", true);
    f.scene.mapInstanceToCellByName(port, "LE_2", true);
    EXPECT_EQ(from->instance, nullptr);
    EXPECT_EQ(to->instance, port);
    EXPECT_EQ(f.scene.occupiedCells, (QList<CellObject*> {to}));
}
