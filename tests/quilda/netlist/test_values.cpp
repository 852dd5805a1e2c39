// Verilog values, number conversions and LUT truth tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "netlist/CellInstance.h"
#include "netlist/VerilogValue.h"
#include "netlist/quilda_api.h"
#include "text/strUtil.h"
#include "netlist/tableFlags.h"
#include "netlist/truthTable.h"

namespace {

// Packs the bit values that x and z digits are read as, in that order. With xz(1, 0) the literal
// 4'bx reads as 1111, with xz(0, 0) as zeros.
UnknownBits xz(int x, int z)
{
    UnknownBits bits;
    bits.x = static_cast<std::int16_t>(x);
    bits.z = static_cast<std::int16_t>(z);
    return bits;
}

// Lets an expected net list be written inline and compared with a StringList in one step.
StringList nets(std::initializer_list<const char*> names)
{
    StringList list;
    for (const char* n : names)
        list.push_back(String(n));
    return list;
}

} // namespace

TEST(VerilogValue, Literals)
{
    // One literal, how its x and z digits are read, and what must come out. bits and table stay
    // empty for text that carries no bits, such as a plain 5, and value counts only for Integer
    // rows.
    struct Case
    {
        const char* text;
        int x, z;
        int kind;
        const char* bits;
        long long value;
        const char* table;
    };
    // Digits beyond the size are cut from the left: 2'h5 is 101 and keeps 01. Missing digits are
    // filled with zeros even for signed literals, so 8'sb1010 is 10 and not negative. Size 0 takes
    // the width the number needs, three bits for 5. A minus sign gives the two's complement: 5 is
    // 00000101, so -8'd5 is 11111011. Blanks inside a literal are accepted but one in front is
    // not, and an exponent without a decimal point is not read as Real.
    const Case cases[] = {
        {"8'hA5", 0, 0, VerilogValue::Integer, "8'b10100101", 165, "10100101"},
        {"8'sb1010", 0, 0, VerilogValue::Integer, "8'b00001010", 10, "01010000"},
        {"8'b1010_0101", 0, 0, VerilogValue::Integer, "8'b10100101", 165, "10100101"},
        {"4'b1x0z", 0, 1, VerilogValue::Integer, "4'b1001", 9, "1001"},
        {"2'h5", 0, 0, VerilogValue::Integer, "2'b01", 1, "10"},
        {"12'hABC", 0, 0, VerilogValue::Integer, "12'b101010111100", 2748, "001111010101"},
        {"0'd5", 0, 0, VerilogValue::Integer, "3'b101", 5, "101"},
        {"6'o17", 0, 0, VerilogValue::Integer, "6'b001111", 15, "111100"},
        // An x digit stands for four (hexadecimal) or three (octal) bits.
        {"8'hx5", 1, 0, VerilogValue::Integer, "8'b11110101", 245, "10101111"},
        {"8'hx5", 0, 0, VerilogValue::Integer, "8'b00000101", 5, "10100000"},
        {"6'oz1", 0, 1, VerilogValue::Integer, "6'b111001", 57, "100111"},
        {"8'hX5", 1, 0, VerilogValue::Integer, "8'b11110101", 245, "10101111"},
        // A leading x or z fills the missing digits.
        {"4'bx", 1, 0, VerilogValue::Integer, "4'b1111", 15, "1111"},
        {"8'dx", 1, 0, VerilogValue::Integer, "8'b11111111", 255, "11111111"},
        {"5", 0, 0, VerilogValue::Integer, "", 5, ""},
        {"-5", 0, 0, VerilogValue::Integer, "", -5, ""},
        {"+5", 0, 0, VerilogValue::Integer, "", 5, ""},
        {"-8'd5", 0, 0, VerilogValue::Integer, "8'b11111011", -5, "11011111"},
        {"1.5e+3", 0, 0, VerilogValue::Real, "", 0, ""},
        {"1e3", 0, 0, VerilogValue::Other, "", 0, ""},
        // Upper-case bases, blanks inside and literals without a size (32 bits) are Verilog too.
        {"'b101", 0, 0, VerilogValue::Integer, "32'b00000000000000000000000000000101", 5,
         "10100000000000000000000000000000"},
        {"8'B101", 0, 0, VerilogValue::Integer, "8'b00000101", 5, "10100000"},
        {"8 'h a5", 0, 0, VerilogValue::Integer, "8'b10100101", 165, "10100101"},
        {"4'SHF", 0, 0, VerilogValue::Integer, "4'b1111", 15, "1111"},
        {"\"abc\"", 0, 0, VerilogValue::Quoted, "", 0, ""},
        {"", 0, 0, VerilogValue::Other, "", 0, ""},
        {" 5", 0, 0, VerilogValue::Other, "", 0, ""},
    };
    for (const Case& c : cases) {
        const VerilogValue v{String(c.text), xz(c.x, c.z)};
        EXPECT_EQ(v.kind, c.kind) << c.text;
        EXPECT_EQ(v.bits, c.bits) << c.text;
        // The table runs from the lowest bit up, the reverse of the written bits: 00001010 becomes
        // 01010000. Entry i is thus the bit of weight 2^i.
        EXPECT_EQ(v.toTable(), c.table) << c.text;
        // A Real keeps its number in value.real, checked separately below, so the row's 0 is only
        // a filler there.
        if (c.kind == VerilogValue::Integer)
            EXPECT_EQ(v.value.integer, c.value) << c.text;
    }
    const VerilogValue real{String("1.5e+3")};
    EXPECT_DOUBLE_EQ(real.value.real, 1500.0);
    EXPECT_TRUE(VerilogValue(String("-5")).negative);
    // 64 bits and more: the value keeps the low 64 bits, the bits stay whole.
    const VerilogValue wide{String("72'hFF0000000000000001")};
    // FF sits in bits 64 to 71. Those bits stay in the bit text but are beyond the integer, which
    // holds just the final 1.
    EXPECT_EQ(wide.toBits().size(), 72u);
    EXPECT_EQ(wide.value.integer, 1);
}

// Constants of any length up to the bit bound are read (the 40,000-digit
// ones overflowed the stack of a pattern match); wider ones are refused.
TEST(VerilogValue, LongLiterals)
{
    // 40,000 hexadecimal digits of four bits each make exactly the 160,000 bits declared below.
    const std::string digits(40000, 'f');
    const VerilogValue hex{String("160000'h" + digits)};
    EXPECT_EQ(hex.kind, VerilogValue::Integer);
    EXPECT_EQ(hex.toBits().size(), 160000u);
    EXPECT_EQ(hex.toTable(), std::string(160000, '1'));
    const VerilogValue binary{String("160000'b" + std::string(160000, '0'))};
    EXPECT_EQ(binary.toBits().size(), 160000u);
    EXPECT_EQ(VerilogValue(String(std::string(300, '1') + ".5")).kind, VerilogValue::Real);
    // One bad digit at the very end still rejects the whole literal, so the scan has to reach the
    // end of the text.
    EXPECT_EQ(VerilogValue(String("8'h" + digits + "g")).kind, VerilogValue::Other);
    // The declared size alone causes the refusal: the digits fill only 160,000 bits, a width
    // accepted above. It is an exception and not kind Other, so callers that read foreign text
    // must expect it.
    const std::string tooWide = std::to_string(maxLiteralWidth + 1) + "'h" + digits;
    EXPECT_THROW(VerilogValue{String(tooWide)}, std::length_error);
}

TEST(VerilogValue, CopiesKeepTheirBits)
{
    const VerilogValue v{String("8'hA5")};
    const VerilogValue copy(v);
    EXPECT_EQ(copy.bits, "8'b10100101");
    EXPECT_EQ(copy.toTable(), "10100101");
    VerilogValue assigned;
    assigned = v;
    // The supply nets are made from the bits, so eight of them show that assignment brought the
    // bits along.
    EXPECT_EQ(assigned.toVddGnd().size(), 8u);
}

TEST(VerilogValue, SupplyNets)
{
    // A 1 bit becomes VDD and a 0 bit GND, one net per bit.
    EXPECT_EQ(VerilogValue(String("8'hA5")).toVddGnd(),
              nets({"VDD", "GND", "VDD", "GND", "GND", "VDD", "GND", "VDD"}));
    EXPECT_EQ(VerilogValue(String("4'b1x0z"), xz(0, 1)).toVddGnd(), nets({"VDD", "GND", "GND", "VDD"}));
    // A number without a size has no bits, hence no nets, even though its value is 5.
    EXPECT_TRUE(VerilogValue(String("5")).toVddGnd().empty());
    // Nets follow the digits as written, leftmost first, unlike toTable.
    EXPECT_EQ(convertBinaryToVDDGNDArray(String("4'b1010")), nets({"VDD", "GND", "VDD", "GND"}));
    // Four digits give three nets here, so the result can be shorter than the declared size. In
    // the next case the size is the limit: two nets from four digits.
    EXPECT_EQ(convertBinaryToVDDGNDArray(String("4'bxzX1"), xz(1, 0)), nets({"VDD", "GND", "VDD"}));
    EXPECT_EQ(convertBinaryToVDDGNDArray(String("2'b1010")), nets({"VDD", "GND"}));
}

TEST(VerilogValue, Conversions)
{
    // Each digit gives four bits, then the size cuts or fills on the left: 4'hFF keeps 1111.
    // Without a size the digits decide, so 1F is eight bits wide. An x digit stays as xxxx in this
    // text, while VerilogValue replaces it by a bit value, and underscores are skipped.
    const std::pair<const char*, const char*> toBin[] = {
        {"8'hA5", "8'b10100101"}, {"4'hFF", "4'b1111"}, {"8'sh1F", "8'b00011111"}, {"1F", "8'b00011111"},
        {"8'hx5", "8'bxxxx0101"}, {"4'h_3", "4'b0011"},
    };
    for (const auto& c : toBin)
        EXPECT_EQ(convertHexToBin(String(c.first)), c.second) << c.first;
    EXPECT_EQ(convertOctToBin(String("6'o17")), "6'b001111");
    // The 8 is skipped and not read as zero bits, so the 1 moves down to the lowest place.
    EXPECT_EQ(convertOctToBin(String("6'o18")), "6'b000001") << "8 is no octal digit";
    EXPECT_EQ(convertBinToBin(String("4'b1")), "4'b0001");
    EXPECT_EQ(convertBinToBin(String("3'b11111")), "3'b111");
    EXPECT_EQ(convertBinToBin(String("101")), "3'b101");

    // The second entry is the wanted width, where 0 means as many bits as the number needs. Too
    // small a width keeps the low bits: 13 is 1101 and gives 01 at width 2. A size in the text
    // works the same way: 300 - 256 = 44, which is 00101100. A negative number gives no bits at
    // all.
    const std::tuple<const char*, int, const char*> dec[] = {
        {"13", 0, "4'b1101"}, {"13", 8, "8'b00001101"}, {"13", 2, "2'b01"}, {"0", 0, "1'b0"},
        {"-3", 0, "0'b"},     {"0'd5", 0, "3'b101"},    {"8'sd5", 0, "8'b00000101"}, {"8'd300", 0, "8'b00101100"},
        {"5", 4, "4'b0101"},
    };
    for (const auto& [text, width, expected] : dec)
        EXPECT_EQ(convertDecToBin(String(text), width), expected) << text << " " << width;

    EXPECT_EQ(convertBinToLLong(String("4'b1010")), 10);
    // Reading stops at the first character that is no binary digit: 10 is taken and 21 is left.
    EXPECT_EQ(convertBinToULLong(String("1021")), 2u);
    EXPECT_EQ(convertBinToULLong(String(std::string(64, '1'))), ~0ULL);
    // The signed result has room for 63 value bits, so the 64 ones that fit the unsigned version
    // are out of range here.
    EXPECT_THROW(convertBinToLLong(String(std::string(64, '1'))), std::out_of_range);
    EXPECT_THROW(convertBinToLLong(String("x'b1")), std::invalid_argument);
    EXPECT_THROW(convertHexToBin(String("99999999999'h1")), std::length_error);

    // Digits are grouped from the right: 10110 splits into 1 0110 for hexadecimal 16 and into 10
    // 110 for octal 26. Leading zeros disappear, but one 0 is left, also for empty text.
    const std::tuple<const char*, const char*, const char*, const char*> renderings[] = {
        {"1010", "10", "A", "12"}, {"10110", "22", "16", "26"}, {"11111111", "255", "FF", "377"},
        {"0000", "0", "0", "0"},   {"100000000", "256", "100", "400"}, {"000111", "7", "7", "7"},
        {"", "0", "0", "0"},
    };
    for (const auto& [bits, decimal, hex, octal] : renderings) {
        EXPECT_EQ(binToDec(String(bits)), decimal) << bits;
        EXPECT_EQ(binToHex(String(bits)), hex) << bits;
        EXPECT_EQ(binToOct(String(bits)), octal) << bits;
    }
    // This is 2^70 - 1, too large for a 64-bit integer, so the decimal text cannot come from a
    // plain integer conversion.
    EXPECT_EQ(binToDec(String(std::string(70, '1'))), "1180591620717411303423");
}

// ---- Truth tables ------------------------------------------------------------

namespace {

// Sets up what the table functions read from the mapper: the LUT template's pins, the LUT width
// and the flag name pattern. Many tests pass g_api, which works because constructing the fixture's
// mapper sets it.
struct TableTest : ::testing::Test
{
    void SetUp() override
    {
        api = std::make_unique<QuildaApi>();
        api->maxLutInputs = 4;
        // The # is where getTableFlag puts the table index, so entry 5 has the flag c_LUT<5>.
        api->tableFlagTemplate = String("c_LUT<#>");
        setTemplate({"I0", "I1", "I2", "I3"});
    }
    void TearDown() override
    {
        api.reset();
        g_api = nullptr;
    }
    void setTemplate(std::initializer_list<const char*> cellPins)
    {
        // Starting from an empty record drops the earlier pins and inverted pins too, so a test
        // can switch templates halfway.
        api->lutTemplate = TemplateData();
        for (const char* pin : cellPins) {
            TemplateData::PinData p;
            p.name = String(pin);
            p.cellName = String(pin);
            p.direction = 1;
            api->lutTemplate.pins.push_back(p);
        }
    }
    // Builds an element from pairs of port name and template pin: {"a", "I0"} connects port a to
    // pin I0. The width is not set, so tests of functions that need it set it themselves.
    static CellInstance lut(std::initializer_list<std::pair<const char*, const char*>> inputs, const char* table)
    {
        CellInstance e;
        e.name = String("lut");
        for (const auto& in : inputs) {
            // The port is handed over to the list and not freed here, which is why its texts are
            // copies and not the literals themselves.
            CellPort* p = new CellPort();
            p->name = strCopy(in.first);
            p->cellName = strCopy(in.second);
            io_list_move_back(e.inputs, p);
        }
        e.table = String(table);
        return e;
    }
    std::unique_ptr<QuildaApi> api;
};

// Taking the element by value gives ftable2func a named object to work on, so tests can pass the
// result of lut() directly.
String functionOf(CellInstance element, unsigned count)
{
    return ftable2func(g_api, element, count);
}

// Takes over text that was allocated with malloc: copies it, then frees it. It is meant for
// results that are not null; null ones are compared directly.
String owned(char* text)
{
    String s(text);
    std::free(text);
    return s;
}

// Evaluates a function text of ! & | ( ) and names.
class Evaluator
{
public:
    // Text and values are both copied, so temporaries may be passed.
    Evaluator(const std::string& text, const std::map<std::string, bool>& values) : t(text), v(values) {}
    // Requires the whole text to be used up, otherwise a valid beginning such as "a" in "a b"
    // would pass. The position is not reset, so an evaluator is good for one run.
    bool run()
    {
        const bool r = orExpr();
        skip();
        if (i != t.size())
            throw std::runtime_error("trailing text in " + t);
        return r;
    }

private:
    void skip()
    {
        while (i < t.size() && t[i] == ' ')
            ++i;
    }
    // The lowest level of the grammar: | binds weaker than &, and & weaker than !. Each level
    // calls the next tighter one and leaves the position after what it has read.
    bool orExpr()
    {
        bool r = andExpr();
        for (skip(); i < t.size() && t[i] == '|'; skip()) {
            ++i;
            // The parsing call stands left of ||. The other way round, a true r would skip the
            // call and leave the operand unread. The & loop below needs the same order.
            r = andExpr() || r;
        }
        return r;
    }
    bool andExpr()
    {
        bool r = unary();
        for (skip(); i < t.size() && t[i] == '&'; skip()) {
            ++i;
            r = unary() && r;
        }
        return r;
    }
    // Reads a negation, a bracketed expression, a constant or a name. At the end of the text t[i]
    // is the terminating zero, so a missing operand gives an empty name and the lookup throws.
    bool unary()
    {
        skip();
        if (t[i] == '!') {
            ++i;
            return !unary();
        }
        if (t[i] == '(') {
            ++i;
            const bool r = orExpr();
            skip();
            if (t[i++] != ')')
                throw std::runtime_error("missing ) in " + t);
            return r;
        }
        std::string name;
        // isalnum is undefined for negative values other than EOF, hence the cast of a possibly
        // signed char.
        while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_'))
            name += t[i++];
        // Constant functions are written as a bare 0 or 1, so these are values and not port names.
        if (name == "0" || name == "1")
            return name == "1";
        // at() throws on an unknown name, so a template pin left in the text where a port name
        // belongs makes the test fail.
        return v.at(name);
    }
    std::string t;
    std::map<std::string, bool> v;
    std::size_t i = 0;
};

} // namespace

TEST(TruthTable, InputCountsAndHex)
{
    // The count is the base-2 logarithm of the length, rounded up: 5 entries need 3 inputs. Empty
    // text counts as none.
    EXPECT_EQ(str2Ninp(String(std::string(16, '0'))), 4u);
    EXPECT_EQ(str2Ninp(String("00000")), 3u);
    EXPECT_EQ(str2Ninp(String("01")), 1u);
    EXPECT_EQ(str2Ninp(String("1")), 0u);
    EXPECT_EQ(str2Ninp(String()), 0u);
    // Each group of four has its lowest bit first, and the first group gives the last digit: 1000
    // 0000 1111 0000 reads as 1, 0, F, 0 and is written 0F01. Three entries give no digit, and a
    // fifth one after a full group is dropped.
    const std::pair<const char*, const char*> hex[] = {{"0110", "6"}, {"10", "1"}, {"01", "2"}, {"011", ""},
                                                       {"1000000011110000", "0F01"}, {"01101", "6"}};
    for (const auto& [bits, expected] : hex)
        EXPECT_EQ(owned(binstr2hexstr(bits)), expected) << bits;
    // Text too short for a table gives null and not empty text, unlike the three-entry case above.
    EXPECT_EQ(binstr2hexstr("1"), nullptr);
    EXPECT_EQ(binstr2hexstr(nullptr), nullptr);
    // Long tables have room of their own.
    EXPECT_EQ(owned(binstr2hexstr(std::string(1024, '1').c_str())), std::string(256, 'F'));
}

TEST_F(TableTest, TypeNames)
{
    CellInstance e = lut({{"A", "I0"}, {"B", "I1"}}, "0110");
    // The name is made of the input count, the port names from last to first, and the table in
    // hexadecimal. Without a hexadecimal form, as for the three entries below, it ends after the
    // underscore.
    EXPECT_EQ(owned(ftable2type(e)), "cell_in2BA_6");
    e.table = String("011");
    EXPECT_EQ(owned(ftable2type(e)), "cell_in2BA_");
    // Forty names of at least 24 characters add up to more than 900, so the text must not be built
    // in a small fixed space.
    CellInstance longNames;
    for (int i = 0; i < 40; ++i) {
        CellPort* p = new CellPort();
        p->name = strCopy(("input_with_a_long_name_" + std::to_string(i)).c_str());
        io_list_move_back(longNames.inputs, p);
    }
    EXPECT_GT(owned(ftable2type(longNames)).size(), 900u);
}

TEST_F(TableTest, FunctionTexts)
{
    setTemplate({"I0", "I1"});
    api->maxLutInputs = 2;
    // The second argument is a table row, with the first pin as its highest bit: row 1 is 01, so
    // I0 is negated and I1 is not. The third is a mask of the pins to write, here both.
    EXPECT_EQ(int2ftable(g_api, 1, 3, 2), "( !I0 & I1 )");
    EXPECT_EQ(int2ftable(g_api, 2, 3, 2), "( I0 & !I1 )");
    CellInstance ab = lut({{"a", "I0"}, {"b", "I1"}}, "0110");
    // Entries 1 and 2 of the table are set, and each gives one product in row order.
    EXPECT_EQ(ftable2func(g_api, ab, 2), "( !a & b ) | ( a & !b )");
    CellInstance swapped = lut({{"b", "I0"}, {"a", "I1"}}, "1000");
    EXPECT_EQ(ftable2func(g_api, swapped, 2), "( !b & !a )");
    EXPECT_EQ(functionOf(lut({{"a", "I0"}}, "0000"), 2), "0");
    EXPECT_EQ(functionOf(lut({{"a", "I0"}}, "1111"), 2), "1");
    EXPECT_EQ(functionOf(lut({{"a", "I0"}}, ""), 2), "");
    // I1 has no port, so it drops out of each product. Rows 2 and 3 then both read ( a ), which is
    // written once.
    EXPECT_EQ(functionOf(lut({{"a", "I0"}}, "0111"), 2), "( !a ) | ( a )");
    // A port named like another template pin is exchanged, not renamed twice.
    CellInstance crossed = lut({{"I1", "I0"}, {"I0", "I1"}}, "0100");
    // Entry 1 means I0 low and I1 high. Port I1 sits on I0 and is negated, port I0 sits on I1 and
    // is not.
    EXPECT_EQ(ftable2func(g_api, crossed, 2), "( !I1 & I0 )");

    setTemplate({"A", "B", "C"});
    api->maxLutInputs = 3;
    // Mask 5 is 101, so the middle pin B is left out and only A and C of row 5 are written.
    EXPECT_EQ(int2ftable(g_api, 5, 5, 3), "( A & C )");
    EXPECT_EQ(functionOf(lut({{"x1", "A"}, {"x2", "B"}, {"x3", "C"}}, "00000001"), 3), "( x1 & x2 & x3 )");

    // A template pin missing from the element is looked up under its alias.
    api->lutPinAliases.emplace_back(String("C"), String("GCLK"));
    // No port is connected to C, so the alias GCLK is tried and finds g. Without the alias the
    // third factor would be missing.
    EXPECT_EQ(functionOf(lut({{"a", "A"}, {"b", "B"}, {"g", "GCLK"}}, "00000001"), 3), "( a & b & g )");
}

// Function texts are kept per table and pin mapping: what the cache gives,
// across changes of the LUT template, the LUT width and the aliases, is what
// building the text gives.
TEST_F(TableTest, FunctionCacheGivesTheBuiltText)
{
    // The mapper settings a cached text depends on besides the element itself.
    struct Setup
    {
        std::initializer_list<const char*> pins;
        unsigned width;
        bool alias;
    };
    // Neighbours are chosen to differ in little: the first two only in pin order, the third and
    // fourth only in width, the last two only in the alias. A cache that ignored one of these
    // would return a text built for the neighbour.
    const Setup setups[] = {{{"I0", "I1"}, 2, false}, {{"I1", "I0"}, 2, false}, {{"I0", "I1", "I2"}, 2, false},
                            {{"I0", "I1", "I2"}, 3, false}, {{"I0", "I1", "C"}, 3, false}, {{"I0", "I1", "C"}, 3, true}};
    const std::initializer_list<std::pair<const char*, const char*>> mappings[] = {
        {{"a", "I0"}, {"b", "I1"}}, {{"b", "I0"}, {"a", "I1"}}, {{"I1", "I0"}, {"I0", "I1"}},
        {{"a", "I1"}},              {{"a", "I0"}, {"b", "I1"}, {"g", "GCLK"}}};
    const char* tables[] = {"0110", "1000", "0111", "0000", "1111", "01101001", "10000001", "11101110"};
    // Changes the settings without emptying the cache; texts kept from the previous setup must
    // still be there for the test to mean anything.
    auto apply = [&](const Setup& setup) {
        setTemplate(setup.pins);
        api->maxLutInputs = setup.width;
        api->lutPinAliases.clear();
        if (setup.alias)
            api->lutPinAliases.emplace_back(String("C"), String("GCLK"));
    };
    std::vector<String> cached;
    for (const Setup& setup : setups) {
        apply(setup);
        for (const auto& mapping : mappings) {
            for (const char* table : tables) {
                CellInstance e = lut(mapping, table);
                cached.push_back(ftable2func(g_api, e, setup.width));
                EXPECT_EQ(ftable2func(g_api, e, setup.width), cached.back()) << "a second call";
            }
        }
    }
    // Shows that the cache was really filled. Otherwise the second pass would compare built texts
    // with built texts.
    EXPECT_FALSE(api->functionTexts.empty());
    std::size_t at = 0;
    // These loops must run in the same order as the first ones, since at simply counts through the
    // stored results.
    for (const Setup& setup : setups) {
        apply(setup);
        for (const auto& mapping : mappings) {
            for (const char* table : tables) {
                CellInstance e = lut(mapping, table);
                // Emptied before every call, so this text is built anew.
                api->functionTexts.clear();
                EXPECT_EQ(ftable2func(g_api, e, setup.width), cached[at++])
                    << table << " on " << setup.pins.size() << " pins, width " << setup.width;
            }
        }
    }
}

TEST_F(TableTest, RandomFunctionsEvaluateToTheirTables)
{
    // The fixed seed gives the same tables on every run, so a failure can be repeated.
    std::mt19937 random(4321);
    const char* names[] = {"a", "b", "c", "d"};
    for (int round = 0; round < 1000; ++round) {
        std::string table(16, '0');
        for (char& c : table)
            c = random() & 1 ? '1' : '0';
        CellInstance e = lut({{"a", "I0"}, {"b", "I1"}, {"c", "I2"}, {"d", "I3"}}, table.c_str());
        const std::string function = ftable2func(g_api, e, 4);
        // All 16 input combinations are tried, so the text is judged by its meaning and may be
        // written in another form.
        for (unsigned i = 0; i < 16; ++i) {
            std::map<std::string, bool> values;
            for (unsigned k = 0; k < 4; ++k)
                values[names[k]] = (i >> (3 - k)) & 1; // the first template input weighs 8
            ASSERT_EQ(Evaluator(function, values).run(), table[i] == '1') << table << " -> " << function << " at " << i;
        }
    }
}

TEST_F(TableTest, InvertingInputs)
{
    api->maxLutInputs = 2;
    CellInstance e = lut({}, "0010");
    // The width tells how many index bits take part, and lut() leaves it unset.
    e.width = 2;
    invertInputs(api.get(), e);
    // The order of the index bits is reversed, so the first input trades places with the last: row
    // 2 is 10 and becomes 01, row 1. The table flags are then set to match the new table.
    EXPECT_EQ(e.table, "0100");
    EXPECT_TRUE(e.flags.getByName(String("c_LUT<1>"))->value);
    EXPECT_FALSE(e.flags.getByName(String("c_LUT<2>"))->value);

    api->maxLutInputs = 3;
    CellInstance three = lut({}, "00000010");
    three.width = 3;
    invertInputs(api.get(), three);
    // Row 6 is 110 and moves to 011, row 3. Complementing the inputs would have given row 1, so
    // this case tells reversal from negation.
    EXPECT_EQ(three.table, "00010000");

    // Any width: six inputs reversed.
    api->maxLutInputs = 6;
    std::string table(64, '0');
    table[1] = '1';
    CellInstance six = lut({}, table.c_str());
    six.width = 6;
    invertInputs(api.get(), six);
    // Row 1 is 000001, which reversed is 100000, row 32.
    EXPECT_EQ(six.table.str().find('1'), 32u);
}

TEST_F(TableTest, InversionCompensation)
{
    // Only the first # is replaced, negative numbers keep their sign, and a pattern without #
    // comes back unchanged.
    EXPECT_EQ(getTableFlag(String("c_LUT<#>"), 5), "c_LUT<5>");
    EXPECT_EQ(getTableFlag(String("f#_#"), -2), "f-2_#");
    EXPECT_EQ(getTableFlag(String("plain"), 3), "plain");
    EXPECT_EQ(getTableFlag(String(), 3), "");

    TemplateData::PinData out;
    out.name = String("y");
    out.cellName = String("O");
    out.direction = 2;
    // The output has to be among the template's pins, because invertedPins names outputs as well
    // as inputs and y is inverted further down.
    api->lutTemplate.pins.push_back(out);
    api->lutTemplate.invertedPins = StringList{"I1"};
    CellInstance e = lut({}, "1000000000000000");
    compensateLutInversion(api.get(), e);
    // Inverting an input swaps the rows that differ in its bit, so the entry at row 0 moves to row
    // 0 + 4.
    EXPECT_EQ(e.table, "0000100000000000"); // I1 weighs 4
    EXPECT_TRUE(e.flags.getByName(String("c_LUT<4>"))->value);
    // A second call swaps the rows back. The correction must therefore be applied exactly once to
    // an element.
    compensateLutInversion(api.get(), e);
    EXPECT_EQ(e.table, "1000000000000000");

    api->lutTemplate.invertedPins = StringList{"y"};
    CellInstance inverted = lut({}, "0110");
    compensateLutInversion(api.get(), inverted);
    // An inverted output flips each entry and moves none: 0110 becomes 1001.
    EXPECT_EQ(inverted.table, "1001");

    // A library element's function is read from its logical table.
    api->lutTemplate.invertedPins = StringList{"I3"};
    CellInstance library = lut({{"a", "I0"}, {"b", "I1"}, {"c", "I2"}, {"d", "I3"}}, "0100000000000000");
    library.libItem = 1;
    // The set entry is row 1, which alone would mean d high. With I3 inverted it stands for row 0,
    // so d is negated too. The element's own table must stay as it was, or a second reading would
    // undo the correction.
    EXPECT_EQ(ftable2func(g_api, library, 4), "( !a & !b & !c & !d )");
    EXPECT_EQ(library.table, "0100000000000000");
}
