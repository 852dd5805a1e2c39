// Loading a project file of N file entries (1,000, 10,000, 100,000) in the
// demo installation, each entry a small Verilog file of its own module, with
// the backup copies in place (the second open of a project; the first makes
// them). Counters: entries and the time per entry, which must stay flat.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
