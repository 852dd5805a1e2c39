// Loading a generated chip of N logic elements (index and place files)
// through the main window, as the Chip menu does, with the first frame
// drawn: the time and the process's peak memory before and after.
//   xvfb-run -a -s "-screen 0 1920x1200x24" ./bench_chip_load [size]
#include "model/ChipModel.h"
#include "view/GraphicView.h"
#include "app/Placement_GUI.h"
#include "config/KelProjectChip.h"
#include "programdata/ProgramData.h"
#include "ui/DialogSeam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>

namespace {

double peakMegabytes()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

bool writeChip(const QString& dir, int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    QFile index(dir + "/big.index.tcl"), place(dir + "/big.place.tcl");
    if (!index.open(QIODevice::WriteOnly) || !place.open(QIODevice::WriteOnly))
        return false;
    index.write("zk_set_param max_le_size 1\nzk_set_param labMaxI 8\nzk_set_param labMaxJ 8\nzk_box LE 0 0 8 8\n");
    QTextStream out(&place);
    for (int k = 0; k < n; ++k)
        out << "zk_place le_" << k << ' ' << 10 * (k % side) << ' ' << 10 * (k / side) << " 0 " << k % side << ' '
            << k / side << " LE\n";
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString(argv[argc - 1]).toInt() : 200000;
    DialogSeam::setAnswerer([](const DialogRequest&) {
        DialogAnswer yes;
        yes.result = 0;
        return yes;
    });
    auto* window = new Placement_GUI(nullptr);
    window->setExitHandler([](int) {});
    window->resize(1600, 1000);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!writeChip(dir.path(), n)) {
        std::fprintf(stderr, "cannot write the chip\n");
        return 1;
    }
    QTest::qWait(50);
    const double baseMb = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    KelProjectChip* chip = window->programData()->getKelProjectChipByName("K1C100");
    chip->chip_index = dir.path() + "/big.index.tcl";
    chip->chip_place = dir.path() + "/big.place.tcl";
    window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
    const qint64 loadMs = clock.elapsed();
    const double loadedMb = peakMegabytes();
    window->chipModel()->cellIndex();   // waits for the geometry worker
    window->view()->grabFramebuffer();
    const qint64 shownMs = clock.elapsed();
    if (window->chipModel()->cellCount() != n) {
        std::fprintf(stderr, "%d cells loaded, not %d\n", window->chipModel()->cellCount(), n);
        return 1;
    }
    std::printf("chip of %d cells: loaded %lld ms, first frame with the cells at %lld ms; peak %.0f MB "
                "(%.0f MB before the load, %.0f MB before the first frame)\n",
                n, loadMs, shownMs, peakMegabytes(), baseMb, loadedMb);
    delete window;
    return 0;
}
