// Netlist tokens: classification, binary forms, supply nets, tokens and
// bit selects. Expected values are worked out by hand from the Verilog
// number rules.
#include "QtPrinters.h"

#include "hdlnetlist/NetlistValue.h"

#include <gtest/gtest.h>

// Checks how a piece of netlist text becomes a value, and how that value turns into supply nets,
// without reading any file. A token is first classified; an integer then gets its binary form,
// width and value, and constantNets builds one net per bit from it. The remaining tests cover the
// text side: splitting into tokens, taking bit selects apart, and rewriting literals in an
// expression as plain decimals.
TEST(NetlistValue, ClassifiesTokens)
{
    struct Case {
        const char* token;
        int kind;
    };
    // The digits x and z after a base still make an integer, while a bare x is a name. A real
    // needs its decimal point, so 1e5 is not one. A lone quotation mark already counts as a
    // string, and blanks around or inside a based literal do not matter.
    const Case cases[] = {
        {"12", NetlistValue::Integer},      {"-3", NetlistValue::Integer},     {"4'b1010", NetlistValue::Integer},
        {"8'shFF", NetlistValue::Integer},  {"1'h0", NetlistValue::Integer},   {"1'bx", NetlistValue::Integer},
        {"1'bz", NetlistValue::Integer},    {"4'bx1", NetlistValue::Integer},  {"8'HFF", NetlistValue::Integer},
        {"1.5", NetlistValue::Real},        {"2.0e+3", NetlistValue::Real},    {"x", NetlistValue::Name},
        {"x[3:0]", NetlistValue::Name},     {"\\bus[0]", NetlistValue::Name},  {"N-1", NetlistValue::Name},
        {"1e5", NetlistValue::Name},        {"\"word\"", NetlistValue::String}, {"\"", NetlistValue::String},
        {"(", NetlistValue::Unknown},       {"{", NetlistValue::Unknown},      {"'", NetlistValue::Unknown},
        {" 4'b 10 ", NetlistValue::Integer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetlistValue(QString::fromUtf8(c.token)).kind, c.kind) << c.token;
}

TEST(NetlistValue, BinaryFormsWidthsAndValues)
{
    struct Case {
        const char* token;
        const char* binary;
        qint64 width;
        qint64 value;
    };
    // A size pads with zeros or cuts from the left: 4'b110011 keeps 0011, which is 3, and 1'd2 is
    // binary 10 cut to 0. Without size or base the width is -1 and the binary form uses as few
    // bits as the number needs, 4 for 12. 'b101 takes its width from its three digits. A minus
    // before a size goes into the width, and the digits are then not padded.
    const Case cases[] = {
        {"4'hA", "4'b1010", 4, 10},          {"1'h1", "1'b1", 1, 1},
        {"8'h3", "8'b00000011", 8, 3},       {"4'b110011", "4'b0011", 4, 3},
        {"3'd5", "3'b101", 3, 5},            {"1'd2", "1'b0", 1, 0},
        {"12", "4'b1100", -1, 12},           {"0", "1'b0", -1, 0},
        {"6'o17", "6'b001111", 6, 15},       {"8'hF_F", "8'b11111111", 8, 255},
        {"2'd7", "2'b11", 2, 3},             {"-5", "0'b", -1, -5},
        {"-4'b1", "-4'b1", -4, 1},           {"4'hx", "4'b0000", 4, 0},
        // "_" only separates digits.
        {"8'b1010_1010", "8'b10101010", 8, 170}, {"1_000", "10'b1111101000", -1, 1000},
        {"4'b1x0z", "4'b1x0z", 4, 0},        {"'b101", "3'b101", 3, 5},
        {"8'sd5", "8'b00000101", 8, 5},      {"-4'd3", "-4'b11", -4, 3},
    };
    for (const Case& c : cases) {
        const NetlistValue v(QString::fromUtf8(c.token));
        EXPECT_EQ(v.binary, QString::fromUtf8(c.binary)) << c.token;
        EXPECT_EQ(v.width, c.width) << c.token;
        EXPECT_EQ(v.value, c.value) << c.token;
    }
    // Wider than the 64 bits of the value field, so the padding has to come from the digits and
    // not from a machine integer.
    const NetlistValue wide(QStringLiteral("70'd1"));
    EXPECT_EQ(wide.binary, QStringLiteral("70'b") + QString(69, QLatin1Char('0')) + QLatin1Char('1'));
    EXPECT_DOUBLE_EQ(NetlistValue(QStringLiteral("2.0e+3")).realValue, 2000.0);
}

TEST(NetlistValue, OversizedLiteralsBuildNothing)
{
    // Two billion bits would need gigabytes of text if the binary form were built. The last size
    // does not even fit in 64 bits, and its width must still end up above the limit instead of
    // wrapping round. The token stays an integer, with an empty binary form and no nets.
    for (const char* token : {"2000000000'd0", "2000000000'h0", "99999999999999999999'b1"}) {
        const NetlistValue v(QString::fromUtf8(token));
        EXPECT_EQ(v.kind, NetlistValue::Integer) << token;
        EXPECT_TRUE(v.binary.isEmpty()) << token;
        EXPECT_GT(v.width, NetlistValue::maxConstantBits) << token;
        EXPECT_TRUE(constantNets(v).isEmpty()) << token;
    }
}

TEST(NetlistValue, SupplyNets)
{
    const QString gnd = QStringLiteral("GND"), vdd = QStringLiteral("VDD");
    EXPECT_EQ(constantNets(NetlistValue(QStringLiteral("1'b0"))), QStringList{gnd});
    EXPECT_EQ(constantNets(NetlistValue(QStringLiteral("1'h1"))), QStringList{vdd});
    EXPECT_EQ(constantNets(NetlistValue(QStringLiteral("1"))), QStringList{vdd});
    EXPECT_EQ(constantNets(NetlistValue(QStringLiteral("5"))), (QStringList{vdd, gnd, vdd}));
    // Nets run from the most significant bit down. This case shows it, as 5 is 101 and reads the
    // same both ways. x and z bits are tied to ground.
    EXPECT_EQ(constantNets(NetlistValue(QStringLiteral("3'b1xz"))), (QStringList{vdd, gnd, gnd}));
    EXPECT_TRUE(constantNets(NetlistValue(QStringLiteral("1.0"))).isEmpty());
    EXPECT_TRUE(constantNets(NetlistValue(QStringLiteral("x"))).isEmpty());
}

TEST(NetlistValue, TokensAndSelections)
{
    // Every bracket, dot, comma and colon is a token of its own, but 8'hFF is a single one, which
    // gives 18.
    EXPECT_EQ(tokenize(QStringLiteral("(.A(x[3:0]), .B(8'hFF))")).size(), 18);
    QString dropped;
    // Operators are left out of the list and gathered in the second argument, so a caller can tell
    // an expression from a plain list of names.
    EXPECT_EQ(tokenize(QStringLiteral("a + b"), &dropped), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(dropped, QStringLiteral("+"));
    // An escaped name runs up to the next blank, so its brackets are part of the name and not a
    // bit select.
    EXPECT_EQ(tokenize(QStringLiteral("\\a[0] ")), QStringList{QStringLiteral("\\a[0]")});
    EXPECT_EQ(tokenize(QStringLiteral("ab\\c,d e")), (QStringList{QStringLiteral("\\c,d"), QStringLiteral("e")}));
    EXPECT_EQ(tokenizeWithOperators(QStringLiteral("~x")), (QStringList{QStringLiteral("~"), QStringLiteral("x")}));

    struct Case {
        const char* text;
        const char* name;
        QVector<QPair<int, int>> ranges;
    };
    // A single index becomes a range with equal ends, 1 giving {1, 1}. A bound that is not a
    // number, such as N-1, leaves no range at all, so an empty list does not prove that the text
    // had no select. A blank ends the escaped name, and the [2] after it is a select.
    const Case cases[] = {
        {"a[3:0]", "a", {{3, 0}}},
        {"a[1][3:0]", "a", {{1, 1}, {3, 0}}},
        {"a", "a", {}},
        {"a[N-1:0]", "a", {}},
        {"a:b:c", "c", {}},
        {"a[3", "a", {{3, 3}}},
        {"\\bus [2]", "\\bus", {{2, 2}}},
    };
    for (const Case& c : cases) {
        const SignalSelection s = parseSelection(QString::fromUtf8(c.text));
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(s.ranges, c.ranges) << c.text;
    }
    EXPECT_TRUE(isIdentifier(QStringLiteral("\\a.b")));
    // A name followed by a select still passes as an identifier.
    EXPECT_TRUE(isIdentifier(QStringLiteral("x[3:0]")));
    EXPECT_FALSE(isIdentifier(QStringLiteral("3x")));
    EXPECT_FALSE(isIdentifier(QString()));
    EXPECT_TRUE(isNumberToken(QStringLiteral("-1")));
    EXPECT_FALSE(isNumberToken(QStringLiteral("x1")));
}

TEST(NetlistValue, LiteralsBecomePlainDecimals)
{
    struct Case {
        const char* expression;
        const char* plain; // nullptr: refused
    };
    // Only literals are rewritten; names, operators, blanks and calls stay as written. The size
    // still cuts, so 3'b1111 gives 7, and 010 is decimal 10, not octal. The quotes of '1' do not
    // start a based literal. Refused are x and z digits, numbers beyond 64 bits, reals, and digits
    // outside the base, such as G in base 16.
    const Case cases[] = {
        {"4'd8-1", "8-1"},          {"'hFF", "255"},          {"8'b1010_1010", "170"},
        {"1_000", "1000"},          {"010+1", "10+1"},        {"16#FF# - 1", "255 - 1"},
        {"2#101#*2", "5*2"},        {"4'sd3", "3"},           {"3'b1111", "7"},
        {"W-1", "W-1"},             {"2**N_1", "2**N_1"},     {"$clog2(8)", "$clog2(8)"},
        {"\\a.b +1", "\\a.b +1"},   {"'1'", "'1'"},           {"(W+1)/2", "(W+1)/2"},
        {"4'bx1", nullptr},         {"8'hz0", nullptr},       {"99999999999999999999", nullptr},
        {"1.5", nullptr},           {"16#FG#", nullptr},
    };
    for (const Case& c : cases) {
        QString plain;
        const bool ok = decimalLiterals(QString::fromUtf8(c.expression), &plain);
        EXPECT_EQ(ok, c.plain != nullptr) << c.expression;
        // The output text is compared only on success; after a refusal its content is left open.
        if (ok && c.plain)
            EXPECT_EQ(plain, QString::fromUtf8(c.plain)) << c.expression;
    }
}
