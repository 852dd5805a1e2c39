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

// Taking the bits in runs before each limit gives the bits the cursor steps
// through one by one: with one bus (a binary search of its names) and with
// several (merged).
TEST(IdleInputBits, TakeBeforeTakesTheBitsSortingBeforeTheLimit)
{
    IdleInputBus a = busOf(0, 1500, [](std::int32_t i) { return i != 4 && i % 13 != 5; });
    a.prototype = 4;
    IdleInputBus b = busOf(0, 120, [](std::int32_t i) { return i != 0; });
    b.bus = "b";
    CellInstance ioA, ioB;
    ioA.name = String("\\ZK_BUF_a[4]");
    ioB.name = String("\\ZK_BUF_b[0]");
    // Real IO cell names around, between and equal to none of the bits'.
    const std::vector<std::string> limits = {"A",
                                             "\\ZK_BUF_a[1000]x",
                                             "\\ZK_BUF_a[13",
                                             "\\ZK_BUF_a[5]",
                                             "\\ZK_BUF_a[999]",
                                             "\\ZK_BUF_a]",
                                             "\\ZK_BUF_b[50]",
                                             "\\ZK_BUF_c"};
    const struct
    {
        std::vector<IdleInputBus> buses;
        std::vector<const CellInstance*> prototypes;
    } cases[] = {{{a}, {&ioA}}, {{a, b}, {&ioA, &ioB}}};
    for (const auto& c : cases) {
        IdleInputBits bits;
        bits.buses = c.buses;
        // Expected: every bit's name, split at the limits.
        std::vector<std::vector<std::string>> expected(limits.size() + 1);
        for (IdleIoCursor one(bits, c.prototypes); !one.atEnd(); one.next()) {
            std::size_t run = 0;
            while (run < limits.size() && !(one.name() < limits[run]))
                ++run;
            expected[run].emplace_back(one.name());
        }
        std::vector<std::vector<std::string>> got(limits.size() + 1);
        IdleIoCursor cursor(bits, c.prototypes);
        std::string name;
        for (std::size_t run = 0; run <= limits.size(); ++run) {
            const std::string_view limit = run < limits.size() ? std::string_view(limits[run]) : std::string_view();
            cursor.takeBefore(run < limits.size() ? &limit : nullptr, [&](std::size_t bus, std::int32_t index) {
                substituteBitIndex(c.prototypes[bus]->name, bits.buses[bus].prototype, index, name);
                got[run].push_back(name);
            });
        }
        EXPECT_TRUE(cursor.atEnd());
        EXPECT_EQ(got, expected) << c.buses.size() << " buses";
        EXPECT_FALSE(expected[3].empty()); // runs between the limits, not all at one end
        EXPECT_FALSE(expected[4].empty());
    }
}

// A line made from the prototype's: the index put in every cut; refused
// where the cuts are not exactly the bit's names.
TEST(IdleInputBits, IdleLineFromThePrototypeLine)
{
    IdleLine line;
    ASSERT_TRUE(line.cut("\tibuf \\ZK_BUF_a[7]  (.I(a[7]), .O(ZK_I_a[7]) );\n", 7,
                         "\tibuf \\ZK_BUF_a[123]  (.I(a[123]), .O(ZK_I_a[123]) );\n", 123));
    std::string out = "x";
    line.append(out, 1048575);
    line.append(out, 0);
    EXPECT_EQ(out, "x\tibuf \\ZK_BUF_a[1048575]  (.I(a[1048575]), .O(ZK_I_a[1048575]) );\n"
                   "\tibuf \\ZK_BUF_a[0]  (.I(a[0]), .O(ZK_I_a[0]) );\n");
    // "[7]" beside the bit's own index stays "[7]" in the bit's line.
    EXPECT_FALSE(line.cut("cell_[7] a[7]", 7, "cell_[7] a[9]", 9));
    EXPECT_TRUE(line.cut("a[17] a[7]", 7, "a[17] a[9]", 9)) << "a digit inside another index is no cut";
    EXPECT_FALSE(line.cut("no index", 7, "no index", 9));
    // By count: the cuts must be as many as the names holding the index.
    EXPECT_TRUE(line.cut("{a[7]} {ZK_I_a[7]}", 7, 2));
    out.clear();
    line.append(out, 42);
    EXPECT_EQ(out, "{a[42]} {ZK_I_a[42]}");
    EXPECT_FALSE(line.cut("{a[7]} {ZK_I_a[7]} [7]", 7, 2));
}
