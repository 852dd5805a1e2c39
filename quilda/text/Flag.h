#pragma once

#include "FlagName.h"

// One configuration flag: an interned name and its value.
struct Flag
{
    FlagName name;
    bool value = false;

    Flag() = default;
    Flag(FlagName n, bool v) : name(n), value(v) {}

    bool operator==(const Flag& other) const { return name == other.name && value == other.value; }
    bool operator!=(const Flag& other) const { return !(*this == other); }
};
