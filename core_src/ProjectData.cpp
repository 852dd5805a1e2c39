/*
 * Keeps the state of the open project: its paths, file lists, sub-directories, variables and
 * chosen chip. The constructor resets everything and then creates one SubDirectory per kind,
 * built-in kinds first. clear and setChip also change options held by the shared ProgramData, so
 * their effects reach beyond this object.
 */
#include "ProjectData.h"

#include "FatalExit.h"
#include "KelProjectChip.h"
#include "KelProjectData.h"
#include "ProgramData.h"
#include "SubDirectory.h"
#include "SubDirectoryData.h"
#include "ToolOption.h"

ProjectData::ProjectData(ProgramData* data, const QString& path)
    : p_data(data)
{
    Q_UNUSED(path);
    if (!p_data)
        fatalExit(1, QStringLiteral("A project needs the program data."));
    clear();
    initSubDirectories();
}

ProjectData::~ProjectData()
{
    // Sub-directories go before the kinds they were built on. Only the built-in kinds are freed
    // here; ProgramData frees the configured ones.
    qDeleteAll(subDirectories);
    qDeleteAll(builtInKinds);
}

void ProjectData::initSubDirectories()
{
    for (const char* name : {"hdl", "synth", "sim"}) {
        auto* kind = new SubDirectoryData();
        kind->name = QLatin1String(name);
        builtInKinds << kind;
        subDirectories << new SubDirectory(kind);
    }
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
    topChanged = 0;
    flow = NONE_FLOW_TYPE;
    // Only the file lists are emptied; the SubDirectory objects stay for reuse. In the
    // constructor's call the list is still empty.
    for (SubDirectory* dir : subDirectories)
        dir->_files.clear();
    p_data->resetOptionsValues();
    p_data->resetGeneralOptions();
    variablesMap.clear();
}

void ProjectData::setChip(const QString& chip)
{
    kelProjectData = p_data->getKelProjectByChipName(chip);
    kelProjectChip = p_data->getKelProjectChipByName(chip);
    // An unknown chip name stops here, before any option is touched.
    if (!kelProjectData || !kelProjectChip)
        return;
    pvt = kelProjectChip->chip_pvts.isEmpty() ? nullptr : kelProjectChip->chip_pvts.first();
    p_data->applyGeneralOptionsBackup();
    for (ToolOption* option : kelProjectData->core_options)
        option->applyDefaultBackup();
    for (ToolOption* option : kelProjectChip->chip_options)
        option->applyDefaultBackup();
    // Redefinitions follow the default backups and run from general to specific: program, core,
    // chip. If the program sets a variable to 1 and the chip sets it to 3, it ends as 3.
    p_data->applyVariablesRedefinitions();
    for (const auto& pair : kelProjectData->variableRedefinitionList)
        p_data->setValue(pair.first, pair.second);
    for (const auto& pair : kelProjectChip->variableRedefinitionList)
        p_data->setValue(pair.first, pair.second);
}
