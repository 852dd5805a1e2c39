// Wire geometry, joining, hit test and highlighting; coordinates worked out
// by hand from the cell centres.
#include "SceneFixture.h"
#include "scene/WireBatch.h"
#include "scene/WireRaster.h"
#include "scene/WireSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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
    // Vertical: the zero-width box is widened the same way.
    placed("V1", 40, 0, {"x=v"});
    placed("V2", 40, 4, {"a=v"});
    EXPECT_EQ(ws().wireAt(QPointF(40.5, 2), 1, DirectPaint), ws().wireByName("v"));
    EXPECT_EQ(ws().wireAt(QPointF(39.1, 3), 1, DirectPaint), ws().wireByName("v"));
    EXPECT_EQ(ws().wireAt(QPointF(41.5, 2), 1, DirectPaint), nullptr);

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

// The indexed hit test against a scan of every wire in list order, over
// random nets (flat ones among them), both paint modes and several
// tolerances; then after an undo moved a wire's cells.
TEST_F(Wires, IndexedHitTestMatchesAScanOfEveryWire)
{
    std::srand(11);
    for (int i = 0; i < 600; ++i) {
        const double x = std::rand() % 200, y = i % 7 == 0 ? 50 : std::rand() % 200;
        const QString net = QStringLiteral("n%1").arg(i % 150);
        placed(QStringLiteral("c%1").arg(i), x, y, {(i < 150 ? "x=" : "a=") + net});
    }
    auto scan = [&](const QPointF& p, float t, int mode) -> Wire* {
        for (Wire* w : ws().wires)
            if (w->shown && w->boxHolds(p, t) && w->distanceTo(p, t, mode) >= 0)
                return w;
        return nullptr;
    };
    ws().wires[3]->shown = false;
    int hits = 0;
    for (int k = 0; k < 3000; ++k) {
        const QPointF p(std::rand() % 2000 / 10.0, k % 5 == 0 ? 50.0 : std::rand() % 2000 / 10.0);
        const float t = (k % 3 + 1) * 0.4f;
        const int mode = k % 2 ? CenteredPaint : DirectPaint;
        Wire* want = scan(p, t, mode);
        hits += want != nullptr;
        ASSERT_EQ(ws().wireAt(p, t, mode), want) << p.x() << ',' << p.y() << ' ' << t << ' ' << mode;
    }
    EXPECT_GT(hits, 300);

    // A move recorded and undone: the index follows the wire both ways.
    CellObject* from = cell("from", 500, 500);
    CellObject* to = cell("to", 600, 500);
    InstanceData* s = instance("s", {"x=m"});
    InstanceData* d = instance("d", {"a=m"});
    scene.placeInstance(from, s, true);
    scene.placeInstance(cell("drain", 500, 520), d, true);
    const QPointF onOld(500, 510), onNew(550, 510);
    EXPECT_EQ(scene.wireAt(onOld, 0.5), ws().wireByName("m"));
    scene.mapInstancesToCells({s}, {to}, false);
    EXPECT_EQ(scene.wireAt(onOld, 0.5), nullptr);
    EXPECT_EQ(scene.wireAt(onNew, 0.5), ws().wireByName("m"));
    scene.undo();
    EXPECT_EQ(scene.wireAt(onOld, 0.5), ws().wireByName("m"));
    EXPECT_EQ(scene.wireAt(onNew, 0.5), nullptr);
}

// The drawing batch: every shown segment once; the runs of a rectangle
// hold each segment that reaches into it, and a long segment is drawn
// whatever the rectangle.
TEST_F(Wires, BatchRunsHoldEverySegmentInView)
{
    std::srand(5);
    // Nets of four cells near each other, on a 10 x 10 layout of nets.
    for (int i = 0; i < 400; ++i)
        placed(QStringLiteral("c%1").arg(i), i % 100 % 10 * 10 + std::rand() % 6, i % 100 / 10 * 10 + std::rand() % 6,
               {(i < 100 ? "x=" : "a=") + QStringLiteral("n%1").arg(i % 100)});
    placed("far1", 0, 0, {"x=long"});
    placed("far2", 100, 100, {"a=long"});
    ws().wireByName("n7")->shown = false;
    BucketGrid grid;
    std::vector<GridBox> none;
    grid.build(GridBox {-1, -1, 101, 101}, none, 400);
    const WireBatch batch = wireBatch(ws().wires, DirectPaint, grid);
    int shownLines = 0;
    for (const Wire* w : ws().wires)
        shownLines += w->shown ? int(w->directLines.size()) : 0;
    ASSERT_EQ(batch.segments(), shownLines);
    EXPECT_LT(batch.sorted, batch.segments());   // the long wire's halves

    const double x1 = 30, y1 = 60, x2 = 45, y2 = 70;
    const auto runs = batch.runs(x1, y1, x2, y2);
    int drawn = 0;
    for (const auto& r : runs)
        drawn += r.second;
    EXPECT_LT(drawn, batch.segments() / 2);
    for (int k = 0; k < batch.segments(); ++k) {
        const float* s = &batch.xy[std::size_t(4 * k)];
        if (std::max(s[0], s[2]) < x1 || std::min(s[0], s[2]) > x2 || std::max(s[1], s[3]) < y1
            || std::min(s[1], s[3]) > y2)
            continue;
        bool in = false;
        for (const auto& r : runs)
            in = in || (k >= r.first && k < r.first + r.second);
        EXPECT_TRUE(in) << k;
    }
    const auto far = batch.runs(500, 500, 600, 600);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0], std::make_pair(batch.sorted, batch.segments() - batch.sorted));
}

// Wires painted into the chip image: one texel per column along an x-major
// line and per row along a y-major one, taken at texel centres as GL's
// lines are; clipped to the band; blended by alpha. Texels worked out by
// hand on an 8 x 8 image of one texel per unit.
TEST(WireRaster, LinesCoverTexelCentresInTheBand)
{
    WireBatch b;
    b.xy = {1, 2.5f, 5, 2.5f,      // horizontal source: columns 1-4, row 2
            6.5f, 0, 6.5f, 3.2f,   // vertical drain: rows 0-2 (centre 3.5 past the end), column 6
            0, 4, 4, 6};           // x-major: y at centres 4.25 4.75 5.25 5.75
    b.source = {true, false, true};
    const GridBox area {0, 0, 8, 8};
    const QColor source(0, 200, 0), drain(200, 200, 0, 128);
    auto paint = [&](int y1, int y2) {
        std::vector<std::uint8_t> band(std::size_t(8 * (y2 - y1) * 4), 0);
        rasterSegments(b, source, drain, area, 8, 8, 0, y1, 8, y2, band.data());
        std::vector<std::string> rows;
        for (int y = y1; y < y2; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* p = band.data() + (std::size_t(y - y1) * 8 + std::size_t(x)) * 4;
                row += p[3] == 0 ? '.' : p[0] == 0 ? 'S' : 'd';
                if (p[0] != 0 && p[3] != 0) {
                    // Half-transparent drain over transparent black.
                    EXPECT_EQ(p[0], 100);
                    EXPECT_EQ(p[3], 64);
                }
            }
            rows.push_back(row);
        }
        return rows;
    };
    const std::vector<std::string> whole {"......d.", "......d.", ".SSSS.d.", "........",
                                          "SS......", "..SS....", "........", "........"};
    EXPECT_EQ(paint(0, 8), whole);
    EXPECT_EQ(paint(1, 5), std::vector<std::string>(whole.begin() + 1, whole.begin() + 5));
}
