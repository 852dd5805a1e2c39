/*
 * Collects what a synthesis script needs from the open project into one value. It first checks
 * that the project is complete, then fills the fields in dependency order: library paths, then the
 * names, folders and suffixes that small helpers derive from them as plain text, without touching
 * the disk. PVT fields stay empty when the project has no PVT. The result holds strings and no
 * project pointers, so it does not follow later changes to the project.
 */
#include "flow/SynthesisScriptInputs.h"

#include "config/ChipPvt.h"
#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/HdlLibrary.h"
#include "sources/SubDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <stdexcept>

namespace {

// Empty pieces are kept, so /lib/a.lib splits into "", "lib" and "a.lib" and joins back with its
// leading slash. Even an empty path gives one piece, which the callers' removeLast and last rely
// on.
QStringList pathPieces(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    return path.split(separators);
}

QStringList activeOfType(const QList<HDLFileData*>& records, FileType type)
{
    QStringList paths;
    for (const HDLFileData* record : records)
        if (record && record->type == type && record->isActive())
            paths << record->absoluteFilePath;
    return paths;
}

QStringList libertyNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << SynthesisScriptInputs::libertyName(path);
    return names;
}

} // namespace

// C:\lib\a.lib gives C:/lib, and a bare file name gives an empty folder.
QString SynthesisScriptInputs::folderOf(const QString& path)
{
    QStringList pieces = pathPieces(path);
    pieces.removeLast();
    return pieces.join(QLatin1Char('/'));
}

// Only the last extension goes: le_slow.v1.lib gives le_slow.v1, from which angleOf takes slow.v1.
QString SynthesisScriptInputs::libertyName(const QString& path)
{
    QStringList parts = pathPieces(path).last().split(QLatin1Char('.'));
    parts.removeLast();
    return parts.join(QLatin1Char('.'));
}

QString SynthesisScriptInputs::angleOf(const QString& name)
{
    const int underscore = name.lastIndexOf(QLatin1Char('_'));
    return underscore < 0 ? name : name.mid(underscore + 1);
}

// Compares folders as text, so two spellings of one folder both stay.
QStringList SynthesisScriptInputs::distinctFolders(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = folderOf(path);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// Unlike libertyName, a name without the ending is kept whole, so X.LIB stays X.LIB.
QString SynthesisScriptInputs::pvtLibraryName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".lib")) ? fileName.chopped(4) : fileName;
}

// Project folder /p, working folder run and tool syn give /p/run/syn_auto_script.sc; without a
// working folder it is /p/syn_auto_script.sc.
QString SynthesisScriptInputs::scriptPathOf(const QString& projectFolder, const CompilerData& tool)
{
    QString path = projectFolder + QLatin1Char('/');
    if (!tool.working_dir.isEmpty())
        path += tool.working_dir + QLatin1Char('/');
    return path + tool.name + QStringLiteral("_auto_script.sc");
}

SynthesisScriptInputs SynthesisScriptInputs::gather(ProgramData* data, Rules rules, bool useCustomSynthesisOrder)
{
    ProjectData* project = data ? ProjectData::of(data) : nullptr;
    if (!project || !project->currentCompilerData || !project->kelProjectData || !project->kelProjectChip
        || !project->getTopModule())
        throw std::runtime_error("ERROR: the project has no synthesis tool, chip or top module");
    const CompilerData* tool = project->currentCompilerData;
    const KelProjectData* core = project->kelProjectData;
    const KelProjectChip* chip = project->kelProjectChip;

    SynthesisScriptInputs in;
    in.toolName = tool->name;
    in.execPath = tool->exec_path;
    in.genProcName = tool->gen_proc_name;
    in.flow = project->flow;

    in.tmpScriptPath = absolutePath(tool->default_script_template, tool->configDir);
    in.scriptPath = scriptPathOf(project->workingDirectory, *tool);

    const SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    // A project without an hdl folder gives an empty list here, not an error.
    const QList<HDLFileData*> folderOrder = hdl ? hdl->filesDatas() : QList<HDLFileData*>();
    if (rules == TclRules) {
        in.verilog = activeOfType(folderOrder, Verilog);
        in.systemVerilog = activeOfType(folderOrder, SystemVerilog);
        in.vhdl = activeOfType(folderOrder, VHDL);
    } else {
        const QList<HDLFileData*> hierarchy = project->getHierarchyHdlList();
        const QList<HDLFileData*>& verilogOrder = useCustomSynthesisOrder ? folderOrder : hierarchy;
        in.verilog = activeOfType(verilogOrder, Verilog);
        in.systemVerilog = activeOfType(verilogOrder, SystemVerilog);
        // VHDL follows the hierarchy even when the custom order is asked for.
        in.vhdl = activeOfType(hierarchy, VHDL);
    }

    in.coreName = core->core_name;
    in.libraryDir = core->core_library_dir;
    in.leLib = core->core_le_liberty;
    in.ioLib = core->core_io_liberty;
    in.anotherLibs = core->core_another_libertys + project->cellsLibertyFiles;
    // The names are derived from this list item by item, so allLibertys and allLibertyNames share
    // their indexes.
    in.allLibertys = QStringList{in.leLib, in.ioLib} + in.anotherLibs;
    in.allLibertyNames = libertyNames(in.allLibertys);
    in.leLibDir = folderOf(in.leLib);
    in.ioLibDir = folderOf(in.ioLib);
    in.anotherLibertyDirs = distinctFolders(in.anotherLibs);
    // Only the other libraries' folders are made distinct, so a folder shared by the first two
    // appears twice, and indexes need not match allLibertys.
    in.allLibertysDirs = QStringList{in.leLibDir, in.ioLibDir} + in.anotherLibertyDirs;
    in.top = project->getTopModule()->name;
    in.projectName = project->projectName;
    in.leName = libertyName(in.leLib);
    in.ioName = libertyName(in.ioLib);
    in.leAngle = angleOf(in.leName);
    in.lutInpCount = chip->chip_num_of_inputs;
    in.anotherNames = libertyNames(in.anotherLibs);

    if (const ChipPvt* pvt = project->pvt) {
        in.hasPvt = true;
        in.pvtName = pvt->name;
        in.pvtDir = pvt->dir;
        in.pvtDirPath = QDir::fromNativeSeparators(QDir(pvt->dir).absolutePath());
        const QDir folder(in.pvtDirPath);
        // The filter ignores case by default, and sorting by name keeps the library order in the
        // script from depending on the file system.
        const QStringList names = folder.entryList({QStringLiteral("*.lib")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            in.pvtLibs << folder.absoluteFilePath(name);
            in.pvtLibNames << pvtLibraryName(name);
        }
        in.pvtAnotherLibs = project->cellsLibertyFiles;
        in.pvtAnotherLibNames = libertyNames(in.pvtAnotherLibs);
        in.pvtAnotherLibDirs = distinctFolders(in.pvtAnotherLibs);
        in.pvtAllLibs = in.pvtLibs + in.pvtAnotherLibs;
        in.pvtAllLibNames = in.pvtLibNames + in.pvtAnotherLibNames;
        in.pvtAllLibDirs = QStringList{in.pvtDirPath};
        in.pvtAngle = pvt->name;
    }

    in.numOfThreads = QThread::idealThreadCount();
    // With the top module cpu and the suffix net, the file is cpu.net.v in the project's working
    // directory.
    in.outFile = project->workingDirectory + QLatin1Char('/') + in.top + QLatin1Char('.') + tool->result_suffix
               + QStringLiteral(".v");

    // Splits each library's files into runs of neighbours with the same library name. Files of A,
    // A, B, A give three runs, A, B and A, because a run is closed at each change and not merged
    // with an earlier one.
    for (const HdlLibrary* library : project->getHierarchyLibraryList()) {
        HdlLibraryRuns entry;
        entry.name = library->name;
        if (library->topModule)
            entry.topModule = library->topModule->name;
        QString current;
        QStringList paths;
        bool first = true;
        for (const HDLFileData* record : library->fileDatas) {
            const QString name = record->library ? record->library->name : QString();
            if (first) {
                current = name;
                first = false;
            } else if (name != current) {
                entry.runs.append({current, paths});
                paths.clear();
                current = name;
            }
            // The name change is checked before this filter, so a Verilog file can split a run,
            // and a run may have no paths.
            if (record->type == VHDL && (rules == TemplateRules || record->isActive()))
                paths << record->absoluteFilePath;
        }
        // The last run has no change after it to close it. A library without files gets one run
        // with an empty name and no paths.
        entry.runs.append({current, paths});
        in.libraries << entry;
    }
    in.ghdlLibDir = QDir::fromNativeSeparators(
        QDir(data->expressions().getValue(QStringLiteral("$ghdl_lib"))).absolutePath());
    return in;
}
