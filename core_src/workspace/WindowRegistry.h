#pragma once

#include "workspace/WindowEntry.h"

#include <QList>
#include <QString>

#include <functional>

class ProgramData;

// The tool windows and panels of the main window. Each module that brings
// windows exposes one registration function that adds its entries here; the
// program calls them at start-up, and the main window makes, lists and
// updates whatever is registered (WindowSet), naming none of them.
class WindowRegistry
{
public:
    // Entries made from the loaded configuration (one per external tool).
    using Family = std::function<QList<WindowEntry>(ProgramData* data)>;

    // Adds `entry`. A stand-in gives way to a real entry of the same id,
    // whichever registers first; any other second entry of an id, or one
    // without id or factory, is refused (false).
    bool add(WindowEntry entry);
    // Adds entries that exist only once the configuration is read; their
    // ids must not clash with registered ones (clashes are dropped).
    void addFamily(Family family);

    bool contains(const QString& id) const;
    // Every entry, families expanded for `data`, sorted by menu and
    // position; equal positions keep registration order.
    QList<WindowEntry> entries(ProgramData* data) const;

private:
    int indexOf(const QString& id) const;

    QList<WindowEntry> fixed;
    QList<Family> families;
};
