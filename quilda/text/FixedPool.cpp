/*
 * Hands out small records by size in words, reusing a freed one first and otherwise cutting the
 * next from that size's current slab. The free functions wrap one process-wide Slabs in a lock and
 * pass other sizes to the standard allocator; in the plain build they use that allocator alone.
 */
#include "FixedPool.h"

#include <cstdlib>
#include <mutex>
#include <new>

#include "QuildaAlloc.h"

namespace fixedpool {

namespace {

// Rounds up to whole words: with 8-byte pointers 20 bytes make 3 words, and 0 stays 0, which
// callers treat as unpoolable.
std::size_t wordsOf(std::size_t size)
{
    return (size + sizeof(void*) - 1) / sizeof(void*);
}

} // namespace

Slabs::~Slabs()
{
    for (void* slab : m_slabs)
        std::free(slab);
}

void* Slabs::take(std::size_t size)
{
    const std::size_t words = wordsOf(size);
    if (words == 0 || words > largestWords)
        return nullptr;
    Pool& pool = m_pools[words];
    // The last record freed is the first reused. The link lies inside the freed record itself,
    // which is why a record takes at least one word.
    if (FreeRecord* record = pool.free) {
        pool.free = record->next;
        return record;
    }
    const std::size_t bytes = words * sizeof(void*);
    // A new pool starts with no room, so its first record gets here too. The old slab's tail stays
    // unused: 24-byte records fit 2730 times into 65536 bytes and leave 16.
    if (pool.room < bytes) {
        m_slabs.push_back(quildaAlloc(slabSize));
        pool.next = static_cast<char*>(m_slabs.back());
        pool.room = slabSize;
    }
    void* record = pool.next;
    pool.next += bytes;
    pool.room -= bytes;
    return record;
}

void Slabs::release(void* record, std::size_t size) noexcept
{
    const std::size_t words = wordsOf(size);
    if (!record || words == 0 || words > largestWords)
        return;
    Pool& pool = m_pools[words];
    pool.free = new (record) FreeRecord{pool.free};
}

#ifdef QUILDA_FIXED_POOL_PLAIN

void* take(std::size_t size)
{
    return ::operator new(size);
}

void release(void* record, std::size_t) noexcept
{
    ::operator delete(record);
}

bool pooled()
{
    return false;
}

#else

namespace {

// One lock: Quilda runs on one thread, the tests may not.
struct Shared
{
    std::mutex lock;
    Slabs slabs;
};

// Never destroyed: records of static objects are released at exit.
Shared& shared()
{
    static Shared* const s = new Shared();
    return *s;
}

} // namespace

void* take(std::size_t size)
{
    // release() repeats this test on the size it is given, so a different size there could send a
    // record to the wrong allocator or free list.
    if (wordsOf(size) == 0 || wordsOf(size) > Slabs::largestWords)
        return ::operator new(size);
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.slabs.take(size);
}

void release(void* record, std::size_t size) noexcept
{
    if (!record)
        return;
    if (wordsOf(size) == 0 || wordsOf(size) > Slabs::largestWords) {
        ::operator delete(record);
        return;
    }
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    s.slabs.release(record, size);
}

bool pooled()
{
    return true;
}

#endif

} // namespace fixedpool
