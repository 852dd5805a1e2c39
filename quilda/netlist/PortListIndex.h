#pragma once
// Lookup by name of the first port of a port list, in an index that follows
// the list: ports appended at the end are added as they come; a port
// removed or moved (the list's removal count) rebuilds it, and so does a hit
// on a port renamed since.
#include <cstdint>
#include <vector>

#include "text/clist_io.h"

class PortListIndex
{
public:
    CellPort* find(const clist_io* list, const char* name);

private:
    // An open-addressing table of (hash of the name the port had when it was
    // indexed, port); one entry per hash, the first port of that name.
    struct Slot
    {
        std::uint64_t hash;
        CellPort* port; // null: free
    };

    void follow(const clist_io* list, bool rebuild);
    void insert(CellPort* port);
    Slot* slotFor(std::uint64_t hash);

    std::vector<Slot> slots;
    std::uint32_t used = 0;
    const CellPort* indexedTail = nullptr;
    std::uint32_t indexedCount = 0;
    std::uint32_t indexedRemovals = 0;
};
