// Loading a circuit as large as its chip in the main window: a generated
// chip of N logic elements (index and place files), then a netlist of N
// instances whose paired library and placement are offered and accepted,
// so that every instance is bound and placed (both from the command line:
// the demo installation's chip K1C100 given the generated files). Sizes
// 50,000, 100,000 and 200,000 show how the time grows; the compilation of
// the wires' display lists at the end (the view's) is given apart from the
// load ("load ms" leaves it out). Needs a display:
// xvfb-run -a -s "-screen 0 1280x1024x24" ./bench_circuit_load [size]
#include "model/CircuitRegistry.h"
#include "scene/GraphicScene.h"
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

#include <cmath>
#include <cstdio>

namespace {

void writeFile(const QString& path, const std::function<void(QTextStream&)>& body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QTextStream out(&file);
    body(out);
}

// The chip: a square grid of N logic elements; the circuit: N four-input
// LUTs, instance k on the nets of its three predecessors; the placement
// puts instance k on cell k.
void writeDesign(const QString& dir, int n)
{
    const int side = int(std::ceil(std::sqrt(double(n))));
    writeFile(dir + "/big.index.tcl", [](QTextStream& out) {
        out << "zk_set_param max_le_size 1\nzk_set_param labMaxI 8\nzk_set_param labMaxJ 8\nzk_box LE 0 0 8 8\n";
    });
    writeFile(dir + "/big.place.tcl", [n, side](QTextStream& out) {
        for (int k = 0; k < n; ++k)
            out << "zk_place le_" << k << ' ' << 10 * (k % side) << ' ' << 10 * (k / side) << " 0 " << k % side << ' '
                << k / side << " LE\n";
    });
    writeFile(dir + "/big.quilda.tcl", [n](QTextStream& out) {
        for (int k = 0; k < n; ++k)
            out << "zk_inst {u_" << k << "} LUT4 { I0=n_" << (k + n - 1) % n << " I1=n_" << (k + n - 2) % n
                << " I2=n_" << (k + n - 3) % n << " O=n_" << k << " }\n";
    });
    writeFile(dir + "/big.quilda.lib.tcl", [](QTextStream& out) {
        out << "set ZkPinInfo(LE) {I0:I I1:I I2:I I3:I O:O}\n"
               "zk_lib_cell LUT4 LE {\n\tI0=I0\n\tI1=I1\n\tI2=I2\n\tI3=I3\n\tO=O\n} {\n\tINIT=16'h0000\n} {\n}\n";
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QElapsedTimer clock;
    QStringList asked;
    qint64 libraryAskedAt = 0, placementAskedAt = 0;
    DialogSeam::setAnswerer([&](const DialogRequest& request) {
        asked << request.text;
        if (request.text.startsWith("Library found"))
            libraryAskedAt = clock.elapsed();
        else if (request.text.startsWith("Placement found"))
            placementAskedAt = clock.elapsed();
        DialogAnswer yes;
        yes.result = 0;
        return yes;
    });
    auto* window = new Placement_GUI(nullptr);
    window->setExitHandler([](int) {});
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::printf("%9s %10s %10s %10s %10s %10s %10s %8s\n", "size", "chip ms", "netlist ms", "library ms",
                "place ms", "wires ms", "load ms", "us/inst");
    QList<int> sizes{50000, 100000, 200000};
    if (argc > 1)
        sizes = {QString(argv[argc - 1]).toInt()};
    for (int n : sizes) {
        QTemporaryDir dir;
        writeDesign(dir.path(), n);
        // A placement file of the circuit's name: offered after the library.
        writeFile(dir.path() + "/big.place.tcl.circuit", [n](QTextStream& out) {
            for (int k = 0; k < n; ++k)
                out << "zk_map_inst u_" << k << " le_" << k << '\n';
        });
        // The chip's place file and the circuit's placement share a name;
        // the circuit's lives in a folder of its own.
        QDir(dir.path()).mkdir("circuit");
        QFile::rename(dir.path() + "/big.quilda.tcl", dir.path() + "/circuit/big.quilda.tcl");
        QFile::rename(dir.path() + "/big.quilda.lib.tcl", dir.path() + "/circuit/big.quilda.lib.tcl");
        QFile::rename(dir.path() + "/big.place.tcl.circuit", dir.path() + "/circuit/big.place.tcl");

        clock.start();
        KelProjectChip* chip = window->programData()->getKelProjectChipByName("K1C100");
        chip->chip_index = dir.path() + "/big.index.tcl";
        chip->chip_place = dir.path() + "/big.place.tcl";
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        const qint64 chipMs = clock.elapsed();
        asked.clear();
        clock.restart();
        window->openFromCommandLine({dir.path() + "/circuit/big.quilda.tcl"}, {}, QString(), QString(), QString());
        const qint64 totalMs = clock.elapsed();
        const CircuitRegistry* circuit = window->circuitRegistry();
        const int placed = window->scene()->occupiedCells.size();
        if (window->chipModel()->cellCount() != n || circuit->instances().size() != n || circuit->hasInstancesWithoutLibrary() || placed != n
            || asked.size() != 2) {
            std::fprintf(stderr, "n=%d: %d instances, %d placed, questions: %s\n", n, int(circuit->instances().size()),
                         placed, qPrintable(asked.join(" | ")));
            return 1;
        }
        // The placement step ends with the wires' display lists compiled
        // again; that part (the view's) is timed on its own.
        clock.restart();
        window->scene()->rebuildWires();
        const qint64 wiresMs = clock.elapsed();
        const qint64 loadMs = chipMs + totalMs - wiresMs;
        std::printf("%9d %10lld %10lld %10lld %10lld %10lld %10lld %8.2f\n", n, chipMs, libraryAskedAt,
                    placementAskedAt - libraryAskedAt, totalMs - placementAskedAt - wiresMs, wiresMs, loadMs,
                    1000.0 * loadMs / n);
        std::fflush(stdout);
    }
    delete window;
    return 0;
}
