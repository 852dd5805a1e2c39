// Cells, their colours and buffer slices, and cell groups.
#include "model/CellBuffers.h"
#include "model/CellColors.h"
#include "model/CellData.h"
#include "model/CellDrawOrder.h"
#include "model/CellObject.h"
#include "model/CellSlices.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "placement/InstanceData.h"
#include "foundation/Rect.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

CellObject* makeCell(const QString& name, float x1, float y1, float x2, float y2, int column = 0, int row = 0)
{
    auto* data = new CellData();
    data->name = name;
    data->displayText = name;
    data->type = "LE";
    data->column = column;
    data->row = row;
    return new CellObject(new Rect(x1, y1, x2, y2), 1, data);
}

// Records what the group hands to the drawing side.
struct RecordingBuffers : CellBuffers {
    std::vector<float> fillColors, frameVertices;
    QList<const CellObject*> written;
    CellSlices last;
    int releases = 0;
    void upload(const std::vector<float>&, const std::vector<float>& fc, const std::vector<float>& fv,
                const std::vector<float>&) override
    {
        fillColors = fc;
        frameVertices = fv;
    }
    void writeCell(const CellObject& cell, const CellSlices& s) override
    {
        written.append(&cell);
        last = s;
    }
    void release() override { ++releases; }
};

} // namespace

TEST(CellData, AliasesAreJoinedAndBracketed)
{
    CellData data;
    data.addAlias("a");
    EXPECT_EQ(data.displayText, "[a]");
    data.addAlias("a");
    EXPECT_EQ(data.displayText, "[a | a]");
    data.addAlias("b");
    EXPECT_EQ(data.displayText, "[a | a | b]");
}

// Every combination of editable, available and filled/selected against the
// colour table of the cells.
TEST(CellColors, StateTable)
{
    CellColors c;
    c.cellUneditableBaseColor = QColor(1, 0, 0);   // distinct from the other rows
    c.cellFrameUneditableBaseColor = QColor(2, 0, 0);
    c.cellAvailableBaseColor = QColor(3, 0, 0);
    c.cellAvailableFilledColor = QColor(4, 0, 0);
    c.cellFrameAvailableSelectedColor = QColor(5, 0, 0);
    struct Case {
        bool editable, available, on;
        QColor fill, frame;
    } cases[] = {
        {false, false, false, c.cellUneditableBaseColor, c.cellFrameUneditableBaseColor},
        {false, false, true, c.cellUneditableFilledColor, c.cellFrameUneditableSelectedColor},
        {false, true, false, c.cellUneditableBaseColor, c.cellFrameUneditableBaseColor},
        {false, true, true, c.cellUneditableFilledColor, c.cellFrameUneditableSelectedColor},
        {true, true, false, c.cellAvailableBaseColor, c.cellFrameAvailableBaseColor},
        {true, true, true, c.cellAvailableFilledColor, c.cellFrameAvailableSelectedColor},
        {true, false, false, c.cellBaseColor, c.cellFrameBaseColor},
        {true, false, true, c.cellFilledColor, c.cellFrameSelectedColor},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.fill(k.editable, k.available, k.on), k.fill) << k.editable << k.available << k.on;
        EXPECT_EQ(c.frame(k.editable, k.available, k.on), k.frame) << k.editable << k.available << k.on;
    }
    // Built-in values.
    CellColors builtIn;
    EXPECT_EQ(builtIn.cellFilledColor, QColor(200, 128, 0));
    EXPECT_EQ(builtIn.cellUneditableBaseColor.alpha(), 0);
}

TEST(CellObject, StateFreeColoursIgnoreSelectionAndInstance)
{
    CellColors colors;
    std::unique_ptr<CellObject> cell(makeCell("c", 0, 0, 1, 1));
    InstanceData inst;
    cell->setInstance(&inst);
    cell->setSelected(true);
    EXPECT_EQ(cell->fillColor(colors), colors.cellFilledColor);
    EXPECT_EQ(cell->fillColor(colors, true), colors.cellBaseColor);
    EXPECT_EQ(cell->frameColor(colors, true), colors.cellFrameBaseColor);
    cell->setEditable(false);
    EXPECT_EQ(cell->fillColor(colors, true), colors.cellUneditableBaseColor);
    EXPECT_EQ(cell->frameColor(colors, true), colors.cellFrameUneditableBaseColor);
    cell->clearInstance();
}

TEST(CellObject, SettersSignalOnlyChangesButClearAlwaysSignals)
{
    std::unique_ptr<CellObject> cell(makeCell("c", 0, 0, 1, 1));
    QSignalSpy selection(cell.get(), &CellObject::selectionChanged);
    QSignalSpy availability(cell.get(), &CellObject::availabilityChanged);
    QSignalSpy editability(cell.get(), &CellObject::editabilityChanged);
    QSignalSpy instance(cell.get(), &CellObject::instanceDataChanged);
    cell->setSelected(false);
    cell->setAvailable(false);
    cell->setEditable(true);
    EXPECT_EQ(selection.count() + availability.count() + editability.count(), 0);
    cell->setSelected(true);
    cell->setSelected(true);
    EXPECT_EQ(selection.count(), 1);

    cell->clearInstance();   // empty cell: still announced
    EXPECT_EQ(instance.count(), 1);

    InstanceData inst;
    QSignalSpy cellChanged(&inst, &InstanceData::cellChanged);
    cell->setInstance(&inst);
    cell->setInstance(&inst);
    EXPECT_EQ(instance.count(), 2);
    EXPECT_EQ(inst.currentCell, cell.get());
    cell->clearInstance();
    EXPECT_EQ(inst.currentCell, nullptr);
    EXPECT_EQ(cellChanged.count(), 2);
}

// A cell reset while it holds an instance leaves the instance without a
// pointer to the freed cell.
TEST(CellObject, ResetLeavesNoDanglingCellOnTheInstance)
{
    CellObject* cell = makeCell("c", 0, 0, 1, 1);
    InstanceData inst;
    cell->setInstance(&inst);
    cell->reset();
    delete cell;
    EXPECT_EQ(inst.currentCell, nullptr);
}

TEST(CellSlices, GeometryColoursAndFrameDepth)
{
    CellColors colors;
    std::unique_ptr<CellObject> cell(makeCell("c", 1, 2, 3, 4));
    CellSlices s = rebuildSlices(*cell, colors, true);
    const std::array<float, 12> quad {1, 2, 0, 1, 4, 0, 3, 4, 0, 3, 2, 0};
    EXPECT_EQ(s.fillVertices, quad);
    const std::array<float, 24> frame {1, 2, 0, 1, 4, 0, 1, 4, 0, 3, 4, 0, 3, 4, 0, 3, 2, 0, 3, 2, 0, 1, 2, 0};
    EXPECT_EQ(s.frameVertices, frame);
    EXPECT_FLOAT_EQ(s.fillColors[0], 64 / 255.0f);
    EXPECT_FLOAT_EQ(s.frameColors[28], 200 / 255.0f);

    auto frameZ = [&] {
        const CellSlices u = updateSlices(*cell, colors);
        for (std::size_t i = 5; i < 24; i += 3)
            EXPECT_EQ(u.frameVertices[i], u.frameVertices[2]);
        return u.frameVertices[2];
    };
    EXPECT_FLOAT_EQ(frameZ(), 0.0f);
    cell->setAvailable(true);
    EXPECT_FLOAT_EQ(frameZ(), -0.05f);
    cell->setSelected(true);
    EXPECT_FLOAT_EQ(frameZ(), -0.2f);
    // A rebuild puts every frame back at 0.
    EXPECT_FLOAT_EQ(rebuildSlices(*cell, colors, true).frameVertices[2], 0.0f);
}

TEST(CellsGroup, IndexesBoundsAndKeepsTheLaterCellOfAGridIndex)
{
    CellsGroup group(nullptr);
    CellObject* a = makeCell("a", 0, 0, 1, 1, 3, -2);
    CellObject* b = makeCell("b", 0, 0, 1, 1, 3, -2);
    CellObject* c = makeCell("c", 0, 0, 1, 1, -5, 7);
    c->data->addAlias("pin_c");
    for (CellObject* cell : {a, b, c})
        group.addCell(cell);
    EXPECT_EQ(group.byIndex.value(qMakePair(3, -2)), b);
    EXPECT_EQ(group.byName.value("a"), a);
    EXPECT_EQ(group.byText.value("[pin_c]"), c);
    EXPECT_EQ(group.byAlias.value("pin_c"), c);
    EXPECT_EQ(a->group, &group);
    EXPECT_TRUE(group.boundsValid);
    EXPECT_EQ(group.minColumn, -5);
    EXPECT_EQ(group.maxColumn, 3);
    EXPECT_EQ(group.minRow, -2);
    EXPECT_EQ(group.maxRow, 7);

    const QStringList old = c->data->aliases;
    c->data->aliases.clear();
    c->data->addAlias("q");
    group.setCellAliases("[pin_c]", old, c->data->displayText);
    EXPECT_FALSE(group.byAlias.contains("pin_c"));
    EXPECT_EQ(group.byText.value("[q]"), c);
    group.clear();
    EXPECT_TRUE(group.cells.isEmpty());
    EXPECT_FALSE(group.boundsValid);
}

// State changes reach the buffers only after the first rebuild (before it
// there is nothing to write into).
TEST(CellsGroup, BuffersRebuildAndUpdate)
{
    CellsGroup group(nullptr);
    CellObject* a = makeCell("a", 0, 0, 1, 1);
    CellObject* b = makeCell("b", 2, 0, 3, 1);
    group.addCell(a);
    group.addCell(b);
    b->setSelected(true);   // no buffers yet: nothing written, no crash
    RecordingBuffers buffers;
    group.setBuffers(&buffers);
    b->setAvailable(true);
    EXPECT_TRUE(buffers.written.isEmpty());

    InstanceData inst;
    a->setInstance(&inst);
    group.rebuildBuffers(false);
    EXPECT_EQ(group.fillVertexFloats, 24);
    EXPECT_EQ(group.frameColorFloats, 64);
    EXPECT_EQ(b->frameVertexOffset, 24u);
    EXPECT_EQ(b->fillColorOffset, 16u);
    // Without state the occupied cell shows the base colour.
    EXPECT_FLOAT_EQ(buffers.fillColors[0], 64 / 255.0f);

    // Changes are queued, once per cell, and written at the flush.
    a->setSelected(true);
    a->setAvailable(true);
    a->setAvailable(false);
    EXPECT_TRUE(buffers.written.isEmpty());
    EXPECT_EQ(group.pendingCells(), 1);
    EXPECT_EQ(group.flushCells(), 1);
    ASSERT_EQ(buffers.written.size(), 1);
    EXPECT_EQ(buffers.written.first(), a);
    EXPECT_FLOAT_EQ(buffers.last.fillColors[0], 200 / 255.0f);
    EXPECT_FLOAT_EQ(buffers.last.frameVertices[2], -0.2f);
    a->setSelected(true);   // no change, no rewrite
    EXPECT_EQ(group.flushCells(), 0);
    EXPECT_EQ(buffers.written.size(), 1);

    // Deferred (a load mapping many cells): no per-cell writes, one
    // rebuild with the cells' states when it ends.
    group.setUpdatesDeferred(true);
    a->clearInstance();
    b->setInstance(&inst);
    b->setSelected(true);
    EXPECT_EQ(buffers.written.size(), 1);
    buffers.fillColors.clear();
    group.setUpdatesDeferred(false);
    ASSERT_EQ(buffers.fillColors.size(), 32u);
    EXPECT_FLOAT_EQ(buffers.fillColors[16], 200 / 255.0f);   // b selected, with the instance
    group.setUpdatesDeferred(true);
    group.setUpdatesDeferred(false);   // nothing changed: no rebuild
    EXPECT_EQ(buffers.fillColors.size(), 32u);
    EXPECT_EQ(buffers.written.size(), 1);
    group.clear();
    EXPECT_EQ(buffers.releases, 1);
}

// A cell placed after the buffers and the index were built: its state change
// never lands on cell 0's slices, the next rebuild gives it its own, and the
// index finds it.
TEST(CellsGroup, LatePlacedCellIsRebuiltAndIndexedNotWrittenOverCellZero)
{
    ChipModel chip;
    chip.addChipBox("LE", 0, 0, 8, 8);
    chip.placeCell(ChipModel::LogicCell, "c0", 0, 0, 0, 0, 0, "LE");
    chip.placeCell(ChipModel::LogicCell, "c1", 10, 0, 0, 1, 0, "LE");
    CellsGroup* group = chip.group("LE");
    RecordingBuffers buffers;
    group->setBuffers(&buffers);
    group->rebuildBuffers(false);
    chip.buildCellIndex();

    chip.placeCell(ChipModel::LogicCell, "late", 100, 100, 0, 9, 9, "LE");
    CellObject* late = group->cells.last();
    EXPECT_TRUE(group->buffersStale());
    late->setSelected(true);
    EXPECT_EQ(group->flushCells(), 0);
    EXPECT_TRUE(buffers.written.isEmpty());

    group->setDrawOrder(CellDrawOrder());
    group->rebuildBuffers(true);
    EXPECT_FALSE(group->buffersStale());
    EXPECT_EQ(late->fillVertexOffset, 24u);
    EXPECT_EQ(buffers.frameVertices.size(), 3 * 24u);
    // Cell 0's frame is where it was; the late cell's is at its own place.
    EXPECT_FLOAT_EQ(buffers.frameVertices[0], 0);
    EXPECT_FLOAT_EQ(buffers.frameVertices[48], 100);
    late->setAvailable(true);
    group->flushCells();
    ASSERT_EQ(buffers.written.size(), 1);
    EXPECT_EQ(buffers.written[0], late);

    EXPECT_EQ(chip.cellAt(104, 104), late);
    EXPECT_EQ(chip.cellAt(4, 4), group->cells[0]);
    EXPECT_EQ(chip.cellsIn(Rect(90, 90, 120, 120)), (QList<CellObject*> {late}));
    group->setBuffers(nullptr);
}

// Many queued changes become one upload with the state's frame depth.
TEST(CellsGroup, ManyQueuedChangesAreOneUpload)
{
    CellsGroup group(nullptr);
    for (int i = 0; i < 400; ++i)
        group.addCell(makeCell(QString::number(i), float(i), 0, float(i) + 1, 1));
    RecordingBuffers buffers;
    group.setBuffers(&buffers);
    group.rebuildBuffers(true);
    for (int i = 0; i < 200; ++i)
        group.cells[i]->setSelected(true);
    EXPECT_EQ(group.flushCells(), 200);
    EXPECT_TRUE(buffers.written.isEmpty());
    EXPECT_FLOAT_EQ(buffers.frameVertices[2], -0.2f);
    EXPECT_FLOAT_EQ(buffers.frameVertices[24 * 300 + 2], 0);
    EXPECT_EQ(group.pendingCells(), 0);
    group.clear();
}

// Buffer order by bucket: the runs of a rectangle hold every cell that
// touches it, and the cells of a far corner are left out.
TEST(CellDrawOrder, RunsCoverTheCellsInView)
{
    ChipModel chip;
    chip.addChipBox("LE", 0, 0, 8, 8);
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 30; ++j)
            chip.placeCell(ChipModel::LogicCell, QStringLiteral("c%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j, "LE");
    chip.buildCellIndex();
    const CellsGroup* group = chip.group("LE");
    const CellDrawOrder& order = group->drawOrder();
    ASSERT_TRUE(order.valid());
    const int n = group->cells.size();
    std::vector<int> position(static_cast<std::size_t>(n), 0);
    for (int k = 0; k < n; ++k)
        position[order.order[std::size_t(k)]] = k;
    const double x1 = 95, y1 = 41, x2 = 160, y2 = 99;
    const auto runs = order.runs(x1, y1, x2, y2, n);
    int drawn = 0;
    for (const auto& r : runs)
        drawn += r.second;
    EXPECT_LT(drawn, n / 4);
    for (int k = 0; k < n; ++k) {
        const Rect& r = *group->cells[k]->rect;
        if (r.topRight.x < x1 || r.bottomLeft.x > x2 || r.topRight.y < y1 || r.bottomLeft.y > y2)
            continue;
        bool in = false;
        for (const auto& run : runs)
            in = in || (position[std::size_t(k)] >= run.first && position[std::size_t(k)] < run.first + run.second);
        EXPECT_TRUE(in) << k;
    }
    EXPECT_TRUE(order.runs(1000, 1000, 2000, 2000, n).empty());
    EXPECT_EQ(order.runs(0, 0, 1, 1, n + 1), (std::vector<std::pair<int, int>> {{0, n + 1}}));
}
