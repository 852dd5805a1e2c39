// Loading a generated chip of N logic elements (index and place files)
// through the main window, as the Chip menu does, with the first frame
// drawn: the time and the process's peak memory before and after; then the
// first frame drawn from the cell buffers.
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
#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace {

// Resident now, from /proc/self/statm (0 where it cannot be read).
double residentMegabytes()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// CPU time of the calling thread (the GUI thread), in ms: the load's own
// work, whatever else runs on the machine.
double threadCpuMs()
{
    rusage u {};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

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
    const double cpuBefore = threadCpuMs();
    QElapsedTimer clock;
    clock.start();
    KelProjectChip* chip = window->programData()->getKelProjectChipByName("K1C100");
    chip->chip_index = dir.path() + "/big.index.tcl";
    chip->chip_place = dir.path() + "/big.place.tcl";
    window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
    const qint64 loadMs = clock.elapsed();
    const double loadCpuMs = threadCpuMs() - cpuBefore;
    const double loadedMb = peakMegabytes(), loadedResidentMb = residentMegabytes();
    window->chipModel()->cellIndex();   // waits for the geometry worker
    window->view()->grabFramebuffer();
    const qint64 shownMs = clock.elapsed();
    const double shownResidentMb = residentMegabytes();
    if (window->chipModel()->cellCount() != n) {
        std::fprintf(stderr, "%d cells loaded, not %d\n", window->chipModel()->cellCount(), n);
        return 1;
    }
    const double shownMb = peakMegabytes();
    // The same view drawn from the cell buffers instead of the chip image.
    clock.restart();
    window->view()->setLevelOfDetail(GraphicView::DirectDetail);
    window->view()->grabFramebuffer();
    const qint64 directMs = clock.elapsed();
    std::printf("chip of %d cells: loaded %lld ms (GUI thread CPU %.0f ms), first frame with the cells at %lld ms; peak %.0f MB "
                "(%.0f MB before the load, %.0f MB before the first frame); resident %.0f MB after the load, "
                "%.0f MB after the first frame; first frame drawn directly %lld ms, peak then %.0f MB\n",
                n, loadMs, loadCpuMs, shownMs, shownMb, baseMb, loadedMb, loadedResidentMb, shownResidentMb, directMs,
                peakMegabytes());
    delete window;
    return 0;
}
