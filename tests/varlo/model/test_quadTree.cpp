// The hit-test index of the chip cells.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/CellsQuadTree.h"
#include "foundation/Rect.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

namespace {

// The node lists as the index defines them, computed the slow way: the
// children's lists, then every cell that lies in the node, holds a node
// corner or has a corner in it.
QList<CellObject*> expectedList(const CellsQuadTree* node, const QList<CellObject*>& all)
{
    QList<CellObject*> out;
    if (node->upperLeft) {
        for (const CellsQuadTree* child : {node->upperLeft, node->upperRight, node->lowerLeft, node->lowerRight})
            out << expectedList(child, all);
    }
    for (CellObject* c : all) {
        if (c->hitRect->insideRect(&node->rect) != 0)
            out << c;
    }
    return out;
}

void checkNodes(const CellsQuadTree* node, const QList<CellObject*>& all, int* checked)
{
    ASSERT_EQ(node->cells, expectedList(node, all)) << "depth " << node->depth;
    ++*checked;
    if (node->upperLeft) {
        for (const CellsQuadTree* child : {node->upperLeft, node->upperRight, node->lowerLeft, node->lowerRight})
            checkNodes(child, all, checked);
    }
}

} // namespace

// Random cells of every size, long thin ones crossing whole nodes among them.
TEST(CellsQuadTree, NodeListsMatchTheirDefinition)
{
    std::srand(7);
    CellsGroup a(nullptr), b(nullptr);
    auto coordinate = [] { return float(std::rand() % 1200) / 10.0f - 10.0f; };
    for (int i = 0; i < 300; ++i) {
        const float x = coordinate(), y = coordinate();
        const float w = i % 10 == 0 ? 90.0f : float(std::rand() % 80) / 10.0f;
        const float h = i % 10 == 5 ? 90.0f : float(std::rand() % 80) / 10.0f;
        (i % 3 ? a : b).addCell(cell(QString::number(i), x, y, x + w, y + h));
    }
    QList<CellObject*> all = a.cells;
    all << b.cells;
    CellsQuadTree tree(Rect(0, 0, 100, 100), {&a, &b}, 1, 4);
    int checked = 0;
    checkNodes(&tree, all, &checked);
    EXPECT_EQ(checked, 85);
}
