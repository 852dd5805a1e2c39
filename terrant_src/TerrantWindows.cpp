/*
 * Passes one registry to the registration functions of five modules, from the tool windows to the
 * SDC editor, and keeps no state.
 */
#include "TerrantWindows.h"

#include "options/OptionsWindows.h"
#include "sdceditor/SdcEditorWindows.h"
#include "simulation/SimulationWindows.h"
#include "toolwindows/ToolWindows.h"
#include "wizards/WizardWindows.h"

void registerTerrantWindows(WindowRegistry& registry)
{
    registerToolWindows(registry);
    registerOptionsWindows(registry);
    registerSimulationWindows(registry);
    registerWizardWindows(registry);
    registerSdcEditorWindows(registry);
}
