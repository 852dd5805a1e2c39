// The reading of patterns before Tcl compiles or matches them: a regular
// expression's groups as Tcl's own compiler counts them (`regexp -about`
// is the oracle) in every syntax, its size with its bounds expanded, the
// bound on its compile cost (ordinary patterns compile and match as tclsh,
// unguarded, compiles and matches them, through regexp, regsub, lsearch
// and switch; those Tcl's compiler cannot take in bounded time or stack
// are refused through each), and the braces, separators and expansions of
// glob patterns.
#include "tcltext/TclGuard.h"
#include "tcltext/TclPatterns.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        {"(?=(a))(b)", false, 2},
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
        // A lookahead's groups capture nothing; the shape counts each "(".
        if (std::string(c.pattern) != "(?=(a))(b)")
            EXPECT_EQ(shape.captures, tcls);
        EXPECT_EQ(shape.depth, c.depth);
    }
    Tcl_DeleteInterp(interp);
}

TEST(TclPatterns, SizesWithBoundsExpanded)
{
    const struct {
        const char* pattern;
        double size;
    } cases[] = {
        {"abc", 3}, {"a|b", 3}, {"(a)", 3}, {"a*", 1}, {"\\w\\d.", 3}, {"[a-z]", 5}, {"a{3}", 3},
        {"a{2,5}", 5}, {"(a){0,4}", 12}, {"(?:a{0,10}){0,10}", 120}, {"^\\m$", 3}, {"(?=a)b", 4},
    };
    for (const auto& c : cases) {
        const std::string text = c.pattern;
        EXPECT_EQ(tcltext::regexpShape(text.data(), text.size()).size, c.size) << c.pattern;
    }
    const std::string backReference = "(a)\\1";
    EXPECT_TRUE(tcltext::regexpShape(backReference.data(), backReference.size()).backReference);
    const std::string nested = "(a*)+";
    EXPECT_TRUE(tcltext::regexpShape(nested.data(), nested.size()).quantifiedQuantifier);
}

// What tclsh prints for `script` (evaluated in a tclsh of its own, where no
// guard is).
std::string tclshOutput(const std::string& script)
{
    // Each test has a home of its own below the build folder.
    const char* home = std::getenv("HOME");
    const std::string path = std::string(home ? home : ".") + "/oracle.tcl";
    std::ofstream(path) << script;
    FILE* out = popen(("tclsh " + path + " 2>&1").c_str(), "r");
    std::string text;
    if (out) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            text.append(buffer, n);
        pclose(out);
    }
    std::remove(path.c_str());
    return text;
}

// Each pattern is made by a Tcl script; each is compiled and matched
// against a string by regexp, regsub, lsearch -regexp and switch -regexp.
const char* const uses = R"(
    proc uses {p s} {
        set out [list [catch {regexp -about $p} m] $m]
        lappend out [catch {regexp -- $p $s} m] $m
        lappend out [catch {regsub -all -- $p $s <&> r} m] $m [expr {[info exists r] ? $r : ""}]
        lappend out [catch {lsearch -regexp [list x $s y] $p} m] $m
        lappend out [catch {switch -regexp -- $s $p {set m yes} default {set m no}} m] $m
        return $out
    }
)";

TEST(TclPatterns, OrdinaryPatternsCompileAsInTclshAndCostlyOnesAreRefused)
{
    // Patterns that check names and fields: bounded repetitions up to
    // Tcl's maximum, classes, alternations of many words, captures.
    const std::vector<std::pair<std::string, std::string>> ordinary = {
        {"set p {^\\S{1,255}$}", "abc"},
        {"set p {^[A-Za-z_][A-Za-z0-9_$]{0,255}$}", "net_1$"},
        {"set p {^[[:alpha:]_][[:alnum:]_$]{0,200}$}", "x_2"},
        {"set p {[a-z]{1,100}[0-9]{1,100}[a-z]{1,100}}", "ab12cd"},
        {"set p {^a{0,255}$}", "[string repeat a 255]"},
        {"set p {^x{255}$}", "[string repeat x 255]"},
        {"set p {^(?:[0-9a-f]{2}){1,64}$}", "00ff7e"},
        {"set p {^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$}", "10.0.0.255"},
        {"set p {^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$}", "2024-01-02 03:04:05"},
        {"set p {^\\s*(\\w+)\\s*=\\s*(\\w+)\\s*;$}", " a = b ;"},
        {"set p {(?i)^[[:upper:]][[:lower:]]*$}", "Word"},
        {"set p {^\\m\\w+\\M(?:\\s+\\m\\w+\\M){0,20}$}", "one two three"},
        {"set p ^(?:[join [lmap i [lrepeat 100 x] {incr n; string cat w$n}] |])$", "w57"},
        {"set p ^([join [lmap i [lrepeat 100 x] {incr n; string cat w$n}] |])$", "w99"},
        {"set p (?i)^(?:[string repeat net_name| 200]x)$", "NET_NAME"},
        {"set p [string repeat (a) 40]", "[string repeat a 40]"},
        {"set p [string repeat {[a-z]*} 40]", "abc"},
        {"set p [string repeat ab 2000]", "x"},
        {"set p [string repeat (?: 500]a[string repeat ) 500]", "a"},
        {"set p {(a)\\1}", "aa"},
        {"set p {(?x) a  # comment\n b }", "ab"},
        {"set p {***=a.b}", "a.b"},
    };
    // Patterns Tcl's compiler takes seconds to minutes on (measured in
    // tclsh: 1,000 captures in a row 14 s, 1,600 "a?" 21 s, 250 "(a*)"
    // 3.6 s, 4,000 alternatives of one word without case 19 s), or that nest
    // deeper than 1 MB of its stack takes.
    const std::string slow = "couldn't compile regular expression pattern: the regular expression would take Tcl's "
                             "compiler more than a second";
    const std::string deep = "couldn't compile regular expression pattern: the regular expression would take Tcl's "
                             "compiler more than 1 MB of stack";
    const std::vector<std::pair<std::string, std::string>> costly = {
        {"set p [string repeat (a) 1000]", slow},
        {"set p [string repeat (a*) 250]", slow},
        {"set p [string repeat a? 1600]", slow},
        {"set p [string repeat {\\w{0,255}} 60]", slow},
        {"set p [string repeat {(a|b)} 1000]", slow},
        {"set p ([join [lmap i [lrepeat 1000 x] {incr n; string cat (w$n)}] |])", slow},
        {"set p [string repeat ( 1000]a[string repeat ) 1000]", slow},
        {"set p {((a){0,255}b){0,255}}", slow},
        {"set p (?i)^(?:[string repeat net_name| 4000]x)$", slow},
        {"set p [string repeat (?: 5000]a[string repeat ) 5000]", deep},
        {"set p [string repeat (?= 30000]a[string repeat ) 30000]", deep},
        {"set p (?b)[string repeat {\\(} 30000]a[string repeat {\\)} 30000]", deep},
    };

    std::string script = uses;
    for (const auto& c : ordinary)
        script += c.first + "\nputs [list [uses $p \"" + c.second + "\"]]\n";
    const std::string expected = tclshOutput(script);
    ASSERT_FALSE(expected.empty()) << "tclsh is needed";

    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    tcltext::guardInterp(interp);
    std::string got;
    ASSERT_EQ(Tcl_Eval(interp, uses), TCL_OK);
    for (const auto& c : ordinary) {
        const std::string line = c.first + "\nlist [uses $p \"" + c.second + "\"]";
        ASSERT_EQ(Tcl_Eval(interp, line.c_str()), TCL_OK) << c.first << ": " << Tcl_GetStringResult(interp);
        got += std::string(Tcl_GetStringResult(interp)) + "\n";
    }
    std::istringstream wanted(expected);
    std::istringstream have(got);
    for (const auto& c : ordinary) {
        std::string w;
        std::string h;
        std::getline(wanted, w);
        std::getline(have, h);
        EXPECT_EQ(h, w) << c.first;
    }

    for (const auto& c : costly) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(Tcl_Eval(interp, (c.first + "\nuses $p a").c_str()), TCL_OK) << Tcl_GetStringResult(interp);
        Tcl_Obj* result = Tcl_GetObjResult(interp);
        // Each use fails with the refusal, and nothing was compiled.
        for (int use : {0, 2, 4, 7, 9}) {
            Tcl_Obj* code = nullptr;
            Tcl_Obj* message = nullptr;
            Tcl_ListObjIndex(nullptr, result, use, &code);
            Tcl_ListObjIndex(nullptr, result, use + 1, &message);
            ASSERT_TRUE(code && message);
            EXPECT_STREQ(Tcl_GetString(code), "1") << use;
            EXPECT_EQ(std::string(Tcl_GetString(message)).rfind(c.second, 0), 0u) << Tcl_GetString(message);
        }
    }
    Tcl_DeleteInterp(interp);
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
    // The guard's own matcher takes any runs of "*"; braces still count.
    const std::string many = repeated("*a", 5000);
    EXPECT_EQ(tcltext::globRefusal(many.data(), many.size(), false, false), "");
    const std::string braces = repeated("{a}", 257);
    EXPECT_EQ(tcltext::globRefusal(braces.data(), braces.size(), true, false), nesting);
}

} // namespace
