/*
 * Turns the registry's entries into live windows and actions, then passes the main window's events
 * on to them through the entry hooks. The constructor fills `list` in the registry's sorted order,
 * and the other methods walk it, so menus and tool bars need no sorting of their own. Commands and
 * docks get their texts in updateLocale, which therefore has to run after construction. Docks
 * appear in the main window once addDocks has placed them.
 */
#include "workspace/WindowSet.h"

#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "resources/ProgramIcons.h"
#include "workspace/WindowRegistry.h"

#include <QAction>
#include <QDockWidget>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QToolBar>
#include <QWidget>

namespace {

void showWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Text after a tab is set in the shortcut column of a Qt menu. With the keys Ctrl+T and F4, "Run
// settings" becomes "Run settings\tCtrl+T, F4".
QString withShortcuts(const QString& text, const QList<QKeySequence>& shortcuts)
{
    QStringList keys;
    for (const QKeySequence& key : shortcuts)
        keys << key.toString(QKeySequence::PortableText);
    return text + QLatin1Char('\t') + keys.join(QStringLiteral(", "));
}

} // namespace

WindowSet::WindowSet(const WindowRegistry& registry, const WindowContext& context)
{
    // Without program data there are no icons, and the actions are made without them.
    const ProgramIcons* icons = context.programData ? context.programData->getIcons() : nullptr;
    for (const WindowEntry& entry : registry.entries(context.programData)) {
        Item item;
        item.entry = entry;
        item.window = entry.create(context);
        // A factory that returns null drops the entry entirely: it gets no action, and window()
        // and action() return null for its id.
        if (!item.window)
            continue;
        QAction* action = nullptr;
        if (entry.dockArea != Qt::NoDockWidgetArea) {
            item.dock = new QDockWidget(context.parent);
            item.dock->setObjectName(entry.id + QStringLiteral("Dock"));
            item.dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                                   | QDockWidget::DockWidgetFloatable);
            item.dock->setWidget(item.window);
            // The dock owns this action and keeps its checked state in step with the dock's
            // visibility, so no handler is connected here.
            action = item.dock->toggleViewAction();
        } else {
            action = new QAction(context.parent);
            QWidget* window = item.window;
            const auto open = entry.open;
            // Naming the window as the context object ends the connection when the window is
            // destroyed, so the action cannot call into a deleted window. `open` is captured by
            // value because the entry lives only as long as the loop.
            QObject::connect(action, &QAction::triggered, window, [window, open] {
                if (open)
                    open(window);
                else
                    showWindow(window);
            });
        }
        action->setObjectName(entry.id);
        if (icons && entry.icon)
            action->setIcon(entry.icon(*icons));
        if (!entry.shortcuts.isEmpty())
            action->setShortcuts(entry.shortcuts);
        item.action = action;
        list << item;
    }
}

QWidget* WindowSet::window(const QString& id) const
{
    for (const Item& item : list)
        if (item.entry.id == id)
            return item.window;
    return nullptr;
}

QAction* WindowSet::action(const QString& id) const
{
    for (const Item& item : list)
        if (item.entry.id == id)
            return item.action;
    return nullptr;
}

void WindowSet::addToMenu(QMenu* menu, WindowMenu which) const
{
    for (const Item& item : list) {
        if (item.entry.menu != which)
            continue;
        if (item.entry.separatorBefore)
            menu->addSeparator();
        menu->addAction(item.action);
    }
}

void WindowSet::addToToolBar(QToolBar* bar, WindowMenu which) const
{
    for (const Item& item : list)
        if (item.entry.menu == which && item.entry.onToolBar)
            bar->addAction(item.action);
}

void WindowSet::addDocks(QMainWindow* window) const
{
    for (const Item& item : list)
        if (item.dock)
            window->addDockWidget(item.entry.dockArea, item.dock);
}

void WindowSet::updateLocale(const Locale& texts)
{
    // Texts already used, by menu, collected afresh on each call. If two Tools entries both read
    // "Icarus Verilog" and the second has the qualifier "iverilog", the first inserts the plain
    // text and the second finds it there and becomes "Icarus Verilog (iverilog)". Without a
    // qualifier the duplicate text stays.
    QHash<int, QSet<QString>> shown;
    for (const Item& item : list) {
        if (item.entry.text) {
            QString text = item.entry.text(texts);
            if (item.entry.menu != WindowMenu::None) {
                QSet<QString>& menuTexts = shown[int(item.entry.menu)];
                if (menuTexts.contains(text) && !item.entry.qualifier.isEmpty())
                    text = QStringLiteral("%1 (%2)").arg(text, item.entry.qualifier);
                menuTexts.insert(text);
            }
            // The dock title below gets the text without the shortcuts.
            item.action->setText(item.entry.shortcutsInText ? withShortcuts(text, item.action->shortcuts()) : text);
            if (item.dock)
                item.dock->setWindowTitle(text);
        }
        if (item.entry.updateLocale)
            item.entry.updateLocale(item.window);
    }
}

void WindowSet::resetForProject()
{
    for (const Item& item : list)
        if (item.entry.resetForProject)
            item.entry.resetForProject(item.window);
}

void WindowSet::applyProject(bool created)
{
    for (const Item& item : list)
        if (item.entry.applyProject)
            item.entry.applyProject(item.window, created);
}

// Stops at the first refusal, so windows later in the list are not asked. Earlier ones have
// already given their answer by then, and the project may still stay open.
bool WindowSet::mayCloseProject()
{
    for (const Item& item : list)
        if (item.entry.mayCloseProject && !item.entry.mayCloseProject(item.window))
            return false;
    return true;
}

void WindowSet::projectClosing()
{
    for (const Item& item : list)
        if (item.entry.projectClosing)
            item.entry.projectClosing(item.window);
}

// Disables the command's action alone; a window that is already open stays as it is.
void WindowSet::setRunEnabled(bool enabled)
{
    for (const Item& item : list)
        if (item.entry.disabledDuringRun)
            item.action->setEnabled(enabled);
}
