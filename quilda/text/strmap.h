#pragma once

// A separately chained hash map from zero-terminated strings to untyped
// pointers with a bucket count fixed at creation. The bucket of a key is its
// djb2 hash (bytes taken as signed) modulo the bucket count; enumeration
// visits the buckets in index order and each bucket's entries in insertion
// order. Entries are never removed. A lookup index over all entries keeps
// lookups fast however long the buckets grow; it does not change any order.
// Each key is stored once, beside its value, in blocks the map owns.

#include <cstdint>
#include <utility>
#include <vector>
#include <cstdio>

struct clist_pchar;

typedef void (*sm_release_fn)(void** value);                          // frees *value, may clear the slot
typedef void (*sm_print_fn)(const char* key, void* value, FILE* stream); // prints one entry
typedef void (*sm_enum_fn)(const char* key, void* value, void* userData);
typedef void* (*sm_make_fn)(const char* key);                          // a new value for the key

typedef struct sm_record sm_record;

typedef struct sm_entry
{
    char* key; // the map's own copy, inside its record (which holds the value)
} sm_entry;

typedef struct sm_bucket
{
    std::uint32_t count; // entries in insertion order
    std::uint32_t capacity;
    sm_entry* entries;
} sm_bucket;

typedef struct sm_slot sm_slot;

typedef struct strmap
{
    std::uint32_t bucketCount;
    sm_release_fn releaseValue;
    sm_print_fn printEntry;
    sm_bucket* buckets;
    // Lookup index: open addressing over (hash, record reference), eight
    // bytes a slot so that more of it stays in the cache.
    std::uint32_t slotCount;
    std::uint32_t slotsUsed;
    sm_slot* slots;
    // The blocks the records are cut from; a reference names a block and an
    // offset in it.
    char** blocks;
    std::uint32_t blockCount;
    std::uint32_t blockCapacity;
    std::uint32_t currentBlock; // the shared block records are cut from
    std::uint32_t recordRoom;   // bytes left at the end of it
} strmap;

// djb2 over the key's bytes taken as signed 8-bit values, 32-bit wrap-around.
std::uint32_t sm_hash(const char* key);

strmap* sm_new(std::uint32_t bucketCount);
strmap* sm_new_wf(std::uint32_t bucketCount, sm_release_fn releaseValue, sm_print_fn printEntry);
void sm_delete(strmap* map);
void* sm_get(const strmap* map, const char* key);
int sm_exists(const strmap* map, const char* key);
int sm_put(strmap* map, const char* key, void* value);
// The key's value; when it has none, make(key) becomes its value (put as
// sm_put would, with one lookup). A value that cannot be stored is returned
// all the same and stays the caller's. make must not change the map.
// make must not change the map.
void* sm_get_or_make(strmap* map, const char* key, sm_make_fn make);
int sm_enum(const strmap* map, sm_enum_fn callback, void* userData);
void sm_clear_value(strmap* map, const char* key);
std::uint32_t sm_get_count(const strmap* map);
clist_pchar* sm_keys(const strmap* map);
int sm_print(const strmap* map);
void sm_dump(const strmap* map, FILE* stream);
// The map's own copy of the key (stable while the map lives), or null.
const char* sm_stored_key(const strmap* map, const char* key);
// The bucket a key goes to; sm_enum lists bucket by bucket, each in insertion order.
std::uint32_t sm_bucket_of(const strmap* map, const char* key);
// Moves stored keys of one bucket, in the order given, to the positions from
// `floor` on, as if they had been put after the floor's first entries; keys
// already before the floor stay. The other keys keep their order around
// them. Returns the number of keys moved.
std::uint32_t sm_place_keys(strmap* map, std::uint32_t bucket, std::uint32_t floor, const std::vector<const char*>& keys);
