#pragma once

// A flat set of pointers, for the sets of elements and wires a writer fills
// once per pass.

#include <cstdint>

#include "FlatSet.h"

struct PointerKeys
{
    using Key = const void*;
    static std::uint32_t hash(const void* p)
    {
        const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        return static_cast<std::uint32_t>(v ^ (v >> 32));
    }
    static bool equal(const void* a, const void* b) { return a == b; }
};

using PointerSet = FlatSet<PointerKeys>;
