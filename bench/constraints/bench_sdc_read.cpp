// SdcDocument::readFile on the demo's constraint file (a few hundred bytes,
// the common case) and on a file of 20,000 clock lines. Counters: bytes read
// per iteration.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "constraints/SdcDocument.h"

namespace {

// Both benchmarks do their timed work here and differ only in the path. Each iteration reads into
// a new document, so no read meets rows left by an earlier one.
void readRepeatedly(benchmark::State& state, const QString& path)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        SdcDocument document;
        QString error;
        QByteArray read;
        if (!document.readFile(path, &error, &read)) {
            // SkipWithError only marks the run as failed and does not leave the function, so the
            // return has to follow it.
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        bytes = read.size();
        // Using a result of the read keeps the optimiser from treating it as unused.
        benchmark::DoNotOptimize(document.rowCount(SdcCommand::CreateClock));
    }
    // This is the size of the last read, neither a sum over the iterations nor a rate.
    state.counters["bytes"] = double(bytes);
}

void BM_ReadDemoConstraints(benchmark::State& state)
{
    readRepeatedly(state, QStringLiteral(TERRANT_SOURCE_DIR "/demo/project/sdc/demo.sdc"));
}
BENCHMARK(BM_ReadDemoConstraints)->Unit(benchmark::kMicrosecond);

void BM_ReadLargeConstraints(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/large.sdc");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no temporary file");
        return;
    }
    // Each line has its own clock and port: i = 7 gives "create_clock -name clk7 -period 10.000
    // [get_ports {c7}]".
    for (int i = 0; i < 20000; ++i)
        file.write(QByteArray("create_clock -name clk") + QByteArray::number(i) + " -period 10.000 [get_ports {c"
                   + QByteArray::number(i) + "}]\n");
    // Closing flushes what QFile still buffers; without it the timed reads could find a shorter
    // file.
    file.close();
    readRepeatedly(state, path);
}
BENCHMARK(BM_ReadLargeConstraints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
