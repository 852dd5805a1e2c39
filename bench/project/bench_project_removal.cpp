// The plan of Remove project (ProjectRemoval::plan, a dry run: nothing is
// removed) of a project of 100 sources in home/work/p1, with the tree under
// home/work beside it: F folders holding N files between them (a sibling
// project in every 60th folder) — the walk of that tree for the project
// files that may list one of p1's. "alone" is the same project with nothing
// beside it. Counters: the entries beside it, and the time per entry.
// "record" is what each opening and save of a project of N listed files
// adds: the note of what it lists outside its folder (none here, so
// nothing is written).
//   bench_project_removal [benchmark options]

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "BenchProjects.h"
#include "project/ProjectRemoval.h"
#include "project/ProjectRemovalRecord.h"

#include <map>
#include <memory>

namespace {

struct Layout {
    QTemporaryDir dir;
    QString project;
};

// home/work/p1 and, with `folders`, home/work/d<i>/s<j> beside it.
Layout* layout(int folders, int files)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Layout>> made;
    auto& slot = made[{folders, files}];
    if (slot)
        return slot.get();
    slot = std::make_unique<Layout>();
    const QString work = slot->dir.path() + QStringLiteral("/home/work");
    slot->project = bench::generateProject(work + QStringLiteral("/p1"), 100, bench::Shape::Separate);
    for (int i = 0; i < folders; ++i) {
        // Two levels: 1 in 10 a folder of its own, the rest inside one.
        const QString folder = QStringLiteral("%1/d%2/s%3").arg(work).arg(i / 10).arg(i % 10);
        QDir().mkpath(folder);
        for (int k = i; k < files; k += folders) {
            QFile file(QStringLiteral("%1/f%2.v").arg(folder).arg(k));
            if (file.open(QIODevice::WriteOnly))
                file.write("module m; endmodule\n");
        }
        if (i % 60 == 0) {
            QFile file(folder + QStringLiteral("/p.zkprj"));
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("project_name=p\nproject_directory=%1\nsubdir_file={hdl, f%2.v, work, "
                                          "active}\n")
                               .arg(folder)
                               .arg(i)
                               .toUtf8());
        }
    }
    return slot.get();
}

void plan(benchmark::State& state)
{
    const int folders = int(state.range(0));
    const int files = int(state.range(1));
    Layout* made = layout(folders, files);
    if (made->project.isEmpty()) {
        state.SkipWithError("the layout could not be written");
        return;
    }
    const QString home = made->dir.path() + QStringLiteral("/home");
    qputenv("HOME", QFile::encodeName(home));
    const ProjectRemoval removal;
    for (auto _ : state) {
        const ProjectRemoval::Result result = removal.plan(made->project);
        if (result.outcome != ProjectRemoval::FolderRemoved && result.outcome != ProjectRemoval::FolderKept) {
            state.SkipWithError(qPrintable(result.reason));
            return;
        }
        benchmark::DoNotOptimize(result.removed.size());
    }
    state.counters["entries"] = folders + files;
    if (folders + files > 0)
        state.counters["per_entry"] =
            benchmark::Counter(double(folders + files), benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

void record(benchmark::State& state)
{
    const int files = int(state.range(0));
    QTemporaryDir dir;
    const QString project = dir.path() + QStringLiteral("/p/big.zkprj");
    QStringList listed;
    for (int i = 0; i < files; ++i)
        listed << QStringLiteral("%1/p/src/m%2.v").arg(dir.path()).arg(i);
    const QString records = dir.path() + QStringLiteral("/records");
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectRemovalRecord::note(records, project, listed));
}

} // namespace

BENCHMARK(record)->Name("record")->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(plan)
    ->Name("plan/alone")
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(plan)
    ->Name("plan/beside")
    ->Args({1200, 20000})
    ->Args({12000, 200000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchMain(argc, argv);
}
