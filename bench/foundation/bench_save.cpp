// The cost of a save: a small file saved again and again (synced) in a
// folder of N other files, N unsynced backup copies made into a folder that
// fills up (a project's first save), and a save of a shared file under its
// lock (the settings and the history), also by three programs at once; and
// of a read of a small file in a folder of N, its files as written or
// changed in place since. Paired against another build of the same source,
// on the same machine and disk.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

// Three programs appending to one shared file at once, as the settings
// saves do (the lock with the programs' own wait, a read, a whole save),
// each `range(0)` times in a row. Counters: appends refused the lock, the
// longest wait for it, and appends per second of the three.
void BM_LockedAppendsOfThreePrograms(benchmark::State& state)
{
    const int appends = int(state.range(0));
    double refused = 0;
    double longestUs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("user_settings.cfg"));
        std::vector<std::pair<pid_t, int>> programs;
        for (int program = 0; program < 3; ++program) {
            int report[2];
            if (::pipe(report) != 0) {
                state.SkipWithError("no pipe");
                return;
            }
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(report[0]);
                long long counts[2] = {0, 0}; // refused, longest wait (us)
                for (int i = 0; i < appends; ++i) {
                    QElapsedTimer waited;
                    waited.start();
                    SharedFileLock lock(target);
                    counts[1] = std::max<long long>(counts[1], waited.nsecsElapsed() / 1000);
                    if (!lock.isLocked()) {
                        ++counts[0];
                        continue;
                    }
                    QByteArray bytes;
                    QString reason;
                    if (QFile::exists(target) && !readRegularFile(target, 64 << 20, &bytes, &reason))
                        ::_exit(2);
                    if (!AtomicFileWriter::save(target, bytes + QByteArray::number(program * appends + i) + '\n'))
                        ::_exit(2);
                }
                ::_exit(::write(report[1], counts, sizeof counts) == ssize_t(sizeof counts) ? 0 : 2);
            }
            ::close(report[1]);
            programs.emplace_back(child, report[0]);
        }
        for (const auto& program : programs) {
            long long counts[2] = {0, 0};
            const bool told = ::read(program.second, counts, sizeof counts) == ssize_t(sizeof counts);
            ::close(program.second);
            int status = 0;
            ::waitpid(program.first, &status, 0);
            if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                state.SkipWithError("a program failed");
            refused += double(counts[0]);
            longestUs = std::max(longestUs, double(counts[1]));
        }
    }
    state.counters["refused"] = refused;
    state.counters["longest_wait_ms"] = longestUs / 1000;
    state.counters["appends_per_s"] =
        benchmark::Counter(3.0 * appends * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LockedAppendsOfThreePrograms)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
BENCHMARK_MAIN();
