/*
 * Holds the record of one open project and ties it to ProgramData, which supplies chips,
 * compilers, folder kinds and option values. Construction builds the source folders, clears the
 * record and then loads a path if one is given. load() fills in the name and folder and starts
 * watching the folder, while setChip() selects the chip data and pushes its defaults into the
 * shared options. Clearing also resets options kept in ProgramData, so making or clearing a
 * project has effects outside the object.
 */
#include "programdata/ProjectBase.h"

#include "celllib/LibCell.h"
#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "foundation/FatalExit.h"
#include "foundation/RegularFile.h"
#include "locale/Locale.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"
#include "sources/HdlSubDirectory.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

ProjectBase::ProjectBase(ProgramData* data, const QString& path)
    : p_data(data)
{
    // Checked first because the folder set-up and the reset below both dereference p_data.
    if (!p_data)
        fatalExit(1, QStringLiteral("A project needs the program data."));
    initSubDirectories();
    clearRecord();
    // A virtual call made in a constructor resolves to this class, so a derived class's load()
    // does not run here. A derived class that needs its own reading must load from its own
    // constructor.
    if (!path.isEmpty())
        load(path);
}

ProjectBase::~ProjectBase()
{
    delete watcher;
    qDeleteAll(userCells);
    // The folders go before the built-in kinds they were constructed with. Kinds obtained from
    // ProgramData are not in builtInKinds and so are not deleted here.
    qDeleteAll(subDirectories);
    qDeleteAll(builtInKinds);
}

int ProjectBase::load(const QString& path)
{
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, &reason)) {
        const Locale* texts = p_data->getLocale();
        if (texts)
            p_data->reporter()->report({Problem::Critical, texts->messages.Error,
                                        texts->messages.ErrorWhileLoadingProject, QString(), {texts->buttons.Ok},
                                        QString()});
        // Virtual, so on a derived project the failure also resets what the derived class adds.
        // The reset happens even when the locale is absent and no message could be shown.
        clear();
        return 1;
    }
    // For "/work/demo/top.zkprj" the last slash is at index 10, giving the folder "/work/demo" and
    // the name "top". With no slash the index is -1: the folder stays empty, mid(0) takes the
    // whole string as the name, and nothing is watched.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    workingDirectory = slash < 0 ? QString() : path.left(slash);
    projectName = path.mid(slash + 1).remove(QStringLiteral(".zkprj"));
    fullPath = path;
    if (!workingDirectory.isEmpty() && QFileInfo(workingDirectory).isDir())
        watchFolder(workingDirectory);
    return 0;
}

void ProjectBase::watchFolder(const QString& folder)
{
    if (!watcher) {
        watcher = new QFileSystemWatcher();
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, p_data,
                         &ProgramData::slotProjectDirectoryChanged);
    }
    watcher->addPath(folder);
}

void ProjectBase::addCellsLibertyFile(const QString& file)
{
    cellsLibertyFiles << file;
    projectChanged = true;
}

SubDirectory* ProjectBase::getSubDirectoryByName(const QString& name) const
{
    // The first match wins, and the built-in folders come first in the list, so a configured kind
    // also named "hdl" would not be found by name.
    for (SubDirectory* dir : subDirectories)
        if (dir->data() && dir->data()->name == name)
            return dir;
    return nullptr;
}

void ProjectBase::initSubDirectories()
{
    const QStringList hdlPatterns{"*.v", "*.vh", "*.vlg", "*.sv", "*.svh", "*.vhd", "*.vhdl"};
    struct Kind {
        const char* name;
        QString eng;
        QString rus;
    };
    const Kind kinds[] = {
        {"hdl", QStringLiteral("HDL descriptions"), QStringLiteral("HDL-описания")},
        {"synth", QStringLiteral("Synthesized descriptions"), QStringLiteral("Синтезированные описания")},
        {"sim", QStringLiteral("Testbench files"), QStringLiteral("Тестовые файлы")},
    };
    for (const Kind& k : kinds) {
        auto* kind = new SubDirectoryData();
        kind->name = QLatin1String(k.name);
        kind->shown_name_eng = k.eng;
        kind->shown_name_rus = k.rus;
        kind->extensions = hdlPatterns;
        kind->simulate_flow = false;
        kind->auto_update = true;
        kind->parse_enabled = true;
        kind->top_enabled = true;
        kind->add_project_dir = false;
        builtInKinds << kind;
    }
    // The indexes follow the order of the kinds table above: 0 is hdl, 1 is synth, 2 is sim.
    // Reordering that table would attach these patterns to the wrong folders.
    builtInKinds[0]->auto_extensions = QStringList{"*.ulib.v"};
    builtInKinds[1]->extensions << QStringLiteral("*.tcl");
    for (CompilerData* compiler : p_data->getCompilersData()) {
        if (compiler->result_suffix.isEmpty())
            continue;
        // A compiler whose result suffix is "abc" adds "*.abc.v", "*.abc.sv", "*.abc.vhd",
        // "*.abc.vhdl" and "*.abc.tcl" to the synth folder.
        for (const char* pattern : {"*.%1.v", "*.%1.sv", "*.%1.vhd", "*.%1.vhdl", "*.%1.tcl"})
            builtInKinds[1]->auto_extensions << QString::fromLatin1(pattern).arg(compiler->result_suffix);
    }
    builtInKinds[1]->auto_extensions << QStringLiteral("*.quilda.tcl");
    builtInKinds[2]->auto_extensions = QStringList{"*.quilda.tb.v"};

    subDirectories << new HdlSubDirectory(builtInKinds[0]) << new SubDirectory(builtInKinds[1])
                   << new SubDirectory(builtInKinds[2]);
    for (SubDirectoryData* kind : p_data->getSubDirectoriesData())
        subDirectories << new SubDirectory(kind);
}

void ProjectBase::clear()
{
    clearRecord();
}

void ProjectBase::clearRecord()
{
    // The chip, compiler and corner pointers are only dropped, since the project does not own
    // them; the user cells below are owned and therefore deleted.
    kelProjectData = nullptr;
    kelProjectChip = nullptr;
    currentCompilerData = nullptr;
    pvt = nullptr;
    qDeleteAll(userCells);
    userCells.clear();
    projectName.clear();
    fullPath.clear();
    workingDirectory.clear();
    lastDir.clear();
    backupDirectory.clear();
    creationTime.clear();
    creationDate.clear();
    lastChangeTime.clear();
    lastChangeDate.clear();
    cellsTclFile.clear();
    userSynthesisScript.clear();
    additionalRunOptions.clear();
    additionalIcarusOptions.clear();
    additionalGhdlOptions.clear();
    additionalCvcOptions.clear();
    currentConstraintFile.clear();
    synthesisTool.clear();
    openedFiles.clear();
    additionalIcarusFiles.clear();
    additionalGhdlFiles.clear();
    additionalCvcFiles.clear();
    cellsLibertyFiles.clear();
    runOptions.clear();
    topChanged = 0;
    flow = NONE_FLOW_TYPE;
    userSynthesisScriptUsed = false;
    for (SubDirectory* dir : subDirectories)
        dir->clear();
    p_data->resetOptionsValues();
    p_data->resetGeneralOptions();
    variablesMap.clear();
    projectChanged = false;
    if (watcher) {
        // The watcher object is kept for reuse and only its paths are removed. Qt warns when
        // removePaths() gets an empty list, hence the check.
        const QStringList watched = watcher->directories() + watcher->files();
        if (!watched.isEmpty())
            watcher->removePaths(watched);
    }
}

void ProjectBase::setChip(const QString& chip)
{
    kelProjectData = p_data->getKelProjectByChipName(chip);
    kelProjectChip = p_data->getKelProjectChipByName(chip);
    // Both lookups must succeed. Otherwise the method returns with the corner and the option
    // values untouched.
    if (!kelProjectData || !kelProjectChip)
        return;
    pvt = kelProjectChip->chip_pvts.isEmpty() ? nullptr : kelProjectChip->chip_pvts.first();
    // Defaults run from general to specific: general options, then the core's, then the chip's.
    // The variable redefinitions below follow the same order, so a variable redefined by both core
    // and chip is set twice, with the chip's value last.
    p_data->applyGeneralOptionsBackup();
    for (ToolOption* option : kelProjectData->core_options)
        option->applyDefaultBackup();
    for (ToolOption* option : kelProjectChip->chip_options)
        option->applyDefaultBackup();
    p_data->applyVariablesRedefinitions();
    for (const auto& pair : kelProjectData->variableRedefinitionList)
        p_data->expressions().setValue(pair.first, pair.second);
    for (const auto& pair : kelProjectChip->variableRedefinitionList)
        p_data->expressions().setValue(pair.first, pair.second);
}
