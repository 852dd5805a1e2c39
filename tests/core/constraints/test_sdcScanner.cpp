// The Tcl word scanner of constraint lines: words as Tcl splits them, kept
// as written; where a command that runs over several lines ends; quoting of
// typed texts as one word.
#include "constraints/SdcScanner.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct WordsCase {
    const char* line;
    QStringList words;
};

} // namespace

TEST(SdcScanner, splitsLinesIntoTclWords)
{
    const WordsCase cases[] = {
        {"create_clock -name clk -period 10 -waveform {0 5} [get_ports clk]",
         {"create_clock", "-name", "clk", "-period", "10", "-waveform", "{0 5}", "[get_ports clk]"}},
        {"set_input_delay 2 -clock clk [get_ports {din[0]}]",
         {"set_input_delay", "2", "-clock", "clk", "[get_ports {din[0]}]"}},
        {"x [get_pins [get_cells u1]/a] {a {b c} d} x[0]", {"x", "[get_pins [get_cells u1]/a]", "{a {b c} d}", "x[0]"}},
        {"a [get_ports \"q[3] q[4]\"] \"b c\"", {"a", "[get_ports \"q[3] q[4]\"]", "\"b c\""}},
        {"a\\ b\tc  { 0.000 10.000 }", {"a\\ b", "c", "{ 0.000 10.000 }"}},
        {"a {x\\}y} [b \\] c]", {"a", "{x\\}y}", "[b \\] c]"}},
        {"   ", {}},
        {"", {}},
    };
    for (const WordsCase& c : cases)
        EXPECT_EQ(SdcScanner::split(QString::fromUtf8(c.line)), c.words) << c.line;
}

TEST(SdcScanner, tellsWhereACommandEnds)
{
    SdcScanner scanner;
    // A backslash at the end of a line joins the next line between words.
    scanner.feedLine(QStringLiteral("set_input_delay -clock clk \\"));
    EXPECT_FALSE(scanner.complete());
    scanner.feedLine(QStringLiteral("    -max 2 [get_ports {a[3]}]"));
    EXPECT_TRUE(scanner.complete());
    EXPECT_FALSE(scanner.irregular());
    EXPECT_EQ(scanner.words(), QStringList({"set_input_delay", "-clock", "clk", "-max", "2", "[get_ports {a[3]}]"}));

    // A group left open runs on, and its word then holds a line break.
    scanner.reset();
    scanner.feedLine(QStringLiteral("if {$x} {"));
    EXPECT_FALSE(scanner.complete());
    scanner.feedLine(QStringLiteral("  create_clock -period 10 [get_ports {c}]"));
    EXPECT_FALSE(scanner.complete());
    scanner.feedLine(QStringLiteral("}"));
    EXPECT_TRUE(scanner.complete());
    EXPECT_TRUE(scanner.irregular());
    EXPECT_EQ(scanner.words().size(), 3);

    // A bracket group across lines, with a brace inside it.
    scanner.reset();
    scanner.feedLine(QStringLiteral("set_false_path -from [list a {b]} \\"));
    EXPECT_FALSE(scanner.complete());
    scanner.feedLine(QStringLiteral("  c]"));
    EXPECT_TRUE(scanner.complete());
    EXPECT_TRUE(scanner.irregular());

    // A comment runs on over a backslash; braces in it do not count.
    scanner.reset();
    scanner.feedLine(QStringLiteral("# note { \\"));
    EXPECT_FALSE(scanner.complete());
    scanner.feedLine(QStringLiteral("more"));
    EXPECT_TRUE(scanner.complete());
    EXPECT_TRUE(scanner.comment());
    EXPECT_TRUE(scanner.words().isEmpty());
}

TEST(SdcScanner, marksLinesThatAreMoreThanOneCommand)
{
    const char* irregular[] = {
        "create_clock -period 10 clk; set a 1",
        "create_clock -period 10 clk ;# note",
        "a {b}c",
        "a \"b\"c",
        // A CR in a word, escaped or braced.
        "set_false_path -from [get_ports a]\\\r ",
        "set_false_path -from {a\rb}",
    };
    for (const char* line : irregular) {
        SdcScanner scanner;
        scanner.feedLine(QString::fromUtf8(line));
        EXPECT_TRUE(scanner.complete()) << line;
        EXPECT_TRUE(scanner.irregular()) << line;
    }
    SdcScanner plain;
    plain.feedLine(QStringLiteral("  # create_clock -period 10"));
    EXPECT_TRUE(plain.comment());
    EXPECT_FALSE(plain.irregular());
}

TEST(SdcScanner, quotesTypedTextAsOneWord)
{
    const QPair<QString, QString> cases[] = {
        {"clk", "clk"},
        {"[get_ports {d[0]}]", "[get_ports {d[0]}]"},
        {"{a b}", "{a b}"},
        {"my clk", "{my clk}"},
        {"", "{}"},
        {"a;b", "{a;b}"},
        {"{a}b", "{{a}b}"},
        {"a}b", "a}b"},
        {"{x", "\\{x"},
        {"#x", "{#x}"},
        {"x\\", "x\\\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdcScanner::quoted(c.first), c.second) << c.first.toStdString();
        // Tcl reads the quoted text back as exactly one word.
        EXPECT_EQ(SdcScanner::split(QStringLiteral("cmd ") + c.second).size(), 2) << c.second.toStdString();
    }
}
