// The flat name set against std::unordered_set over a long mixed run.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "text/NameSet.h"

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
    }
}
