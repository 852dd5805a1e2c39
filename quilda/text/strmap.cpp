#include "strmap.h"

#include <unordered_set>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "QuildaAlloc.h"
#include "QuildaReport.h"
#include "clist_pchar.h"

// A key and its value, cut from the map's record blocks.
struct sm_record
{
    void* value;
    char key[1]; // zero-terminated, as long as the key
};

struct sm_slot
{
    std::uint32_t hash;
    sm_record* record; // null: free slot
};

namespace {

constexpr std::size_t recordBlockSize = 64 * 1024;

std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

sm_record* recordOf(const char* key)
{
    return reinterpret_cast<sm_record*>(const_cast<char*>(key) - offsetof(sm_record, key));
}

// The slot that holds the key, or the free slot where it would go.
sm_slot* findSlot(const strmap* map, const char* key, std::uint32_t h)
{
    const std::uint32_t mask = map->slotCount - 1;
    for (std::uint32_t i = mix(h) & mask;; i = (i + 1) & mask) {
        sm_slot* slot = &map->slots[i];
        if (!slot->record)
            return slot;
        if (slot->hash == h && std::strcmp(slot->record->key, key) == 0)
            return slot;
    }
}

// The record that a lookup finds: the key's latest record, when its value is set.
sm_record* liveRecord(const strmap* map, const char* key)
{
    if (!map || !key)
        return nullptr;
    const sm_slot* slot = findSlot(map, key, sm_hash(key));
    return slot->record && slot->record->value ? slot->record : nullptr;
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
        if (!old.record)
            continue;
        std::uint32_t j = mix(old.hash) & mask;
        while (fresh[j].record)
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

// A new record holding a copy of the key, cut from the current block (a new
// block when it does not fit; a long key gets a block of its own).
sm_record* newRecord(strmap* map, const char* key)
{
    const std::size_t length = std::strlen(key) + 1;
    const std::size_t size = (offsetof(sm_record, key) + length + alignof(sm_record) - 1) & ~(alignof(sm_record) - 1);
    char* at = nullptr;
    if (size <= map->recordRoom) {
        at = map->recordBlock + (recordBlockSize - map->recordRoom);
        map->recordRoom -= static_cast<std::uint32_t>(size);
    } else {
        const bool own = size > recordBlockSize / 4;
        const std::size_t blockSize = own ? size + sizeof(sm_record) : recordBlockSize;
        char* block = static_cast<char*>(quildaTryAlloc(blockSize));
        if (!block)
            return nullptr;
        // The first word chains the blocks; records follow.
        if (own && map->recordBlock) {
            // Chained behind the current block, whose room stays in use.
            *reinterpret_cast<char**>(block) = *reinterpret_cast<char**>(map->recordBlock);
            *reinterpret_cast<char**>(map->recordBlock) = block;
        } else {
            *reinterpret_cast<char**>(block) = map->recordBlock;
            map->recordBlock = block;
            map->recordRoom = static_cast<std::uint32_t>(own ? 0 : recordBlockSize - sizeof(sm_record));
        }
        at = block + sizeof(sm_record);
        if (!own)
            map->recordRoom -= static_cast<std::uint32_t>(size);
    }
    auto* record = reinterpret_cast<sm_record*>(at);
    record->value = nullptr;
    std::memcpy(record->key, key, length);
    return record;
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
    map->recordBlock = nullptr;
    map->recordRoom = 0;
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
            sm_record* record = recordOf(bucket.entries[i].key);
            if (record->value && map->releaseValue)
                map->releaseValue(&record->value);
        }
    }
    for (std::uint32_t b = 0; b < map->bucketCount; ++b)
        std::free(map->buckets[b].entries);
    for (char* block = map->recordBlock; block;) {
        char* next = *reinterpret_cast<char**>(block);
        std::free(block);
        block = next;
    }
    std::free(map->buckets);
    std::free(map->slots);
    std::free(map);
}

void* sm_get(const strmap* map, const char* key)
{
    const sm_record* r = liveRecord(map, key);
    return r ? r->value : nullptr;
}

int sm_exists(const strmap* map, const char* key)
{
    return liveRecord(map, key) != nullptr;
}

int sm_put(strmap* map, const char* key, void* value)
{
    if (!map || !key)
        return 0;
    const std::uint32_t h = sm_hash(key);
    sm_slot* slot = findSlot(map, key, h);
    if (slot->record && slot->record->value) {
        slot->record->value = value; // the previous value stays the caller's
        return 1;
    }
    if (!value)
        return 0;
    if (!slot->record && (map->slotsUsed + 1) * 4 > map->slotCount * 3) { // at most 3/4 full
        if (!growSlots(map))
            return 0; // the value is the caller's: it is not freed
        slot = findSlot(map, key, h);
    }
    sm_bucket& bucket = map->buckets[h % map->bucketCount];
    if (!growBucket(bucket))
        return 0;
    sm_record* record = newRecord(map, key);
    if (!record)
        return 0;
    record->value = value;
    bucket.entries[bucket.count].key = record->key;
    ++bucket.count;
    if (!slot->record)
        ++map->slotsUsed;
    slot->hash = h;
    slot->record = record; // a re-put after a cleared value indexes the new record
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
            char* key = map->buckets[b].entries[i].key;
            callback(key, recordOf(key)->value, userData);
        }
    }
    return 1;
}

void sm_clear_value(strmap* map, const char* key)
{
    if (sm_record* r = liveRecord(map, key))
        r->value = nullptr;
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
            const sm_record* r = recordOf(bucket.entries[i].key);
            if (!r->value)
                continue;
            const char* name = *static_cast<char* const*>(r->value);
            report("'%s' = '%s'\n", r->key, name ? name : "(null)");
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
                map->printEntry(bucket.entries[i].key, recordOf(bucket.entries[i].key)->value, stream);
        }
    }
    std::fflush(stream);
    report("\n=========== </WIRE HTABLE DUMP> ===========\n\n\n");
}

const char* sm_stored_key(const strmap* map, const char* key)
{
    const sm_record* r = liveRecord(map, key);
    return r ? r->key : nullptr;
}

std::uint32_t sm_bucket_of(const strmap* map, const char* key)
{
    return sm_hash(key) % map->bucketCount;
}

std::uint32_t sm_place_keys(strmap* map, std::uint32_t bucket, std::uint32_t floor, const std::vector<const char*>& keys)
{
    if (!map || bucket >= map->bucketCount || keys.empty())
        return 0;
    sm_bucket& b = map->buckets[bucket];
    const std::unordered_set<const char*> wanted(keys.begin(), keys.end());
    std::unordered_set<const char*> staying; // already in place before the floor
    for (std::uint32_t i = 0; i < b.count && i < floor; ++i) {
        if (wanted.count(b.entries[i].key))
            staying.insert(b.entries[i].key);
    }
    std::vector<const char*> moving;
    moving.reserve(keys.size());
    for (const char* key : keys) {
        if (!staying.count(key))
            moving.push_back(key);
    }
    const std::unordered_set<const char*> moved(moving.begin(), moving.end());
    std::vector<char*> others;
    others.reserve(b.count);
    for (std::uint32_t i = 0; i < b.count; ++i) {
        if (!moved.count(b.entries[i].key))
            others.push_back(b.entries[i].key);
    }
    std::size_t other = 0;
    for (std::uint32_t i = 0; i < b.count; ++i) {
        if (i >= floor && i - floor < moving.size())
            b.entries[i].key = const_cast<char*>(moving[i - floor]);
        else
            b.entries[i].key = others[other++];
    }
    return static_cast<std::uint32_t>(moving.size());
}
