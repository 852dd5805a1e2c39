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

#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <memory>

namespace {

QString generateProject(const QString& folder, int entries)
{
    QDir().mkpath(folder + QStringLiteral("/src"));
    QByteArray project = QStringLiteral("project_name=big\nproject_directory=%1\nbackup_directory=%1/Backup\n"
                                        "project_full_path=%1/big.zkprj\ncreation_date=12/17/26\n"
                                        "creation_time=2:00:00 AM UTC\nlast_change_date=12/17/26\n"
                                        "last_change_time=2:00:00 AM UTC\n")
                             .arg(folder)
                             .toUtf8();
    for (int i = 0; i < entries; ++i) {
        const QString path = QStringLiteral("%1/src/m%2.v").arg(folder).arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QStringLiteral("module m%1(input a, output y);\n  assign y = a;\nendmodule\n").arg(i).toUtf8());
        project += QStringLiteral("subdir_file={hdl, %1, work, active}\n").arg(path).toUtf8();
    }
    project += QStringLiteral("subdir_top={hdl, %1/src/m0.v, m0}\nsynthesis_tool=yosys\nflow=LIB\ntop_changed=0\n"
                              "chip=K1C100\npvt=typ_V1.2_T25\nuser_synthesis_script_used=0\n")
                   .arg(folder)
                   .toUtf8();
    QFile file(folder + QStringLiteral("/big.zkprj"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(project);
    return file.fileName();
}

std::unique_ptr<ProgramData> demoInstallation()
{
    const QString demo = QStringLiteral(TERRANT_SOURCE_DIR "/demo");
    auto data = std::make_unique<ProgramData>(demo + QStringLiteral("/bin"));
    data->readConfiguration(demo + QStringLiteral("/configs/config.ini"));
    ProjectData::install(data.get());
    return data;
}

void BM_LoadProjectEntries(benchmark::State& state)
{
    const int entries = int(state.range(0));
    QTemporaryDir dir;
    const QString file = generateProject(dir.path() + QStringLiteral("/big"), entries);
    auto data = demoInstallation();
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
    state.PauseTiming();
    data->setProjectData(data->newProject());
    state.ResumeTiming();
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
