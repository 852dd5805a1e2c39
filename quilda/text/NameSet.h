#pragma once

// A flat set of zero-terminated names, compared by their text. The names
// are not copied; they must outlive the set.

#include <cstdint>
#include <cstring>

#include "FlatSet.h"
#include "strmap.h"

struct NameKeys
{
    using Key = const char*;
    static std::uint32_t hash(const char* name) { return sm_hash(name); }
    static bool equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

using NameSet = FlatSet<NameKeys>;
