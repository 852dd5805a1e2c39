#pragma once

// Storage for the many small records of a netlist (ports, port lists), one
// pool per record size: records are cut from 64 KiB slabs and freed ones go
// on a free list for the next; slabs are never given back. A record so
// costs its own size, without the allocator's bookkeeping, and no system
// call. Under AddressSanitizer every record is a plain allocation, so that
// the sanitizer still sees each one.

#include <cstddef>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUILDA_FIXED_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILDA_FIXED_POOL_PLAIN 1
#endif
#endif

namespace fixedpool {

// Records of up to 16 words, one free list and current slab per size in
// words. Not thread-safe; the process-wide pools below lock around it.
class Slabs
{
public:
    static constexpr std::size_t slabSize = 64 * 1024;
    static constexpr std::size_t largestWords = 16;

    Slabs() = default;
    Slabs(const Slabs&) = delete;
    Slabs& operator=(const Slabs&) = delete;
    // Gives the slabs back: every record of them goes with them.
    ~Slabs();

    // A record of `size` bytes (1 to largestWords words): a freed one of
    // its size, else the next one of the current slab.
    void* take(std::size_t size);
    // The record back on the free list of its size.
    void release(void* record, std::size_t size) noexcept;
    std::size_t slabCount() const { return m_slabs.size(); }

private:
    struct FreeRecord
    {
        FreeRecord* next;
    };
    struct Pool
    {
        FreeRecord* free = nullptr;
        char* next = nullptr; // the rest of the current slab
        std::size_t room = 0;
    };
    Pool m_pools[largestWords + 1];
    std::vector<void*> m_slabs;
};

// A record of `size` bytes from the process-wide slabs (larger records and
// sanitizer builds: the standard allocator); released through release()
// with the same size.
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
