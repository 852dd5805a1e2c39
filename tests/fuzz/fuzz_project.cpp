// Project files: the input is a ".zkprj" file loaded into the project model
// in a scratch folder with one source file. A load that succeeds is saved
// and loaded again: the reloaded project must equal the saved one.
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

#include "config/ChipPvt.h"
#include "config/ExternalToolData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "project/ProjectData.h"
#include "sources/HdlLibrary.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

namespace {

std::unique_ptr<ProgramData> model;
QString folder;

void optionState(QStringList& out, const QString& owner, const QList<ToolOption*>& options)
{
    for (const ToolOption* option : options)
        out << QStringLiteral("%1 %2: %3 [%4]").arg(owner, option->signature, option->state, option->value);
}

// What the project model holds that its file carries. Left out: the legacy
// "option <sig>" list, which the run settings turn into option states.
QStringList projectState(const ProjectData* project, const ProgramData* data)
{
    QStringList out;
    const auto scalar = [&out](const char* name, const QString& value) {
        out << QLatin1String(name) + QStringLiteral(": ") + value;
    };
    const auto list = [&out](const char* name, const QStringList& values) {
        for (const QString& value : values)
            out << QLatin1String(name) + QStringLiteral(": ") + value;
    };
    scalar("name", project->projectName);
    scalar("file", project->fullPath);
    scalar("folder", project->workingDirectory);
    scalar("backup", project->backupDirectory);
    scalar("created", project->creationDate + QLatin1Char(' ') + project->creationTime);
    scalar("changed", project->lastChangeDate + QLatin1Char(' ') + project->lastChangeTime);
    scalar("ivl options", project->additionalIcarusOptions);
    scalar("ghdl options", project->additionalGhdlOptions);
    scalar("cvc options", project->additionalCvcOptions);
    list("ivl file", project->additionalIcarusFiles);
    list("ghdl file", project->additionalGhdlFiles);
    list("cvc file", project->additionalCvcFiles);
    list("liberty", project->cellsLibertyFiles);
    scalar("cells", project->cellsTclFile);
    scalar("constraints", project->currentConstraintFile);
    scalar("top changed", QString::number(project->topChanged));
    scalar("run options", project->additionalRunOptions);
    scalar("flow", QString::number(int(project->flow)));
    scalar("tool", project->synthesisTool);
    scalar("pvt", project->pvt ? project->pvt->name : QStringLiteral("-"));
    scalar("script", project->userSynthesisScript + (project->userSynthesisScriptUsed ? " (used)" : ""));
    list("tab", project->openedFiles);
    scalar("core", project->kelProjectData ? project->kelProjectData->core_name : QStringLiteral("-"));
    scalar("chip", project->kelProjectChip ? project->kelProjectChip->chip_name : QStringLiteral("-"));
    for (const SubDirectory* dir : project->subDirectories) {
        const QString name = dir->data()->name;
        for (const QString& file : dir->files())
            out << name + QStringLiteral(" file: ") + file;
        for (const HDLFileData* record : dir->filesDatas())
            out << name + QStringLiteral(" record: ") + record->absoluteFilePath + QLatin1Char(' ')
                       + (record->library ? record->library->name : QStringLiteral("-"))
                       + (record->active ? QStringLiteral(" active") : QStringLiteral(" inactive"));
        out << name + QStringLiteral(" top: ") + (dir->topFile() ? dir->topFile()->absoluteFilePath : QString())
                   + QLatin1Char(' ') + (dir->topModule() ? dir->topModule()->name : QString());
    }
    if (project->kelProjectData)
        optionState(out, QStringLiteral("core"), project->kelProjectData->core_options);
    if (project->kelProjectChip)
        optionState(out, QStringLiteral("chip"), project->kelProjectChip->chip_options);
    optionState(out, QStringLiteral("general"), data->getGeneralOptions());
    for (const ExternalToolData* tool : data->__getToolsData())
        optionState(out, QStringLiteral("tool ") + tool->name, tool->options);
    return out;
}

// The project file's lines but the time of the last change: a reload that
// reads a file back as it was does not write it again.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("last_change_")))
            lines << line;
    return lines;
}

void compare(const QStringList& saved, const QStringList& reloaded)
{
    if (saved == reloaded)
        return;
    std::fprintf(stderr, "the reloaded project differs from the saved one:\n");
    for (const QString& line : saved)
        if (!reloaded.contains(line))
            std::fprintf(stderr, "  saved only:    %s\n", qPrintable(line));
    for (const QString& line : reloaded)
        if (!saved.contains(line))
            std::fprintf(stderr, "  reloaded only: %s\n", qPrintable(line));
    std::abort();
}

// The save refreshes the backup copies, from which a reload would restore
// listed files that are missing: the reload is compared without them. False
// when the backup folder holds a listed file itself.
bool removeBackups(const ProjectData* project)
{
    const QString backup = project->backupDirectory + QLatin1Char('/');
    QStringList listed{project->cellsTclFile};
    for (const SubDirectory* dir : project->subDirectories)
        listed << dir->files();
    for (const QString& file : listed)
        if (QDir::cleanPath(QFileInfo(file).absoluteFilePath()).startsWith(backup))
            return false;
    QDir(project->backupDirectory).removeRecursively();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    model = fuzz::demoModel();
    ProjectData::install(model.get());
    folder = QString::fromStdString(fuzz::scratchPath("project"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/src"));
    fuzz::writeFile((folder + QStringLiteral("/src/top.v")).toStdString(), "module top(input a); sub u(.a(a)); endmodule\n");
    const QString path = folder + QStringLiteral("/p.zkprj");
    fuzz::writeFile(path.toStdString(), std::string(reinterpret_cast<const char*>(data), size));
    try {
        ProjectData* project = ProjectData::of(model.get());
        if (project->load(path) == 0 && !project->save() && removeBackups(project)) {
            const QStringList saved = projectState(project, model.get());
            const QStringList savedFile = fileLines(path);
            if (project->load(path) != 0) {
                std::fprintf(stderr, "the saved project does not load again: %s\n", qPrintable(project->loadError()));
                std::abort();
            }
            compare(saved, projectState(project, model.get()));
            // Lines the model does not hold (kept unknown lines) come back too.
            compare(savedFile, fileLines(path));
            project->findModuleDependencies();
            project->getHierarchyHdlList();
        }
        project->clear();
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
