// Wire geometry, joining, hit test and highlighting; coordinates worked out
// by hand from the cell centres.
#include "SceneFixture.h"
#include "scene/WireSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Seg {
    double x1, y1, x2, y2;
    bool source;
};

void expectLines(const std::vector<Line>& lines, const std::vector<Seg>& want)
{
    ASSERT_EQ(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(lines[i].p1.x(), want[i].x1, 1e-9);
        EXPECT_NEAR(lines[i].p1.y(), want[i].y1, 1e-9);
        EXPECT_NEAR(lines[i].p2.x(), want[i].x2, 1e-9);
        EXPECT_NEAR(lines[i].p2.y(), want[i].y2, 1e-9);
        EXPECT_EQ(lines[i].isSource, want[i].source);
    }
}

class Wires : public testing::Test, public SceneFixture
{
protected:
    // Maps an instance with these pins onto a new cell at (x, y).
    CellObject* placed(const QString& name, double x, double y, const QStringList& pins)
    {
        CellObject* c = cell(name, x, y);
        scene.placeInstance(c, instance(name, pins), true);
        return c;
    }
    WireSystem& ws() { return *scene.wireSystem(); }
};

} // namespace

TEST_F(Wires, CentredAndDirectLayouts)
{
    CellObject* a = placed("A", 0, 0, {"x=n"});
    CellObject* b = placed("B", 4, 0, {"a=n"});
    CellObject* c = placed("C", 0, 4, {"a=n"});
    Wire* w = ws().wireByName("n");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->source, a);
    const double g = 4.0 / 3;
    expectLines(w->centeredLines, {{g, g, 0, 0, true}, {g, g, 4, 0, false}, {g, g, 0, 4, false}});
    expectLines(w->directLines,
                {{2, 0, 0, 0, true}, {2, 0, 4, 0, false}, {0, 2, 0, 0, true}, {0, 2, 0, 4, false}});
    EXPECT_EQ(w->directLines[1].cell, b);
    EXPECT_EQ(w->directLines[3].sourceCell, a);
    ASSERT_TRUE(w->box);
    EXPECT_DOUBLE_EQ(w->box->bottomLeft.x, 0);
    EXPECT_DOUBLE_EQ(w->box->topRight.y, 4);

    // A drain in centred, connected mode: its own line and the source's.
    const auto forC = w->linesFor(CenteredPaint, ConnectedLines, c);
    ASSERT_EQ(forC.size(), 2u);
    EXPECT_TRUE(forC[0]->isSource);
    EXPECT_EQ(forC[1]->cell, c);
    EXPECT_EQ(w->linesFor(CenteredPaint, ConnectedLines, a).size(), 3u);
    EXPECT_EQ(w->linesFor(DirectPaint, ConnectedLines, b).size(), 2u);
    EXPECT_EQ(w->linesFor(DirectPaint, FullWires, b).size(), 4u);
    EXPECT_TRUE(w->linesFor(7, FullWires, nullptr).empty());
}

TEST_F(Wires, DoublePinWeighsTwiceAndUnjoinsPerPin)
{
    placed("A", 0, 0, {"x=n"});
    CellObject* b = placed("B", 4, 0, {"a=n", "b=n"});
    Wire* w = ws().wireByName("n");
    ASSERT_EQ(w->cells.size(), 3);
    const double gx = 8.0 / 3;
    expectLines(w->centeredLines, {{gx, 0, 0, 0, true}, {gx, 0, 4, 0, false}, {gx, 0, 4, 0, false}});
    EXPECT_EQ(b->wires.size(), 2);
    scene.removeInstance(b, true);
    EXPECT_EQ(w->cells.size(), 1);
    EXPECT_TRUE(b->wires.isEmpty());
}

TEST_F(Wires, SourcelessAndSourceOnlyWires)
{
    placed("B", 4, 0, {"a=m"});
    placed("C", 0, 4, {"a=m"});
    Wire* m = ws().wireByName("m");
    EXPECT_TRUE(m->centeredLines.empty());
    EXPECT_TRUE(m->directLines.empty());
    EXPECT_FALSE(m->box);
    EXPECT_EQ(ws().wireAt(QPointF(2, 2), 10, CenteredPaint), nullptr);

    placed("S", 10, 10, {"q=s"});
    Wire* s = ws().wireByName("s");
    ASSERT_EQ(s->centeredLines.size(), 1u);
    EXPECT_EQ(s->centeredLines[0].p1, s->centeredLines[0].p2);
    EXPECT_TRUE(s->centeredLines[0].isSource);
    EXPECT_TRUE(s->directLines.empty());
    EXPECT_EQ(ws().wireAt(QPointF(10, 10), 1, CenteredPaint), nullptr);
}

TEST_F(Wires, UnconnectedPinsMakeNoNet)
{
    placed("A", 0, 0, {"x="});
    placed("B", 4, 0, {"a="});
    EXPECT_TRUE(ws().wires.isEmpty());
}

TEST_F(Wires, HitWithinToleranceAndBoxBounds)
{
    placed("A", 0, 0, {"x=h"});
    placed("B", 4, 0, {"a=h"});
    // Horizontal: the zero-height box is widened by the tolerance.
    EXPECT_EQ(ws().wireAt(QPointF(2, 0.5), 1, DirectPaint), ws().wireByName("h"));
    EXPECT_EQ(ws().wireAt(QPointF(2, -0.9), 1, DirectPaint), ws().wireByName("h"));
    EXPECT_EQ(ws().wireAt(QPointF(2, 1.5), 1, DirectPaint), nullptr);

    placed("D", 20, 20, {"x=d"});
    placed("E", 24, 24, {"a=d"});
    Wire* d = ws().wireByName("d");
    EXPECT_EQ(ws().wireAt(QPointF(21, 21.3), 1, DirectPaint), d);
    // Just outside the box, though within the tolerance of the line.
    EXPECT_EQ(ws().wireAt(QPointF(19.6, 19.6), 1, DirectPaint), nullptr);
    EXPECT_LT(d->distanceTo(QPointF(21, 23), 1, DirectPaint), 0);
    EXPECT_NEAR(d->distanceTo(QPointF(21, 21.3), 1, DirectPaint), 0.3 / std::sqrt(2.0), 1e-6);

    // Hidden wires are not hit; with the same geometry the first wins.
    d->shown = false;
    EXPECT_EQ(ws().wireAt(QPointF(21, 21.3), 1, DirectPaint), nullptr);
    d->shown = true;
    placed("F", 20, 20, {"x=e"});
    placed("G", 24, 24, {"a=e"});
    EXPECT_EQ(ws().wireAt(QPointF(22, 22), 1, DirectPaint), d);
    scene.wiresVisible = false;
    EXPECT_EQ(scene.wireAt(QPointF(22, 22), 1), nullptr);
}

TEST_F(Wires, HighlightSkipsOneCellAndUnknownWires)
{
    placed("A", 0, 0, {"x=n", "y=lonely"});
    placed("B", 4, 0, {"a=n"});
    ws().setHighlightedWires({"lonely", "nosuch", "n", "n"});
    ASSERT_EQ(ws().highlighted.size(), 1);
    EXPECT_EQ(ws().highlighted[0]->name, "n");
    ws().setHighlightedWires({});
    EXPECT_TRUE(ws().highlighted.isEmpty());
}

TEST(WireSlices, ContiguousLastTakesRemainder)
{
    using S = std::vector<std::pair<int, int>>;
    EXPECT_EQ(WireSystem::slices(4, 10), (S {{0, 2}, {2, 4}, {4, 6}, {6, 10}}));
    EXPECT_EQ(WireSystem::slices(4, 3), (S {{0, 0}, {0, 0}, {0, 0}, {0, 3}}));
    EXPECT_EQ(WireSystem::slices(1, 5), (S {{0, 5}}));
    EXPECT_EQ(WireSystem::slices(3, 0), (S {{0, 0}, {0, 0}, {0, 0}}));
}
