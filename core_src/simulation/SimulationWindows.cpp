/*
 * Describes the simulation windows to the registry, so that menus and tool bar can offer them
 * without knowing their classes. Each entry holds the place in the menu together with functions
 * that give the text and icon, create the window and update its language. Nothing is created at
 * registration; a window is made when its entry's create function is called, and its messages are
 * then connected to the print function of the context. CVC is added through a family function,
 * since its entry depends on the configured tools.
 */
#include "simulation/SimulationWindows.h"

#include "config/ProgramToolsData.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "simulation/AnalyzeSyntaxWindow.h"
#include "simulation/GhdlSettingsWindow.h"
#include "simulation/IcarusSettingsWindow.h"
#include "simulation/OssCvcSettingsWindow.h"
#include "simulation/PinPlannerSettingsWindow.h"
#include "simulation/WindowFrame.h"
#include "workspace/WindowContext.h"
#include "workspace/WindowRegistry.h"

namespace {

using M = LocaleMainWindow_MenuesAndActions;

// W must derive from SimulatorWindow and have a constructor taking the program data and a parent.
// The text and icon are given as pointers to members, so one template serves each simulator.
template <class W>
WindowEntry simulatorEntry(const char* id, QString M::*text, QPixmap ProgramIcons::*icon, WindowMenu menu,
                           int position)
{
    WindowEntry entry;
    entry.id = QLatin1String(id);
    entry.menu = menu;
    entry.position = position;
    entry.onToolBar = menu == WindowMenu::Tools;
    // Set for the simulators only; the analyzer and pin planner entries below leave this field at
    // its default.
    entry.disabledDuringRun = true;
    // The member pointer is captured and not the text, so each call reads the text of the locale
    // it is given.
    entry.text = [text](const Locale& texts) { return texts.mainWindow.menuesAndActions.*text; };
    entry.icon = [icon](const ProgramIcons& icons) { return QIcon(icons.*icon); };
    entry.create = [](const WindowContext& context) -> QWidget* {
        auto* window = new W(context.programData, context.parent);
        // The function is copied into the connection, because the context is only a reference for
        // the time of this call. An empty print function makes no connection, and the connection
        // ends with the window.
        if (const auto print = context.print)
            QObject::connect(window, &SimulatorWindow::signalMessageSent, window,
                             [print](const QString& text) { print(text); });
        return window;
    };
    entry.updateLocale = WindowEntry::on<SimulatorWindow>([](SimulatorWindow* window) { window->updateLocale(); });
    return entry;
}

} // namespace

// The positions leave gaps: CVC at 125 fits between GHDL at 120 and the pin planner at 140 without
// moving the others.
void registerSimulationWindows(WindowRegistry& registry)
{
    WindowEntry icarus = simulatorEntry<IcarusSettingsWindow>(kIcarusWindowId, &M::Tools_Icarus,
                                                              &ProgramIcons::Icarus, WindowMenu::Tools, 110);
    // Only the Icarus Verilog window follows a project load at once; the
    // others refresh when they are shown.
    icarus.applyProject = [](QWidget* widget, bool) {
        // The callback receives a plain QWidget, so the type is checked; a null pointer or another
        // kind of window is left alone.
        if (auto* window = dynamic_cast<IcarusSettingsWindow*>(widget))
            window->updateOptions(true);
    };
    registry.add(icarus);
    registry.add(simulatorEntry<GhdlSettingsWindow>(kGhdlWindowId, &M::Tools_Ghdl, &ProgramIcons::Ghdl,
                                                    WindowMenu::Tools, 120));
    // OSS CVC follows GHDL when its compiler is found, as the checkers of
    // the code analysis window are offered.
    registry.addFamily([](ProgramData* data) {
        // The list has one entry if the configured CVC path leads to a program, and is empty if
        // there is no program data, no tools data or no such program.
        QList<WindowEntry> entries;
        const ProgramToolsData* tools = data ? data->getToolsData() : nullptr;
        if (tools && !WindowFrame::foundProgram(data, tools->CvcExecPath).isEmpty())
            entries << simulatorEntry<OssCvcSettingsWindow>(kCvcWindowId, &M::Tools_Cvc, &ProgramIcons::Cvc,
                                                            WindowMenu::Tools, 125);
        return entries;
    });

    // Filled in by hand, with the signal and updateLocale taken from AnalyzeSyntaxWindow itself.
    WindowEntry analyzer;
    analyzer.id = QLatin1String(kAnalyzerWindowId);
    analyzer.menu = WindowMenu::Tools;
    analyzer.position = 150;
    analyzer.onToolBar = true;
    analyzer.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Tools_Analyzer; };
    analyzer.icon = [](const ProgramIcons& icons) { return QIcon(icons.analysis); };
    analyzer.create = [](const WindowContext& context) -> QWidget* {
        auto* window = new AnalyzeSyntaxWindow(context.programData, context.parent);
        if (const auto print = context.print)
            QObject::connect(window, &AnalyzeSyntaxWindow::signalMessageSent, window,
                             [print](const QString& text) { print(text); });
        return window;
    };
    analyzer.updateLocale =
        WindowEntry::on<AnalyzeSyntaxWindow>([](AnalyzeSyntaxWindow* window) { window->updateLocale(); });
    registry.add(analyzer);

    // PinPlannerSettingsWindow derives directly from QWidget and has its own signalMessageSent, so
    // simulatorEntry, which connects the signal of SimulatorWindow, cannot build this entry.
    WindowEntry planner;
    planner.id = QLatin1String(kPinPlannerWindowId);
    planner.menu = WindowMenu::Tools;
    planner.position = 140;
    planner.onToolBar = true;
    planner.text = [](const Locale& texts) { return texts.mainWindow.menuesAndActions.Tools_PinPlanner; };
    planner.icon = [](const ProgramIcons& icons) { return QIcon(icons.PinPlanner); };
    planner.create = [](const WindowContext& context) -> QWidget* {
        auto* window = new PinPlannerSettingsWindow(context.programData, context.parent);
        if (const auto print = context.print)
            QObject::connect(window, &PinPlannerSettingsWindow::signalMessageSent, window,
                             [print](const QString& text) { print(text); });
        return window;
    };
    planner.updateLocale =
        WindowEntry::on<PinPlannerSettingsWindow>([](PinPlannerSettingsWindow* window) { window->updateLocale(); });
    // The pin planner also reacts when a project is applied: its file lists are filled for the new
    // project and the inout and macro fields are emptied. The bool argument is not used.
    planner.applyProject = [](QWidget* widget, bool) {
        if (auto* window = dynamic_cast<PinPlannerSettingsWindow*>(widget))
            window->applyProjectData();
    };
    registry.add(planner);
}
