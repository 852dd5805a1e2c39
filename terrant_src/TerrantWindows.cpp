#include "TerrantWindows.h"

#include "options/OptionsWindows.h"
#include "sdceditor/SdcEditorWindows.h"
#include "toolwindows/ToolWindows.h"
#include "wizards/WizardWindows.h"
#include "workspace/PlaceholderWindows.h"

void registerTerrantWindows(WindowRegistry& registry)
{
    registerPlaceholderWindows(registry);
    registerToolWindows(registry);
    registerOptionsWindows(registry);
    registerWizardWindows(registry);
    registerSdcEditorWindows(registry);
}
