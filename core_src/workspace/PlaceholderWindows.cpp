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
        {"aIcarus", "Icarus Verilog", &M::Tools_Icarus, &ProgramIcons::Icarus, WindowMenu::Tools, 110, true},
        {"aGhdl", "GHDL", &M::Tools_Ghdl, &ProgramIcons::Ghdl, WindowMenu::Tools, 120, true},
        {"aPinPlanner", "Floor Planner", &M::Tools_PinPlanner, &ProgramIcons::PinPlanner, WindowMenu::Tools, 140,
         false},
        {"aAnalyzer", "Code analysis", &M::Tools_Analyzer, &ProgramIcons::analysis, WindowMenu::Tools, 150, false},
        // Offered in no menu yet; a run disables it with the other simulators.
        {"aCvc", "OSS CVC", &M::Tools_Cvc, &ProgramIcons::Cvc, WindowMenu::None, 0, true},
    };
    for (const StandIn& s : standIns) {
        WindowEntry entry;
        entry.id = QLatin1String(s.id);
        entry.menu = s.menu;
        entry.position = s.position;
        // The row with WindowMenu::None gets no tool bar button either.
        entry.onToolBar = s.menu == WindowMenu::Tools;
        entry.disabledDuringRun = s.disabledDuringRun;
        entry.standIn = true;
        // Copied out of the row so the lambda can capture it by value: the table is a local array
        // and is gone when the hook runs.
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
