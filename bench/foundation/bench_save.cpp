// The cost of a save: a small file saved again and again (synced) in a
// folder of N other files, N unsynced backup copies made into a folder that
// fills up (a project's first save), and a save of a shared file under its
// lock (the settings and the history). Paired against another build of the
// same source, on the same machine and disk.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/AtomicFileWriter.h"
#include "programdata/SharedFileLock.h"

namespace {

void fill(const QString& folder, int files)
{
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        QFile file(folder + QStringLiteral("/f%1.v").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("module m; endmodule\n");
    }
}

void BM_SaveSmallFile(benchmark::State& state)
{
    QTemporaryDir dir;
    fill(dir.path(), int(state.range(0)));
    const QString target = dir.filePath(QStringLiteral("top.v"));
    const QByteArray text = QByteArray("assign y = a & b;\n").repeated(60);
    for (auto _ : state) {
        if (!AtomicFileWriter::save(target, text))
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveSmallFile)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UnsyncedCopies(benchmark::State& state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    fill(dir.filePath(QStringLiteral("src")), files);
    int round = 0;
    for (auto _ : state) {
        const QString backup = dir.filePath(QStringLiteral("backup%1").arg(round++));
        QDir().mkpath(backup);
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("/f%1.v").arg(i);
            if (!AtomicFileWriter::copy(dir.filePath(QStringLiteral("src")) + name, backup + name,
                                        AtomicFileWriter::Unsynced | AtomicFileWriter::ReplaceEntry))
                state.SkipWithError("a copy failed");
        }
    }
    state.counters["us_per_copy"] =
        benchmark::Counter(double(files) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnsyncedCopies)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LockedSave(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("user_settings.cfg"));
    const QByteArray text = QByteArray("language=eng\n").repeated(20);
    for (auto _ : state) {
        SharedFileLock lock(target);
        if (!lock.isLocked() || !AtomicFileWriter::save(target, text))
            state.SkipWithError("the locked save failed");
    }
}
BENCHMARK(BM_LockedSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
