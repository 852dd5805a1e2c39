/*
 * Maps strings to untyped pointers and keeps two structures over the same records. An
 * open-addressed slot table answers lookups, while a fixed number of buckets keeps the keys in
 * insertion order for enumeration, printing and release. Records hold the value and a copy of the
 * key and are cut from blocks that stay put until sm_delete, so stored key pointers remain valid
 * while the tables grow. A null value marks a cleared entry: lookups miss it, but its record and
 * bucket entry remain, and a later put adds a new record.
 */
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
    // Null while the entry is cleared.
    void* value;
    char key[1]; // zero-terminated, as long as the key
};

struct sm_slot
{
    // The full, unmixed sm_hash, kept so that probing can skip most string comparisons and growing
    // need not read the keys.
    std::uint32_t hash;
    std::uint32_t ref; // block << offsetBits | offset / 8; 0: free slot
};

namespace {

constexpr std::size_t recordBlockSize = 64 * 1024;
// 64 KiB in steps of 8 bytes makes 8192 offsets, which is 13 bits; the other 19 bits of a
// reference number the block.
constexpr unsigned offsetBits = 13; // offsets in eights of a shared block
constexpr std::uint32_t maxBlocks = std::uint32_t(1) << (32 - offsetBits);
constexpr std::size_t recordStart = alignof(sm_record); // no record at offset 0: ref 0 is free
static_assert(recordBlockSize / alignof(sm_record) <= (std::size_t(1) << offsetBits), "offsets fit a reference");

// The 32-bit finalizer of MurmurHash3. Slots are picked by the low bits, which sm_hash spreads
// poorly, so they are mixed first; buckets use the unmixed hash.
std::uint32_t mix(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

// Goes back from a key to the record around it. This holds only for key pointers that come from
// the map's own records, not for a caller's equal string.
sm_record* recordOf(const char* key)
{
    return reinterpret_cast<sm_record*>(const_cast<char*>(key) - offsetof(sm_record, key));
}

// Undoes the packing done in newRecord: with 8-byte alignment, block 2 and byte offset 24 are
// stored as 2 * 8192 + 3 = 16387.
sm_record* recordAt(const strmap* map, std::uint32_t ref)
{
    return reinterpret_cast<sm_record*>(map->blocks[ref >> offsetBits] +
                                        (std::size_t(ref & ((1u << offsetBits) - 1)) * alignof(sm_record)));
}

// The slot that holds the key, or the free slot where it would go.
sm_slot* findSlot(const strmap* map, const char* key, std::uint32_t h)
{
    // The mask needs slotCount to be a power of two: it starts at 16 and doubles.
    const std::uint32_t mask = map->slotCount - 1;
    // Linear probing with wrap-around. It ends because insertRecord keeps a quarter of the slots
    // free; slots are not emptied again, so a free one proves that the key is absent.
    for (std::uint32_t i = mix(h) & mask;; i = (i + 1) & mask) {
        sm_slot* slot = &map->slots[i];
        if (!slot->ref)
            return slot;
        if (slot->hash == h && std::strcmp(recordAt(map, slot->ref)->key, key) == 0)
            return slot;
    }
}

// The record that a lookup finds: the key's latest record, when its value is set.
sm_record* liveRecord(const strmap* map, const char* key)
{
    if (!map || !key)
        return nullptr;
    const sm_slot* slot = findSlot(map, key, sm_hash(key));
    if (!slot->ref)
        return nullptr;
    sm_record* record = recordAt(map, slot->ref);
    return record->value ? record : nullptr;
}

// Doubles the slot table. Slot pointers taken before are invalid afterwards. On failure the old
// table stays in use, unchanged.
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
        if (!old.ref)
            continue;
        // The keys are distinct, so each slot goes to the first free place without any comparison.
        std::uint32_t j = mix(old.hash) & mask;
        while (fresh[j].ref)
            j = (j + 1) & mask;
        fresh[j] = old;
    }
    std::free(map->slots);
    map->slots = fresh;
    map->slotCount = newCount;
    return true;
}

// Makes room for one more entry; the capacity runs 0, 2, 4, 8. A bucket that cannot grow keeps its
// old array.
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

// Adds a block to the table; its index, or maxBlocks when the table cannot grow.
std::uint32_t addBlock(strmap* map, char* block)
{
    if (map->blockCount == maxBlocks)
        return maxBlocks;
    if (map->blockCount == map->blockCapacity) {
        const std::uint32_t capacity = map->blockCapacity * 2;
        void* grown = quildaTryRealloc(map->blocks, sizeof(char*) * capacity);
        if (!grown)
            return maxBlocks;
        map->blocks = static_cast<char**>(grown);
        map->blockCapacity = capacity;
    }
    map->blocks[map->blockCount] = block;
    return map->blockCount++;
}

// A new record holding a copy of the key, cut from the shared block (a new
// one when it does not fit; a long key gets a block of its own), and its
// reference.
sm_record* newRecord(strmap* map, const char* key, std::uint32_t& ref)
{
    const std::size_t length = std::strlen(key) + 1;
    // Rounds up to the alignment so that the next record starts aligned. With 8-byte pointers the
    // key "abc" takes 8 + 4 = 12 bytes, rounded to 16.
    const std::size_t size = (offsetof(sm_record, key) + length + alignof(sm_record) - 1) & ~(alignof(sm_record) - 1);
    std::uint32_t block = map->currentBlock;
    // The used part of the shared block is its size less the room left. In a new map the room is
    // 0, so nothing fits and the first record fetches a block.
    std::size_t offset = recordBlockSize - map->recordRoom;
    if (size <= map->recordRoom) {
        map->recordRoom -= static_cast<std::uint32_t>(size);
    } else {
        // A record over 16 KiB gets its own block and leaves the current shared block in use, so
        // the room there is not lost to one long key.
        const bool own = size > recordBlockSize / 4;
        char* fresh = static_cast<char*>(quildaTryAlloc(own ? recordStart + size : recordBlockSize));
        if (!fresh)
            return nullptr;
        block = addBlock(map, fresh);
        if (block == maxBlocks) {
            std::free(fresh);
            return nullptr;
        }
        offset = recordStart;
        if (!own) { // the room left in the previous shared block stays unused
            map->currentBlock = block;
            map->recordRoom = static_cast<std::uint32_t>(recordBlockSize - recordStart - size);
        }
    }
    ref = block << offsetBits | static_cast<std::uint32_t>(offset / alignof(sm_record));
    auto* record = reinterpret_cast<sm_record*>(map->blocks[block] + offset);
    record->value = nullptr;
    std::memcpy(record->key, key, length);
    return record;
}

} // namespace

// Multiplies by 33 and adds each byte, starting from 5381: "a" gives 5381 * 33 + 97 = 177670. The
// sign extension gives the same result where char is unsigned. The hash decides the bucket, so
// changing it changes the order of enumeration.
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

// The number of buckets stays fixed for the life of the map; only the slot table grows. Both
// callbacks may be null. Gives null for 0 buckets or when memory runs out.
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
    map->blockCount = 0;
    map->blockCapacity = 16;
    map->currentBlock = 0;
    map->recordRoom = 0;
    map->buckets = static_cast<sm_bucket*>(quildaTryAlloc(sizeof(sm_bucket) * bucketCount));
    map->slots = static_cast<sm_slot*>(quildaTryAlloc(sizeof(sm_slot) * map->slotCount));
    map->blocks = static_cast<char**>(quildaTryAlloc(sizeof(char*) * map->blockCapacity));
    // One check covers all three allocations, since free() accepts those that are null.
    if (!map->buckets || !map->slots || !map->blocks) {
        std::free(map->buckets);
        std::free(map->slots);
        std::free(map->blocks);
        std::free(map);
        return nullptr;
    }
    // Zeroed buckets have null entries and no capacity, from which growBucket starts.
    std::memset(map->buckets, 0, sizeof(sm_bucket) * bucketCount);
    std::memset(map->slots, 0, sizeof(sm_slot) * map->slotCount);
    return map;
}

void sm_delete(strmap* map)
{
    if (!map)
        return;
    // Values are released while all the records still exist; the memory goes afterwards. Cleared
    // values are skipped, and a pointer stored under two keys is passed to releaseValue twice.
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
    for (std::uint32_t b = 0; b < map->blockCount; ++b)
        std::free(map->blocks[b]);
    std::free(map->blocks);
    std::free(map->buckets);
    std::free(map->slots);
    std::free(map);
}

// Null stands for a missing key as well as for a cleared one.
void* sm_get(const strmap* map, const char* key)
{
    const sm_record* r = liveRecord(map, key);
    return r ? r->value : nullptr;
}

int sm_exists(const strmap* map, const char* key)
{
    return liveRecord(map, key) != nullptr;
}

namespace {

// Puts a new record for the key at the slot findSlot gave (`found`: the
// record there, whose value is cleared, or null).
int insertRecord(strmap* map, sm_slot* slot, sm_record* found, const char* key, std::uint32_t h, void* value)
{
    // Of 16 slots 12 may be used: the thirteenth key gives 13 * 4 = 52 > 48 and doubles the table.
    // A re-put takes over the slot of its cleared record and needs no growth.
    if (!found && (map->slotsUsed + 1) * 4 > map->slotCount * 3) { // at most 3/4 full
        if (!growSlots(map))
            return 0; // the value is the caller's: it is not freed
        // growSlots freed the table the old slot pointer led into, so the key is looked up again.
        slot = findSlot(map, key, h);
    }
    sm_bucket& bucket = map->buckets[h % map->bucketCount];
    // Room in the bucket is secured before the record is cut. After newRecord nothing can fail, so
    // a failed put leaves no half-made entry.
    if (!growBucket(bucket))
        return 0;
    std::uint32_t ref = 0;
    sm_record* record = newRecord(map, key, ref);
    if (!record)
        return 0;
    record->value = value;
    bucket.entries[bucket.count].key = record->key;
    ++bucket.count;
    if (!found)
        ++map->slotsUsed;
    slot->hash = h;
    slot->ref = ref; // a re-put after a cleared value indexes the new record
    return 1;
}

} // namespace

// Replaces a live value in place, so the key keeps its position in the bucket. A null value clears
// a live key and gives 1, but is refused with 0 when there is nothing to clear.
int sm_put(strmap* map, const char* key, void* value)
{
    if (!map || !key)
        return 0;
    const std::uint32_t h = sm_hash(key);
    sm_slot* slot = findSlot(map, key, h);
    sm_record* found = slot->ref ? recordAt(map, slot->ref) : nullptr;
    if (found && found->value) {
        found->value = value; // the previous value stays the caller's
        return 1;
    }
    if (!value)
        return 0;
    return insertRecord(map, slot, found, key, h, value);
}

// Returns the live value, or calls make once and stores what it gives; a null result is not
// stored.
void* sm_get_or_make(strmap* map, const char* key, sm_make_fn make)
{
    if (!map || !key || !make)
        return nullptr;
    const std::uint32_t h = sm_hash(key);
    sm_slot* slot = findSlot(map, key, h);
    sm_record* found = slot->ref ? recordAt(map, slot->ref) : nullptr;
    if (found && found->value)
        return found->value;
    // make must not put into this map: the slot found above is used after the call, and growth
    // would free the table it lies in.
    void* value = make(key);
    if (value)
        insertRecord(map, slot, found, key, h, value);
    return value;
}

// Goes bucket by bucket, in entry order within each. Cleared entries are passed too, with a null
// value, so a key cleared and put again is seen twice.
int sm_enum(const strmap* map, sm_enum_fn callback, void* userData)
{
    if (!map || !callback)
        return 0;
    for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
        // Exactly the entries the bucket held when its visit began; the
        // callback may insert, which can move the entry array.
        const std::uint32_t n = map->buckets[b].count;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Read afresh through the map on each round, since the callback may have moved the
            // array.
            char* key = map->buckets[b].entries[i].key;
            callback(key, recordOf(key)->value, userData);
        }
    }
    return 1;
}

// Hides the key from lookups without releasing the value, which is the caller's from then on.
// sm_delete will not release it either.
void sm_clear_value(strmap* map, const char* key)
{
    if (sm_record* r = liveRecord(map, key))
        r->value = nullptr;
}

// Counts bucket entries, including cleared ones, so it can exceed the number of keys that
// sm_exists confirms.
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
    // sm_enum passes cleared entries to sm_add_pchar as well.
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
            // Reads the value as a pointer to a char*, so this suits only maps whose values have
            // that layout.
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
    // Flushed before the body is written to stream, which may be another stream with a buffer of
    // its own.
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

// The map's own copy of the key, valid until sm_delete. sm_place_keys compares keys by address and
// needs these pointers.
const char* sm_stored_key(const strmap* map, const char* key)
{
    const sm_record* r = liveRecord(map, key);
    return r ? r->key : nullptr;
}

// Map and key must not be null. The result is the bucket number that sm_place_keys takes.
std::uint32_t sm_bucket_of(const strmap* map, const char* key)
{
    return sm_hash(key) % map->bucketCount;
}

// Reorders one bucket so that the given keys stand one after another from place `floor`, in the
// order given; keys already before the floor stay there. With a b c d e, floor 1 and keys d, a, c
// the result is a d c b e, and 2 is returned. The keys must be distinct stored pointers of this
// bucket, with room for the moved ones between the floor and the end.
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
    // The entries that are not moved, in their old order; they fill the places around the moved
    // ones.
    std::vector<char*> others;
    others.reserve(b.count);
    for (std::uint32_t i = 0; i < b.count; ++i) {
        if (!moved.count(b.entries[i].key))
            others.push_back(b.entries[i].key);
    }
    std::size_t other = 0;
    // Only the entries' key pointers change places. Records and slots stay as they are, so lookups
    // are not affected.
    for (std::uint32_t i = 0; i < b.count; ++i) {
        if (i >= floor && i - floor < moving.size())
            b.entries[i].key = const_cast<char*>(moving[i - floor]);
        else
            b.entries[i].key = others[other++];
    }
    return static_cast<std::uint32_t>(moving.size());
}
