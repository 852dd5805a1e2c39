/*
 * Keeps the state of an open project and applies its chip choice to the options and variables held
 * by ProgramData. The constructor clears the state, creates the folders and optionally loads a
 * path; load() then derives the name and folder from that path and watches the folder. clear()
 * reaches beyond the object, because it also resets ProgramData's option values. The project owns
 * its user cells, folders, built-in folder kinds and watcher, while chip, core and corner are
 * borrowed pointers.
 */
#include "programdata/ProjectData.h"

#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/SubDirectory.h"
#include "config/SubDirectoryData.h"
#include "config/ToolOption.h"
#include "foundation/FatalExit.h"
#include "locale/Locale.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

ProjectData::ProjectData(ProgramData* data, const QString& path)
    : p_data(data)
{
    if (!p_data)
        fatalExit(1, QStringLiteral("A project needs the program data."));
    // Runs while the folder list is still empty and the watcher null, which clear() copes with. It
    // relies on the members' in-class initialisers, and on p_data having been checked above.
    clear();
    initSubDirectories();
    if (!path.isEmpty())
        load(path);
}

ProjectData::~ProjectData()
{
    delete watcher;
    qDeleteAll(userCells);
    // Folders are deleted before the built-in kinds that were passed to their constructors.
    qDeleteAll(subDirectories);
    qDeleteAll(builtInKinds);
}

int ProjectData::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const Locale* texts = p_data->getLocale();
        if (texts)
            p_data->reporter()->report({Problem::Critical, texts->messages.Error,
                                        texts->messages.ErrorWhileLoadingProject, QString(), {texts->buttons.Ok},
                                        QString()});
        // A failed open discards the project that was held before, rather than leaving it in
        // place.
        clear();
        return 1;
    }
    // "/work/a.zkprj" gives the folder "/work" and the name "a"; a bare "a.zkprj" gives the same
    // name with an empty folder, which is then not watched.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    workingDirectory = slash < 0 ? QString() : path.left(slash);
    projectName = path.mid(slash + 1).remove(QStringLiteral(".zkprj"));
    fullPath = path;
    if (!workingDirectory.isEmpty() && QFileInfo(workingDirectory).isDir())
        watchFolder(workingDirectory);
    return 0;
}

void ProjectData::watchFolder(const QString& folder)
{
    if (!watcher) {
        watcher = new QFileSystemWatcher();
        // Passing p_data as the receiver lets Qt drop the connection if ProgramData is destroyed
        // first.
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, p_data,
                         &ProgramData::slotProjectDirectoryChanged);
    }
    watcher->addPath(folder);
}

void ProjectData::addCellsLibertyFile(const QString& file)
{
    cellsLibertyFiles << file;
    projectChanged = true;
}

void ProjectData::initSubDirectories()
{
    for (const char* name : {"hdl", "synth", "sim"}) {
        auto* kind = new SubDirectoryData();
        kind->name = QLatin1String(name);
        builtInKinds << kind;
        subDirectories << new SubDirectory(kind);
    }
    // These kinds belong to ProgramData, so they are not added to builtInKinds, whose entries the
    // destructor deletes.
    for (SubDirectoryData* kind : p_data->getSubDirectoriesData())
        subDirectories << new SubDirectory(kind);
}

void ProjectData::clear()
{
    kelProjectData = nullptr;
    kelProjectChip = nullptr;
    pvt = nullptr;
    projectName.clear();
    fullPath.clear();
    workingDirectory.clear();
    backupDirectory.clear();
    creationTime.clear();
    creationDate.clear();
    lastChangeTime.clear();
    lastChangeDate.clear();
    cellsTclFile.clear();
    synthesisTool.clear();
    openedFiles.clear();
    additionalIcarusFiles.clear();
    additionalGhdlFiles.clear();
    additionalCvcFiles.clear();
    cellsLibertyFiles.clear();
    qDeleteAll(userCells);
    userCells.clear();
    topChanged = 0;
    flow = NONE_FLOW_TYPE;
    // Only the file lists are emptied. The folder objects survive, so pointers to them stay valid
    // across a clear.
    for (SubDirectory* dir : subDirectories)
        dir->_files.clear();
    p_data->resetOptionsValues();
    p_data->resetGeneralOptions();
    variablesMap.clear();
    projectChanged = false;
    if (watcher) {
        // Without this, changes in the previous project's folder would still reach ProgramData.
        const QStringList watched = watcher->directories() + watcher->files();
        if (!watched.isEmpty())
            watcher->removePaths(watched);
    }
}

void ProjectData::setChip(const QString& chip)
{
    kelProjectData = p_data->getKelProjectByChipName(chip);
    kelProjectChip = p_data->getKelProjectChipByName(chip);
    if (!kelProjectData || !kelProjectChip)
        return;
    // The chip's first corner becomes the selected one; a chip without corners leaves none
    // selected.
    pvt = kelProjectChip->chip_pvts.isEmpty() ? nullptr : kelProjectChip->chip_pvts.first();
    p_data->applyGeneralOptionsBackup();
    for (ToolOption* option : kelProjectData->core_options)
        option->applyDefaultBackup();
    for (ToolOption* option : kelProjectChip->chip_options)
        option->applyDefaultBackup();
    // Redefinitions are applied in the order general, core, chip. If the core sets a variable to 1
    // and the chip sets it to 2, the chip's 2 is written last.
    p_data->applyVariablesRedefinitions();
    for (const auto& pair : kelProjectData->variableRedefinitionList)
        p_data->expressions().setValue(pair.first, pair.second);
    for (const auto& pair : kelProjectChip->variableRedefinitionList)
        p_data->expressions().setValue(pair.first, pair.second);
}
