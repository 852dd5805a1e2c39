#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class Locale;
class QWidget;
struct ProgramIcons;
struct WindowContext;

// The menus of the main window that registered windows appear in; a panel
// (an entry with a dock area) has its show/hide toggle in View.
enum class WindowMenu { None, View, Project, Run, Tools };

// One tool window or panel of the main window, as its module registers it:
// the command that opens it (id, menu, position, text, icon, shortcuts),
// how it is made, and how it follows language changes, project changes and
// flow runs. Hooks left empty do nothing.
struct WindowEntry {
    // Unique; also the object name of the command's action ("aRunSettings").
    QString id;
    WindowMenu menu = WindowMenu::None;
    // Order within the menu, lower first; equal positions keep registration order.
    int position = 0;
    // A separator precedes the command in its menu.
    bool separatorBefore = false;
    // The command is also on the menu's tool bar.
    bool onToolBar = false;
    // A running flow (or a registered tool process) disables the command.
    bool disabledDuringRun = false;
    // A panel: the window goes into a dock of this area of the main window,
    // titled with the text, and the command is the dock's View toggle.
    Qt::DockWidgetArea dockArea = Qt::NoDockWidgetArea;
    // A stand-in until the real window exists: a real entry with the same id
    // takes its place, whichever registers first.
    bool standIn = false;
    QList<QKeySequence> shortcuts;
    // The command's text ends with its shortcuts ("Run settings\tCtrl+T, F4").
    bool shortcutsInText = false;
    // Follows the text in brackets when a command before it in its menu
    // has the same text ("Icarus Verilog (iverilog)"), so every command of
    // a menu reads differently.
    QString qualifier;

    // The command's text in the current language.
    std::function<QString(const Locale&)> text;
    // The command's icon; null icon when empty or without icons.
    std::function<QIcon(const ProgramIcons&)> icon;
    // Makes the window, owned by context.parent. Required.
    std::function<QWidget*(const WindowContext&)> create;
    // Runs the command; by default the window is shown, raised and activated.
    std::function<void(QWidget*)> open;
    // Re-texts the window after a language switch.
    std::function<void(QWidget*)> updateLocale;
    // A project is about to be applied: before its option values are set.
    std::function<void(QWidget*)> resetForProject;
    // The project is open (created: it was just made by the wizard).
    std::function<void(QWidget*, bool created)> applyProject;
    // Before the open project goes (a switch, a reload) or the main window
    // closes: the window may ask about its unsaved work; false (the user
    // cancelled) keeps the project and the main window.
    std::function<bool(QWidget*)> mayCloseProject;
    // The open project is about to go: drop what refers to it.
    std::function<void(QWidget*)> projectClosing;

    // A hook on the window as its own class: `call(window)` runs only when
    // the window is a `W`.
    template <class W, class F>
    static std::function<void(QWidget*)> on(F call)
    {
        return [call](QWidget* window) {
            if (auto* typed = dynamic_cast<W*>(window))
                call(typed);
        };
    }
};
