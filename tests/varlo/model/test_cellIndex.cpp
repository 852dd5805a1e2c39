// The chip's spatial index: point and rectangle queries against their
// definitions (the first cell in group order whose hit rectangle holds the
// point; the cells lying in a rectangle or holding one of its corners).
#include "model/CellData.h"
#include "model/CellIndex.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "foundation/Rect.h"

#include <gtest/gtest.h>

#include <random>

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
    return out;
}

// Chip (0,0)-(100,100): A and, overlapping it from a later group, C; B lies
// across both midlines.
struct Fixture : ::testing::Test {
    CellsGroup first {nullptr};
    CellsGroup second {nullptr};
    std::unique_ptr<CellIndex> index;
    void SetUp() override
    {
        first.addCell(cell("A", 10, 10, 20, 20));
        first.addCell(cell("B", 45, 45, 55, 55));
        second.addCell(cell("C", 15, 15, 25, 25));
        index.reset(new CellIndex(Rect(0, 0, 100, 100), {&first, &second}));
    }
};

} // namespace

TEST(CellIndex, EmptyChip)
{
    CellIndex empty(Rect(0, 0, 0, 0), {});
    EXPECT_EQ(empty.cellAt(Point2D(0, 0)), nullptr);
    EXPECT_TRUE(empty.cellsIn(Rect(-1, -1, 1, 1)).isEmpty());
}

TEST_F(Fixture, CellAt)
{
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
        const CellObject* found = index->cellAt(Point2D(k.x, k.y));
        if (!k.name)
            EXPECT_EQ(found, nullptr) << k.x << ',' << k.y;
        else
            EXPECT_EQ(found ? found->data->name : QString("null"), QString(k.name)) << k.x << ',' << k.y;
    }
}

// A real rectangle query: each cell once, in group order, only those taken in.
TEST_F(Fixture, CellsInReturnsEachCoveredCellOnce)
{
    EXPECT_EQ(names(index->cellsIn(Rect(0, 0, 30, 30))), QStringList({"A", "C"}));
    EXPECT_EQ(names(index->cellsIn(Rect(50, 50, 60, 60))), QStringList({"B"}));   // corner inside B
    EXPECT_EQ(names(index->cellsIn(Rect(-10, -10, 110, 110))), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(index->cellsIn(Rect(200, 200, 300, 300)).isEmpty());
    EXPECT_TRUE(index->cellsIn(Rect(30, 30, 40, 40)).isEmpty());
    // Partly overlapped, no corner of the query inside: not taken in.
    EXPECT_TRUE(index->cellsIn(Rect(5, 12, 25, 14)).isEmpty());
}

// Random cells of every size, long thin ones and cells on bucket edges among
// them, against a scan of every cell in group order.
TEST(CellIndex, AnswersMatchAScanOfEveryCell)
{
    std::mt19937 rng(7);
    auto coordinate = [&] { return float(int(rng() % 1200) - 100) / 10.0f; };
    CellsGroup a(nullptr), b(nullptr);
    for (int i = 0; i < 400; ++i) {
        const float x = coordinate(), y = coordinate();
        const float w = i % 10 == 0 ? 90.0f : float(rng() % 80) / 10.0f;
        const float h = i % 10 == 5 ? 90.0f : float(rng() % 80) / 10.0f;
        (i % 3 ? a : b).addCell(cell(QString::number(i), x, y, x + w, y + h));
    }
    QList<CellObject*> all = a.cells;
    all << b.cells;
    CellIndex index(Rect(-10, -10, 110, 110), {&a, &b});
    for (int k = 0; k < 5000; ++k) {
        // Whole tenths, so that points land on cell edges too.
        const Point2D p(coordinate(), coordinate());
        CellObject* want = nullptr;
        for (CellObject* c : all) {
            if (c->hitRect->hasInside(p)) {
                want = c;
                break;
            }
        }
        ASSERT_EQ(index.cellAt(p), want) << p.x << ',' << p.y;
    }
    for (int k = 0; k < 300; ++k) {
        const float x = coordinate(), y = coordinate();
        const Rect q(x, y, x + float(rng() % 400) / 10.0f, y + float(rng() % 400) / 10.0f);
        QList<CellObject*> want;
        for (CellObject* c : all) {
            if (c->hitRect->insideRect(&q) == 1)
                want << c;
        }
        ASSERT_EQ(index.cellsIn(q), want) << k;
    }
}
