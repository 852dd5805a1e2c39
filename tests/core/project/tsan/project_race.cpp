// Saves, re-parses and adds files while hierarchy rebuilds run on the
// worker thread. Built with ThreadSanitizer (TERRANT_TSAN), which fails the
// run on any data race; exit status 0 otherwise.

#include "programdata/ProgramData.h"
#include "project/ProjectData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Works on a temporary copy of the demo project, as the rounds save the project file and add
// sources. A load or save that fails ends the run with status 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString source = sourcePath("/demo/project");
    const QString folder = tmp.filePath(QStringLiteral("demo"));
    // QFile::copy does not create folders, so both have to exist before the files are copied.
    QDir().mkpath(folder + QStringLiteral("/src"));
    QDir().mkpath(folder + QStringLiteral("/sim"));
    for (const char* file :
         {"demo.zkprj", "src/top.v", "src/counter.v", "src/parity.vhd", "sim/tb_counter.v", "sim/tb_parity.vhd"})
        QFile::copy(source + QLatin1Char('/') + QLatin1String(file), folder + QLatin1Char('/') + QLatin1String(file));

    const QString demo = sourcePath("/demo");
    ProgramData data(demo + QStringLiteral("/bin"));
    data.readConfiguration(demo + QStringLiteral("/configs/config.ini"));
    ProjectData::install(&data);
    ProjectData* project = ProjectData::of(&data);
    if (project->load(folder + QStringLiteral("/demo.zkprj")) != 0) {
        std::fprintf(stderr, "cannot load the demo project\n");
        return 1;
    }
    const QString top = folder + QStringLiteral("/src/top.v");
    for (int round = 0; round < 20; ++round) {
        // The rebuild starts first so that the save, re-parse and additions below can overlap with
        // the worker. Waiting any earlier in the round would take away the overlap this program
        // exists to exercise.
        project->startHierarchyRebuild();
        if (project->save()) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        project->reparseFile(top);
        // A new name each round, extra0.v to extra19.v, gives addFile a path that is not listed
        // yet, so the project keeps growing.
        const QString extra = folder + QStringLiteral("/src/extra%1.v").arg(round);
        QFile file(extra);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("module extra%1; endmodule\n").arg(round).toUtf8());
        // Closing flushes the buffered text, so the file is complete on disk before the project is
        // told of it.
        file.close();
        project->addFile(QStringLiteral("hdl"), extra);
        project->setTopModule(top, QStringLiteral("top"));
        project->waitForHierarchy();
    }
    std::printf("20 rounds of save, re-parse and add during rebuilds\n");
    return 0;
}
