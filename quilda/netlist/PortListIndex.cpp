#include "PortListIndex.h"

CellPort* PortListIndex::find(const clist_io* list, const char* name)
{
    if (!name || !list)
        return nullptr;
    const std::uint32_t count = list->count;
    if (count != indexedCount || list->tail != indexedTail) {
        CellPort* first = list->tail;
        for (std::uint32_t n = count > indexedCount ? count - indexedCount : 0; n > 1 && first; --n)
            first = first->prev;
        const bool appended = count > indexedCount && first && first->prev == indexedTail &&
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
    }
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}
