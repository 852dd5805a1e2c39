#include "workspace/PlaceholderWindows.h"

#include "locale/Locale.h"
#include "resources/ProgramIcons.h"
#include "workspace/PlaceholderWindow.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

namespace {

struct StandIn {
    const char* id;
    const char* title;
    QString LocaleMainWindow_MenuesAndActions::*text;
    QPixmap ProgramIcons::*icon;
    WindowMenu menu;
    int position;
    bool disabledDuringRun;
};

} // namespace

void registerPlaceholderWindows(WindowRegistry& registry)
{
    using M = LocaleMainWindow_MenuesAndActions;
    const StandIn standIns[] = {
        {"aSdc", "SDC editor", &M::Tools_Sdc, &ProgramIcons::Sdc, WindowMenu::Tools, 130, false},
    };
    for (const StandIn& s : standIns) {
        WindowEntry entry;
        entry.id = QLatin1String(s.id);
        entry.menu = s.menu;
        entry.position = s.position;
        entry.onToolBar = s.menu == WindowMenu::Tools;
        entry.disabledDuringRun = s.disabledDuringRun;
        entry.standIn = true;
        const auto text = s.text;
        entry.text = [text](const Locale& texts) { return texts.mainWindow.menuesAndActions.*text; };
        const auto icon = s.icon;
        entry.icon = [icon](const ProgramIcons& icons) { return QIcon(icons.*icon); };
        const QString title = QLatin1String(s.title);
        entry.create = [title](const WindowContext& context) -> QWidget* {
            return new PlaceholderWindow(title, context.parent);
        };
        registry.add(entry);
    }
}
