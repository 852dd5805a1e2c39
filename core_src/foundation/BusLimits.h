#pragma once

#include <QtGlobal>

// Buses wider than this are not split into single bits: the bounds come from
// source files, and a range such as [1<<24:0] would fill the memory.
constexpr qint64 maxExpandedBusBits = 1 << 20;
