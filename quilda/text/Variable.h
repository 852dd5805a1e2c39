/*
 * Pairs a name with a value of a caller-chosen type; two are equal only when both parts are.
 */
#pragma once

#include "String.h"

// One named value.
template <typename T>
struct Variable
{
    String name;
    T value{};

    Variable() = default;
    Variable(const String& n, const T& v) : name(n), value(v) {}

    bool operator==(const Variable& other) const { return name == other.name && value == other.value; }
    bool operator!=(const Variable& other) const { return !(*this == other); }
};
