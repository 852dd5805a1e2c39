// Opening a 50 MB Verilog file (simlib.v repeated) in the code editor: the
// load itself, and the longest single pass of the event loop afterwards while
// the lexer colours the text in the background (the editor must stay
// responsive).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "editor/SCodeEditor.h"

namespace {

const qint64 kTargetSize = 50 * 1024 * 1024;

QString largeVerilog(QTemporaryDir& dir)
{
    QFile source(QStringLiteral("/usr/share/yosys/simlib.v"));
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray chunk = source.readAll();
    const QString path = dir.path() + QStringLiteral("/large.v");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    for (qint64 written = 0; written < kTargetSize; written += chunk.size())
        out.write(chunk);
    return path;
}

void BM_OpenLargeVerilog(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = largeVerilog(dir);
    if (path.isEmpty()) {
        state.SkipWithError("simlib.v not installed");
        return;
    }
    for (auto _ : state) {
        SCodeEditor editor;
        editor.openFile(path);
        benchmark::DoNotOptimize(editor.length());
    }
}
BENCHMARK(BM_OpenLargeVerilog)->Unit(benchmark::kMillisecond)->Iterations(3);

// Longest event-loop pass during the first two seconds after the load.
void BM_LongestEventPassWhileColouring(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = largeVerilog(dir);
    if (path.isEmpty()) {
        state.SkipWithError("simlib.v not installed");
        return;
    }
    qint64 longest = 0;
    for (auto _ : state) {
        SCodeEditor editor;
        editor.resize(800, 600);
        editor.show();
        editor.openFile(path);
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 2000) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            longest = qMax(longest, pass.elapsed());
        }
        benchmark::DoNotOptimize(editor.length());
    }
    state.counters["longest_pass_ms"] = double(longest);
}
BENCHMARK(BM_LongestEventPassWhileColouring)->Unit(benchmark::kMillisecond)->Iterations(1);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
