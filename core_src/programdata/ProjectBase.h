#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ChipPvt;
class CompilerData;
class KelProjectChip;
class LibCell;
class QFileSystemWatcher;
class KelProjectData;
class ProgramData;
class SubDirectory;
class SubDirectoryData;

// The open project as the program data sees it: the project's record (its
// identity, chip, tool, options, extras and source folders), its reset and
// its folder watcher. The project model (project/ProjectData) derives from
// it and adds reading, writing, creation, user cells and the hierarchy;
// ProgramData makes projects through a factory the program installs, and
// without one it holds this base, whose load only takes the name and folder.
class ProjectBase
{
public:
    // A null program data ends the process. Builds the source folders; a
    // non-empty `path` is loaded (base behaviour).
    ProjectBase(ProgramData* data, const QString& path);
    virtual ~ProjectBase();
    ProjectBase(const ProjectBase&) = delete;
    ProjectBase& operator=(const ProjectBase&) = delete;

    // Resets the project; the folder objects stay, emptied.
    virtual void clear();
    // Chooses the chip and applies the option backups and redefinitions.
    virtual void setChip(const QString& chip);
    // Opens a project file: 0 on success, 1 on failure.
    virtual int load(const QString& path);
    // Appends a cell Liberty file as given and marks the project changed.
    void addCellsLibertyFile(const QString& file);

    KelProjectData* getKelProjectData() const { return kelProjectData; }
    KelProjectChip* getKelProjectChipData() const { return kelProjectChip; }
    SubDirectory* getSubDirectoryByName(const QString& name) const;
    // Adds the folder to the watcher (made on first use; its changes go to
    // ProgramData::slotProjectDirectoryChanged).
    void watchFolder(const QString& folder);
    QFileSystemWatcher* fileWatcher() const { return watcher; }

    ProgramData* p_data = nullptr;
    KelProjectData* kelProjectData = nullptr;
    KelProjectChip* kelProjectChip = nullptr;
    // The project's user cells (owned).
    QList<LibCell*> userCells;
    CompilerData* currentCompilerData = nullptr;
    QString projectName;
    QString fullPath;
    QString workingDirectory;
    QString lastDir;
    QString backupDirectory;
    QString creationTime;
    QString creationDate;
    QString lastChangeTime;
    QString lastChangeDate;
    QStringList additionalIcarusFiles;
    QStringList additionalGhdlFiles;
    QStringList additionalCvcFiles;
    QString additionalIcarusOptions;
    QString additionalGhdlOptions;
    QString additionalCvcOptions;
    QString currentConstraintFile;
    QStringList cellsLibertyFiles;
    QString cellsTclFile;
    int topChanged = 0;
    QStringList runOptions;
    QString additionalRunOptions;
    QMap<QString, QString> variablesMap;
    FlowType flow = NONE_FLOW_TYPE;
    QString synthesisTool;
    ChipPvt* pvt = nullptr;
    QString userSynthesisScript;
    bool userSynthesisScriptUsed = false;
    // "hdl", "synth", "sim", then one per configured folder kind (owned).
    QList<SubDirectory*> subDirectories;
    QStringList openedFiles;
    bool projectChanged = false;

protected:
    // Clears what the base holds; clear() of the derived classes calls it.
    void clearRecord();

private:
    void initSubDirectories();

    QList<SubDirectoryData*> builtInKinds;
    QFileSystemWatcher* watcher = nullptr;
};
