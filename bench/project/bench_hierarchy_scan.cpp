// The module-hierarchy rebuild (ProjectData::findModuleDependencies, the
// instance scans of the files from the top down) and the top-module search
// (ProjectData::findTopModuleInFiles) over projects of N modules (1,000,
// 10,000, 100,000), each module in a file of its own:
//   chain  m0 instantiates m1, m1 m2, and so on;
//   flat   m0 instantiates every other module once;
//   dollar the chain of modules m$0, m$1 and so on (names of other than
//          word characters);
//   one file  the chain, every module in the one file (10,000, 50,000,
//          100,000 modules; its load is timed too, BM_LoadOneFileChain).
// The project is loaded once per size (not timed); each iteration is one
// rebuild, or one search, on the thread that runs the benchmark. Counters:
// the modules and the time per module, which must stay flat.
//   bench_hierarchy_scan [benchmark options]

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "BenchProjects.h"
#include "hdl/HdlConstruction.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <map>
#include <memory>

namespace {

// One loaded project per shape and size, kept for the whole run.
struct Loaded {
    QTemporaryDir dir;
    std::unique_ptr<ProgramData> data;
    ProjectData* project() const { return ProjectData::of(data.get()); }
};

enum class Form { Chain, Flat, Dollar, OneFile };

QString prefixOf(Form form)
{
    return form == Form::Dollar ? QStringLiteral("m$") : QStringLiteral("m");
}

Loaded* loaded(int modules, Form form)
{
    static std::map<std::pair<int, Form>, std::unique_ptr<Loaded>> projects;
    auto& slot = projects[{modules, form}];
    if (!slot) {
        slot = std::make_unique<Loaded>();
        const QString folder = slot->dir.path() + QStringLiteral("/p");
        const QString file = form == Form::OneFile
                                 ? bench::generateOneFileChain(folder, modules)
                                 : bench::generateProject(folder, modules,
                                                          form == Form::Flat ? bench::Shape::Flat : bench::Shape::Chain,
                                                          prefixOf(form));
        slot->data = bench::demoInstallation();
        if (file.isEmpty() || slot->project()->load(file) != 0)
            slot.reset();
    }
    return slot.get();
}

// The project of the benchmark's size; null (the benchmark skipped) when it
// does not load.
Loaded* projectOf(benchmark::State& state, Form form)
{
    Loaded* project = loaded(int(state.range(0)), form);
    if (!project)
        state.SkipWithError("the project does not load");
    return project;
}

void count(benchmark::State& state, qint64 elapsed)
{
    state.counters["modules"] = double(state.range(0));
    state.counters["us_per_module"] = double(elapsed) / 1000.0 / double(state.iterations()) / double(state.range(0));
}

void rebuild(benchmark::State& state, Form form)
{
    Loaded* project = projectOf(state, form);
    if (!project)
        return;
    qint64 elapsed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        project->project()->findModuleDependencies();
        elapsed += timer.nsecsElapsed();
    }
    const int modules = int(state.range(0));
    SubDirectory* hdl = project->project()->getSubDirectoryByName(QStringLiteral("hdl"));
    HdlConstruction* last = hdl->getModuleDataByName(prefixOf(form) + QString::number(modules - 1));
    if (!last || last->level != (form == Form::Flat ? 1 : modules - 1))
        state.SkipWithError("wrong levels");
    count(state, elapsed);
}

void BM_RebuildChain(benchmark::State& state) { rebuild(state, Form::Chain); }
void BM_RebuildFlat(benchmark::State& state) { rebuild(state, Form::Flat); }
void BM_RebuildDollarChain(benchmark::State& state) { rebuild(state, Form::Dollar); }
void BM_RebuildOneFileChain(benchmark::State& state) { rebuild(state, Form::OneFile); }

// The load of the one-file chain's project (its parse), each iteration into
// a fresh project of the same installation.
void BM_LoadOneFileChain(benchmark::State& state)
{
    Loaded* project = projectOf(state, Form::OneFile);
    if (!project)
        return;
    const QString file = project->project()->fullPath;
    qint64 elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project->data->setProjectData(project->data->newProject());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (project->project()->load(file) != 0)
            state.SkipWithError("the project does not load");
        elapsed += timer.nsecsElapsed();
    }
    count(state, elapsed);
}

void topSearch(benchmark::State& state, Form form)
{
    Loaded* project = projectOf(state, form);
    if (!project)
        return;
    const QList<HDLFileData*> files = project->project()->getSubDirectoryByName(QStringLiteral("hdl"))->filesDatas();
    qint64 elapsed = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<HdlConstruction*> tops = ProjectData::findTopModuleInFiles(files);
        elapsed += timer.nsecsElapsed();
        if (tops.size() != 1 || tops.first()->name != prefixOf(form) + QLatin1Char('0'))
            state.SkipWithError("wrong top");
    }
    count(state, elapsed);
}

void BM_TopSearchChain(benchmark::State& state) { topSearch(state, Form::Chain); }
void BM_TopSearchFlat(benchmark::State& state) { topSearch(state, Form::Flat); }
void BM_TopSearchDollarChain(benchmark::State& state) { topSearch(state, Form::Dollar); }

BENCHMARK(BM_RebuildChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RebuildFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TopSearchChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TopSearchFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RebuildDollarChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TopSearchDollarChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RebuildOneFileChain)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadOneFileChain)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchMain(argc, argv);
}
