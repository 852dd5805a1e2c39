// Loading a project file of N file entries (1,000, 10,000, 100,000) in the
// demo installation, each entry a small Verilog file of its own module, with
// the backup copies in place (the second open of a project; the first makes
// them). Counters: entries and the time per entry, which must stay flat.
// Paired in one run: a project of N sources in one folder opened after its
// sources changed in place, against the same project untouched.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchProjects.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <memory>

namespace {

void BM_LoadProjectEntries(benchmark::State& state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    const QString file = bench::generateProject(dir.path() + QStringLiteral("/big"), entries, false);
    auto data = bench::demoInstallation();
    // The first open makes the backup copies.
    QElapsedTimer first;
    first.start();
    if (ProjectData::of(data.get())->load(file) != 0) {
        state.SkipWithError("the project does not load");
        return;
    }
    state.counters["first_open_ms"] = double(first.elapsed());
    qint64 loadNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        data->setProjectData(data->newProject());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ProjectData::of(data.get())->load(file));
        loadNs += timer.nsecsElapsed();
    }
    const int loaded = ProjectData::of(data.get())->getSubDirectoryByName(QStringLiteral("hdl"))->files().size();
    state.counters["entries"] = loaded;
    state.counters["us_per_entry"] = double(loadNs) / 1000.0 / double(state.iterations()) / double(loaded);
}
BENCHMARK(BM_LoadProjectEntries)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Two projects of N sources each, opened in turn; before each open of the
// second its sources change in place (their change times move, content and
// modification times stay, so no backup copy is made again). Counters: the
// time of each open, their ratio, the changed one's time per entry and
// the folder listings of its open.
void BM_LoadChangedInPlace(benchmark::State& state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    const QString plain = bench::generateProject(dir.path() + QStringLiteral("/plain"), entries, false);
    const QString changed = bench::generateProject(dir.path() + QStringLiteral("/changed"), entries, false);
    QStringList sources;
    for (int i = 0; i < entries; ++i)
        sources << dir.path() + QStringLiteral("/changed/src/m%1.v").arg(i);
    auto data = bench::demoInstallation();
    // The first opens make the backup copies.
    for (const QString& file : {plain, changed}) {
        data->setProjectData(data->newProject());
        if (ProjectData::of(data.get())->load(file) != 0) {
            state.SkipWithError("a project does not load");
            return;
        }
    }
    qint64 plainNs = 0;
    qint64 changedNs = 0;
    double listings = 0;
    const auto open = [&](const QString& file) {
        data->setProjectData(data->newProject());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ProjectData::of(data.get())->load(file));
        const qint64 took = timer.nsecsElapsed();
        state.PauseTiming();
        return took;
    };
    for (auto _ : state) {
        state.PauseTiming();
        plainNs += open(plain);
        if (!bench::changeInPlace(sources)) {
            state.SkipWithError("the sources could not be changed");
            break;
        }
        const double listed = bench::folderListings();
        changedNs += open(changed);
        listings += bench::folderListings() - listed;
        state.ResumeTiming();
    }
    const double opens = double(state.iterations());
    state.counters["plain_ms"] = double(plainNs) / 1e6 / opens;
    state.counters["changed_ms"] = double(changedNs) / 1e6 / opens;
    state.counters["changed_vs_plain"] = plainNs > 0 ? double(changedNs) / double(plainNs) : 0;
    state.counters["changed_us_per_entry"] = double(changedNs) / 1000.0 / opens / double(entries);
    state.counters["listings_per_open"] = listings / opens;
}
BENCHMARK(BM_LoadChangedInPlace)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
