/*
 * Gives the shared start-up Varlo's own file names and text table, and turns command registration
 * and cell error reports into empty steps.
 */
#include "VarloStartup.h"

#include "programdata/ProgramData.h"
#include "VarloTexts.h"

QString VarloStartup::userSettingsFileName() const
{
    return QStringLiteral("user_settings_p.cfg");
}

QString VarloStartup::windowStateFileName() const
{
    return QStringLiteral("win_state_p.ws");
}

void VarloStartup::registerCommands(ProgramData*)
{
}

void VarloStartup::initLocale(ProgramData* data)
{
    data->initLocale(newVarloLocale());
}

void VarloStartup::reportCellsErrors(ProgramData*)
{
}
