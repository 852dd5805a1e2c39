// The flat pointer set against std::unordered_set over a long mixed run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "text/PointerSet.h"

TEST(PointerSet, AgreesWithUnorderedSet)
{
    // Pointers into one array (aligned, close together, as heap nodes are)
    // and far apart ones; inserts grow the table from empty and from a
    // reserve, with duplicates and look-ups of non-members between.
    std::vector<std::uint64_t> block(50000);
    std::mt19937 random(7);
    for (bool reserved : {false, true}) {
        PointerSet set;
        std::unordered_set<const void*> oracle;
        if (reserved)
            set.reserve(1000);
        EXPECT_FALSE(set.contains(&block[0]));
        EXPECT_FALSE(set.contains(nullptr));
        for (int i = 0; i < 60000; ++i) {
            const std::size_t k = random() % block.size();
            const void* p = i % 3 ? static_cast<const void*>(&block[k])
                                  : reinterpret_cast<const void*>(std::uintptr_t(k + 1) << 32);
            ASSERT_EQ(set.insert(p), oracle.insert(p).second) << i;
            const void* q = &block[random() % block.size()];
            ASSERT_EQ(set.contains(q), oracle.count(q) != 0) << i;
        }
        EXPECT_EQ(set.size(), oracle.size());
        for (const void* p : oracle)
            ASSERT_TRUE(set.contains(p));
        set.clear();
        EXPECT_EQ(set.size(), 0u);
        for (const void* p : oracle)
            ASSERT_FALSE(set.contains(p));
        EXPECT_TRUE(set.insert(&block[1]));
        EXPECT_FALSE(set.insert(&block[1]));
    }
}
