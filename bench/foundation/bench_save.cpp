// The cost of a save: a small file saved again and again (synced) in a
// folder of N other files, N unsynced backup copies made into a folder that
// fills up (a project's first save), and a save of a shared file under its
// lock (the settings and the history); and of a read of a small file in a
// folder of N, its files as written or changed in place since. Paired
// against another build of the same source, on the same machine and disk.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "foundation/AtomicFileWriter.h"
#include "foundation/RegularFile.h"
#include "programdata/SharedFileLock.h"

namespace {

void BM_SaveSmallFile(benchmark::State& state)
{
    QTemporaryDir dir;
    bench::fill(dir.path(), int(state.range(0)));
    const QString target = dir.filePath(QStringLiteral("top.v"));
    const QByteArray text = QByteArray("assign y = a & b;\n").repeated(60);
    const double listed = bench::folderListings();
    for (auto _ : state) {
        if (!AtomicFileWriter::save(target, text))
            state.SkipWithError("the save failed");
    }
    state.counters["listings"] = bench::folderListings() - listed;
}
BENCHMARK(BM_SaveSmallFile)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
// A folder of 20,000 is made once: a fixed count of saves.
BENCHMARK(BM_SaveSmallFile)->Arg(20000)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

// Reads of the files of a folder of N in turn; with the second argument 1
// the files were changed in place after the folder was written, with 2
// another program renames a saved file into the folder before each read
// (its entries change, the files read do not).
void BM_ReadInFolder(benchmark::State& state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    bench::fill(dir.path(), files);
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths << dir.filePath(QStringLiteral("f%1.v").arg(i));
    if (state.range(1) == 1 && !bench::changeInPlace(paths)) {
        state.SkipWithError("the files could not be changed");
        return;
    }
    const QByteArray saved = QFile::encodeName(dir.filePath(QStringLiteral("saved.v")));
    const QByteArray written = QFile::encodeName(dir.filePath(QStringLiteral("saved.v.part")));
    const double listed = bench::folderListings();
    int next = 0;
    for (auto _ : state) {
        if (state.range(1) == 2) {
            state.PauseTiming();
            if (!bench::renameInto(written, saved))
                state.SkipWithError("the other program's save failed");
            state.ResumeTiming();
        }
        QByteArray bytes;
        QString reason;
        if (!readRegularFile(paths.at(next++ % files), 1 << 20, &bytes, &reason))
            state.SkipWithError("a read failed");
    }
    state.counters["listings"] = bench::folderListings() - listed;
}
BENCHMARK(BM_ReadInFolder)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000)
    ->UseRealTime();
// Each read may list 20,000 entries: a fixed count of reads.
BENCHMARK(BM_ReadInFolder)->Args({20000, 2})->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseRealTime();

void BM_UnsyncedCopies(benchmark::State& state)
{
    QTemporaryDir dir;
    const int files = int(state.range(0));
    bench::fill(dir.filePath(QStringLiteral("src")), files);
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
