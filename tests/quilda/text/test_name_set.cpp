// The flat name set against std::unordered_set over a long mixed run; the
// text pool built on it; the slabs of the small netlist records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "text/FixedPool.h"
#include "text/NameSet.h"
#include "text/TextPool.h"

TEST(NameSet, AgreesWithUnorderedSet)
{
    // Equal names at different addresses are one member; names that differ
    // in one character, the empty name, and a grown table from empty and
    // from a reserve.
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i)
        names.push_back("n" + std::to_string(i % 7000) + (i % 3 ? "[3]" : ""));
    names.emplace_back();
    std::mt19937 random(11);
    for (bool reserved : {false, true}) {
        NameSet set;
        std::unordered_set<std::string> oracle;
        if (reserved)
            set.reserve(500);
        EXPECT_FALSE(set.contains("n1"));
        EXPECT_FALSE(set.contains(nullptr));
        EXPECT_FALSE(set.insert(nullptr));
        std::vector<std::string> copies; // other addresses of the same texts
        copies.reserve(60000);
        for (int i = 0; i < 60000; ++i) {
            copies.push_back(names[random() % names.size()]);
            const char* name = copies.back().c_str();
            ASSERT_EQ(set.insert(name), oracle.insert(name).second) << name;
            const std::string& probe = names[random() % names.size()];
            ASSERT_EQ(set.contains(probe.c_str()), oracle.count(probe) != 0) << probe;
        }
        EXPECT_EQ(set.size(), oracle.size());
        for (const std::string& name : oracle)
            ASSERT_TRUE(set.contains(name.c_str()));
        EXPECT_FALSE(set.contains("n7000"));
        // find gives the member itself, not the probe.
        const std::string probe = names[3];
        const char* member = set.find(probe.c_str());
        ASSERT_NE(member, nullptr);
        EXPECT_NE(member, probe.c_str());
        EXPECT_STREQ(member, probe.c_str());
        EXPECT_EQ(set.find("n7000"), nullptr);
        EXPECT_EQ(set.find(nullptr), nullptr);
    }
}

TEST(TextPool, OneStableCopyPerText)
{
    // Enough texts to fill several blocks, texts too long for a shared
    // block, the empty text, texts that differ in their last byte: each
    // text is one copy at one address, and every copy keeps its text while
    // the pool grows.
    TextPool pool;
    EXPECT_EQ(pool.intern(static_cast<const char*>(nullptr)), nullptr);
    std::unordered_map<std::string, const char*> first;
    std::mt19937 random(5);
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        switch (i % 1000 == 0 ? 1 : random() % 4 == 1 ? 0 : random() % 4) {
        case 0:
            text = "\\u" + std::to_string(random() % 9000) + "._" + std::to_string(random() % 50) + "_ ";
            break;
        case 1:
            text = std::string(20000 + random() % 3, 'x') + std::to_string(random() % 5);
            break;
        case 2:
            text = i % 2 ? "" : "I0";
            break;
        default:
            text = "st[" + std::to_string(random() % 128) + "]";
        }
        const char* kept = i % 2 ? pool.intern(text.c_str()) : pool.intern(std::string_view(text));
        ASSERT_STREQ(kept, text.c_str());
        ASSERT_NE(kept, text.c_str());
        auto [at, fresh] = first.emplace(text, kept);
        ASSERT_EQ(at->second, kept) << "a second copy of " << text.substr(0, 40);
        (void)fresh;
    }
    EXPECT_EQ(pool.size(), first.size());
    for (const auto& [text, kept] : first)
        ASSERT_EQ(std::string(kept), text);
    // A NUL in the view ends the text there.
    EXPECT_EQ(pool.intern(std::string_view("I0\0tail", 7)), first.at("I0"));
}

TEST(FixedPool, SlabRecords)
{
    // Records of one size are distinct, aligned and writable whole; a freed
    // record is the next one taken of its size, and only of its size; sizes
    // beyond the largest are refused; a slab holds what fits.
    fixedpool::Slabs slabs;
    EXPECT_EQ(slabs.take(0), nullptr);
    EXPECT_EQ(slabs.take((fixedpool::Slabs::largestWords + 1) * sizeof(void*)), nullptr);
    std::set<void*> seen;
    std::vector<void*> records;
    const std::size_t perSlab = fixedpool::Slabs::slabSize / 64;
    for (std::size_t i = 0; i < 3 * perSlab; ++i) {
        void* r = slabs.take(64);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(void*), 0u);
        ASSERT_TRUE(seen.insert(r).second);
        std::memset(r, static_cast<int>(i), 64);
        records.push_back(r);
    }
    EXPECT_EQ(slabs.slabCount(), 3u);
    for (std::size_t i = 0; i < records.size(); i += 7)
        ASSERT_EQ(static_cast<unsigned char*>(records[i])[63], static_cast<unsigned char>(i));
    slabs.release(records[5], 64);
    slabs.release(records[9], 64);
    void* other = slabs.take(32);
    EXPECT_EQ(seen.count(other), 0u);
    EXPECT_EQ(slabs.take(64), records[9]);
    EXPECT_EQ(slabs.take(60), records[5]); // the same size in words
    EXPECT_EQ(slabs.slabCount(), 4u);
    slabs.release(nullptr, 64);
    // The process-wide pools: a record back and taken again (slabs in
    // plain builds, the allocator under AddressSanitizer).
    void* a = fixedpool::take(48);
    fixedpool::release(a, 48);
    void* b = fixedpool::take(48);
    if (fixedpool::pooled())
        EXPECT_EQ(a, b);
    fixedpool::release(b, 48);
}
