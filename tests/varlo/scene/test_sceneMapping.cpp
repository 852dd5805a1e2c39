// Selection, mapping and the undo/redo history over a scene without a view.
#include "scene/ActionStack.h"
#include "model/IpInstanceData.h"
#include "scene/WireRenderer.h"
#include "placement/UnitedInstanceData.h"
#include "SceneFixture.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Exercises placement edits and checks that the history can reverse and replay them. Three LE
// cells and three instances sharing net n are set up for the fixture tests, which change them
// through the scene and then compare both directions of the link, cell to instance and instance to
// cell. Direct calls to placeInstance and removeInstance leave the history alone, so tests use
// them to prepare a state or to change it between an undo and a redo. Later tests cover selection,
// signals, a large reset and wire compilation.
class SceneMapping : public testing::Test, public SceneFixture
{
protected:
    // The last two arguments are the column and row that cellAt looks up, separate from the scene
    // position: B is at x 4 but in column 1. Pin x makes i1 the source of n, while i2 and i3 join
    // it as drains through pin a.
    void SetUp() override
    {
        a = cell("A", 0, 0, "LE", 0, 0);
        b = cell("B", 4, 0, "LE", 1, 0);
        c = cell("C", 8, 0, "LE", 2, 0);
        i1 = instance("i1", {"x=n"});
        i2 = instance("i2", {"a=n"});
        i3 = instance("i3", {"a=n"});
    }
    ActionStack& stack() { return *scene.actionStack(); }

    CellObject *a, *b, *c;
    InstanceData *i1, *i2, *i3;
};

} // namespace

TEST_F(SceneMapping, RecordKindsUndoAndRedo)
{
    // Each row: an edit, the state after it, after undo, after redo.
    struct Row {
        const char* what;
        std::function<void()> edit;
        std::function<void()> afterEdit;
        std::function<void()> afterUndo;
        int kind;
        // The selection after the undo: an undone unmap selects its cells
        // again, every other undo empties it.
        QSet<CellObject*> selectedAfterUndo = {};
    };
    // Common starting state of the rows: i1 on a, i2 on b, c empty. It is placed without history,
    // so the first row's record is number 0.
    scene.placeInstance(a, i1, true);
    scene.placeInstance(b, i2, true);
    const std::vector<Row> rows = {
        {"drop onto an occupied cell moves and displaces",
         [&] { scene.mapInstancesToCells({i1}, {b}, false); },
         [&] {
             EXPECT_EQ(b->instance, i1);
             EXPECT_EQ(a->instance, nullptr);
             // Displaced, not swapped: i2 does not take over the cell i1 came from.
             EXPECT_EQ(i2->currentCell, nullptr);
             // The target's occupant and the mover's old cell.
             EXPECT_EQ(stack().record(stack().position() - 1)->before.size(), 2u);
             EXPECT_EQ(stack().record(stack().position() - 1)->after.size(), 1u);
         },
         [&] {
             EXPECT_EQ(a->instance, i1);
             EXPECT_EQ(b->instance, i2);
             EXPECT_EQ(i2->currentCell, b);
         },
         ActionRecord::Map},
        {"paste map", [&] { scene.mapInstancesToCells({i3}, {c}, true); },
         [&] { EXPECT_EQ(c->instance, i3); }, [&] { EXPECT_EQ(c->instance, nullptr); }, ActionRecord::PasteMap},
        {"unmap one cell", [&] { scene.unmapCell(a); }, [&] { EXPECT_EQ(a->instance, nullptr); },
         [&] { EXPECT_EQ(a->instance, i1); }, ActionRecord::Unmap, {a}},
        {"unmap all", [&] { scene.unmapAllCells(); }, [&] { EXPECT_TRUE(scene.occupiedCells.isEmpty()); },
         [&] {
             EXPECT_EQ(a->instance, i1);
             EXPECT_EQ(b->instance, i2);
         },
         ActionRecord::Unmap, {a, b}},
        {"reset without clearing the history", [&] { scene.resetCells(false); },
         [&] { EXPECT_TRUE(scene.occupiedCells.isEmpty()); },
         [&] {
             EXPECT_EQ(a->instance, i1);
             EXPECT_EQ(b->instance, i2);
             EXPECT_EQ(scene.wireSystem()->wireByName("n")->cells.size(), 2);
         },
         ActionRecord::Unmap, {a, b}},
    };
    // A row ends on an undo, which restores the starting placement for the next one. The next edit
    // then overwrites the undone record, so the position goes from 0 to 1 in every row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // An untouched stack reports -1, yet its first push leads to position 1. Clamping to 0
        // makes both the position check and the record index below hold for the first row too.
        const int before = std::max(0, stack().position());
        row.edit();
        ASSERT_EQ(stack().position(), before + 1);
        EXPECT_EQ(stack().record(before)->kind, row.kind);
        row.afterEdit();
        scene.undo();
        row.afterUndo();
        // The second round shows that redo leaves the scene in a state the same record can undo
        // again.
        scene.redo();
        row.afterEdit();
        scene.undo();
        row.afterUndo();
        const QSet<CellObject*> selected(scene.selection.begin(), scene.selection.end());
        EXPECT_EQ(selected, row.selectedAfterUndo);
        // The set comparison ignores order but also hides repeats; comparing the list's size
        // catches a cell selected twice.
        EXPECT_EQ(scene.selection.size(), row.selectedAfterUndo.size());
    }
}

TEST_F(SceneMapping, StackEdges)
{
    ActionStack& s = stack();
    // Undo and redo on an empty stack have to be harmless and leave the position at -1.
    s.undo();
    s.redo();
    EXPECT_EQ(s.position(), -1);
    scene.mapInstancesToCells({i1}, {a}, false);
    scene.undo();
    // Pushing after an undo discards the undone step, so the size stays 1 and the redo below has
    // nothing to replay: a remains empty.
    scene.mapInstancesToCells({i2}, {b}, false);
    EXPECT_EQ(s.size(), 1);
    scene.redo();
    EXPECT_EQ(a->instance, nullptr);
    s.clear();
    scene.redo();
    EXPECT_EQ(s.position(), -1);
    // An empty cell still pushes a step.
    scene.unmapCell(c);
    EXPECT_EQ(s.size(), 1);
    EXPECT_TRUE(s.record(0)->before.empty());
    // With true the history goes as well, in contrast to the reset in the table above, which is
    // itself an undoable step.
    scene.resetCells(true);
    EXPECT_EQ(s.size(), 0);
}

TEST_F(SceneMapping, PasteRedoUnmapsOnlyCellsOccupiedAtRedoTime)
{
    scene.placeInstance(a, i1, true);
    scene.mapInstancesToCells({i2}, {a}, true);
    EXPECT_EQ(a->instance, i2);
    scene.undo();
    EXPECT_EQ(a->instance, i1);
    // Empties a behind the history's back, so the redo meets a cell that its record remembers as
    // occupied by i1. The redo must still succeed and must not bring i1 back.
    scene.removeInstance(a, true);
    scene.redo();
    EXPECT_EQ(a->instance, i2);
    EXPECT_EQ(i1->currentCell, nullptr);
}

// A paste that moved i2 from b onto a: at redo b holds another instance,
// which a paste keeps and a plain map would unmap.
TEST_F(SceneMapping, PasteRedoKeepsTheMovedInstancesFormerCell)
{
    scene.placeInstance(a, i1, true);
    scene.placeInstance(b, i2, true);
    scene.mapInstancesToCells({i2}, {a}, true);
    EXPECT_EQ(a->instance, i2);
    EXPECT_EQ(b->instance, nullptr);
    scene.undo();
    EXPECT_EQ(a->instance, i1);
    EXPECT_EQ(b->instance, i2);
    scene.removeInstance(b, true);
    // Swaps b's occupant without a history step, leaving the paste available for redo.
    scene.placeInstance(b, i3, true);
    scene.redo();
    EXPECT_EQ(a->instance, i2);
    EXPECT_EQ(b->instance, i3);
    EXPECT_EQ(i3->currentCell, b);
}

// A paste that moved i2 from b onto a, redone while b still holds i2: b is
// emptied again, so undo finds i2 on a alone and puts it back on b.
TEST_F(SceneMapping, PasteRedoTakesTheMovedInstanceOffItsFormerCell)
{
    scene.placeInstance(b, i2, true);
    scene.mapInstancesToCells({i2}, {a}, true);
    scene.undo();
    scene.redo();
    EXPECT_EQ(a->instance, i2);
    EXPECT_EQ(b->instance, nullptr);
    EXPECT_EQ(i2->currentCell, a);
    scene.undo();
    EXPECT_EQ(b->instance, i2);
    EXPECT_EQ(a->instance, nullptr);
    EXPECT_EQ(i2->currentCell, b);
}

// Ctrl+release adds the framed occupied cells to the selection, each once.
TEST_F(SceneMapping, FrameReleaseWithCtrlAddsEachCellOnce)
{
    scene.placeInstance(a, i1, true);
    scene.placeInstance(b, i2, true);
    scene.placeInstance(c, i3, true);
    scene.setSelection({b}, false);
    // The frame spans x -2 to 5 and y -2 to 1, which takes in a at x 0 and b at x 4 but not c at x
    // 8. Since b is already selected, the release has to add a alone.
    scene.frameX1 = -2;
    scene.frameY1 = -2;
    scene.frameX2 = 5;
    scene.frameY2 = 1;
    scene.selectByFrameOnRelease(true);
    EXPECT_EQ(scene.selection, (QList<CellObject*> {a, b}));
    scene.selectByFrameOnRelease(false);
    EXPECT_EQ(scene.selection, (QList<CellObject*> {a, b}));
    // Moving the right edge to 9 brings in c, so the selection grows from two to three although a
    // and b are framed again.
    scene.frameX2 = 9;
    scene.selectByFrameOnRelease(true);
    EXPECT_EQ(scene.selection.size(), 3);
    EXPECT_EQ(QSet<CellObject*>(scene.selection.begin(), scene.selection.end()).size(), 3);
}

// Instances and cells are paired by index and the surplus is ignored. With no cells there is no
// pair and no history step; with one cell i1 gets it and i2 stays unplaced.
TEST_F(SceneMapping, UnevenListsMapOnlyPairs)
{
    scene.mapInstancesToCells({i1, i2}, {}, true);
    EXPECT_EQ(stack().size(), 0);
    scene.mapInstancesToCells({i1, i2}, {c}, true);
    EXPECT_EQ(c->instance, i1);
    EXPECT_EQ(i2->currentCell, nullptr);
}

// Two components of one parent act as a block: selecting a also selects b, and mapping i3 onto a
// takes k2 off b although b was not a target. A single undo has to bring back both components.
TEST_F(SceneMapping, SoftIpBlockIsUnplacedWholeAndComesBack)
{
    IpInstanceData ip;
    IpComponentInstanceData k1, k2;
    k1.parent = k2.parent = &ip;
    ip.components = {&k1, &k2};
    scene.placeInstance(a, &k1, true);
    scene.placeInstance(b, &k2, true);
    scene.selectCellOrBlock(a);
    EXPECT_EQ(scene.selection, (QList<CellObject*> {a, b}));
    scene.mapInstancesToCells({i3}, {a}, false);
    EXPECT_EQ(a->instance, i3);
    EXPECT_EQ(b->instance, nullptr);
    EXPECT_EQ(k2.currentCell, nullptr);
    scene.undo();
    EXPECT_EQ(a->instance, &k1);
    EXPECT_EQ(b->instance, &k2);
    // The components are locals that die before the fixture does, so the cells and the history
    // must let go of them first.
    scene.resetCells(true);
}

TEST_F(SceneMapping, LibraryChangeUndoRecordsNothingNew)
{
    InstanceLibData other;
    other.name = "lut2";
    // This connection is what turns a library change into a history step. It stays active during
    // undo and redo, so replaying the change must not be recorded as a new one.
    QObject::connect(i1, &InstanceData::libDataChanged, scene.actionStack(), &ActionStack::slotLibDataChanged);
    InstanceLibData* old = i1->libData;
    i1->setLibData(&other, false);
    ASSERT_EQ(stack().size(), 1);
    EXPECT_EQ(stack().record(0)->kind, ActionRecord::LibDataChange);
    scene.undo();
    EXPECT_EQ(i1->libData, old);
    EXPECT_EQ(stack().size(), 1);
    scene.redo();
    EXPECT_EQ(i1->libData, &other);
    EXPECT_EQ(stack().size(), 1);
}

// Unite records carry instances with null cells: two before, the united one after. The stack does
// not regroup anything itself here but emits a signal, with the united instance first when
// ungrouping and last when grouping. The lists of void pointers let arguments of different types
// be compared in one go.
TEST_F(SceneMapping, UniteRecordsReplayThroughSignals)
{
    UnitedInstanceData united;
    QList<QList<void*>> grouped, ungrouped;
    QObject::connect(&stack(), &ActionStack::signalGroupInstances,
                     [&](InstanceData* x, InstanceData* y, UnitedInstanceData* u) { grouped << QList<void*> {(void*)x, (void*)y, (void*)u}; });
    QObject::connect(&stack(), &ActionStack::signalUngroupInstances,
                     [&](UnitedInstanceData* u, InstanceData* x, InstanceData* y) { ungrouped << QList<void*> {(void*)u, (void*)x, (void*)y}; });
    auto* r = new ActionRecord(ActionRecord::Unite);
    r->addBefore(nullptr, i1);
    r->addBefore(nullptr, i2);
    r->addAfter(nullptr, &united);
    scene.pushAction(r);
    scene.undo();
    ASSERT_EQ(ungrouped.size(), 1);
    EXPECT_EQ(ungrouped[0], (QList<void*> {(void*)&united, (void*)i1, (void*)i2}));
    scene.redo();
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped[0], (QList<void*> {(void*)i1, (void*)i2, (void*)&united}));
}

TEST_F(SceneMapping, SelectionAndTree)
{
    // Nothing is placed yet, so selecting all finds no occupied cell, and the tree is not told of
    // an empty selection.
    scene.selectAll();
    EXPECT_TRUE(scene.selection.isEmpty());
    EXPECT_TRUE(host.treeSelections.isEmpty());
    scene.placeInstance(b, i2, true);
    // Cell a is empty, so both cells become selected but the tree receives just i2.
    scene.setSelection({a, b}, false);
    EXPECT_FALSE(host.treeDrivesSelection);
    ASSERT_EQ(host.treeSelections.size(), 1);
    EXPECT_EQ(host.treeSelections[0], (QList<InstanceData*> {i2}));
    // Dropping a from the list must also reset the flag on the cell itself, or the two would
    // disagree.
    scene.keepOccupiedSelection();
    EXPECT_EQ(scene.selection, (QList<CellObject*> {b}));
    EXPECT_FALSE(a->selected);
    // A Ctrl click on empty ground clears the wires selection.
    chip.buildCellIndex();
    scene.toggleCellAt(QPointF(100, 100));
    EXPECT_EQ(host.wiresSelectionCleared, 1);
    // Cell a lies at the origin and is unselected, so the toggle appends it after b.
    scene.toggleCellAt(QPointF(0, 0));
    EXPECT_EQ(scene.selection, (QList<CellObject*> {b, a}));
    // A zero-size frame released without dynamic selection changes nothing.
    scene.frameX1 = scene.frameX2 = 50;
    scene.frameY1 = scene.frameY2 = 50;
    scene.selectByFrameOnRelease(false);
    EXPECT_EQ(scene.selection.size(), 2);
    scene.frameX1 = -2;
    scene.frameY1 = -2;
    scene.frameX2 = 5;
    scene.frameY2 = 1;
    // This frame covers a and b, which are both selected already, so the count stays at 2. What
    // changes is that the tree drives the selection again.
    scene.selectByFrame();
    EXPECT_EQ(scene.selection.size(), 2);
    EXPECT_TRUE(host.treeDrivesSelection);
    // Looks up by column and row, not by scene position. Naming a type that the cell there does
    // not have gives null.
    EXPECT_EQ(scene.cellAt(1, 0), b);
    EXPECT_EQ(scene.cellAt(1, 0, "IO"), nullptr);
}

// The instances outlive the cleared cells, so a currentCell left set would point at a cell the
// chip no longer has. For the same reason the checks go through the instances and not through a or
// b.
TEST_F(SceneMapping, ClearSceneUnbindsInstances)
{
    scene.placeInstance(a, i1, true);
    scene.placeInstance(b, i2, true);
    scene.clearScene();
    EXPECT_EQ(i1->currentCell, nullptr);
    EXPECT_EQ(i2->currentCell, nullptr);
    EXPECT_EQ(chip.cellCount(), 0);
    EXPECT_TRUE(scene.occupiedCells.isEmpty());
    EXPECT_TRUE(scene.wireSystem()->wires.isEmpty());
    EXPECT_EQ(stack().position(), -1);
}

TEST(SceneHistory, LargeResetRecordPushesAndUndoesQuickly)
{
    SceneFixture f;
    // Lays the cells out 200 to a row, 3 units apart: number 4321 falls in column 121 and row 21,
    // at (363, 63). Every instance has its own output net, shares an n net with one neighbour and
    // joins clk, which therefore reaches all 20,000 cells.
    for (int i = 0; i < 20000; ++i) {
        CellObject* cell = f.cell(QStringLiteral("c%1").arg(i), i % 200 * 3, i / 200 * 3);
        f.scene.placeInstance(cell, f.instance(QStringLiteral("i%1").arg(i),
                                               {QStringLiteral("x=o%1").arg(i), QStringLiteral("a=clk"),
                                                QStringLiteral("b=n%1").arg(i / 2)}),
                              false);
    }
    // Placing with false puts off the wire lines; they are generated here in one pass, before the
    // timer starts.
    f.scene.wireSystem()->genLines();
    QElapsedTimer t;
    t.start();
    f.scene.resetCells(false);
    f.scene.undo();
    // A quadratic de-duplication of the 40,000 names takes minutes.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(f.scene.occupiedCells.size(), 20000);
    EXPECT_EQ(f.scene.wireSystem()->wireByName("clk")->cells.size(), 20000);
    f.scene.resetCells(true);
}

namespace {

// Stands in for a real renderer and just counts compile calls, split by normal and highlighted
// lists. Assigning a fresh object zeroes the counts while the scene keeps its pointer to the same
// renderer.
struct CountingRenderer : WireRenderer {
    void begin() override {}
    void end() override {}
    void compile(Wire&, bool highlighted) override { ++(highlighted ? lit : normal); }
    void release(Wire&) override {}
    int normal = 0, lit = 0;
};

} // namespace

// The reset's record compiles nothing (its wires are dropped at once); its
// undo compiles each wire's normal lists, and highlighted ones only for the
// highlighted set.
TEST_F(SceneMapping, ResetRecordCompilesNoWiresAndUndoOnlyTheNeededLists)
{
    CountingRenderer counting;
    scene.setWireRenderer(&counting);
    InstanceData* other = instance("o", {"x=m"});
    scene.placeInstance(a, i1, true);
    scene.placeInstance(b, i2, true);
    scene.placeInstance(c, other, true);
    // Highlights n before the reset, so that a needless compile of highlighted lists would be
    // counted as well.
    scene.setSelectedWires({"n"});
    // Throws away the compiles caused by the placements and the selection above.
    counting = CountingRenderer();
    scene.resetCells(false);
    EXPECT_EQ(counting.normal + counting.lit, 0);
    // Empties the highlighted set before the undo, which is why no highlighted list may be
    // compiled there.
    scene.setSelectedWires({});
    scene.undo();
    // One normal compile for each of the two nets: n, shared by i1 and i2, and m, which has its
    // source alone.
    EXPECT_EQ(counting.normal, 2);
    EXPECT_EQ(counting.lit, 0);
    EXPECT_EQ(scene.occupiedCells.size(), 3);
    // The counter is destroyed before the fixture's scene, so it has to be detached first.
    scene.setWireRenderer(nullptr);
}
