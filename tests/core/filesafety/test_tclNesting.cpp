// The nesting check of Tcl texts: which constructs nest as Tcl's parser
// recurses on them, with Tcl's own rules for escapes, braces, quotes and
// comments; the line named; texts given in pieces; files.
#include "filesafety/TclNesting.h"

#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>

namespace {

using filesafety::TclNesting;
using filesafety::tclFileTooDeepLine;

int tooDeepLine(const std::string& text, int limit)
{
    return filesafety::tclTooDeepLine(text.data(), text.size(), limit);
}

// How deep a text nests: the smallest limit it stays within.
int depthOf(const std::string& text)
{
    int limit = 0;
    while (tooDeepLine(text, limit) > 0)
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
        // Nor does a "]" in braces; a quote in the middle of a word is text.
        {"set x [a {]} [b {]} [c]]]", 3},
        {"set x [puts a\"]\"[[x]]]", 2},
        {"set x {{{x}}}", 3},
        // A braced text is parsed again when it runs: its brackets count.
        {"proc p {} {[[[x]]]}", 4},
        {"set x {a{b}[[[x]]]}", 4},
        {"set x {\\{[[x]]}", 3},
        {"set x $a($a($a(1)))", 3},
        {"set x $::($::(1))", 2},
        // Names in braces and a lone colon hold no index.
        {"set x ${a[[[(} $a:([[x]])", 2},
        {"set x {*}{a}{b}", 1},
        // Comments outside braces are never parsed; inside they may be.
        {"# [[[[\nset x 1", 0},
        {"set x 1; # [[[[", 0},
        {"set x [# ]]]\nlist [[[x]]]]", 4},
        {"proc p {} {\n# [[[[\n}", 5},
        {"set x #[[a]]", 2},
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

TEST(TclNesting, ReadsRegularFilesOnly)
{
    const stoppedsave::TempFolder temp;
    ASSERT_FALSE(temp.path.empty());
    const std::string folder = temp.path;
    const std::string deep = folder + "/deep.tcl";
    const std::string shallow = folder + "/shallow.tcl";
    const std::string fifo = folder + "/fifo.tcl";
    std::FILE* f = std::fopen(deep.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Past one read's block, on line 3.
    std::fputs(("set a 1\n" + std::string(70000, ' ') + "\nset b " + std::string(25000, '[') + "x").c_str(), f);
    std::fclose(f);
    f = std::fopen(shallow.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(("set b " + std::string(900, '[') + "x" + std::string(900, ']') + "\n").c_str(), f);
    std::fclose(f);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(tclFileTooDeepLine(deep.c_str()), 3);
    EXPECT_EQ(tclFileTooDeepLine(shallow.c_str()), 0);
    // A FIFO is not waited on.
    EXPECT_EQ(tclFileTooDeepLine(fifo.c_str()), -1);
    EXPECT_EQ(tclFileTooDeepLine(folder.c_str()), -1);
    EXPECT_EQ(tclFileTooDeepLine((folder + "/missing.tcl").c_str()), -1);
}

} // namespace
