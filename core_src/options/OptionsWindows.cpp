/*
 * Describes the run settings window to the window registry: its place in the Run menu and on the
 * tool bar, its shortcuts, and callbacks that create it and pass on a new locale or project. Text
 * and icon are functions, so they can be asked for again when the locale or the icons change.
 */
#include "options/OptionsWindows.h"

#include "locale/Locale.h"
#include "options/RunSettingsWindow.h"
#include "resources/ProgramIcons.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

void registerOptionsWindows(WindowRegistry& registry)
{
    WindowEntry entry;
    entry.id = QLatin1String(kRunSettingsWindowId);
    entry.menu = WindowMenu::Run;
    entry.position = 10;
    entry.separatorBefore = true;
    entry.onToolBar = true;
    entry.disabledDuringRun = true;
    entry.shortcuts = {QKeySequence(QStringLiteral("Ctrl+T")), QKeySequence(QStringLiteral("F4"))};
    entry.shortcutsInText = true;
    entry.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Run_RunSettings; };
    entry.icon = [](const ProgramIcons& icons) { return QIcon(icons.settings); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        return new RunSettingsWindow(context.programData, context.parent);
    };
    entry.updateLocale = WindowEntry::on<RunSettingsWindow>([](RunSettingsWindow* window) { window->updateLocale(); });
    entry.applyProject = [](QWidget* widget, bool) {
        if (auto* window = dynamic_cast<RunSettingsWindow*>(widget)) {
            // The order counts: reinitWindow replaces all rows, and updateInouts then fills the
            // port lists of the new ones.
            window->reinitWindow();
            window->updateInouts();
        }
    };
    registry.add(entry);
}
