#pragma once
// Lookup by name of the first port of a port list, in an index that follows
// the list: ports appended at the end are added as they come; a port
// removed or moved (the list's removal count) rebuilds it, and so does a hit
// on a port renamed since.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "text/clist_io.h"

class PortListIndex
{
public:
    CellPort* find(const clist_io* list, const char* name);

private:
    void follow(const clist_io* list, bool rebuild);

    std::unordered_map<std::string, CellPort*> byName;
    const CellPort* indexedTail = nullptr;
    std::uint32_t indexedCount = 0;
    std::uint32_t indexedRemovals = 0;
};
