#pragma once

// Storage for the many small records of a netlist (ports, port lists), one
// pool per record size: records are cut from 64 KiB slabs and freed ones go
// on a free list for the next; slabs are never given back. A record so
// costs its own size, without the allocator's bookkeeping, and no system
// call. Under AddressSanitizer every record is a plain allocation, so that
// the sanitizer still sees each one.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUILDA_FIXED_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILDA_FIXED_POOL_PLAIN 1
#endif
#endif

namespace fixedpool {
// A record of `size` bytes (a multiple of the pointer size), from the pool
// of that size; released through release() with the same size.
void* take(std::size_t size);
void release(void* record, std::size_t size) noexcept;
// Whether records come from slabs (false in sanitizer builds).
bool pooled();
} // namespace fixedpool

// Class-wide allocation through the pool: put in a class as
// QUILDA_FIXED_POOL_RECORD(ClassName) under public.
#define QUILDA_FIXED_POOL_RECORD(Class)                                                                          \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        return size == sizeof(Class) ? fixedpool::take(size) : ::operator new(size);                         \
    }                                                                                                        \
    static void operator delete(void* record, std::size_t size) noexcept                                     \
    {                                                                                                        \
        if (size == sizeof(Class))                                                                           \
            fixedpool::release(record, size);                                                                \
        else                                                                                                 \
            ::operator delete(record);                                                                       \
    }
