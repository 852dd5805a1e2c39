#include "strmap.h"

#include <cstdlib>
#include <cstring>

#include "QuildaAlloc.h"
#include "QuildaReport.h"
#include "clist_pchar.h"

struct sm_slot
{
    std::uint32_t hash;
    std::uint32_t position; // position in the key's bucket + 1; 0 = free slot
};

namespace {

std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// The slot that holds the key, or the free slot where it would go.
sm_slot* findSlot(const strmap* map, const char* key, std::uint32_t h)
{
    const std::uint32_t mask = map->slotCount - 1;
    const sm_bucket& bucket = map->buckets[h % map->bucketCount];
    for (std::uint32_t i = mix(h) & mask;; i = (i + 1) & mask) {
        sm_slot* slot = &map->slots[i];
        if (slot->position == 0)
            return slot;
        if (slot->hash == h && std::strcmp(bucket.entries[slot->position - 1].key, key) == 0)
            return slot;
    }
}

sm_entry* entryOf(const strmap* map, const sm_slot* slot)
{
    return &map->buckets[slot->hash % map->bucketCount].entries[slot->position - 1];
}

// The entry that a lookup finds: the key's latest entry, when its value is set.
sm_entry* liveEntry(const strmap* map, const char* key)
{
    if (!map || !key)
        return nullptr;
    const sm_slot* slot = findSlot(map, key, sm_hash(key));
    if (slot->position == 0)
        return nullptr;
    sm_entry* e = entryOf(map, slot);
    return e->value ? e : nullptr;
}

bool growSlots(strmap* map)
{
    const std::uint32_t newCount = map->slotCount * 2;
    auto* fresh = static_cast<sm_slot*>(quildaTryAlloc(sizeof(sm_slot) * newCount));
    if (!fresh)
        return false;
    std::memset(fresh, 0, sizeof(sm_slot) * newCount);
    const std::uint32_t mask = newCount - 1;
    for (std::uint32_t i = 0; i < map->slotCount; ++i) {
        const sm_slot& old = map->slots[i];
        if (old.position == 0)
            continue;
        std::uint32_t j = mix(old.hash) & mask;
        while (fresh[j].position != 0)
            j = (j + 1) & mask;
        fresh[j] = old;
    }
    std::free(map->slots);
    map->slots = fresh;
    map->slotCount = newCount;
    return true;
}

bool growBucket(sm_bucket& bucket)
{
    if (bucket.count < bucket.capacity)
        return true;
    const std::uint32_t capacity = bucket.capacity ? bucket.capacity * 2 : 2;
    void* grown = quildaTryRealloc(bucket.entries, sizeof(sm_entry) * capacity);
    if (!grown)
        return false;
    bucket.entries = static_cast<sm_entry*>(grown);
    bucket.capacity = capacity;
    return true;
}

char* copyKey(const char* key)
{
    const std::size_t n = std::strlen(key) + 1;
    auto* copy = static_cast<char*>(quildaTryAlloc(n));
    if (copy)
        std::memcpy(copy, key, n);
    return copy;
}

} // namespace

std::uint32_t sm_hash(const char* key)
{
    std::uint32_t h = 5381;
    for (const char* p = key; *p; ++p)
        h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
    return h;
}

strmap* sm_new(std::uint32_t bucketCount)
{
    return sm_new_wf(bucketCount, nullptr, nullptr);
}

strmap* sm_new_wf(std::uint32_t bucketCount, sm_release_fn releaseValue, sm_print_fn printEntry)
{
    if (bucketCount == 0)
        return nullptr;
    auto* map = static_cast<strmap*>(quildaTryAlloc(sizeof(strmap)));
    if (!map)
        return nullptr;
    map->bucketCount = bucketCount;
    map->releaseValue = releaseValue;
    map->printEntry = printEntry;
    map->slotCount = 16;
    map->slotsUsed = 0;
    map->buckets = static_cast<sm_bucket*>(quildaTryAlloc(sizeof(sm_bucket) * bucketCount));
    map->slots = static_cast<sm_slot*>(quildaTryAlloc(sizeof(sm_slot) * map->slotCount));
    if (!map->buckets || !map->slots) {
        std::free(map->buckets);
        std::free(map->slots);
        std::free(map);
        return nullptr;
    }
    std::memset(map->buckets, 0, sizeof(sm_bucket) * bucketCount);
    std::memset(map->slots, 0, sizeof(sm_slot) * map->slotCount);
    return map;
}

void sm_delete(strmap* map)
{
    if (!map)
        return;
    for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
        sm_bucket& bucket = map->buckets[b];
        for (std::uint32_t i = 0; i < bucket.count; ++i) {
            std::free(bucket.entries[i].key);
            if (bucket.entries[i].value && map->releaseValue)
                map->releaseValue(&bucket.entries[i].value);
        }
    }
    for (std::uint32_t b = 0; b < map->bucketCount; ++b)
        std::free(map->buckets[b].entries);
    std::free(map->buckets);
    std::free(map->slots);
    std::free(map);
}

void* sm_get(const strmap* map, const char* key)
{
    const sm_entry* e = liveEntry(map, key);
    return e ? e->value : nullptr;
}

int sm_exists(const strmap* map, const char* key)
{
    return liveEntry(map, key) != nullptr;
}

int sm_put(strmap* map, const char* key, void* value)
{
    if (!map || !key)
        return 0;
    const std::uint32_t h = sm_hash(key);
    sm_slot* slot = findSlot(map, key, h);
    if (slot->position != 0) {
        sm_entry* e = entryOf(map, slot);
        if (e->value) {
            e->value = value; // the previous value stays the caller's
            return 1;
        }
    }
    if (!value)
        return 0;
    char* copy = copyKey(key);
    if (!copy)
        return 0;
    if (slot->position == 0 && (map->slotsUsed + 1) * 2 > map->slotCount) {
        if (!growSlots(map)) {
            std::free(copy); // the value is the caller's: it is not freed
            return 0;
        }
        slot = findSlot(map, key, h);
    }
    sm_bucket& bucket = map->buckets[h % map->bucketCount];
    if (!growBucket(bucket)) {
        std::free(copy);
        return 0;
    }
    bucket.entries[bucket.count].key = copy;
    bucket.entries[bucket.count].value = value;
    ++bucket.count;
    if (slot->position == 0)
        ++map->slotsUsed;
    slot->hash = h;
    slot->position = bucket.count; // a re-put after a cleared value indexes the new entry
    return 1;
}

int sm_enum(const strmap* map, sm_enum_fn callback, void* userData)
{
    if (!map || !callback)
        return 0;
    for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
        // Exactly the entries the bucket held when its visit began; the
        // callback may insert, which can move the entry array.
        const std::uint32_t n = map->buckets[b].count;
        for (std::uint32_t i = 0; i < n; ++i) {
            const sm_entry e = map->buckets[b].entries[i];
            callback(e.key, e.value, userData);
        }
    }
    return 1;
}

void sm_clear_value(strmap* map, const char* key)
{
    if (sm_entry* e = liveEntry(map, key))
        e->value = nullptr;
}

std::uint32_t sm_get_count(const strmap* map)
{
    if (!map)
        return 0;
    std::uint32_t n = 0;
    for (std::uint32_t b = 0; b < map->bucketCount; ++b)
        n += map->buckets[b].count;
    return n;
}

clist_pchar* sm_keys(const strmap* map)
{
    if (!map)
        return nullptr;
    clist_pchar* keys = create_clist_pchar();
    sm_enum(map, sm_add_pchar, keys);
    return keys;
}

int sm_print(const strmap* map)
{
    if (!map)
        return 0;
    for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
        const sm_bucket& bucket = map->buckets[b];
        for (std::uint32_t i = 0; i < bucket.count; ++i) {
            const sm_entry& e = bucket.entries[i];
            if (!e.value)
                continue;
            const char* name = *static_cast<char* const*>(e.value);
            report("'%s' = '%s'\n", e.key, name ? name : "(null)");
        }
    }
    return 1;
}

void sm_dump(const strmap* map, FILE* stream)
{
    if (!stream)
        stream = stdout;
    report("\n\n=========== <WIRE HTABLE DUMP> ===========\n\n");
    std::fflush(stdout);
    if (!map) {
        std::fputs("Empty HTable\n", stream);
    } else if (map->printEntry) {
        for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
            const sm_bucket& bucket = map->buckets[b];
            for (std::uint32_t i = 0; i < bucket.count; ++i)
                map->printEntry(bucket.entries[i].key, bucket.entries[i].value, stream);
        }
    }
    std::fflush(stream);
    report("\n=========== </WIRE HTABLE DUMP> ===========\n\n\n");
}
