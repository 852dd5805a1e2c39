// Idle input bits: their order by name, the names they hold and the index
// substitution the writers make their lines with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/IdleInputBits.h"

namespace {

IdleInputBus busOf(std::int32_t low, std::int32_t high, bool (*packed)(std::int32_t))
{
    IdleInputBus bus;
    bus.bus = "a";
    bus.low = low;
    bus.left = high;
    bus.right = low;
    for (std::int32_t i = low; i <= high; ++i) {
        bus.packed.push_back(packed(i));
        bus.packedCount += packed(i) ? 1 : 0;
    }
    bus.orderByName();
    return bus;
}

} // namespace

// The order the IO cells are sorted in: names compared as text, where a
// digit sorts before ']' ("a[10]" before "a[1]").
TEST(IdleInputBits, OrderByNameIsTheOrderOfTheNamesAsText)
{
    const struct
    {
        std::int32_t low, high;
        bool (*packed)(std::int32_t);
    } cases[] = {
        {0, 15, [](std::int32_t) { return true; }},
        {0, 1200, [](std::int32_t i) { return i % 7 != 3; }},
        {7, 130, [](std::int32_t i) { return i != 10 && i != 100; }},
        {0, 9, [](std::int32_t i) { return i == 0 || i == 9; }},
        {1000, 1000, [](std::int32_t) { return true; }},
        {0, 100000, [](std::int32_t i) { return i % 97 == 0 || i > 99990; }},
    };
    for (const auto& c : cases) {
        const IdleInputBus bus = busOf(c.low, c.high, c.packed);
        std::vector<std::string> expected;
        for (std::int32_t i = c.low; i <= c.high; ++i) {
            if (c.packed(i))
                expected.push_back("a[" + std::to_string(i) + "]");
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> got;
        for (std::int32_t i : bus.byName)
            got.push_back("a[" + std::to_string(i) + "]");
        EXPECT_EQ(got, expected) << c.low << ".." << c.high;
    }
}

TEST(IdleInputBits, NamesHeldAndIndexSubstitution)
{
    IdleInputBits bits;
    bits.buses.push_back(busOf(0, 20, [](std::int32_t i) { return i > 2; }));
    EXPECT_TRUE(bits.holdsName("a[3]", ""));
    EXPECT_TRUE(bits.holdsName("ZK_I_a[20]", "ZK_I_"));
    for (const char* name : {"a[2]", "a[21]", "a[03]", "a[-3]", "a[3] ", "b[3]", "a3", "ZK_I_a[2]", "a[]"})
        EXPECT_FALSE(bits.holdsName(name, "")) << name;
    EXPECT_FALSE(bits.holdsName("a[3]", "ZK_I_"));
    EXPECT_EQ(bits.count(), 18u);

    std::string out;
    const struct
    {
        const char* text;
        std::int32_t from, to;
        const char* expected;
    } substitutions[] = {
        {"\\ZK_BUF_a[3]", 3, 1234, "\\ZK_BUF_a[1234]"},
        {"ZK_I_a[13]", 3, 5, "ZK_I_a[13]"}, // "[3]" only, not a digit inside another index
        {"x[3][3]", 3, 7, "x[3][7]"},       // the last one
        {"plain", 3, 7, "plain"},
    };
    for (const auto& s : substitutions) {
        substituteBitIndex(s.text, s.from, s.to, out);
        EXPECT_EQ(out, s.expected) << s.text;
    }
}

// The cursor merges the buses' packed bits by IO cell name.
TEST(IdleInputBits, CursorMergesBusesByCellName)
{
    IdleInputBits bits;
    IdleInputBus a = busOf(0, 11, [](std::int32_t i) { return i != 4; });
    a.prototype = 4;
    IdleInputBus b = busOf(0, 2, [](std::int32_t i) { return i != 0; });
    b.bus = "b";
    bits.buses = {a, b};
    CellInstance ioA, ioB;
    ioA.name = String("\\ZK_BUF_a[4]");
    ioB.name = String("\\ZK_BUF_b[0]");
    std::vector<std::string> got;
    for (IdleIoCursor cursor(bits, {&ioA, &ioB}); !cursor.atEnd(); cursor.next())
        got.emplace_back(cursor.name());
    std::vector<std::string> expected;
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11})
        expected.push_back("\\ZK_BUF_a[" + std::to_string(i) + "]");
    expected.push_back("\\ZK_BUF_b[1]");
    expected.push_back("\\ZK_BUF_b[2]");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}
