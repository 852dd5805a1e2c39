#pragma once

#include "programdata/ProgramStartup.h"

// Varlo's start-up of the shared program data: no Tcl command is registered
// (the main window's console registers Varlo's own later), the cell-library
// errors of the configuration are not shown (Varlo loads the circuit's
// libraries itself), Varlo's UI texts, and per-user files of its own.
class VarloStartup : public ProgramStartup
{
public:
    QString userSettingsFileName() const override;   // "user_settings_p.cfg"
    QString windowStateFileName() const override;    // "win_state_p.ws"

protected:
    void registerCommands(ProgramData* data) override;
    void initLocale(ProgramData* data) override;
    void reportCellsErrors(ProgramData* data) override;
};
