// Load, redraw, hit-test and reset figures of the placement view on a
// generated chip of 200,000 logic elements (500 x 400) with 50,000 four-cell
// wires, in a 1600 x 1000 view. Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./bench_scene_view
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
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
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

// Mean time of one call in microseconds; calls must not be zero.
double perCallMicros(qint64 ns, int calls)
{
    return double(ns) / calls / 1000.0;
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not fall when memory is
// freed, so each later figure includes the peaks of the earlier steps.
double peakMegabytes()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The host and the chip are declared before the view that takes their addresses, so they are
    // destroyed after it.
    Host host;
    ChipModel chip;
    GraphicView view(&chip, &host);
    view.resize(1600, 1000);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    const double baseMb = peakMegabytes();
    QElapsedTimer t;
    t.start();
    chip.addChipBox("LE", 0, 0, 8, 8);
    for (int i = 0; i < 500; ++i)
        for (int j = 0; j < 400; ++j)
            chip.placeCell(ChipModel::LogicCell, QStringLiteral("le_%1_%2").arg(i).arg(j), 10 * i, 10 * j, 0, i, j,
                           QStringLiteral("LE"));
    const qint64 placeCellsMs = t.elapsed();
    t.restart();
    view.initChipView();
    const qint64 initMs = t.elapsed();
    std::printf("place 200k cells %lld ms, index and buffers %lld ms, peak %.0f MB (%.0f MB before)\n", placeCellsMs,
                initMs, peakMegabytes(), baseMb);

    // 50,000 nets of four neighbouring cells, the first one driving.
    std::vector<std::unique_ptr<InstanceData>> instances;
    GraphicScene* scene = view.scene();
    const QList<CellObject*>& cells = chip.group("LE")->cells;
    t.restart();
    // Cells 4m to 4m+3 share net n<m>. Cell 4, for instance, gets pin x on n1 and cells 5 to 7 get
    // pin a on n1, which makes 50,000 nets from 200,000 cells.
    for (int k = 0; k < cells.size(); ++k) {
        auto* inst = new InstanceData();
        inst->name = QStringLiteral("i%1").arg(k);
        inst->inouts.append(new InoutData(k % 4 == 0 ? QStringLiteral("x") : QStringLiteral("a"),
                                          QStringLiteral("n%1").arg(k / 4)));
        // The vector owns the instances; the scene is handed the bare pointer, so an instance has
        // to live as long as the scene uses it.
        instances.emplace_back(inst);
        scene->placeInstance(cells[k], inst, false);
    }
    const qint64 placeMs = t.elapsed();
    t.restart();
    // Wires are generated once for all the placed instances, and timed apart from the placing
    // above and from the compiling of display lists below.
    scene->wireSystem()->genLines();
    const qint64 genMs = t.elapsed();
    t.restart();
    scene->rebuildWires();
    const qint64 compileMs = t.elapsed();
    std::printf("cells %d, wires %d\n", chip.cellCount(), scene->wireSystem()->wires.size());
    std::printf("place (deferred) %lld ms, genLines %lld ms, compile lists %lld ms, peak %.0f MB\n", placeMs, genMs,
                compileMs, peakMegabytes());

    // Redraws after pans (median of 20), at the fitted view and zoomed in.
    auto redraw = [&](const char* label) {
        // The lambda restarts the timer it shares with main, so a caller must have read its own
        // time first.
        std::vector<double> ms;
        for (int f = 0; f < 20; ++f) {
            // The pans alternate in direction, so the view swings between two positions and does
            // not drift off the chip over the 20 frames.
            view.panBy(f % 2 ? 40 : -40, f % 2 ? 30 : -30, false);
            // Restarted after the pan, so that the sample covers the redraw and not the call that
            // moved the view.
            t.restart();
            view.grabFramebuffer();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        // With 20 sorted samples, index 10 is the upper of the two middle values.
        std::printf("redraw after pan (%s): median %.1f ms (min %.1f, max %.1f)\n", label, ms[10], ms.front(),
                    ms.back());
    };
    view.fitInView();
    // One frame is drawn untimed after the view changes, which keeps any first-draw cost out of
    // the samples.
    view.grabFramebuffer();
    redraw("whole chip");
    for (int i = 0; i < 6; ++i)
        view.slotZoomIn();
    view.grabFramebuffer();
    redraw("zoomed x11");

    // The fixed seed gives the same points on every run with the same library, so runs can be
    // compared.
    std::mt19937 rng(1);
    const int n = 200000;
    view.fitInView();
    const Rect& r = chip.chipRect();
    std::uniform_real_distribution<double> sx(r.bottomLeft.x, r.topRight.x), sy(r.bottomLeft.y, r.topRight.y);
    std::vector<QPointF> scenePoints;
    for (int i = 0; i < n; ++i)
        scenePoints.emplace_back(sx(rng), sy(rng));
    // Hits are summed and printed at the end as the checksum; this keeps the compiler from
    // dropping the lookups as unused.
    double sink = 0;
    t.restart();
    for (const QPointF& p : scenePoints)
        sink += chip.cellAt(p.x(), p.y()) ? 1 : 0;
    std::printf("cell hit test: %.3f us\n", perCallMicros(t.nsecsElapsed(), n));
    // Three screen pixels in scene units. It depends on the scale of the fitted view set above, so
    // a change of zoom before this line changes what the wire test measures.
    const float tolerance = float(3 * view.camera().unitsPerPixelX);
    scene->wireAt(scenePoints[0], tolerance);   // builds the wire index
    t.restart();
    for (const QPointF& p : scenePoints)
        sink += scene->wireAt(p, tolerance) ? 1 : 0;
    std::printf("wire hit test: %.3f us (tolerance %.2f)\n", perCallMicros(t.nsecsElapsed(), n), tolerance);

    t.restart();
    view.resetCells(false);
    view.grabFramebuffer();
    const qint64 resetMs = t.elapsed();
    t.restart();
    // Undoes the reset just timed, so nothing undoable may come between the two.
    scene->undo();
    view.grabFramebuffer();
    const qint64 undoMs = t.elapsed();
    std::printf("undoable reset %lld ms, its undo %lld ms (each with one redraw)\n", resetMs, undoMs);
    std::printf("peak %.0f MB\n(checksum %g)\n", peakMegabytes(), sink);
    // The instances are declared after the view and so are destroyed before it; the scene has to
    // let go of them while they still exist.
    scene->clearScene();
    return 0;
}
