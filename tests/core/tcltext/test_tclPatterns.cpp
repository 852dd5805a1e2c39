// The reading of patterns before Tcl compiles or matches them: a regular
// expression's groups as Tcl's own compiler counts them (`regexp -about`
// is the oracle) in every syntax, its size and weighty items by hand, the
// refusals of patterns too deep, too many or too costly, and the braces,
// separators and expansions of glob patterns.
#include "tcltext/TclPatterns.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <string>

namespace {

using tcltext::RegexpShape;

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(TclPatterns, ReadsTheGroupsAsTclsCompilerDoes)
{
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    const struct {
        const char* pattern;
        bool expanded;
        int depth;
    } cases[] = {
        {"a(b)c", false, 1},
        {"(a(b)(c))", false, 2},
        {"(?:a)(?=b)(?!c)(d)", false, 1},
        {"\\(a\\)(b)", false, 1},
        {"[(](a)[)]", false, 1},
        {"[]()](a)", false, 1},
        {"[^]()](a)", false, 1},
        {"[[:alpha:](](a)", false, 1},
        {"[[.(.]](a)", false, 1},
        {"[\\](]", false, 0},
        {"***=(a)(b)", false, 0},
        {"***:(a)", false, 1},
        {"(?i)(a)", false, 1},
        {"(?q)(a)", false, 0},
        {"(?b)\\(a\\)(b)", false, 1},
        {"(?b)\\(a\\(b\\)\\)", false, 2},
        {"(?e)(a)[\\](b)", false, 1},
        {"(?x)(a) # (b)\n(c)", false, 1},
        {"(a) # [ \n (b) ]", true, 1},
        {"(?x)(a)[ #](b)", false, 1},
        {"a{2,3}(b){4}", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string text = c.pattern;
        const RegexpShape shape = tcltext::regexpShape(text.data(), text.size(), c.expanded);
        Tcl_Obj* words = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(words);
        for (const char* word : {"regexp", "-about", c.expanded ? "-expanded" : "--"})
            Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(word, -1));
        Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(text.data(), int(text.size())));
        const int code = Tcl_EvalObjEx(interp, words, 0);
        Tcl_DecrRefCount(words);
        ASSERT_EQ(code, TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Obj* about = Tcl_GetObjResult(interp);
        Tcl_Obj* captures = nullptr;
        ASSERT_EQ(Tcl_ListObjIndex(interp, about, 0, &captures), TCL_OK);
        int tcls = -1;
        ASSERT_EQ(Tcl_GetIntFromObj(interp, captures, &tcls), TCL_OK);
        EXPECT_EQ(shape.captures, tcls);
        EXPECT_EQ(shape.depth, c.depth);
    }
    Tcl_DeleteInterp(interp);
}

TEST(TclPatterns, WeighsSizeAndWeightyItemsWithBoundsExpanded)
{
    const struct {
        const char* pattern;
        double size;
        double weighty;
    } cases[] = {
        {"abc", 3, 0},
        {"a|b", 3, 0},
        {"(a)", 3, 1},
        {"a*", 1, 1},
        {"a+?", 1, 1},
        {"\\w\\d.", 3, 2},
        {"[a-z]", 5, 1},
        {"a{3}", 3, 3},
        {"a{2,5}", 5, 5},
        {"(a){0,4}", 12, 8},
        {"(?:a{0,10}){0,10}", 120, 110},
        {"^\\m$", 3, 1},
        {"(?=a)b", 4, 1},
    };
    for (const auto& c : cases) {
        const std::string text = c.pattern;
        const RegexpShape shape = tcltext::regexpShape(text.data(), text.size());
        EXPECT_EQ(shape.size, c.size) << c.pattern;
        EXPECT_EQ(shape.weighty, c.weighty) << c.pattern;
    }
    const std::string backReference = "(a)\\1";
    EXPECT_TRUE(tcltext::regexpShape(backReference.data(), backReference.size()).backReference);
    const std::string nested = "(a*)+";
    EXPECT_TRUE(tcltext::regexpShape(nested.data(), nested.size()).quantifiedQuantifier);
}

TEST(TclPatterns, RefusesWhatTclCompilesTooDeepOrTooSlowly)
{
    const std::string groups = tcltext::regexpNestingReason();
    const std::string many = "the regular expression holds more than 1000 groups";
    const std::string slow = "the regular expression would take too long to compile";
    const struct {
        std::string pattern;
        bool expanded;
        std::string refusal; // the start of the reason; empty: compiled
    } cases[] = {
        {repeated("(", 251) + "a" + repeated(")", 251), false, groups},
        {repeated("(?:", 251) + "a" + repeated(")", 251), false, groups},
        {repeated("(", 250) + "a" + repeated(")", 250), false, ""},
        {repeated("(a)", 5000), false, many},
        {repeated("(?:a)", 1001), false, many},
        {repeated("(a)", 1000), false, slow},
        {repeated("(a*)", 250), false, slow},
        {repeated("a?", 1000), false, slow},
        {repeated("\\w", 10000), false, slow},
        {"(?:a{0,100}){0,100}", false, slow},
        {"((a{255}){255}){255}", false, slow},
        // A comment of the expanded syntax hides no groups from the count.
        {"# [\n" + repeated("(a*)", 250) + "\n]", true, slow},
        {repeated("(a)", 150), false, ""},
        {repeated("(a*)", 100), false, ""},
        {"^\\s*(\\w+)\\s*=\\s*(\\w+)\\s*;$", false, ""},
        {"(?i)^(?:" + repeated("net_name|", 4000) + "x)$", false, ""},
        {"\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}", false, ""},
    };
    for (const auto& c : cases) {
        const std::string reason = tcltext::regexpRefusal(c.pattern.data(), c.pattern.size(), c.expanded);
        EXPECT_EQ(reason.substr(0, c.refusal.size()), c.refusal) << c.pattern.substr(0, 60);
        EXPECT_EQ(reason.empty(), c.refusal.empty()) << c.pattern.substr(0, 60) << ": " << reason;
    }
}

TEST(TclPatterns, GlobPatternsOfFilesAreBoundedInBracesAndSeparators)
{
    const std::string stars = tcltext::globStarReason();
    const std::string nesting = "the pattern holds more than 256 brace groups and directory separators";
    const std::string expansions = "the pattern's braces expand into more than 4096 patterns";
    const struct {
        std::string pattern;
        bool files;
        std::string refusal;
    } cases[] = {
        {repeated("*a", 1001), false, stars},
        {repeated("*a", 1000), false, ""},
        {repeated("{a,", 30000) + "b" + repeated("}", 30000), true, nesting},
        {repeated("{a}", 257), true, nesting},
        {repeated("a/", 257), true, nesting},
        {repeated("{a,b}", 13), true, expansions},
        {repeated("{a,b,c,d}", 6), true, ""},
        {repeated("{a,b}", 13), false, ""},
        {"{a,{b,{c,d}}}" + repeated("{a,b}", 10), true, ""},
        {"{a,{b,{c,d}}}" + repeated("{a,b}", 11), true, expansions},
        {"\\{" + repeated("{a,b}", 12) + "\\}", true, ""},
        {"/usr/lib/*/src/*.{v,sv,vh,svh,vhd,vhdl}", true, ""},
    };
    for (const auto& c : cases) {
        const std::string reason = tcltext::globRefusal(c.pattern.data(), c.pattern.size(), c.files);
        EXPECT_EQ(reason, c.refusal) << c.pattern.substr(0, 60);
    }
}

} // namespace
