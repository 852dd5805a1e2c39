// Project files: the input is a ".zkprj" file loaded into the project model
// in a scratch folder with one source file. A load that succeeds is saved
// and loaded again: what the first load understood of the input (the
// model's values, and the input's lines of unknown keys, kept as read) must
// come back from the save.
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
// "option <sig>" list, which the run settings turn into option states, and
// the time of the last change, which a save sets.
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

// The lines of a project file cut at its line feeds, nothing after a last
// one. The reader's rule, kept here apart from the reader's own routine,
// also takes off a byte-order mark and the carriage returns that end a
// line; the saver writes lines ended by a line feed alone, so its file is
// taken as written (a carriage return it kept at a line's end shows).
QStringList fileLines(const QByteArray& bytes, bool readerRule)
{
    QStringList lines;
    int start = readerRule && bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size()) {
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        int stop = end;
        while (readerRule && stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines << QString::fromUtf8(bytes.constData() + start, stop - start);
        start = end + 1;
    }
    return lines;
}

QStringList savedLines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fileLines(file.readAll(), false) : QStringList();
}

// The lines of the input that no key of the project file names: lines of a
// later version, which a save writes back as read. Left out: "key+=" lines
// (further lines of a value), "$" lines (option values, applied or kept)
// and lines naming "option" (the older run options, kept while the run
// settings hold them).
QStringList unknownLines(const QByteArray& input)
{
    static const QStringList keys{
        "project_name", "project_directory", "backup_directory", "project_full_path", "creation_date",
        "creation_time", "last_change_date", "last_change_time", "ivl_additional_options", "additional_sim_options",
        "ghdl_additional_options", "cvc_additional_options", "ivl_additional_file", "simulate_file_addition",
        "ghdl_additional_file", "cvc_additional_file", "cvc_file_addition", "cells_liberty_file", "cell_file",
        "subdir_file", "subdir_top", "library_file", "input_file", "synthesized_file", "simulate_file",
        "synthesis_tool", "flow", "tab_file", "top_changed", "chip", "pvt", "additional_run_options",
        "user_synthesis_script", "user_synthesis_script_used", "current_constraint_file"};
    QStringList out;
    for (const QString& line : fileLines(input, true)) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        if (line.isEmpty() || key.endsWith(QLatin1Char('+')) || keys.contains(key) || line.contains(QLatin1Char('$'))
            || line.contains(QLatin1String("option")))
            continue;
        out << line;
    }
    return out;
}

void compare(const QStringList& read, const QStringList& again)
{
    if (read == again)
        return;
    std::fprintf(stderr, "what was read of the project does not come back from its save:\n");
    fuzz::printDifference(read, "read only:       ", again, "read back only:  ");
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
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
    });
    folder = QString::fromStdString(fuzz::scratchPath("project"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/src"));
    fuzz::writeFile((folder + QStringLiteral("/src/top.v")).toStdString(), "module top(input a); sub u(.a(a)); endmodule\n");
    const QString path = folder + QStringLiteral("/p.zkprj");
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    fuzz::writeFile(path.toStdString(), input.toStdString());
    try {
        ProjectData* project = ProjectData::of(model.get());
        const bool loaded = project->load(path) == 0;
        // What the load understood of the input comes back from the save.
        const QStringList read = loaded ? projectState(project, model.get()) : QStringList();
        if (loaded && !project->save() && removeBackups(project)) {
            const QStringList savedFile = savedLines(path);
            QStringList lost;
            for (const QString& line : unknownLines(input))
                if (!savedFile.contains(line))
                    lost << line;
            compare(lost, {});
            if (project->load(path) != 0) {
                std::fprintf(stderr, "the saved project does not load again: %s\n", qPrintable(project->loadError()));
                std::abort();
            }
            compare(read, projectState(project, model.get()));
            project->findModuleDependencies();
            project->getHierarchyHdlList();
        }
        project->clear();
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
