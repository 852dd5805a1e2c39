// The nesting check of Tcl texts: which constructs nest as Tcl's parser
// recurses on them (a brace two levels), with Tcl's own rules for escapes,
// braces, quotes and comments; the line named; texts given in pieces; files
// to ^Z; the texts of `subst` and of expressions, which hold no comments.
#include "tcltext/TclNesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tcltext {

// Every byte through the state machine, none taken in runs.
struct TclNestingByBytes {
    static int tooDeepLine(const std::string& text, TclNesting::Text kind, int limit)
    {
        TclNesting nesting(kind, limit);
        for (std::size_t i = 0; i < text.size() && !nesting.ended && !nesting.deepLine; ++i)
            nesting.step(static_cast<unsigned char>(text[i]));
        return nesting.tooDeepLine();
    }
};

} // namespace tcltext

namespace {

using tcltext::TclNesting;

int tooDeepLine(const std::string& text, int limit, TclNesting::Text kind = TclNesting::Text::Script)
{
    return tcltext::tclTooDeepLine(text.data(), text.size(), limit, kind);
}

// How deep a text nests: the smallest limit it stays within.
int depthOf(const std::string& text, TclNesting::Text kind = TclNesting::Text::Script)
{
    int limit = 0;
    while (tooDeepLine(text, limit, kind) > 0)
        ++limit;
    return limit;
}

TEST(TclNesting, CountsWhatTclsParserRecursesOn)
{
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {"set x 1\nputs $x\n", 0},
        {"set x [a [b [c]]]", 3},
        {"set x [a][b][c]", 1},
        {"set x \\[\\[\\[", 0},
        // A quote does not end a bracket's command before its own end.
        {"set x [a \"[b \"[c]\"]\"]", 3},
        {"set x [a \"]\" [b \"]\" [c]]]", 3},
        // Nor does a "]" in braces (two levels each); a quote in the middle
        // of a word is text.
        {"set x [a {]} [b {]} [c]]]", 4},
        {"set x [puts a\"]\"[[x]]]", 2},
        {"set x {{{x}}}", 6},
        // A braced text is parsed again when it runs: its brackets count.
        {"proc p {} {[[[x]]]}", 5},
        {"set x {a{b}[[[x]]]}", 5},
        {"set x {\\{[[x]]}", 4},
        {"set x $a($a($a(1)))", 3},
        {"set x $::($::(1))", 2},
        // Names in braces and a lone colon hold no index.
        {"set x ${a[[[(} $a:([[x]])", 2},
        {"set x {*}{a}{b}", 2},
        // Comments outside braces are never parsed; inside they may be.
        {"# [[[[\nset x 1", 0},
        {"set x 1; # [[[[", 0},
        {"set x [# ]]]\nlist [[[x]]]]", 4},
        {"proc p {} {\n# [[[[\n}", 6},
        {"set x #[[a]]", 2},
        // A quoted word may be a script compiled inline: its braces count,
        // though they do not end it; its escaped ones do not.
        {"if 1 \"if 1 {if 1 {x}}\"", 4},
        {"proc p {} {if 1 \"if 1 {if 1 {x}}\"}", 6},
        {"set x \"{a} {b} {c}\"", 2},
        {"set x \"\\{\\{\\{\"", 0},
        {"set x \"}}}\"; set y [[x]]", 2},
        {"set x \"[a \"{{}}\"]\"", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(depthOf(c.text), c.depth) << c.text;
}

TEST(TclNesting, NamesTheLineWhereTheNestingGoesTooDeep)
{
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"set a 1\nset b [[[x]]]\n", 2},
        {"set x [a\n[b\n[c]]]", 3},
        {"a\r\nb\r\n[[[x]]]", 3},
        {"a\rb\r[[[x]]]", 3},
        {"set a \\\n[[[x]]]", 2},
        {"set a \\\r\n[[[x]]]", 2},
        {"set x {\n}\nset y \"\n[[\n[x]]]\"", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tooDeepLine(c.text, 2), c.line) << c.text;
}

TEST(TclNesting, TextInPiecesScansAsWhole)
{
    const std::string texts[] = {
        "set a \\\r\n[[[x]]]",
        "set x \"\\[\" [a {\\}} [b]]\r\n[c [d [e]]]",
        "set x ${a}($b(\r\n[[[x]]]))",
        "proc p {} {{*}{[[[x]]]}}",
    };
    for (const std::string& text : texts) {
        TclNesting whole(TclNesting::Text::Script, 2);
        whole.scan(text.data(), text.size());
        TclNesting bytes(TclNesting::Text::Script, 2);
        for (char c : text)
            bytes.scan(&c, 1);
        EXPECT_GT(whole.tooDeepLine(), 0) << text;
        EXPECT_EQ(bytes.tooDeepLine(), whole.tooDeepLine()) << text;
    }
}

TEST(TclNesting, FileEndsAtControlZ)
{
    const std::string text = "set x 1\n\x1a[[[[x]]]]";
    EXPECT_EQ(tooDeepLine(text, 2), 2);
    TclNesting file(TclNesting::Text::File, 2);
    EXPECT_FALSE(file.scan(text.data(), text.size()));
    EXPECT_EQ(file.tooDeepLine(), 0);
}

TEST(TclNesting, SubstitutionsAndExpressionsHoldNoComments)
{
    // `subst` and `expr` parse the brackets a script's comment would hide.
    const std::string texts[] = {"# [[[x]]]", "a;#[[[x]]]", "a\n  # [[[x]]]"};
    for (const std::string& text : texts) {
        EXPECT_EQ(depthOf(text), 0) << text;
        EXPECT_EQ(depthOf(text, TclNesting::Text::Substitution), 3) << text;
    }
    EXPECT_EQ(depthOf("1 + [a [b]] * $x([c])", TclNesting::Text::Substitution), 2);
}

// Runs of letters and blanks are taken at once, and a text with too few
// opening brackets, braces and parentheses is not scanned at all: neither
// may change the line found, for any text, any limit, whole or in pieces.
TEST(TclNesting, QuickPathsAgreeWithTheByteScan)
{
    // Every byte that means something to the scan, beside letters, blanks
    // and UTF-8, more often than the rest.
    const std::string special = std::string("[]{}()\"$\\#;\n\r\x1a*:: \t\v\fa_9(~") + '\0' + "\xc3\xa9";
    std::mt19937 random(20261226);
    const TclNesting::Text kinds[] = {TclNesting::Text::Script, TclNesting::Text::File,
                                      TclNesting::Text::Substitution};
    int found = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = random() % 4 ? special[random() % special.size()] : char(random() % 256);
        for (const TclNesting::Text kind : kinds) {
            for (int limit = 0; limit <= 6; ++limit) {
                const int expected = tcltext::TclNestingByBytes::tooDeepLine(text, kind, limit);
                found += expected > 0;
                TclNesting whole(kind, limit);
                whole.scan(text.data(), text.size());
                TclNesting pieces(kind, limit);
                for (std::size_t at = 0; at < text.size();) {
                    const std::size_t size = std::min<std::size_t>(1 + random() % 5, text.size() - at);
                    pieces.scan(text.data() + at, size);
                    at += size;
                }
                const int quick = tcltext::tclTooDeepLine(text.data(), text.size(), limit, kind);
                if (whole.tooDeepLine() != expected || pieces.tooDeepLine() != expected || quick != expected)
                    FAIL() << "limit " << limit << ", kind " << int(kind) << ": " << testing::PrintToString(text)
                           << " " << expected << " " << whole.tooDeepLine() << " " << pieces.tooDeepLine() << " "
                           << quick;
            }
        }
    }
    // The texts went past the limits often enough to tell.
    EXPECT_GT(found, 5000);
}

} // namespace
