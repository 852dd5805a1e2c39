/*
 * Describes the SDC editor window to the registry as one entry: its place in the menu and tool
 * bar, and callbacks that create it and pass on language and project events. The callbacks receive
 * a plain QWidget and forward to SdcEditor after a cast.
 */
#include "sdceditor/SdcEditorWindows.h"

#include "locale/Locale.h"
#include "resources/ProgramIcons.h"
#include "sdceditor/SdcEditor.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

void registerSdcEditorWindows(WindowRegistry& registry)
{
    WindowEntry entry;
    entry.id = QLatin1String(kSdcEditorWindowId);
    entry.menu = WindowMenu::Tools;
    entry.position = 130;
    entry.onToolBar = true;
    entry.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Tools_Sdc; };
    entry.icon = [](const ProgramIcons& icons) { return QIcon(icons.Sdc); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        return new SdcEditor(context.programData, context.parent);
    };
    entry.updateLocale = WindowEntry::on<SdcEditor>([](SdcEditor* window) { window->updateLocale(); });
    entry.applyProject = [](QWidget* widget, bool) {
        if (auto* window = dynamic_cast<SdcEditor*>(widget))
            window->applyProject();
    };
    entry.mayCloseProject = [](QWidget* widget) {
        auto* window = dynamic_cast<SdcEditor*>(widget);
        // A widget that is not an SdcEditor has no edits to ask about, so it does not hold up the
        // closing of the project.
        return !window || window->mayCloseProject();
    };
    entry.projectClosing = WindowEntry::on<SdcEditor>([](SdcEditor* window) { window->projectClosing(); });
    registry.add(entry);
}
