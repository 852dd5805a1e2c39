#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ChipPvt;
class KelProjectChip;
class LibCell;
class QFileSystemWatcher;
class KelProjectData;
class ProgramData;
class SubDirectory;
class SubDirectoryData;

// Stand-in for the open project: only the members and operations that the
// configuration model and the console's query commands use (references into
// the project, option resets on clear, the variable order of a chip choice,
// user cells, Liberty files, the folder watcher). The project model replaces
// this file; keep it small.
class ProjectData
{
public:
    // A null program data ends the process. Folder changes the watcher
    // sees go to ProgramData::slotProjectDirectoryChanged. A non-empty
    // `path` is loaded.
    ProjectData(ProgramData* data, const QString& path);
    ~ProjectData();
    ProjectData(const ProjectData&) = delete;
    ProjectData& operator=(const ProjectData&) = delete;

    // Empties the project and resets the external-tool and general options.
    void clear();
    // Chooses the chip and applies the option backups and "$" redefinitions
    // in their order of precedence.
    void setChip(const QString& chip);
    // Opens a project file: 1 (after a message, the project cleared) when it
    // cannot be read, else 0. The stand-in takes only the name and folder
    // from the path and watches the folder.
    int load(const QString& path);
    // Appends a cell Liberty file as given and marks the project changed.
    void addCellsLibertyFile(const QString& file);

    KelProjectData* getKelProjectData() const { return kelProjectData; }
    KelProjectChip* getKelProjectChipData() const { return kelProjectChip; }

    ProgramData* p_data = nullptr;
    KelProjectData* kelProjectData = nullptr;
    KelProjectChip* kelProjectChip = nullptr;
    QString projectName;
    QString fullPath;
    QString workingDirectory;
    QString backupDirectory;
    QString creationTime;
    QString creationDate;
    QString lastChangeTime;
    QString lastChangeDate;
    QStringList additionalIcarusFiles;
    QStringList additionalGhdlFiles;
    QStringList additionalCvcFiles;
    QStringList cellsLibertyFiles;
    QString cellsTclFile;
    int topChanged = 0;
    QMap<QString, QString> variablesMap;
    FlowType flow = NONE_FLOW_TYPE;
    QString synthesisTool;
    ChipPvt* pvt = nullptr;
    QList<SubDirectory*> subDirectories;
    QStringList openedFiles;
    // The project's user cells (owned).
    QList<LibCell*> userCells;
    bool projectChanged = false;

private:
    void initSubDirectories();
    // Folder changes go to ProgramData::slotProjectDirectoryChanged (the
    // watcher is made on first use).
    void watchFolder(const QString& folder);

    QList<SubDirectoryData*> builtInKinds;
    QFileSystemWatcher* watcher = nullptr;
};
