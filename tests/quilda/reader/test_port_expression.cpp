// Port and net expressions expanded into one-bit wire names.
#include <gtest/gtest.h>

#include <memory>

#include "../text/QuildaTestSupport.h"
#include "netlist/VerilogValue.h"
#include "reader/portExpression.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"

namespace {

using Names = std::vector<std::string>;

Names names(const StringList& list)
{
    return Names(list.begin(), list.end());
}

// Takes the list over and deletes it, so a list must not be used after this call. Null gives an
// empty result, which means that tests telling null from an empty list have to look at the pointer
// themselves.
Names names(clist_io* list)
{
    Names out;
    for (const CellPort* p = list ? list->head : nullptr; p; p = p->next)
        out.push_back(p->name);
    io_list_delete(&list);
    return out;
}

// Counts from one bound to the other in either direction, both included. The end is tested after
// the push, so equal bounds give one name: range("a", 3, 0) runs a[3], a[2], a[1], a[0].
Names range(const std::string& base, int from, int to)
{
    Names out;
    for (int i = from;; i += from > to ? -1 : 1) {
        out.push_back(base + "[" + std::to_string(i) + "]");
        if (i == to)
            break;
    }
    return out;
}

struct ExpressionTest : ::testing::Test
{
    void SetUp() override { api = new QuildaApi(); }
    void TearDown() override
    {
        // Deletes through the global and not through api: after a stop g_api is null, which delete
        // accepts, while api may still hold the old address.
        delete g_api;
        g_api = nullptr;
        // These globals outlive the fixture, so a value left here would change how later tests
        // read x and z digits.
        xValue = zValue = 0;
    }
    QuildaApi* api;
};

} // namespace

TEST(PortExpression, SplittingNameLists)
{
    // An empty text gives one empty name, but a text of blanks gives none. A bracket inside an
    // escaped name belongs to the name until a blank ends it, so "\bus[1]" is not split.
    const std::pair<const char*, Names> cases[] = {
        {"a[3:0]", {"a", "3:0"}},
        {"[7:0] m [0:3]", {"7:0", "m", "0:3"}},
        {"\\bus[1] , c", {"\\bus[1]", ",", "c"}},
        {"", {""}},
        {"   ", {}},
        {"\\esc", {"\\esc"}},
        {"a \\b", {"a", "\\b"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(names(splitStringForVerilogVars(String(text), 0)), expected) << text;
    // With 1 as the second argument the brackets are kept: the opening one stays with its index
    // and the closing one is a token of its own.
    EXPECT_EQ(names(splitStringForVerilogVars(String("a[3]"), 1)), (Names{"a", "[3", "]"}));
    EXPECT_EQ(names(splitStringForTclVars(String("d<3:0>"), 0)), (Names{"d", "3:0"}));
}

TEST(PortExpression, ConnectionTokens)
{
    // An escaped name and its select stay one token with the blank between them, whereas a plain
    // "a [3]" is joined without it.
    EXPECT_EQ(names(splitStringForElementWiresVerilog(String(".A({ \\a , \\bus [2] , c[1:0] }),"))),
              (Names{".", "A", "(", "{", "\\a", ",", "\\bus [2]", ",", "c[1:0]", "}", ")", ","}));
    EXPECT_EQ(names(splitStringForElementWiresVerilog(String("a [3]"))), (Names{"a[3]"}));
    EXPECT_EQ(names(splitStringForElementWiresVerilog(String("x.y"))), (Names{"x", ".", "y"}));
    EXPECT_EQ(names(splitStringForElementWiresVerilog(String(".INIT(16'h00ff), .MODE(\"slow\")"))),
              (Names{".", "INIT", "(", "16'h00ff", ")", ",", ".", "MODE", "(", "\"slow\"", ")"}));
    EXPECT_TRUE(splitStringForElementWiresVerilog(String()).empty());
}

// The value of ".NAME(" among the tokens of a parameter block.
TEST(PortExpression, ParameterValues)
{
    // The name must match whole, so LUTS does not answer for LUT, and a missing or unclosed
    // bracket gives "". In "\x.LUT(3)" the dot is part of the escaped name and starts no
    // parameter.
    const std::pair<const char*, const char*> cases[] = {
        {"\n    .LUT(16'h5335),\n    .WIDTH(32'd4)\n  ", "16'h5335"},
        {".WIDTH(4), .LUT(4'h9)", "4'h9"},
        {". . LUT(2'b01)", "2'b01"},
        {".LUT (a [1])", "a[1]"},
        {".LUT x", ""},
        {".LUT(", ""},
        {".LUTS(1), .X(2)", ""},
        {"\\x.LUT(3)", ""},
        {"", ""},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(elementParameter(String(text), "LUT"), value) << text;
}

TEST_F(ExpressionTest, Declarations)
{
    Names ab = range("a", 3, 0);
    const Names b = range("b", 3, 0);
    ab.insert(ab.end(), b.begin(), b.end());
    // The third argument 1 makes this a declaration, which also records a and b in declaredBuses.
    // The leading range holds for both names, and all bits of a come before those of b.
    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String(" [3:0] a, b"), 1, 0)), ab);

    // [7:0] m [0:3]: m has 32 bits, the first range slowest; n is a plain 8-bit bus.
    Names mn;
    for (int i = 0; i <= 3; ++i) {
        for (int k = 7; k >= 0; --k)
            mn.push_back("m[" + std::to_string(i) + "][" + std::to_string(k) + "]");
    }
    const Names n = range("n", 7, 0);
    mn.insert(mn.end(), n.begin(), n.end());
    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String("[7:0] m [0:3], n"), 1, 0)), mn);

    const CellPort* a = io_list_get_by_name(api->declaredBuses, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isBus);
    EXPECT_TRUE(a->frontArray);
    ASSERT_EQ(a->dimensionCount, 1u);
    EXPECT_EQ(a->arrayDims[0][0], 3);
    const CellPort* m = io_list_get_by_name(api->declaredBuses, "m");
    // The range behind the name comes first, 0 to 3, and the leading one second, 7 to 0. That is
    // the order in which the indices of m[0][7] are written.
    ASSERT_EQ(m->dimensionCount, 2u);
    EXPECT_EQ(m->arrayDims[0][1], 3);
    EXPECT_EQ(m->arrayDims[1][0], 7);

    // A later expression of a declared bus gives all its bits.
    clist_io* bits = convertVariableToWiresVerilog(api, String("a"), 0, 0);
    ASSERT_EQ(bits->count, 4u);
    EXPECT_STREQ(bits->head->busName, "a");
    EXPECT_TRUE(bits->head->isBusBit);
    io_list_delete(&bits);

    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String("[1:64] \\fp.ct "), 1, 0)).front(), "\\fp.ct [1]");
}

TEST_F(ExpressionTest, Expressions)
{
    const std::pair<const char*, Names> cases[] = {
        {"d[2]", {"d[2]"}},
        {"d[1:2]", {"d[1]", "d[2]"}},
        {"\\q [0]", {"\\q [0]"}},
        {"\\q", {"\\q"}},
        {"4'b10x1", {"VDD", "GND", "GND", "VDD"}},
        {"5", {}},
        {"x", {"x"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(names(convertVariableToWiresVerilog(api, String(text), 0, 0)), expected) << text;
    // The last argument is the width for a bare number. 5 is 101 in three bits, two bits keep the
    // low 01, and a width of 0 gives no bits.
    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String("5"), 0, 3)), (Names{"VDD", "GND", "VDD"}));
    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String("5"), 0, 2)), (Names{"GND", "VDD"}));
    // A number without bits gives a list that exists but is empty and must still be deleted, while
    // a text without any expression gives null.
    clist_io* empty = convertVariableToWiresVerilog(api, String("5"), 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0u);
    io_list_delete(&empty);
    EXPECT_EQ(convertVariableToWiresVerilog(api, String(), 0, 0), nullptr);
    EXPECT_EQ(convertVariableToWiresVerilog(api, String("(,)"), 0, 0), nullptr);

    EXPECT_EQ(names(convertVariablesStringToWires(api, String("{a[1:0], 1'b1}"), 0)), (Names{"a[1]", "a[0]", "VDD"}));
    EXPECT_EQ(names(convertVariablesStringToWires(api, String("5"), 4)), (Names{"GND", "VDD", "GND", "VDD"}));
    EXPECT_TRUE(convertVariablesStringToWires(api, String(), 4).empty());
}

// One-bit expressions in the forms yosys writes, and near forms that read to
// the same bits once normalized (the index as a number, one blank after an
// escaped name); the bus name goes with every bit of a select.
TEST_F(ExpressionTest, OneBitExpressions)
{
    struct Case
    {
        const char* text;
        const char* wire;
        const char* bus; // null: no bus bit
    };
    // The blank decides how brackets after an escaped name are read: in "\a[0] " they belong to
    // the name and there is no bus, while in "\a[0] [2]" the last pair is a select on the bus
    // "\a[0]".
    const Case cases[] = {
        {"d[2]", "d[2]", "d"},
        {"d[0]", "d[0]", "d"},
        {"d[007]", "d[7]", "d"},
        {"d [12]", "d[12]", "d"},
        {" _0123_ ", "_0123_", nullptr},
        {"a$b", "a$b", nullptr},
        {"\\u0.q [3]", "\\u0.q [3]", "\\u0.q"},
        {" \\u0.q \t [3] ", "\\u0.q [3]", "\\u0.q"},
        {"\\u0.q", "\\u0.q", nullptr},
        {"\\a[0] ", "\\a[0]", nullptr},
        {"\\a[0] [2]", "\\a[0] [2]", "\\a[0]"},
        {"\\a,b{c} [1]", "\\a,b{c} [1]", "\\a,b{c}"},
    };
    for (const Case& c : cases) {
        clist_io* bits = convertVariableToWiresVerilog(api, String(c.text), 0, 0);
        ASSERT_NE(bits, nullptr) << c.text;
        ASSERT_EQ(bits->count, 1u) << c.text;
        EXPECT_STREQ(bits->head->name, c.wire) << c.text;
        // With a null expectation this passes only if busName is null as well; an empty string
        // would fail.
        EXPECT_STREQ(bits->head->busName, c.bus) << c.text;
        EXPECT_EQ(bits->head->isBusBit, c.bus ? 1u : 0u) << c.text;
        io_list_delete(&bits);
        // The entry already present shows that wires are appended and earlier ones are kept.
        std::vector<String> wires{String("before")};
        EXPECT_TRUE(appendVariableWires(api, String(c.text), 0, 0, wires));
        EXPECT_EQ(wires, (std::vector<String>{String("before"), String(c.wire)})) << c.text;
    }
    // A NUL byte ends an escaped name; its select still follows.
    EXPECT_EQ(names(convertVariableToWiresVerilog(api, String(std::string("\\a\0b [3]", 8)), 0, 0)),
              (Names{"\\a [3]"}));
    // A name declared as a bus stands for all its bits; a constant without
    // bits appends nothing.
    names(convertVariableToWiresVerilog(api, String("[1:0] \\u0.q "), 1, 0));
    std::vector<String> wires;
    EXPECT_TRUE(appendVariableWires(api, String("\\u0.q "), 0, 0, wires));
    EXPECT_EQ(wires, (std::vector<String>{String("\\u0.q [1]"), String("\\u0.q [0]")}));
    EXPECT_FALSE(appendVariableWires(api, String("(,)"), 0, 0, wires));
    EXPECT_EQ(wires.size(), 2u);
}

TEST_F(ExpressionTest, SyntaxErrorsEndTheProgram)
{
    // The number says whether the text is read as a declaration, since some texts are wrong only
    // in one of the two readings.
    const std::pair<const char*, int> cases[] = {
        {"a b", 1},        // a second name
        {"a[i]", 0},       // i is a second name
        {"[3:0] 7", 1},    // a number in a declaration
        {"a[N-1:0]", 0},   // bounds that are no numbers
        {"a[0:99999999]", 0},
    };
    for (const auto& [text, declare] : cases) {
        // Lets the end of the program surface as an exception that the loop can catch, one catcher
        // for each case.
        QuildaExitCatcher catcher;
        testing::internal::CaptureStdout();
        EXPECT_THROW(convertVariableToWiresVerilog(api, String(text), declare, 0), QuildaExitCalled) << text;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Error: Parsing | 0: syntax error in:\n") + text + "\n");
        EXPECT_EQ(g_api, nullptr) << "the mapper object is destroyed";
        // The stop has destroyed the old object, so the next round and TearDown need a new one.
        api = new QuildaApi();
    }
}

TEST(PortExpression, BusBits)
{
    CellPort bus;
    bus.name = strCopy("m");
    bus.dimensionCount = 2;
    bus.arrayDims = static_cast<std::int32_t**>(std::malloc(2 * sizeof(std::int32_t*)));
    const int bounds[2][2] = {{0, 1}, {2, 3}};
    for (int i = 0; i < 2; ++i) {
        bus.arrayDims[i] = static_cast<std::int32_t*>(std::malloc(2 * sizeof(std::int32_t)));
        bus.arrayDims[i][0] = bounds[i][0];
        bus.arrayDims[i][1] = bounds[i][1];
    }
    // The first dimension changes slowest, and the format is applied once for each index: bounds 0
    // to 1 and 2 to 3 give m[0][2] up to m[1][3].
    EXPECT_EQ(names(splitBusIoToWires(&bus, String("[%d]"))), (Names{"m[0][2]", "m[0][3]", "m[1][2]", "m[1][3]"}));
    EXPECT_EQ(names(splitBusIoToWires(&bus, String("<%d>"))).back(), "m<1><3>");
    // The old copy has to be released before the pointer is replaced. The escaped name shows that
    // one blank is put before the first index only.
    std::free(bus.name);
    bus.name = strCopy("\\e");
    EXPECT_EQ(names(splitBusIoToWires(&bus, String("[%d]"))).front(), "\\e [0][2]");
    EXPECT_TRUE(splitBusIoToWires(nullptr, String("[%d]")).empty());
}

TEST(PortExpression, ShapeTests)
{
    // An array needs a range, in either bracket form. A single index still counts as a single
    // port, and an unclosed bracket does not.
    EXPECT_TRUE(isAPortsArray(String("d[3:0]")));
    EXPECT_TRUE(isAPortsArray(String("d<3:0>")));
    EXPECT_FALSE(isAPortsArray(String("d[3]")));
    for (const char* single : {"d", "d[3]", "d<3>"})
        EXPECT_TRUE(isASinglePort(String(single))) << single;
    for (const char* other : {"d[3", "d[3:0]"})
        EXPECT_FALSE(isASinglePort(String(other))) << other;
}
