#pragma once

#include <cstddef>
#include <functional>

// Allocation for Quilda's plain records and zero-terminated strings. Blocks
// come from the standard allocator and are released with free().

// malloc/realloc that may return null; they honour the test hook below.
void* quildaTryAlloc(std::size_t size);
void* quildaTryRealloc(void* block, std::size_t size);

// The same, but memory exhaustion ends the program (quildaOutOfMemory()).
void* quildaAlloc(std::size_t size);

// Test hook: while installed, an allocation of `size` bytes fails whenever
// the hook returns true. An empty function removes it. Returns the previous
// hook.
using QuildaAllocFailHook = std::function<bool(std::size_t size)>;
QuildaAllocFailHook setQuildaAllocFailHook(QuildaAllocFailHook hook);
