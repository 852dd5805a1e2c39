// String-keyed hash map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuildaTestSupport.h"
#include "text/clist_pchar.h"
#include "text/strmap.h"
#include "text/strUtil.h"

namespace {

// Values are records whose first member is a name, as wires are.
struct Named
{
    char* name;
};

Named* named(const char* n)
{
    auto* v = static_cast<Named*>(std::malloc(sizeof(Named)));
    v->name = strCopy(n);
    return v;
}

void releaseNamed(void** slot)
{
    auto* v = static_cast<Named*>(*slot);
    std::free(v->name);
    std::free(v);
    *slot = nullptr;
}

void printNamed(const char* key, void* value, FILE* stream)
{
    std::fprintf(stream, "%s->%s\n", key, value ? static_cast<Named*>(value)->name : "-");
}

void collectKey(const char* key, void*, void* out)
{
    static_cast<std::vector<std::string>*>(out)->push_back(key);
}

std::vector<std::string> enumerated(const strmap* map)
{
    std::vector<std::string> keys;
    sm_enum(map, collectKey, &keys);
    return keys;
}

std::vector<std::string> keysOf(const strmap* map)
{
    clist_pchar* keys = sm_keys(map);
    std::vector<std::string> out;
    for (pchar* n = keys->head; n; n = n->next)
        out.push_back(n->str);
    pchar_list_delete(&keys);
    return out;
}

// The bucket a key landed in, read from the map's own record.
long bucketOf(const strmap* map, const char* key)
{
    for (std::uint32_t b = 0; b < map->bucketCount; ++b) {
        for (std::uint32_t i = 0; i < map->buckets[b].count; ++i) {
            if (std::string(map->buckets[b].entries[i].key) == key)
                return b;
        }
    }
    return -1;
}

int token[8];

} // namespace

TEST(Strmap, BucketNumbers)
{
    EXPECT_EQ(sm_hash(""), 5381u);
    EXPECT_EQ(sm_hash("a"), 177670u);
    strmap* map = sm_new(500);
    struct Row { const char* key; long bucket; };
    const Row rows[] = {{"", 381}, {"a", 170}, {"clk", 479}, {"\xE9", 50}};
    for (const Row& r : rows)
        ASSERT_EQ(sm_put(map, r.key, &token[0]), 1);
    for (const Row& r : rows)
        EXPECT_EQ(bucketOf(map, r.key), r.bucket) << r.key;
    // Enumeration follows the bucket numbers, not the insertion order.
    EXPECT_EQ(enumerated(map), (std::vector<std::string>{"\xE9", "a", "", "clk"}));
    sm_delete(map);
}

TEST(Strmap, PutGetReplace)
{
    strmap* map = sm_new(1); // one bucket: insertion order is enumeration order
    EXPECT_EQ(sm_put(map, "clk", &token[0]), 1);
    EXPECT_EQ(sm_put(map, "CLK", &token[1]), 1);
    EXPECT_EQ(sm_put(map, "a", &token[2]), 1);
    EXPECT_EQ(sm_get(map, "clk"), &token[0]);
    EXPECT_EQ(sm_get(map, "CLK"), &token[1]);
    EXPECT_EQ(sm_put(map, "clk", &token[3]), 1); // replaced in place
    EXPECT_EQ(sm_get(map, "clk"), &token[3]);
    EXPECT_EQ(enumerated(map), (std::vector<std::string>{"clk", "CLK", "a"}));
    EXPECT_EQ(sm_get_count(map), 3u);

    EXPECT_EQ(sm_put(map, "new", nullptr), 0);
    EXPECT_EQ(sm_get_count(map), 3u);
    EXPECT_EQ(sm_put(map, nullptr, &token[0]), 0);
    EXPECT_EQ(sm_get(map, nullptr), nullptr);
    EXPECT_EQ(sm_exists(map, nullptr), 0);
    EXPECT_EQ(sm_get(nullptr, "a"), nullptr);
    EXPECT_EQ(sm_put(nullptr, "a", &token[0]), 0);
    EXPECT_EQ(sm_get_count(nullptr), 0u);

    // A null value makes the key absent; a later put appends a new entry.
    EXPECT_EQ(sm_put(map, "clk", nullptr), 1);
    EXPECT_EQ(sm_exists(map, "clk"), 0);
    EXPECT_EQ(sm_get(map, "clk"), nullptr);
    EXPECT_EQ(sm_put(map, "clk", &token[4]), 1);
    EXPECT_EQ(sm_get(map, "clk"), &token[4]);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"clk", "CLK", "a", "clk"}));
    EXPECT_EQ(sm_get_count(map), 4u);

    sm_clear_value(map, "a");
    sm_clear_value(map, "absent");
    sm_clear_value(map, nullptr);
    EXPECT_EQ(sm_exists(map, "a"), 0);
    EXPECT_EQ(sm_get_count(map), 4u);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"clk", "CLK", "a", "clk"}));
    sm_delete(map);
    sm_delete(nullptr);
    EXPECT_EQ(sm_new(0), nullptr);
    EXPECT_EQ(sm_keys(nullptr), nullptr);
}

namespace {
struct EnumContext
{
    strmap* map;
    std::string trigger; // inserting happens while this key is visited
    std::string insert;  // "" + "x" suffix mode when `suffix` is set
    bool suffix = false;
    std::vector<std::string> seen;
};

void visitAndInsert(const char* key, void*, void* data)
{
    auto* c = static_cast<EnumContext*>(data);
    c->seen.push_back(key);
    if (c->suffix) {
        if (std::string(key).size() < 3) // grows the bucket being visited
            sm_put(c->map, (std::string(key) + "x").c_str(), &token[6]);
    } else if (key == c->trigger) {
        sm_put(c->map, c->insert.c_str(), &token[5]);
    }
}

std::string keyInBucket(std::uint32_t bucket, std::uint32_t buckets, const std::string& except)
{
    for (int i = 0;; ++i) {
        const std::string k = "k" + std::to_string(i);
        if (k != except && sm_hash(k.c_str()) % buckets == bucket)
            return k;
    }
}
} // namespace

TEST(Strmap, EnumerationUnderInsertion)
{
    // "a" is in bucket 170 and "clk" in 479 of 500; the callback inserts
    // while visiting "a": into a later (381), an earlier (50) and the current
    // bucket.
    struct Row { std::string inserted; bool visited; };
    const Row rows[] = {{"", true}, {"\xE9", false}, {keyInBucket(170, 500, "a"), false}};
    for (const Row& r : rows) {
        strmap* map = sm_new(500);
        sm_put(map, "a", &token[0]);
        sm_put(map, "clk", &token[1]);
        EnumContext c{map, "a", r.inserted};
        EXPECT_EQ(sm_enum(map, visitAndInsert, &c), 1);
        const bool visited = std::find(c.seen.begin(), c.seen.end(), r.inserted) != c.seen.end();
        EXPECT_EQ(visited, r.visited) << "inserted '" << r.inserted << "'";
        EXPECT_EQ(sm_get(map, r.inserted.c_str()), &token[5]);
        sm_delete(map);
    }

    // The visit of a bucket covers the entries it held when the visit began,
    // also when inserting moves its entry array.
    strmap* one = sm_new(1);
    sm_put(one, "k", &token[0]);
    sm_put(one, "m", &token[0]);
    EnumContext c{one, "", "", true};
    sm_enum(one, visitAndInsert, &c);
    EXPECT_EQ(c.seen, (std::vector<std::string>{"k", "m"}));
    EXPECT_EQ(enumerated(one), (std::vector<std::string>{"k", "m", "kx", "mx"}));
    EXPECT_EQ(sm_enum(nullptr, collectKey, &c), 0);
    EXPECT_EQ(sm_enum(one, nullptr, nullptr), 0);
    sm_delete(one);
}

TEST(Strmap, DeleteReleasesValuesOnce)
{
    strmap* map = sm_new_wf(500, releaseNamed, printNamed);
    sm_put(map, "n1", named("net1"));
    Named* n2 = named("net2");
    sm_put(map, "n2", n2);
    Named* replaced = named("old");
    sm_put(map, "n3", replaced);
    sm_put(map, "n3", named("net3")); // the replaced value stays the caller's
    sm_clear_value(map, "n2");        // a cleared value is not released by the map
    sm_delete(map);                   // releases net1 and net3; LeakSanitizer checks
    releaseNamed(reinterpret_cast<void**>(&replaced));
    releaseNamed(reinterpret_cast<void**>(&n2));
}

TEST(Strmap, PrintAndDump)
{
    strmap* map = sm_new_wf(1, releaseNamed, printNamed);
    sm_put(map, "k1", named("w1"));
    Named* w2 = named("w2");
    sm_put(map, "k2", w2);
    sm_put(map, "k2", nullptr); // the entry stays, without a value
    testing::internal::CaptureStdout();
    EXPECT_EQ(sm_print(map), 1);
    EXPECT_EQ(sm_print(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "'k1' = 'w1'\n");

    testing::internal::CaptureStdout();
    sm_dump(map, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n=========== <WIRE HTABLE DUMP> ===========\n\n"
              "k1->w1\nk2->-\n"
              "\n=========== </WIRE HTABLE DUMP> ===========\n\n\n");

    FILE* file = std::tmpfile();
    testing::internal::CaptureStdout();
    sm_dump(nullptr, file);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n\n=========== <WIRE HTABLE DUMP> ===========\n\n"
                   "\n=========== </WIRE HTABLE DUMP> ===========\n\n\n");
    std::rewind(file);
    char buf[64] = {0};
    ASSERT_NE(std::fgets(buf, sizeof buf, file), nullptr);
    EXPECT_STREQ(buf, "Empty HTable\n");
    std::fclose(file);
    sm_delete(map);
    releaseNamed(reinterpret_cast<void**>(&w2));
}

TEST(Strmap, AllocationFailureLeavesTheValueToTheCaller)
{
    strmap* map = sm_new(1);
    for (int i = 0; i < 2; ++i) // fill the bucket's spare room
        sm_put(map, (std::string("k") + std::to_string(i)).c_str(), &token[0]);
    Named* value = named("v");
    {
        AllocationFailure failEntryArray(0, 1); // the bucket cannot grow
        EXPECT_EQ(sm_put(map, "x", value), 0);
    }
    // A key too long to share a block with others gets one of its own.
    const std::string longKey(100000, 'x');
    {
        AllocationFailure failKeyCopy(1, 1); // the bucket grows, the key's block cannot be had
        EXPECT_EQ(sm_put(map, longKey.c_str(), value), 0);
        EXPECT_EQ(failKeyCopy.seen, 2);
    }
    EXPECT_EQ(sm_get(map, "x"), nullptr);
    EXPECT_EQ(sm_get(map, longKey.c_str()), nullptr);
    EXPECT_EQ(sm_get_count(map), 2u);
    EXPECT_EQ(value->name[0], 'v'); // still the caller's, still alive
    EXPECT_EQ(sm_put(map, "x", value), 1);
    EXPECT_EQ(sm_get(map, "x"), value);
    EXPECT_EQ(sm_put(map, longKey.c_str(), &token[1]), 1);
    EXPECT_EQ(sm_put(map, "y", &token[2]), 1); // after the long key, in the shared block again
    EXPECT_EQ(sm_get(map, longKey.c_str()), &token[1]);
    EXPECT_EQ(sm_get(map, "y"), &token[2]);
    EXPECT_EQ(sm_get(map, "x"), value);
    sm_delete(map);
    releaseNamed(reinterpret_cast<void**>(&value));
}

TEST(Strmap, ManyKeysKeepOrderAndLookups)
{
    // 100000 nets in the 500 buckets of the wire table: every key is found,
    // and the enumeration still goes bucket by bucket in insertion order.
    strmap* map = sm_new(500);
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(sm_put(map, ("net_" + std::to_string(i)).c_str(), &token[i % 8]), 1);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(sm_get(map, ("net_" + std::to_string(i)).c_str()), &token[i % 8]) << i;
    EXPECT_EQ(sm_get(map, "net_x"), nullptr);
    EXPECT_EQ(sm_get_count(map), static_cast<std::uint32_t>(n));

    std::vector<std::string> keys = enumerated(map);
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(n));
    std::uint32_t lastBucket = 0;
    int lastIndex = -1;
    for (const std::string& k : keys) {
        const std::uint32_t b = sm_hash(k.c_str()) % 500;
        const int index = std::stoi(k.substr(4));
        ASSERT_GE(b, lastBucket);
        if (b == lastBucket)
            ASSERT_GT(index, lastIndex) << k;
        lastBucket = b;
        lastIndex = index;
    }
    sm_delete(map);
}

namespace {
int madeCount = 0;
void* makeToken(const char* key)
{
    ++madeCount;
    return &token[std::string(key).size() % 8];
}
} // namespace

TEST(Strmap, GetOrMakeLooksUpOnceAndPutsAsPutDoes)
{
    strmap* map = sm_new(1);
    madeCount = 0;
    EXPECT_EQ(sm_get_or_make(map, "ab", makeToken), &token[2]);
    EXPECT_EQ(sm_get_or_make(map, "ab", makeToken), &token[2]); // found: not made again
    EXPECT_EQ(madeCount, 1);
    sm_put(map, "c", &token[7]);
    EXPECT_EQ(sm_get_or_make(map, "c", makeToken), &token[7]);
    // A cleared key is made again and appended, as a put after a clear.
    sm_clear_value(map, "ab");
    EXPECT_EQ(sm_get_or_make(map, "ab", makeToken), &token[2]);
    EXPECT_EQ(madeCount, 2);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"ab", "c", "ab"}));
    EXPECT_EQ(sm_get_or_make(map, nullptr, makeToken), nullptr);
    EXPECT_EQ(sm_get_or_make(nullptr, "x", makeToken), nullptr);
    // Many keys: the table grows under the made values.
    for (int i = 0; i < 5000; ++i) {
        const std::string key = "n" + std::to_string(i);
        void* made = sm_get_or_make(map, key.c_str(), makeToken);
        ASSERT_EQ(sm_get(map, key.c_str()), made) << key;
    }
    EXPECT_EQ(sm_get_count(map), 5003u);
    sm_delete(map);
}
