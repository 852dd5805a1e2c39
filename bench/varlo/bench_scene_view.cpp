// Redraw and hit-test figures of the placement view on a generated chip of
// 200,000 logic elements (500 x 400) with 50,000 four-cell wires. Needs a
// display: xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_scene_view
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "scene/GraphicScene.h"
#include "view/GraphicView.h"
#include "scene/SceneHost.h"
#include "locale/Locale.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

class Host : public SceneHost
{
public:
    const Locale* locale() const override { return &english; }
    void messageToConsole(const QString&) override {}
    Locale english;
};

double perCallMicros(qint64 ns, int calls)
{
    return double(ns) / calls / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Host host;
    ChipModel chip;
    GraphicView view(&chip, &host);
    view.resize(1200, 900);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    chip.addChipBox("LE", 0, 0, 8, 8);
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 400; ++j)
            chip.placeCell(ChipModel::LogicCell, QStringLiteral("le_%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j,
                           QStringLiteral("LE"));
    view.initChipView();

    // 50,000 nets of four neighbouring cells, the first one driving.
    std::vector<std::unique_ptr<InstanceData>> instances;
    GraphicScene* scene = view.scene();
    const QList<CellObject*>& cells = chip.group("LE")->cells;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < cells.size(); ++k) {
        auto* inst = new InstanceData();
        inst->name = QStringLiteral("i%1").arg(k);
        inst->inouts.append(new InoutData(k % 4 == 0 ? QStringLiteral("x") : QStringLiteral("a"),
                                          QStringLiteral("n%1").arg(k / 4)));
        instances.emplace_back(inst);
        scene->placeInstance(cells[k], inst, false);
    }
    const qint64 placeMs = t.elapsed();
    t.restart();
    scene->wireSystem()->genLines();
    const qint64 genMs = t.elapsed();
    t.restart();
    scene->rebuildWires();
    const qint64 compileMs = t.elapsed();
    std::printf("cells %d, wires %d\n", chip.cellCount(), scene->wireSystem()->wires.size());
    std::printf("place (deferred) %lld ms, genLines %lld ms, compile lists %lld ms\n", placeMs, genMs, compileMs);

    // Full redraws after pans, at the fitted view and zoomed in.
    auto redraw = [&](const char* label) {
        const int frames = 10;
        qint64 total = 0;
        for (int f = 0; f < frames; ++f) {
            view.panBy(f % 2 ? 40 : -40, f % 2 ? 30 : -30, false);
            t.restart();
            view.grabFramebuffer();
            total += t.nsecsElapsed();
        }
        std::printf("redraw after pan (%s): %.1f ms per frame\n", label, double(total) / frames / 1e6);
    };
    view.fitInView();
    redraw("whole chip");
    for (int i = 0; i < 6; ++i)
        view.slotZoomIn();
    redraw("zoomed x11");

    std::mt19937 rng(1);
    std::uniform_int_distribution<int> px(0, 1199), py(0, 899);
    const int n = 200000;
    std::vector<QPoint> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(px(rng), py(rng));
    double sink = 0;
    t.restart();
    for (const QPoint& p : points)
        sink += view.mapToScene(p).x();
    std::printf("mapToScene: %.3f us\n", perCallMicros(t.nsecsElapsed(), n));
    view.fitInView();
    std::vector<QPointF> scenePoints;
    for (const QPoint& p : points)
        scenePoints.push_back(view.mapToScene(p));
    t.restart();
    for (const QPointF& p : scenePoints)
        sink += chip.cellAt(p.x(), p.y()) ? 1 : 0;
    std::printf("cell hit test: %.3f us\n", perCallMicros(t.nsecsElapsed(), n));
    const float tolerance = float(3 * view.camera().unitsPerPixelX);
    const int wireQueries = 2000;
    t.restart();
    for (int i = 0; i < wireQueries; ++i)
        sink += scene->wireAt(scenePoints[std::size_t(i)], tolerance) ? 1 : 0;
    std::printf("wire hit test: %.3f us\n", perCallMicros(t.nsecsElapsed(), wireQueries));
    std::printf("(checksum %g)\n", sink);
    scene->clearScene();
    return 0;
}
