#include "FixedPool.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "QuildaAlloc.h"

namespace fixedpool {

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

constexpr std::size_t slabSize = 64 * 1024;
constexpr std::size_t sizes = 16; // record sizes of up to 16 words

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

// One lock for all pools: Quilda runs on one thread, the tests may not.
struct Pools
{
    std::mutex lock;
    Pool bySize[sizes + 1];
};

// Never destroyed: records of static objects are released at exit.
Pools& pools()
{
    static Pools* const p = new Pools();
    return *p;
}

} // namespace

void* take(std::size_t size)
{
    const std::size_t words = (size + sizeof(void*) - 1) / sizeof(void*);
    if (words == 0 || words > sizes)
        return ::operator new(size);
    Pools& all = pools();
    std::lock_guard<std::mutex> guard(all.lock);
    Pool& pool = all.bySize[words];
    if (FreeRecord* record = pool.free) {
        pool.free = record->next;
        return record;
    }
    const std::size_t bytes = words * sizeof(void*);
    if (pool.room < bytes) {
        pool.next = static_cast<char*>(quildaAlloc(slabSize));
        pool.room = slabSize;
    }
    void* record = pool.next;
    pool.next += bytes;
    pool.room -= bytes;
    return record;
}

void release(void* record, std::size_t size) noexcept
{
    if (!record)
        return;
    const std::size_t words = (size + sizeof(void*) - 1) / sizeof(void*);
    if (words == 0 || words > sizes) {
        ::operator delete(record);
        return;
    }
    Pools& all = pools();
    std::lock_guard<std::mutex> guard(all.lock);
    Pool& pool = all.bySize[words];
    pool.free = new (record) FreeRecord{pool.free};
}

bool pooled()
{
    return true;
}

#endif

} // namespace fixedpool
