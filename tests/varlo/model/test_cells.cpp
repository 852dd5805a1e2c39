// Cells, their colours and buffer slices, and cell groups.
#include "model/CellBuffers.h"
#include "model/CellColors.h"
#include "model/CellData.h"
#include "model/CellDrawOrder.h"
#include "model/CellObject.h"
#include "model/CellRaster.h"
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

// A grid of LE cells 8 units wide at a pitch of 10.
void placeGrid(ChipModel& chip, int columns, int rows)
{
    chip.addChipBox("LE", 0, 0, 8, 8);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j)
            chip.placeCell(ChipModel::LogicCell, QStringLiteral("c%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j, "LE");
}

// Records what the group hands to the drawing side.
struct RecordingBuffers : CellBuffers {
    std::vector<std::uint8_t> fillColors;
    std::vector<float> frameVertices;
    QList<const CellObject*> written;
    CellSlices last;
    int releases = 0;
    void upload(std::size_t cells, const std::function<CellSlices(std::size_t)>& sliceOf) override
    {
        fillColors.clear();
        frameVertices.clear();
        for (std::size_t k = 0; k < cells; ++k) {
            const CellSlices s = sliceOf(k);
            fillColors.insert(fillColors.end(), s.fillColors.begin(), s.fillColors.end());
            frameVertices.insert(frameVertices.end(), s.frameVertices.begin(), s.frameVertices.end());
        }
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

// A setter queues its cell with the group only on a change; clearing an
// instance always does.
TEST(CellObject, SettersQueueOnlyChangesButClearAlwaysQueues)
{
    CellsGroup group(nullptr);
    CellObject* cell = makeCell("c", 0, 0, 1, 1);
    group.addCell(cell);
    RecordingBuffers buffers;
    group.setBuffers(&buffers);
    group.rebuildBuffers(false);
    cell->setSelected(false);
    cell->setAvailable(false);
    cell->setEditable(false);
    EXPECT_EQ(group.pendingCells(), 0);
    cell->setSelected(true);
    EXPECT_EQ(group.flushCells(), 1);

    cell->clearInstance();   // empty cell: still queued
    EXPECT_EQ(group.flushCells(), 1);

    InstanceData inst;
    QSignalSpy cellChanged(&inst, &InstanceData::cellChanged);
    cell->setInstance(&inst);
    EXPECT_EQ(group.flushCells(), 1);
    cell->setInstance(&inst);
    EXPECT_EQ(group.flushCells(), 0);
    EXPECT_EQ(inst.currentCell, cell);
    cell->clearInstance();
    EXPECT_EQ(inst.currentCell, nullptr);
    EXPECT_EQ(cellChanged.count(), 2);
    group.clear();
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
    EXPECT_EQ(s.fillColors[0], 64);
    EXPECT_EQ(s.frameColors[28], 200);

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

TEST(CellsGroup, IndexesAndBounds)
{
    CellsGroup group(nullptr);
    CellObject* a = makeCell("a", 0, 0, 1, 1, 3, -2);
    CellObject* b = makeCell("b", 0, 0, 1, 1, 3, -2);
    CellObject* c = makeCell("c", 0, 0, 1, 1, -5, 7);
    c->data->addAlias("pin_c");
    for (CellObject* cell : {a, b, c})
        group.addCell(cell);
    EXPECT_EQ(group.byName.value("a"), a);
    EXPECT_EQ(group.cellByText("a"), a);
    EXPECT_EQ(group.cellByText("c"), nullptr);
    EXPECT_EQ(group.byText.value("[pin_c]"), c);
    EXPECT_EQ(group.cellByText("[pin_c]"), c);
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
    EXPECT_EQ(group.cellByText("[pin_c]"), nullptr);
    // A plain cell gets its aliases through the same re-keying.
    const QStringList none;
    a->data->addAlias("pa");
    group.setCellAliases("a", none, a->data->displayText);
    EXPECT_EQ(group.cellByText("[pa]"), a);
    EXPECT_EQ(group.cellByText("a"), nullptr);
    EXPECT_EQ(group.byAlias.value("pa"), a);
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
    EXPECT_EQ(b->frameVertexOffset(), 24u);
    EXPECT_EQ(b->fillColorOffset(), 16u);
    // Without state the occupied cell shows the base colour.
    EXPECT_EQ(buffers.fillColors[0], 64);

    // Changes are queued, once per cell, and written at the flush.
    a->setSelected(true);
    a->setAvailable(true);
    a->setAvailable(false);
    EXPECT_TRUE(buffers.written.isEmpty());
    EXPECT_EQ(group.pendingCells(), 1);
    EXPECT_EQ(group.flushCells(), 1);
    ASSERT_EQ(buffers.written.size(), 1);
    EXPECT_EQ(buffers.written.first(), a);
    EXPECT_EQ(buffers.last.fillColors[0], 200);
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
    EXPECT_EQ(buffers.fillColors[16], 200);   // b selected, with the instance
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
    EXPECT_EQ(late->fillVertexOffset(), 24u);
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

// The geometry built on the worker: the same index answers and buffer
// contents as a build on the calling thread, state changes made meanwhile
// written at the first flush, and results that a late cell, new colours or a
// reset made stale never used.
TEST(ChipGeometry, WorkerResultsMatchASyncBuildAndStaleOnesAreDropped)
{
    ChipModel direct, worked;
    placeGrid(direct, 30, 20);
    placeGrid(worked, 30, 20);
    RecordingBuffers directBuffers, workedBuffers;
    direct.group("LE")->setBuffers(&directBuffers);
    worked.group("LE")->setBuffers(&workedBuffers);
    direct.buildCellIndex();
    direct.group("LE")->rebuildBuffers(false);

    worked.prepareGeometry();
    EXPECT_TRUE(worked.geometryPending());
    CellObject* picked = worked.group("LE")->cells[17];
    picked->setSelected(true);   // while the worker runs
    EXPECT_EQ(worked.group("LE")->flushCells(), 0);
    ASSERT_TRUE(worked.takeGeometry(true));
    EXPECT_FALSE(worked.geometryPending());
    ASSERT_TRUE(worked.group("LE")->adoptPrepared());
    EXPECT_TRUE(worked.group("LE")->drawnInOrder());
    EXPECT_EQ(workedBuffers.fillColors, directBuffers.fillColors);
    EXPECT_EQ(workedBuffers.frameVertices, directBuffers.frameVertices);
    EXPECT_EQ(worked.group("LE")->flushCells(), 1);
    ASSERT_EQ(workedBuffers.written.size(), 1);
    EXPECT_EQ(workedBuffers.written[0], picked);
    EXPECT_EQ(worked.group("LE")->drawOrder().order, direct.group("LE")->drawOrder().order);
    for (double x = -5; x < 310; x += 3.7)
        for (double y = -5; y < 210; y += 4.1)
            ASSERT_EQ(worked.cellAt(x, y) ? worked.cellAt(x, y)->data->name : QString(),
                      direct.cellAt(x, y) ? direct.cellAt(x, y)->data->name : QString());

    // A cell placed while the worker runs: its results are dropped, the
    // index built again holds the cell and the buffers are rebuilt.
    worked.prepareGeometry();
    worked.placeCell(ChipModel::LogicCell, "late", 500, 500, 0, 50, 50, "LE");
    EXPECT_EQ(worked.cellAt(504, 504), worked.group("LE")->byName.value("late"));
    EXPECT_FALSE(worked.group("LE")->adoptPrepared());

    // New colours while it runs: the draw order is kept, its first upload
    // dropped.
    worked.prepareGeometry();
    worked.colors().cellBaseColor = Qt::blue;
    worked.takeGeometry(true);
    EXPECT_FALSE(worked.group("LE")->adoptPrepared());
    EXPECT_TRUE(worked.group("LE")->drawOrder().valid());

    // A reset while it runs waits for it before the cells go.
    worked.prepareGeometry();
    worked.reset();
    EXPECT_FALSE(worked.geometryPending());
    EXPECT_EQ(worked.cellAt(4, 4), nullptr);
    direct.group("LE")->setBuffers(nullptr);
}

// Before the first upload (the chip shown through its image only), an image
// frame takes the queued changes off the queue; the upload that direct
// drawing asks for later writes them, selected frames raised.
TEST(ChipGeometry, FirstUploadWaitsForDirectDrawingAndKeepsState)
{
    ChipModel chip;
    placeGrid(chip, 30, 20);
    CellsGroup* group = chip.group("LE");
    RecordingBuffers buffers;
    group->setBuffers(&buffers);
    chip.prepareGeometry();
    CellObject* picked = group->cells[17];
    CellObject* other = group->cells[18];
    picked->setSelected(true);
    ASSERT_TRUE(chip.takeGeometry(true));
    EXPECT_TRUE(group->preparedPending());
    EXPECT_EQ(group->flushCells(), 0);   // direct: nothing to write into yet
    EXPECT_EQ(group->flushCells(true), 1);
    EXPECT_EQ(group->pendingCells(), 0);
    EXPECT_FALSE(group->buffersBuilt());
    EXPECT_TRUE(buffers.frameVertices.empty());
    other->setAvailable(true);
    EXPECT_EQ(group->flushCells(true), 1);
    ASSERT_TRUE(group->adoptPrepared());
    EXPECT_TRUE(group->buffersBuilt());
    EXPECT_TRUE(group->drawnInOrder());
    ASSERT_EQ(buffers.frameVertices.size(), std::size_t(24 * 600));
    EXPECT_FLOAT_EQ(buffers.frameVertices[24 * picked->slot + 2], -0.2f);
    EXPECT_FLOAT_EQ(buffers.frameVertices[24 * other->slot + 2], -0.05f);
    EXPECT_FLOAT_EQ(buffers.frameVertices[24 * group->cells[0]->slot + 2], 0);
    EXPECT_EQ(group->flushCells(), 0);
    EXPECT_TRUE(buffers.written.isEmpty());
    group->setBuffers(nullptr);

    // Buffers filled while the worker ran and a change written into them:
    // taking the prepared order in keeps the state.
    ChipModel again;
    placeGrid(again, 30, 20);
    CellsGroup* other2 = again.group("LE");
    RecordingBuffers buffers2;
    other2->setBuffers(&buffers2);
    again.prepareGeometry();
    other2->rebuildBuffers(true);
    ASSERT_TRUE(again.takeGeometry(true));
    CellObject* chosen = other2->cells[5];
    chosen->setSelected(true);
    EXPECT_EQ(other2->flushCells(), 1);
    ASSERT_TRUE(other2->adoptPrepared());
    EXPECT_TRUE(other2->drawnInOrder());
    EXPECT_FLOAT_EQ(buffers2.frameVertices[24 * chosen->slot + 2], -0.2f);
    other2->setBuffers(nullptr);
}

// The image's fills painted on the CPU: a texel is a cell's when its centre
// lies in it, a translucent fill is blended over the background, and a
// sub-rectangle comes back with its own row width.
TEST(CellRaster, TexelCentresStateColoursAndBlending)
{
    ChipModel chip;
    chip.addChipBox("LE", 0, 0, 8, 8);
    chip.placeCell(ChipModel::LogicCell, "a", 0, 0, 0, 0, 0, "LE");
    chip.placeCell(ChipModel::LogicCell, "b", 10, 0, 0, 1, 0, "LE");
    chip.buildCellIndex();
    InstanceData inst;
    chip.group("LE")->byName.value("b")->setInstance(&inst);
    chip.colors().cellBaseColor = QColor(0, 0, 255, 128);
    const GridBox area {0, 0, 18, 8};   // one texel per unit
    std::vector<std::uint8_t> image(18 * 8 * 4, 0);
    int bands = 0;
    rasterCells(chip, area, 18, 8, 0, 0, 18, 8, QColor(255, 0, 0), [&](int row, int rows, const std::uint8_t* rgba) {
        ++bands;
        std::copy(rgba, rgba + 18 * 4 * rows, image.begin() + 18 * 4 * row);
    });
    EXPECT_EQ(bands, 1);
    auto texel = [&](int x, int y) {
        const std::uint8_t* p = image.data() + (y * 18 + x) * 4;
        return QColor(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(texel(0, 0), QColor(127, 0, 128, 191));   // half blue over red (alpha blended too)
    EXPECT_EQ(texel(7, 7), QColor(127, 0, 128, 191));
    EXPECT_EQ(texel(8, 3), QColor(255, 0, 0));     // centre 8.5: outside a
    EXPECT_EQ(texel(9, 3), QColor(255, 0, 0));
    EXPECT_EQ(texel(10, 0), QColor(200, 128, 0));  // b holds an instance
    EXPECT_EQ(texel(17, 7), QColor(200, 128, 0));

    std::vector<std::uint8_t> part;
    rasterCells(chip, area, 18, 8, 6, 2, 12, 3, QColor(255, 0, 0), [&](int row, int rows, const std::uint8_t* rgba) {
        EXPECT_EQ(row, 2);
        EXPECT_EQ(rows, 1);
        part.assign(rgba, rgba + 6 * 4);
    });
    ASSERT_EQ(part.size(), 24u);
    EXPECT_EQ(part[2], 128);    // texel 6: a
    EXPECT_EQ(part[8], 255);    // texel 8: background
    EXPECT_EQ(part[16], 200);   // texel 10: b
    chip.group("LE")->byName.value("b")->clearInstance();
}

// Bands painted on worker threads reach the caller in order, each with its
// own rows: 1,300 rows are six bands, more than run at once.
TEST(CellRaster, BandsArriveInOrderWithTheirOwnTexels)
{
    const int height = 1300;
    std::vector<int> starts;
    int bad = 0;
    rasterCells(
        nullptr, GridBox {0, 0, 3, 1300}, 3, height, 0, 0, 3, height, QColor(10, 20, 30),
        [&](int row, int rows, const std::uint8_t* rgba) {
            starts.push_back(row);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < 3; ++x) {
                    const std::uint8_t* p = rgba + (y * 3 + x) * 4;
                    bad += p[0] != std::uint8_t(row + y) || p[1] != 20 || p[3] != 255;
                }
        },
        [](int row, int rows, std::uint8_t* rgba) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < 3; ++x)
                    rgba[(y * 3 + x) * 4] = std::uint8_t(row + y);
        });
    std::vector<int> want;
    for (int row = 0; row < height; row += RasterBandRows)
        want.push_back(row);
    EXPECT_EQ(starts, want);
    EXPECT_EQ(bad, 0);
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

// A frame drawn from the chip image takes many queued changes off the queue
// and leaves the one upload to the next direct flush, which still holds
// them along with later changes.
TEST(CellsGroup, ManyChangesUploadAtTheNextDirectFlush)
{
    CellsGroup group(nullptr);
    for (int i = 0; i < 400; ++i)
        group.addCell(makeCell(QString::number(i), float(i), 0, float(i) + 1, 1));
    RecordingBuffers buffers;
    group.setBuffers(&buffers);
    group.rebuildBuffers(true);
    for (int i = 0; i < 200; ++i)
        group.cells[i]->setSelected(true);
    EXPECT_EQ(group.flushCells(true), 200);
    EXPECT_EQ(group.pendingCells(), 0);
    EXPECT_FLOAT_EQ(buffers.frameVertices[2], 0);   // not uploaded yet
    EXPECT_EQ(group.flushCells(true), 0);
    EXPECT_FLOAT_EQ(buffers.frameVertices[2], 0);
    group.cells[300]->setSelected(true);
    EXPECT_EQ(group.flushCells(), 1);
    EXPECT_TRUE(buffers.written.isEmpty());
    EXPECT_FLOAT_EQ(buffers.frameVertices[2], -0.2f);
    EXPECT_FLOAT_EQ(buffers.frameVertices[24 * 300 + 2], -0.2f);
    EXPECT_EQ(group.flushCells(), 0);
    group.clear();
}

// Buffer order by bucket: the runs of a rectangle hold every cell that
// touches it, and the cells of a far corner are left out.
TEST(CellDrawOrder, RunsCoverTheCellsInView)
{
    ChipModel chip;
    placeGrid(chip, 40, 30);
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
