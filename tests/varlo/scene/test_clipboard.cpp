// Cut and paste, drag payloads and the target cells of a drop, on a grid of
// cells whose positions are four units a step (column c, row r at 4c, 4r):
// expected cells worked out by hand from the grid.
#include "SceneFixture.h"
#include "scene/ActionStack.h"
#include "scene/DragPayload.h"

#include "model/IpInstanceData.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class BoxHost : public RecordingHost
{
public:
    int showMessageBox(int, const QString&, const QString& text, const QStringList&) override
    {
        boxes << text;
        return 0;
    }
    QStringList boxes;
};

class Clipboard : public testing::Test
{
protected:
    Clipboard() : scene(&chip, &host) {}

    // A columns x rows grid of `type` cells.
    void grid(int columns, int rows, const QString& type = "LE", int x0 = 0)
    {
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                auto* data = new CellData();
                data->name = data->displayText = QString("%1_%2_%3").arg(type).arg(c).arg(r);
                data->type = type;
                data->column = c + x0;
                data->row = r;
                data->x = (c + x0) * 4;
                data->y = r * 4;
                const double x = data->x, y = data->y;
                auto* cell = new CellObject(new Rect(Point2D(x - 1, y - 1), Point2D(x + 1, y + 1), 0), 1, data);
                chip.addCell(cell);
            }
        chip.buildCellIndex();
    }

    CellObject* at(int c, int r, const QString& type = "LE") { return scene.cellAt(c, r, type); }

    InstanceData* instance(const QString& name, const QString& type = "LE")
    {
        auto* inst = new InstanceData();
        inst->name = inst->shownName = name;
        libs.emplace_back(new InstanceLibData());
        libs.back()->destCellType = type;
        inst->libData = libs.back().get();
        instances.emplace_back(inst);
        return inst;
    }

    // The whole mapping: cell name -> instance name.
    std::map<QString, QString> state() const
    {
        std::map<QString, QString> out;
        for (CellObject* cell : scene.occupiedCells)
            out[cell->data->name] = cell->instance->name;
        return out;
    }

    std::vector<std::unique_ptr<InstanceLibData>> libs;
    std::vector<std::unique_ptr<InstanceData>> instances;
    BoxHost host;
    ChipModel chip;
    GraphicScene scene;
};

} // namespace

TEST_F(Clipboard, CutPasteMovesByTheAnchorOffsetAndUndoesStepByStep)
{
    grid(4, 3);
    InstanceData* a = instance("A");
    InstanceData* b = instance("B");
    scene.placeInstance(at(0, 0), a, true);
    scene.placeInstance(at(1, 0), b, true);
    const auto placed = state();
    const int records = scene.actionStack()->size();

    scene.setSelection({at(0, 0), at(1, 0)}, false);
    scene.cut();
    EXPECT_TRUE(state().empty());
    EXPECT_EQ(scene.actionStack()->size(), records + 1);

    // B (larger x) is the cut anchor; the paste anchor is the one cell.
    scene.setSelection({at(3, 1)}, false);
    scene.paste();
    const std::map<QString, QString> moved{{"LE_2_1", "A"}, {"LE_3_1", "B"}};
    EXPECT_EQ(state(), moved);
    EXPECT_EQ(scene.actionStack()->size(), records + 2);
    EXPECT_TRUE(scene.clipboardPayload().isEmpty());

    scene.undo();
    EXPECT_TRUE(state().empty());
    scene.undo();
    EXPECT_EQ(state(), placed);
    scene.redo();
    EXPECT_TRUE(state().empty());
    scene.redo();
    EXPECT_EQ(state(), moved);

    // The clipboard was used: a second paste maps nothing.
    scene.setSelection({at(0, 2)}, false);
    scene.paste();
    EXPECT_EQ(state(), moved);
}

TEST_F(Clipboard, CutKeepsPlacementWhenTheSelectionHoldsEmptyCells)
{
    grid(4, 2);
    InstanceData* a = instance("A");
    scene.placeInstance(at(0, 0), a, true);
    scene.setSelection({at(0, 0), at(1, 0)}, false);
    scene.cut();
    ASSERT_EQ(scene.clipboardPayload().instances(), QList<InstanceData*>{a});
    scene.setSelection({at(2, 1)}, false);
    scene.paste();
    // The anchor is still the selection's (1,0): A keeps its place left of it.
    EXPECT_EQ(a->currentCell, at(1, 1));
}

// The paste anchor is the leftmost of the topmost selected cells, whatever
// order they were selected in.
TEST_F(Clipboard, PasteAnchorIsTheTopRowsLeftmostCell)
{
    grid(4, 3);
    const struct {
        QList<QPoint> selected;
        QPoint anchor;
    } cases[] = {
        {{{2, 2}, {0, 2}, {1, 1}}, {0, 2}},
        {{{1, 1}, {3, 2}, {1, 2}, {2, 2}}, {1, 2}},
        {{{3, 0}, {2, 0}}, {2, 0}},
        {{{0, 0}}, {0, 0}},
    };
    for (const auto& c : cases) {
        QList<CellObject*> cells;
        for (const QPoint& p : c.selected)
            cells << at(p.x(), p.y());
        scene.setSelection(cells, false);
        EXPECT_EQ(scene.pasteAnchor(), at(c.anchor.x(), c.anchor.y())) << c.anchor.x() << "," << c.anchor.y();
    }

    // A pasted pair keeps its offsets from that cell.
    InstanceData* a = instance("A");
    InstanceData* b = instance("B");
    scene.placeInstance(at(0, 0), a, true);
    scene.placeInstance(at(1, 0), b, true);
    scene.setSelection({at(0, 0), at(1, 0)}, false);
    scene.cut();
    scene.setSelection({at(3, 2), at(2, 2), at(1, 1)}, false);
    scene.paste();
    EXPECT_EQ(a->currentCell, at(1, 2));
    EXPECT_EQ(b->currentCell, at(2, 2));
}

TEST_F(Clipboard, CutRefusals)
{
    grid(2, 1);
    grid(1, 1, "IO", 5);
    InstanceData* a = instance("A");
    scene.placeInstance(at(0, 0), a, true);
    const int records = scene.actionStack()->size();

    // Nothing held: empty clipboard, no record.
    scene.setSelection({at(1, 0)}, false);
    scene.cut();
    EXPECT_TRUE(scene.clipboardPayload().isEmpty());
    EXPECT_EQ(scene.actionStack()->size(), records);

    at(1, 0)->setEditable(false);
    scene.setSelection({at(0, 0), at(1, 0)}, false);
    scene.cut();
    EXPECT_EQ(host.boxes.last(), "The cell is not editable:<br>LE_1_0");
    EXPECT_EQ(a->currentCell, at(0, 0));

    scene.setSelection({at(0, 0), at(5, 0, "IO")}, false);
    scene.cut();
    EXPECT_EQ(host.boxes.last(), "Can't move elements with different types.<br>(LE, IO)");
    EXPECT_EQ(a->currentCell, at(0, 0));
    EXPECT_EQ(scene.actionStack()->size(), records);
}

TEST_F(Clipboard, FindFreeIndex)
{
    grid(2, 3);
    InstanceData* a = instance("A");
    scene.placeInstance(at(1, 1), a, true);
    struct Case {
        QPoint start;
        QList<CellObject*> taken;
        QList<InstanceData*> moving;
        QPoint want;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {}, {}, {0, 0}},
        {{0, 2}, {at(0, 2)}, {}, {1, 0}},
        // Occupied cells are not free unless their instance moves.
        {{1, 1}, {}, {}, {1, 2}},
        {{1, 1}, {}, {a}, {1, 1}},
        // Past the last column the scan wraps once.
        {{1, 2}, {at(1, 2)}, {}, {0, 0}},
        {{0, 0}, {at(0, 0), at(0, 1), at(0, 2), at(1, 0), at(1, 2)}, {}, {-1, -1}},
        {{-1, 0}, {}, {}, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene.findFreeIndex("LE", c.start, c.taken, c.moving), c.want) << c.start.x() << "," << c.start.y();
    EXPECT_EQ(scene.findFreeIndex("DSP", {0, 0}, {}), QPoint(-1, -1));
}

TEST_F(Clipboard, TreeDropFillsFreeCellsRowsFirstAndIsOneRecord)
{
    grid(2, 3);
    InstanceData* held = instance("held");
    scene.placeInstance(at(0, 2), held, true);
    QList<InstanceData*> carried{instance("A"), instance("B"), instance("C")};
    const DragPayload payload = DragPayload::fromInstances(carried, nullptr);
    EXPECT_EQ(payload.cellType(), "LE");
    EXPECT_TRUE(payload.fitsCell(at(0, 1)));

    const int records = scene.actionStack()->size();
    scene.dropPayload(payload, QPointF(0, 4), false);
    // (0,2) is held, so the fill goes on in the next column.
    EXPECT_EQ(carried[0]->currentCell, at(0, 1));
    EXPECT_EQ(carried[1]->currentCell, at(1, 0));
    EXPECT_EQ(carried[2]->currentCell, at(1, 1));
    EXPECT_EQ(held->currentCell, at(0, 2));
    EXPECT_EQ(scene.actionStack()->size(), records + 1);
    scene.undo();
    for (InstanceData* i : carried)
        EXPECT_EQ(i->currentCell, nullptr);
    EXPECT_EQ(held->currentCell, at(0, 2));
}

TEST_F(Clipboard, ModesAndRefusedDrops)
{
    grid(3, 3);
    grid(1, 1, "IO", 5);
    InstanceData* a = instance("A");
    InstanceData* b = instance("B");
    scene.placeInstance(at(0, 0), a, true);
    scene.placeInstance(at(0, 1), b, true);

    host.treeDrivesSelection = false;
    EXPECT_EQ(scene.dragMode(true), 1);
    EXPECT_EQ(scene.dragMode(false), 0);
    host.treeDrivesSelection = true;
    EXPECT_EQ(scene.dragMode(true), 0);

    // Anchor A; B sits one row (four units) above it.
    const DragPayload payload = DragPayload::fromCells({at(0, 0), at(0, 1)}, at(0, 0));
    // Mode 1 on (2,2): B's point (8,12) hits no cell, so it fails.
    EXPECT_TRUE(scene.targetCells(payload, at(2, 2), 1).isEmpty());
    // Mode 0 searches from the missing index (2,3) and wraps; A leaves (0,0).
    EXPECT_EQ(scene.targetCells(payload, at(2, 2), 0), (QList<CellObject*>{at(2, 2), at(0, 0)}));
    EXPECT_EQ(scene.targetCells(payload, at(1, 0), 1), (QList<CellObject*>{at(1, 0), at(1, 1)}));

    // A cell of another type refuses the move and keeps the selection.
    scene.setSelection({at(2, 0)}, false);
    EXPECT_FALSE(scene.dragMoveOver(payload, QPointF(20, 0), false));
    EXPECT_EQ(scene.selection, QList<CellObject*>{at(2, 0)});
    EXPECT_TRUE(scene.dragMoveOver(payload, QPointF(4, 0), false));
    EXPECT_EQ(scene.selection, (QList<CellObject*>{at(1, 0), at(1, 1)}));
}

TEST_F(Clipboard, DropWithoutChipSaysSo)
{
    InstanceData* a = instance("A");
    scene.dropPayload(DragPayload::fromInstances({a}, nullptr), QPointF(0, 0), false);
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].startsWith("The chip wasn't load."));
}

TEST_F(Clipboard, IpBlockTakesOneCellPerComponent)
{
    grid(3, 2);
    auto* block = new IpInstanceData();
    block->name = "ip";
    instances.emplace_back(block);
    for (int i = 0; i < 2; ++i) {
        auto* part = new IpComponentInstanceData();
        part->name = QString("p%1").arg(i);
        part->parent = block;
        part->positionX = 0;
        part->positionY = i;
        libs.emplace_back(new InstanceLibData());
        libs.back()->destCellType = "LE";
        part->libData = libs.back().get();
        block->components << part;
        instances.emplace_back(part);
    }
    InstanceData* held = instance("held");
    scene.placeInstance(at(1, 0), held, true);
    const QList<CellObject*> targets = scene.targetCells(DragPayload::fromInstances({block}, nullptr), at(1, 0), 0);
    // (1,0) is held: each component takes the cell its search found.
    EXPECT_EQ(targets, (QList<CellObject*>{at(1, 1), at(2, 0)}));
}
