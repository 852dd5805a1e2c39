#pragma once

#include "workspace/WindowContext.h"
#include "workspace/WindowEntry.h"

#include <QList>
#include <QString>

class Locale;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class WindowRegistry;

// The registered windows of one main window: every entry's window and the
// command that opens it, made once from the registry, in menu order. The
// main window loops over it for menus, tool bars, language changes, project
// changes and runs.
class WindowSet
{
public:
    struct Item {
        WindowEntry entry;
        QWidget* window = nullptr;
        QAction* action = nullptr;
        // The dock of a panel; null for a window.
        QDockWidget* dock = nullptr;
    };

    // Makes each entry's window and its action (both owned by context.parent).
    WindowSet(const WindowRegistry& registry, const WindowContext& context);

    const QList<Item>& items() const { return list; }
    QWidget* window(const QString& id) const;
    QAction* action(const QString& id) const;
    template <class W>
    W* window(const QString& id) const
    {
        return dynamic_cast<W*>(window(id));
    }
    // The windows that are a `W`, in menu order.
    template <class W>
    QList<W*> windows() const
    {
        QList<W*> out;
        for (const Item& item : list)
            if (auto* typed = dynamic_cast<W*>(item.window))
                out << typed;
        return out;
    }

    // Appends the commands of `which` to a menu (with their separators) or
    // those marked for the tool bar to a tool bar.
    void addToMenu(QMenu* menu, WindowMenu which) const;
    void addToToolBar(QToolBar* bar, WindowMenu which) const;
    // Puts the panels' docks into their areas of `window`.
    void addDocks(QMainWindow* window) const;

    void updateLocale(const Locale& texts);
    void resetForProject();
    void applyProject(bool created);
    // Each window's mayCloseProject in menu order; false at the first
    // that keeps the project (the later ones are not asked).
    bool mayCloseProject();
    void projectClosing();
    // Enables or disables the commands that a run disables.
    void setRunEnabled(bool enabled);

private:
    QList<Item> list;
};
