// The hit-test index of the chip cells.
#include "CellData.h"
#include "CellObject.h"
#include "CellsGroup.h"
#include "CellsQuadTree.h"
#include "Rect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CellObject* cell(const QString& name, float x1, float y1, float x2, float y2)
{
    auto* data = new CellData();
    data->name = name;
    data->displayText = name;
    return new CellObject(new Rect(x1, y1, x2, y2), 1, data);
}

QStringList names(const QList<CellObject*>& cells)
{
    QStringList out;
    for (const CellObject* c : cells)
        out << c->data->name;
    out.sort();   // leaf order is not part of the answer
    return out;
}

// Chip (0,0)-(100,100): A and, overlapping it from a later group, C; B lies
// across both midlines.
struct Fixture : ::testing::Test {
    CellsGroup first {nullptr};
    CellsGroup second {nullptr};
    std::unique_ptr<CellsQuadTree> tree;
    void SetUp() override
    {
        first.addCell(cell("A", 10, 10, 20, 20));
        first.addCell(cell("B", 45, 45, 55, 55));
        second.addCell(cell("C", 15, 15, 25, 25));
        tree.reset(new CellsQuadTree(Rect(0, 0, 100, 100), {&first, &second}, 1, 4));
    }
};

} // namespace

TEST(CellsQuadTree, AlwaysEightyFiveNodes)
{
    CellsQuadTree empty(Rect(0, 0, 0, 0), {}, 1, 4);
    EXPECT_EQ(empty.nodeCount(), 85);
    EXPECT_EQ(empty.cellAt(Point2D(0, 0)), nullptr);
    EXPECT_TRUE(empty.cellsIn(Rect(-1, -1, 1, 1)).isEmpty());
}

TEST_F(Fixture, CellAt)
{
    EXPECT_EQ(tree->nodeCount(), 85);
    const struct {
        double x, y;
        const char* name;
    } cases[] = {
        {15, 15, "A"},  // A and C overlap: the earlier group wins
        {22, 22, "C"},   {10, 10, "A"},  {30, 30, nullptr}, {200, 5, nullptr}, {-1, 50, nullptr},
        {48, 48, "B"},   {52, 52, "B"},  {48, 52, "B"},     {52, 48, "B"},     {50, 50, "B"},
        {55, 55, "B"},
    };
    for (const auto& k : cases) {
        const CellObject* found = tree->cellAt(Point2D(k.x, k.y));
        if (!k.name)
            EXPECT_EQ(found, nullptr) << k.x << ',' << k.y;
        else
            EXPECT_EQ(found ? found->data->name : QString("null"), QString(k.name)) << k.x << ',' << k.y;
    }
}

// A real rectangle query: each cell once, only those taken in.
TEST_F(Fixture, CellsInReturnsEachCoveredCellOnce)
{
    EXPECT_EQ(names(tree->cellsIn(Rect(0, 0, 30, 30))), QStringList({"A", "C"}));
    EXPECT_EQ(names(tree->cellsIn(Rect(50, 50, 60, 60))), QStringList({"B"}));   // corner inside B
    EXPECT_EQ(names(tree->cellsIn(Rect(-10, -10, 110, 110))).size(), 3);
    EXPECT_TRUE(tree->cellsIn(Rect(200, 200, 300, 300)).isEmpty());
    EXPECT_TRUE(tree->cellsIn(Rect(30, 30, 40, 40)).isEmpty());
}
