/*
 * Describes the windows of this module as WindowEntry records and hands them to the
 * WindowRegistry. The settings window is one fixed entry, while the external tools come from a
 * callback that builds a list of entries from the ProgramData it is given. An entry holds plain
 * values for its menu place and functions for its text, icon, window creation and later updates,
 * so building an entry creates no window.
 */
#include "toolwindows/ToolWindows.h"

#include "config/ExternalToolData.h"
#include "foundation/utils.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "toolwindows/AllSettingsWindow.h"
#include "toolwindows/ExternalToolWindow.h"
#include "ui/WidgetHelpers.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

namespace {

// The external tools follow the other commands of the Tools menu.
constexpr int kFirstToolPosition = 200;

WindowEntry settingsEntry()
{
    // The create function returns a plain QWidget pointer, and the on<AllSettingsWindow> wrapper
    // lets the update function work with the concrete window type.
    WindowEntry entry;
    entry.id = QLatin1String(kSettingsWindowId);
    entry.menu = WindowMenu::Tools;
    entry.position = 0;
    entry.shortcuts = {QKeySequence(QStringLiteral("Ctrl+I"))};
    entry.text = [](const Locale& texts) { return texts.allSettings.Settings; };
    entry.icon = [](const ProgramIcons& icons) { return QIcon(icons.settings); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        return new AllSettingsWindow(context.programData, context.parent);
    };
    entry.updateLocale = WindowEntry::on<AllSettingsWindow>([](AllSettingsWindow* window) { window->updateLocale(); });
    return entry;
}

// The index feeds both id and position: index 0 gives "aExternalTool0" at 200, index 3 gives
// "aExternalTool3" at 203. Reordering the configured tools therefore changes their ids.
WindowEntry toolEntry(ExternalToolData* tool, int index)
{
    WindowEntry entry;
    entry.id = QStringLiteral("aExternalTool%1").arg(index);
    entry.menu = WindowMenu::Tools;
    entry.position = kFirstToolPosition + index;
    entry.onToolBar = true;
    // The name and icon path are captured by value, so later changes to the tool's own fields do
    // not reach these two functions.
    const QString name = tool->showing_name;
    entry.text = [name](const Locale&) { return name; };
    entry.qualifier = tool->name;
    const QString iconPath = absolutePath(tool->icon, tool->configDir);
    entry.icon = [iconPath](const ProgramIcons&) { return iconFromFile(iconPath); };
    // This captures the bare pointer, so the ExternalToolData must outlive the entry.
    entry.create = [tool](const WindowContext& context) -> QWidget* {
        auto* window = new ExternalToolWindow(tool, context.programData, context.parent);
        if (const auto print = context.print)
            QObject::connect(window, &ExternalToolWindow::signalMessageSent, window,
                             [print](const QString& text) { print(text); });
        return window;
    };
    entry.open = WindowEntry::on<ExternalToolWindow>([](ExternalToolWindow* window) { window->slotOpen(); });
    entry.updateLocale = WindowEntry::on<ExternalToolWindow>([](ExternalToolWindow* window) { window->updateLocale(); });
    entry.resetForProject = WindowEntry::on<ExternalToolWindow>([](ExternalToolWindow* window) { window->slotReset(); });
    // A widget of another type fails the cast and is left alone.
    entry.applyProject = [](QWidget* widget, bool) {
        if (auto* window = dynamic_cast<ExternalToolWindow*>(widget))
            window->applyProjectData();
    };
    return entry;
}

} // namespace

void registerToolWindows(WindowRegistry& registry)
{
    registry.add(settingsEntry());
    registry.addFamily([](ProgramData* data) {
        QList<WindowEntry> entries;
        // Null program data yields an empty list, hence no tool entries.
        const QList<ExternalToolData*> tools = data ? data->__getToolsData() : QList<ExternalToolData*>();
        for (int i = 0; i < tools.size(); ++i)
            entries << toolEntry(tools.at(i), i);
        return entries;
    });
}
