#pragma once

#include <QString>

class ProgramData;

// The start-up of the program-wide model, run once on an empty ProgramData
// (ProgramData(reporter, look)). run() calls the steps below in their fixed order; each step
// is virtual, so a program whose start-up differs derives from this class
// and overrides only the steps (and per-user file names) that differ. This
// class is Terrant's start-up.
//
// The steps call ProgramData's start-up operations of the same names; later
// steps rely on the earlier ones (see run()).
class ProgramStartup
{
public:
    virtual ~ProgramStartup() = default;

    // Runs every step in order.
    void run(ProgramData* data);

    // Names of the per-user files inside the per-user folder.
    virtual QString userSettingsFileName() const;   // "user_settings.cfg"
    virtual QString windowStateFileName() const;    // "win_state.ws"

protected:
    // Takes the registry's interpreter and initialises it.
    virtual void initInterpreter(ProgramData* data);
    // zk_lib_cell and zk_lib_ip, needed before the configuration's cell
    // libraries are sourced.
    virtual void registerCommands(ProgramData* data);
    virtual void initLocale(ProgramData* data);
    // Paths and the per-user folder; may end the process.
    virtual void initPaths(ProgramData* data);
    // The configuration file to read; may end the process.
    virtual void findConfiguration(ProgramData* data);
    virtual void initSystem(ProgramData* data);
    // Icons, style sheets and the empty simulator paths.
    virtual void initResources(ProgramData* data);
    // Reads the configuration; may end the process.
    virtual void readConfiguration(ProgramData* data);
    // Shows the configured cells that lack a library definition.
    virtual void reportCellsErrors(ProgramData* data);
    virtual void initUserData(ProgramData* data);
    virtual void checkFiles(ProgramData* data);
    // The empty current project.
    virtual void initProject(ProgramData* data);
    virtual void initHistory(ProgramData* data);
    virtual void initScreenSize(ProgramData* data);
};
