#include "PortListIndex.h"

#include <cstring>

void PortListIndex::follow(const clist_io* list, bool rebuild)
{
    const std::uint32_t count = list->count;
    CellPort* first = list->tail;
    for (std::uint32_t n = count > indexedCount ? count - indexedCount : 0; n > 1 && first; --n)
        first = first->prev;
    const bool appended = !rebuild && list->removals == indexedRemovals && count > indexedCount && first && first->prev == indexedTail &&
                          (indexedTail || first == list->head);
    if (!appended) {
        byName.clear();
        first = list->head;
    }
    for (CellPort* p = first; p; p = p->next) {
        if (p->name)
            byName.emplace(p->name, p);
    }
    indexedCount = count;
    indexedTail = list->tail;
    indexedRemovals = list->removals;
}

CellPort* PortListIndex::find(const clist_io* list, const char* name)
{
    if (!name || !list)
        return nullptr;
    if (list->count != indexedCount || list->tail != indexedTail || list->removals != indexedRemovals)
        follow(list, false);
    auto it = byName.find(name);
    if (it != byName.end() && (!it->second->name || std::strcmp(it->second->name, name) != 0)) {
        // A port renamed in place: start again.
        follow(list, true);
        it = byName.find(name);
    }
    return it == byName.end() ? nullptr : it->second;
}
