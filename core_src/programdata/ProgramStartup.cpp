/*
 * Runs program start-up as one fixed sequence that derived programs can adjust step by step. run()
 * is not virtual while each step is, so the order stays put and only a step's content can change.
 * The class keeps no state: results pass from step to step inside the ProgramData object that each
 * step receives.
 */
#include "programdata/ProgramStartup.h"

#include "celllib/CellLibraryCommands.h"
#include "programdata/ProgramData.h"

void ProgramStartup::run(ProgramData* data)
{
    initInterpreter(data);
    registerCommands(data);
    initLocale(data);
    initPaths(data);
    findConfiguration(data);
    initSystem(data);
    initResources(data);
    readConfiguration(data);
    reportCellsErrors(data);
    initUserData(data);
    checkFiles(data);
    // Has to follow readConfiguration(), because a new project builds its source folders from the
    // compilers and folder kinds that ProgramData holds at that moment.
    initProject(data);
    initHistory(data);
    initScreenSize(data);
}

QString ProgramStartup::userSettingsFileName() const
{
    return QStringLiteral("user_settings.cfg");
}

QString ProgramStartup::windowStateFileName() const
{
    return QStringLiteral("win_state.ws");
}

void ProgramStartup::initInterpreter(ProgramData* data)
{
    data->initInterpreter();
}

void ProgramStartup::registerCommands(ProgramData*)
{
    registerCellLibraryCommands();
}

void ProgramStartup::initLocale(ProgramData* data)
{
    data->initLocale();
}

void ProgramStartup::initPaths(ProgramData* data)
{
    // Both names come from virtual calls, so overriding just a file name is enough to change what
    // this step passes on.
    data->initPaths(userSettingsFileName(), windowStateFileName());
}

void ProgramStartup::findConfiguration(ProgramData* data)
{
    data->findConfigurationFile();
}

void ProgramStartup::initSystem(ProgramData* data)
{
    data->initSystem();
}

void ProgramStartup::initResources(ProgramData* data)
{
    // An override of this step replaces both calls, so it must make them itself or call this
    // version.
    data->initResources();
    data->initToolsData();
}

void ProgramStartup::readConfiguration(ProgramData* data)
{
    data->loadConfiguration();
}

void ProgramStartup::reportCellsErrors(ProgramData* data)
{
    data->showCellsErrors();
}

void ProgramStartup::initUserData(ProgramData* data)
{
    data->initUserData(data->getUserSettingsFilePath());
}

void ProgramStartup::checkFiles(ProgramData* data)
{
    data->checkAllFilesAccessible();
}

void ProgramStartup::initProject(ProgramData* data)
{
    data->initProject();
}

void ProgramStartup::initHistory(ProgramData* data)
{
    data->initHistory(data->getHistoryFilePath());
}

void ProgramStartup::initScreenSize(ProgramData* data)
{
    data->initScreenSize();
}
