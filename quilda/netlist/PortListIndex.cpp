/*
 * Finds the first port of a given name in a linked port list through a hash table that is brought
 * up to date on demand. find compares the list's count, tail and removal count with those of the
 * last pass and calls follow when one differs. follow then indexes just the appended ports, or
 * clears the table and walks the list from its head. The table holds port pointers and no copies
 * of names.
 */
#include "PortListIndex.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

std::uint64_t nameHash(const char* name)
{
    return std::hash<std::string_view>()(std::string_view(name));
}

} // namespace

PortListIndex::Slot* PortListIndex::slotFor(std::uint64_t hash)
{
    const std::size_t mask = slots.size() - 1;
    // The probe ends because insert keeps the table at most half full, so a free slot exists. The
    // mask needs a power-of-two size: 64 and its doublings.
    for (std::size_t i = (hash ^ (hash >> 29)) & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (!slot.port || slot.hash == hash)
            return &slot;
    }
}

void PortListIndex::insert(CellPort* port)
{
    if ((used + 1) * 2 > slots.size()) {
        std::vector<Slot> old(slots.size() ? slots.size() * 2 : 64, Slot{0, nullptr});
        old.swap(slots);
        for (const Slot& s : old) {
            if (s.port)
                *slotFor(s.hash) = s;
        }
    }
    const std::uint64_t hash = nameHash(port->name);
    Slot* slot = slotFor(hash);
    if (slot->port)
        return; // the first port of that name stays
    *slot = Slot{hash, port};
    ++used;
}

void PortListIndex::follow(const clist_io* list, bool rebuild)
{
    const std::uint32_t count = list->count;
    CellPort* first = list->tail;
    // Steps back from the tail to the first new port: with 5 indexed and 8 present, two steps
    // reach the sixth.
    for (std::uint32_t n = count > indexedCount ? count - indexedCount : 0; n > 1 && first; --n)
        first = first->prev;
    const bool appended = !rebuild && list->removals == indexedRemovals && count > indexedCount && first && first->prev == indexedTail &&
                          (indexedTail || first == list->head);
    if (!appended) {
        slots.assign(slots.size(), Slot{0, nullptr});
        used = 0;
        first = list->head;
    }
    for (CellPort* p = first; p; p = p->next) {
        if (p->name)
            insert(p);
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
    // slotFor must not run on an empty table, which remains until a named port is inserted.
    if (slots.empty())
        return nullptr;
    const std::uint64_t hash = nameHash(name);
    const Slot* slot = slotFor(hash);
    if (slot->port && (!slot->port->name || std::strcmp(slot->port->name, name) != 0)) {
        // A port renamed in place: start again.
        follow(list, true);
        slot = slotFor(hash);
        if (slot->port && (!slot->port->name || std::strcmp(slot->port->name, name) != 0))
            return nullptr;
    }
    return slot->port;
}
