#include "TerrantWindows.h"

#include "options/OptionsWindows.h"
#include "simulation/SimulationWindows.h"
#include "toolwindows/ToolWindows.h"
#include "wizards/WizardWindows.h"
#include "workspace/PlaceholderWindows.h"

void registerTerrantWindows(WindowRegistry& registry)
{
    registerPlaceholderWindows(registry);
    registerToolWindows(registry);
    registerOptionsWindows(registry);
    registerSimulationWindows(registry);
    registerWizardWindows(registry);
}
