// Camera maths without OpenGL: projection, mapToScene, fit, zoom, wheel,
// bounded pan and the grid span; values derived by hand.
#include "scene/GridSpan.h"
#include "scene/ViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectFinite(const ViewCamera& c)
{
    for (double v : {c.zoom, c.centerX, c.centerY, c.unitsPerPixelX, c.unitsPerPixelY, c.rect.left, c.rect.right,
                     c.rect.bottom, c.rect.top, c.gridStep})
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace

TEST(ViewCamera, ProjectionAndMapToSceneTable)
{
    struct Case {
        int w, h;
        double left, bottom, right, top, uppX, uppY;
        QPoint pixel;
        double sx, sy;
    };
    const Case cases[] = {
        // w > h: half height 0.5, half width 0.5 * w/h.
        {200, 100, -1, -0.5, 1, 0.5, 0.01, 0.01, {0, 0}, -1, 0.5},
        {200, 100, -1, -0.5, 1, 0.5, 0.01, 0.01, {200, 100}, 1, -0.5},
        // h >= w: half width 0.5, half height 0.5 * h/w.
        {100, 200, -0.5, -1, 0.5, 1, 0.01, 0.01, {50, 100}, 0, 0},
        {100, 100, -0.5, -0.5, 0.5, 0.5, 0.01, 0.01, {25, 75}, -0.25, -0.25},
        // Height 0 is taken as 1.
        {10, 0, -5, -0.5, 5, 0.5, 1, 1, {0, 1}, -5, -0.5},
    };
    for (const Case& c : cases) {
        ViewCamera cam;
        cam.resize(c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        EXPECT_DOUBLE_EQ(cam.rect.left, c.left);
        EXPECT_DOUBLE_EQ(cam.rect.bottom, c.bottom);
        EXPECT_DOUBLE_EQ(cam.rect.right, c.right);
        EXPECT_DOUBLE_EQ(cam.rect.top, c.top);
        EXPECT_DOUBLE_EQ(cam.unitsPerPixelX, c.uppX);
        EXPECT_DOUBLE_EQ(cam.unitsPerPixelY, c.uppY);
        const QPointF p = cam.mapToScene(c.pixel);
        EXPECT_DOUBLE_EQ(p.x(), c.sx);
        EXPECT_DOUBLE_EQ(p.y(), c.sy);
    }
}

TEST(ViewCamera, RectangleIsRoundedThroughSinglePrecision)
{
    ViewCamera cam;
    cam.centerX = 0.1;
    cam.resize(100, 100);
    EXPECT_EQ(cam.rect.left, double(float(0.1 - 0.5)));
    EXPECT_NE(cam.rect.left, 0.1 - 0.5);
}

TEST(ViewCamera, FitInViewWithMarginAndLaggingGridStep)
{
    ViewCamera cam;
    cam.resize(200, 100);
    cam.fitInView({0, 0, 100, 20});
    // Width 105 must fit 2/zoom, height 21 fits 1/zoom: width decides.
    EXPECT_DOUBLE_EQ(cam.zoom, 2.0 / 105);
    cam.resize(200, 100);
    EXPECT_NEAR(cam.rect.left, -2.5, 1e-4);
    EXPECT_NEAR(cam.rect.right, 102.5, 1e-4);
    EXPECT_NEAR(cam.rect.bottom, 10 - 26.25, 1e-4);
    // The first update still saw the 2-unit rectangle: 10^trunc(log10(0.4)).
    EXPECT_DOUBLE_EQ(cam.gridStep, 1);
    cam.resize(200, 100);
    EXPECT_DOUBLE_EQ(cam.gridStep, 10);
    EXPECT_DOUBLE_EQ(cam.majorGridStep, 100);
}

TEST(ViewCamera, DegenerateInputsStayFinite)
{
    ViewCamera cam;
    // The first update meets a zero rectangle: the grid step is kept.
    cam.resize(0, 0);
    EXPECT_DOUBLE_EQ(cam.gridStep, 1);
    expectFinite(cam);
    // Empty and one-point chips keep the zoom.
    cam.fitInView({0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(cam.zoom, 1);
    cam.fitInView({5, 5, 5, 5});
    cam.resize(100, 0);
    expectFinite(cam);
    // A one-line chip fits along its extent.
    cam.fitInView({0, 0, 10, 0});
    EXPECT_GT(cam.zoom, 0);
    expectFinite(cam);
    // Extreme zoom is clamped, so the rectangle keeps an extent.
    for (int i = 0; i < 400; ++i)
        cam.zoomBy(ViewCamera::ZoomInFactor);
    cam.resize(100, 100);
    EXPECT_DOUBLE_EQ(cam.zoom, ViewCamera::MaxZoom);
    EXPECT_GT(cam.rect.width(), 0);
    for (int i = 0; i < 800; ++i)
        cam.zoomBy(ViewCamera::ZoomOutFactor);
    cam.resize(100, 100);
    EXPECT_DOUBLE_EQ(cam.zoom, ViewCamera::MinZoom);
    expectFinite(cam);
}

TEST(ViewCamera, ZoomFactorsAndWheel)
{
    ViewCamera cam;
    cam.resize(100, 100);
    cam.zoomBy(ViewCamera::ZoomInFactor);
    cam.zoomBy(ViewCamera::ZoomOutFactor);
    EXPECT_NE(cam.zoom, 1.0);
    EXPECT_DOUBLE_EQ(cam.zoom, 1.5 * 0.6666666865348816);

    const ChipExtent chip {-10, -10, 10, 10};
    ViewCamera w;
    w.resize(100, 100);
    w.wheel(QPointF(50, 50), 0, chip);
    EXPECT_DOUBLE_EQ(w.zoom, 1);
    w.wheel(QPointF(50, 50), 240, chip);
    EXPECT_DOUBLE_EQ(w.zoom, 1.15);
    w.wheel(QPointF(50, 50), -1, chip);
    EXPECT_DOUBLE_EQ(w.zoom, 1.15 / 1.15);
    // Zooming in at the right edge moves the centre towards it.
    w.wheel(QPointF(100, 50), 120, chip);
    EXPECT_GT(w.centerX, 0);
    EXPECT_DOUBLE_EQ(w.centerY, 0);

    // The scene point under the cursor stays under it, on both axes, in and
    // out (widget y grows downwards).
    const ChipExtent wide {-1000, -1000, 1000, 1000};
    for (const QPointF& pos : {QPointF(10, 20), QPointF(90, 15), QPointF(25, 95), QPointF(80, 70)}) {
        for (int delta : {120, -120}) {
            SCOPED_TRACE(delta);
            ViewCamera v;
            v.centerX = 3;
            v.centerY = -2;
            v.resize(100, 100);
            const QPointF before = v.mapToScene(pos);
            v.wheel(pos, delta, wide);
            v.resize(100, 100);
            const QPointF after = v.mapToScene(pos);
            EXPECT_NEAR(after.x(), before.x(), 2 * v.unitsPerPixelX);
            EXPECT_NEAR(after.y(), before.y(), 2 * v.unitsPerPixelY);
        }
    }
}

TEST(ViewCamera, BoundedPanPerAxis)
{
    const ChipExtent chip {0, 0, 100, 20};
    ViewCamera cam;
    cam.centerX = 50;
    cam.centerY = 10;
    cam.resize(200, 100);
    cam.panBy(100, 5, false, chip);
    EXPECT_DOUBLE_EQ(cam.centerX, 50);
    EXPECT_DOUBLE_EQ(cam.centerY, 15);
    cam.panBy(100, 50, true, chip);
    EXPECT_DOUBLE_EQ(cam.centerX, 150);
    EXPECT_DOUBLE_EQ(cam.centerY, 65);
    ViewCamera c2;
    c2.centerX = 50;
    c2.centerY = 10;
    c2.resize(200, 100);
    c2.centerOn(QPointF(60, 100), chip);
    EXPECT_DOUBLE_EQ(c2.centerX, 60);
    EXPECT_DOUBLE_EQ(c2.centerY, 10);
}

TEST(GridSpan, WidenedByOneCoarseStep)
{
    // d 1, c 10: visible -3..7 x 2..4 gives -10..10 x -10..10.
    const GridSpan s = gridSpan(1, -3, 2, 7, 4);
    EXPECT_DOUBLE_EQ(s.left, -10);
    EXPECT_DOUBLE_EQ(s.right, 10);
    EXPECT_DOUBLE_EQ(s.bottom, -10);
    EXPECT_DOUBLE_EQ(s.top, 10);
    // A view smaller than one coarse step is still covered.
    const GridSpan t = gridSpan(0.1, 0.31, 0.31, 0.32, 0.32);
    EXPECT_LE(t.left, 0.31);
    EXPECT_GE(t.right, 0.32);
    // No step, no span.
    const GridSpan z = gridSpan(0, 0, 0, 1, 1);
    EXPECT_DOUBLE_EQ(z.right, 0);
}

// Dashes of d/20 at each d/5 mark and again at 3d/20 (d 1, span 0..10 x
// 0..10); coarse lines every 10·d over the whole span.
TEST(GridSpan, DashedFineLinesAndSolidCoarseLines)
{
    const GridLines g = gridLines(1, GridSpan {0, 10, 0, 10});
    ASSERT_GE(g.fine.size(), 16u);
    const std::vector<float> firstDashes(g.fine.begin(), g.fine.begin() + 16);
    const std::vector<float> want {0, 0, 0, 0.05f, 0, 0.15f, 0, 0.2f, 0, 0.2f, 0, 0.25f, 0, 0.35f, 0, 0.4f};
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(firstDashes[i], want[i], 1e-6) << i;
    // The first horizontal dash runs along x.
    const std::size_t h = g.fine.size() / 2;
    EXPECT_NEAR(g.fine[h + 2], 0.05f, 1e-6);
    EXPECT_NEAR(g.fine[h + 3], 0, 1e-6);
    EXPECT_EQ(g.coarse, (std::vector<float> {0, 0, 0, 10, 0, 0, 10, 0}));
    EXPECT_TRUE(gridLines(1, GridSpan {0, 1e6, 0, 10}).fine.empty());
    EXPECT_TRUE(gridLines(0, GridSpan {0, 10, 0, 10}).coarse.empty());
}
