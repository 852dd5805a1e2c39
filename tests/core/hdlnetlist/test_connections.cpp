// Connection lists of Verilog instantiations: one row per connection text
// with the exact pairs or the exact message. A message ends the evaluation
// with an empty list.
#include "QtPrinters.h"

#include "NetlistFixture.h"

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Takes port bits and nets in turn: {"b", "GND", "q", "w"} becomes (b, GND) and (q, w). The count
// must be even, since the loop steps by two and reads the element after the current one.
Pairs pairs(std::initializer_list<const char*> flat)
{
    Pairs result;
    for (auto it = flat.begin(); it != flat.end(); it += 2)
        result.append({QString::fromUtf8(*it), QString::fromUtf8(*(it + 1))});
    return result;
}

// A row with a message can still expect pairs: type 1 messages leave the other connections in
// place, while the type 2 rows expect an empty list.
struct Case {
    const char* text;
    Pairs expected;
    const char* message; // "<type> <text after the location>", or empty
};

// Each connection text of `cases` evaluated for an instance u1 of `sub` in
// `top`: the exact pairs, and the one message or none.
void expectConnections(HdlCircuitReader& reader, NetlistModule* sub, NetlistModule* top,
                       std::initializer_list<Case> cases)
{
    // The location that the reader puts before its text. It is fixed to file m.v, module top and
    // instance u1, so the rows can leave it out.
    const QString at = QStringLiteral("m.v: Module 'top': Instance 'u1': ");
    for (const Case& c : cases) {
        // The reader's log grows from row to row; only the entries past this mark belong to the
        // current text.
        const int before = reader.log.entries.size();
        EXPECT_EQ(reader.evaluateConnections(QString::fromUtf8(c.text), QStringLiteral("u1"), sub, top), c.expected)
            << c.text;
        const QList<LogMessage> added = reader.log.entries.mid(before);
        if (*c.message) {
            // A failed ASSERT leaves this helper, so the remaining rows are not run; it also
            // guards the first() below against an empty list.
            ASSERT_EQ(added.size(), 1) << c.text;
            // The location goes in after the type digit and its blank: "2 Can't find port 'c'." is
            // compared as "2 m.v: Module 'top': Instance 'u1': Can't find port 'c'."
            EXPECT_EQ(QStringLiteral("%1 %2").arg(added.first().type).arg(added.first().text),
                      QString::fromUtf8(c.message).left(2) + at + QString::fromUtf8(c.message).mid(2))
                << c.text;
        } else {
            EXPECT_TRUE(added.isEmpty()) << c.text;
        }
    }
}

} // namespace

TEST_F(NetlistTest, ConnectionLists)
{
    // Port e has a range over the undeclared N, so its size cannot be worked out. Naming it is an
    // error, yet it adds nothing to the positional total: a, b and q make the 6 bits that the last
    // row reports.
    auto reader = readVerilog("module sub (a, b, q, e); input [3:0] a; input b; output q; input [N-1:0] e; endmodule\n"
                              "module empty; endmodule\n"
                              "module top; wire [3:0] x, y; wire w; endmodule\n");
    NetlistModule* sub = reader->findModuleByName(QStringLiteral("sub"));
    NetlistModule* empty = reader->findModuleByName(QStringLiteral("empty"));
    NetlistModule* top = reader->findModuleByName(QStringLiteral("top"));
    ASSERT_TRUE(sub && empty && top);
    // Bits pair from the left, highest first: {x[1:0], y[1:0]} puts x[1] on a[3] and y[0] on a[0],
    // and {2{x[1:0]}} repeats x[1], x[0]. Constant bits become VDD for 1 and GND for 0, x or z.
    // Ports left out of a named list draw no message, whereas an explicit empty .a() does. x[7]
    // fails because x ends at bit 3.
    expectConnections(*reader, sub, top, {
        {"(.a(x[3:0]), .b(1'b0))", pairs({"a[3]", "x[3]", "a[2]", "x[2]", "a[1]", "x[1]", "a[0]", "x[0]", "b", "GND"}), ""},
        {"(x[3:0], w, w)", pairs({"a[3]", "x[3]", "a[2]", "x[2]", "a[1]", "x[1]", "a[0]", "x[0]", "b", "w", "q", "w"}), ""},
        {"(.b(1'b1))", pairs({"b", "VDD"}), ""},
        {"(.b(0))", pairs({"b", "GND"}), ""},
        {"(.b(1'hz))", pairs({"b", "GND"}), ""},
        {"(.b(1'bz))", pairs({"b", "GND"}), ""},
        {"(.b(1'bx))", pairs({"b", "GND"}), ""},
        {"(.a(4'b0011))", pairs({"a[3]", "GND", "a[2]", "GND", "a[1]", "VDD", "a[0]", "VDD"}), ""},
        {"(.a[0](w))", pairs({"a[0]", "w"}), ""},
        {"(.a({x[1:0], y[1:0]}))", pairs({"a[3]", "x[1]", "a[2]", "x[0]", "a[1]", "y[1]", "a[0]", "y[0]"}), ""},
        {"(.a({2{x[1:0]}}))", pairs({"a[3]", "x[1]", "a[2]", "x[0]", "a[1]", "x[1]", "a[0]", "x[0]"}), ""},
        {"(.a({ \\x [3], x[2], w, 1'b1 }))", pairs({"a[3]", "x[3]", "a[2]", "x[2]", "a[1]", "w", "a[0]", "VDD"}), ""},
        {"(.a(), .b(w))", pairs({"b", "w"}), "1 The module port 'a' has no connections."},
        {"()", {}, "1 The module has no connections."},
        {"(.b(4'b0011))", {}, "2 The size of port 'b'(1) doesn't match the size of signal '4'b0011'(4)."},
        {"(.a(x[1:0]))", {}, "2 The size of port 'a'(4) doesn't match the size of signal 'x[1:0]'(2)."},
        {"(.b(1.5))", {}, "2 Can't convert '1.5' to signals array."},
        {"(.b(~w))", {}, "2 Can't convert '~w' to signals array."},
        {"(x[3:0], 1'b0, w)", {}, "2 Can't convert '1'b0' to signals array."},
        {"(.b(2000000000'd0))", {}, "2 Can't convert '2000000000'd0' to signals array. Only single-bit values can be used."},
        {"(.q(1'b0))", {}, "2 Constant value ('1'b0') cannot be assigned to output port ('q')."},
        {"(.a(x[7]))", {}, "2 Incorrect size of signal 'x'."},
        {"(.e(w))", {}, "2 Incorrect size of port 'e'."},
        {"(.c(x))", {}, "2 Can't find port 'c'."},
        {"(.a(z))", {}, "2 Can't find signal 'z'."},
        {"(.a(x), w)", {}, "2 Mixed connection types"},
        {"(x[3:0])", {}, "2 The size of ports (6) doesn't match the size of signal (4)."},
    });
    // A module without ports may have an empty list: the same "()" that draws a message for sub
    // must add none here.
    const int before = reader->log.entries.size();
    EXPECT_TRUE(reader->evaluateConnections(QStringLiteral("()"), QStringLiteral("u2"), empty, top).isEmpty());
    EXPECT_EQ(reader->log.entries.size(), before);
}

// Parameters and localparams of the parent connect as constant bits, like
// literals: sized by their range or literal, an unsized one (and an unsized
// literal) as wide as the port it alone connects (32 bits in a
// concatenation, as Verilog sizes it).
TEST_F(NetlistTest, ParameterConstantsConnect)
{
    // The declarations cover the ways a constant gets its width: P has none, ON takes it from its
    // literal, M, N and H from their ranges. H starts at bit 4 to test indexing, and BAD has a
    // value the reader cannot turn into bits.
    auto reader = readVerilog("module sub (a, b, q); input [3:0] a; input b; output q; endmodule\n"
                              "module top; parameter P = 5; localparam ON = 1'b1; localparam [3:0] M = 4'b1010;\n"
                              " localparam [3:0] N = 3; localparam [7:4] H = 4'hC; parameter BAD = $bits(x);\n"
                              " wire [3:0] x; wire w; endmodule\n");
    NetlistModule* sub = reader->findModuleByName(QStringLiteral("sub"));
    NetlistModule* top = reader->findModuleByName(QStringLiteral("top"));
    ASSERT_TRUE(sub && top);
    // N = 3 fills its four bits as 0011, and P = 5 takes the width of port a as 0101, also when
    // connected by position. H[5] is the second lowest bit of 1100, as the range starts at 4,
    // hence GND. In {P, x} the unsized P counts 32 bits and x four, which gives the 36 in the
    // message. BAD and M[9] are known names without usable bits and fail to convert, whereas the
    // undeclared OFF is reported as a missing signal.
    expectConnections(*reader, sub, top, {
        {"(.b(ON))", pairs({"b", "VDD"}), ""},
        {"(.a(M))", pairs({"a[3]", "VDD", "a[2]", "GND", "a[1]", "VDD", "a[0]", "GND"}), ""},
        {"(.a(N))", pairs({"a[3]", "GND", "a[2]", "GND", "a[1]", "VDD", "a[0]", "VDD"}), ""},
        {"(.a(P))", pairs({"a[3]", "GND", "a[2]", "VDD", "a[1]", "GND", "a[0]", "VDD"}), ""},
        {"(.a(H))", pairs({"a[3]", "VDD", "a[2]", "VDD", "a[1]", "GND", "a[0]", "GND"}), ""},
        {"(.a(5))", pairs({"a[3]", "GND", "a[2]", "VDD", "a[1]", "GND", "a[0]", "VDD"}), ""},
        {"(.a(0))", pairs({"a[3]", "GND", "a[2]", "GND", "a[1]", "GND", "a[0]", "GND"}), ""},
        {"(.b(M[3]), .a({M[1:0], x[1:0]}))",
         pairs({"b", "VDD", "a[3]", "VDD", "a[2]", "GND", "a[1]", "x[1]", "a[0]", "x[0]"}), ""},
        {"(.b(H[5]))", pairs({"b", "GND"}), ""},
        {"(M, ON, w)", pairs({"a[3]", "VDD", "a[2]", "GND", "a[1]", "VDD", "a[0]", "GND", "b", "VDD", "q", "w"}), ""},
        {"(P, ON, w)", pairs({"a[3]", "GND", "a[2]", "VDD", "a[1]", "GND", "a[0]", "VDD", "b", "VDD", "q", "w"}), ""},
        {"(.a({P, x}))", {}, "2 The size of port 'a'(4) doesn't match the size of signal 'P, x'(36)."},
        {"(.q(ON))", {}, "2 Constant value ('ON') cannot be assigned to output port ('q')."},
        {"(.b(BAD))", {}, "2 Can't convert 'BAD' to signals array."},
        {"(.b(M[9]))", {}, "2 Can't convert 'M[9]' to signals array."},
        {"(.b(OFF))", {}, "2 Can't find signal 'OFF'."},
    });
}
