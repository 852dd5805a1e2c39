// A generated project of 2,000 Verilog files (a chain of modules, each
// instantiating the next) in the demo installation: loading the project
// file, filling the project tree from the loaded project, and both together
// as the IDE opens a project: first with every backup copy to make, then
// again with the backups in place. The CPU column is the process's CPU time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchProjects.h"
#include "panels/ProjectTreeWidget.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <memory>

namespace {

const int kFiles = 2000;

QString generateProject(const QTemporaryDir& dir)
{
    return bench::generateProject(dir.path() + QStringLiteral("/big"), kFiles, true);
}

using bench::demoInstallation;

void BM_LoadProject(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = generateProject(dir);
    auto data = demoInstallation();
    for (auto _ : state) {
        state.PauseTiming();
        data->setProjectData(data->newProject());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ProjectData::of(data.get())->load(file));
    }
    state.counters["files"] = ProjectData::of(data.get())->getSubDirectoryByName("hdl")->_files.size();
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// The generated project loaded, with a shown project tree of it.
struct OpenProject {
    QTemporaryDir dir;
    QString file = generateProject(dir);
    std::unique_ptr<ProgramData> data = demoInstallation();
    bool loaded = ProjectData::of(data.get())->load(file) == 0;
    ProjectTreeWidget tree{data.get(), nullptr};
    OpenProject() { tree.show(); }
};

void BM_FillProjectTree(benchmark::State& state)
{
    OpenProject open;
    ProjectTreeWidget& tree = open.tree;
    for (auto _ : state) {
        tree.regenerate();
        tree.applyProjectData();
        QApplication::processEvents();
    }
    state.counters["files"] = tree.topLevelItem(0)->child(0)->childCount();
}
BENCHMARK(BM_FillProjectTree)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();

// Opening the project and filling the tree; arg 1: the backup folder is
// removed before each open, so every backup copy is made again.
void BM_OpenAndFill(benchmark::State& state)
{
    const bool freshBackups = state.range(0) != 0;
    OpenProject open;
    ProjectTreeWidget& tree = open.tree;
    ProgramData* data = open.data.get();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        data->setProjectData(data->newProject());
        tree.regenerate();
        if (freshBackups)
            QDir(open.dir.path() + QStringLiteral("/big/Backup")).removeRecursively();
        state.ResumeTiming();
        ProjectData::of(data)->load(open.file);
        tree.regenerate();
        tree.applyProjectData();
        QApplication::processEvents();
    }
    state.counters["files"] = tree.topLevelItem(0)->child(0)->childCount();
    state.counters["backups"] = QDir(open.dir.path() + QStringLiteral("/big/Backup")).entryList(QDir::Files).size();
}
BENCHMARK(BM_OpenAndFill)
    ->ArgName("fresh_backups")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
