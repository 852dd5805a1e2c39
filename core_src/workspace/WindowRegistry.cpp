/*
 * Keeps directly registered entries apart from families, which are functions run anew on every
 * entries() call. That call merges both into one sorted list, and the stored entries stay
 * unchanged.
 */
#include "workspace/WindowRegistry.h"

#include <algorithm>

int WindowRegistry::indexOf(const QString& id) const
{
    for (int i = 0; i < fixed.size(); ++i)
        if (fixed.at(i).id == id)
            return i;
    return -1;
}

bool WindowRegistry::add(WindowEntry entry)
{
    if (entry.id.isEmpty() || !entry.create)
        return false;
    const int at = indexOf(entry.id);
    if (at < 0) {
        fixed << std::move(entry);
        return true;
    }
    if (fixed.at(at).standIn && !entry.standIn) {
        fixed[at] = std::move(entry);
        return true;
    }
    return false;
}

void WindowRegistry::addFamily(Family family)
{
    if (family)
        families << std::move(family);
}

bool WindowRegistry::contains(const QString& id) const
{
    return indexOf(id) >= 0;
}

QList<WindowEntry> WindowRegistry::entries(ProgramData* data) const
{
    QList<WindowEntry> all = fixed;
    QStringList ids;
    for (const WindowEntry& entry : fixed)
        ids << entry.id;
    for (const Family& family : families) {
        for (WindowEntry& entry : family(data)) {
            if (entry.id.isEmpty() || !entry.create || ids.contains(entry.id))
                continue;
            // The id is recorded before the move below empties the entry, so a later family entry
            // with the same id is skipped.
            ids << entry.id;
            all << std::move(entry);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const WindowEntry& a, const WindowEntry& b) {
        if (a.menu != b.menu)
            return static_cast<int>(a.menu) < static_cast<int>(b.menu);
        return a.position < b.position;
    });
    return all;
}
