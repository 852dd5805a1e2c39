#pragma once
// Lookup by name of the first port of a port list, in an index that follows
// the list: ports appended at the end are added as they come, any other
// change of the list (a port removed or moved) rebuilds the index.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "clist_io.h"

class PortListIndex
{
public:
    CellPort* find(const clist_io* list, const char* name);

private:
    std::unordered_map<std::string, CellPort*> byName;
    const CellPort* indexedTail = nullptr;
    std::uint32_t indexedCount = 0;
};
