// The guard's glob matchers against Tcl's own: a table of the matching
// rules and their corners (sets and ranges, an unclosed "[", "\", case,
// UTF-8 that Tcl reads its own way, characters past the Basic Multilingual
// Plane, byte arrays), each run through `string match`, `lsearch -glob`
// and two byte arrays in a tclsh of its own and in this process (where the
// program's matchers are Tcl's); then random patterns and strings compared
// with Tcl's own functions, called past the program's (replayable: the
// seed is fixed); and patterns Tcl's backtracking takes minutes on,
// matched at once.
#include "tcltext/TclGuard.h"
#include "tcltext/TclHooks.h"
#include "tcltext/TclMatch.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string tclshOutput(const std::string& script)
{
    const char* home = std::getenv("HOME");
    const std::string path = std::string(home ? home : ".") + "/oracle.tcl";
    std::ofstream(path, std::ios::binary) << script;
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

// Each case: a pattern and a string, as Tcl words (with Tcl's escapes).
// Tcl's matcher of bytes reads past the pattern where a "[" has no "]"
// (what it finds there decides), a "]" that ends a range too: those are
// left out.
const char* const matches = R"(
    proc matches {p s} {
        set out [list [string match $p $s] [string match -nocase $p $s] \
            [expr {[lsearch -glob [list $s] $p] == 0}] [expr {[lsearch -glob -nocase [list $s] $p] == 0}]]
        if {![regexp {\[[^]]*$|\[[^]]*-]$} $p]} {
            lappend out [string match [encoding convertto utf-8 $p] [encoding convertto utf-8 $s]]
        }
        return $out
    }
)";

TEST(TclMatch, AnswersAsTclshOnEveryRule)
{
    const char* const cases[][2] = {
        {"{}", "{}"}, {"{}", "a"}, {"*", "{}"}, {"*", "abc"}, {"**", "x"}, {"a*", "a"}, {"*a", "ba"},
        {"a*b*c", "aXbYc"}, {"a*b*c", "aXbY"}, {"?", "{}"}, {"?", "é"}, {"a?c", "abc"}, {"??", "a"},
        {"\\[abc\\]", "b"}, {"\\[abc\\]", "d"}, {"\\[a-c\\]", "b"}, {"\\[c-a\\]", "b"}, {"\\[a-c\\]", "B"}, {"\\[\\]a\\]", "\\]"},
        {"\\[\\]a\\]", "a"}, {"{[]}", "{}"}, {"{[]}", "\\]"}, {"\\[a-\\]", "\\]"}, {"\\[a-\\]", "-"}, {"{[a-]x]}", "x"},
        {"{[ab-]x]}", "ax\\]"}, {"{[ab-]x]}", "x"}, {"{[ab-]x]}", "ax"}, {"{[}", "a"}, {"{[a}", "a"},
        {"{[a}", "b"}, {"{[ab}", "b"}, {"{[é}", "é"}, {"{[xé}", "xé"}, {"{[a-}", "a"}, {"{[a-z}", "m"},
        {"\\\\", "\\\\"}, {"a\\\\", "a"}, {"\\\\*", "*"}, {"\\\\*", "a"}, {"\\\\\\[a\\]", "{[a]}"},
        {"{[\\]]}", "\\\\"}, {"{[\\]]}", "\\]"}, {"{[!a]}", "!"}, {"{[^a]}", "b"}, {"*?*", "{}"},
        {"*?*", "x"}, {"\\[A-z\\]", "_"}, {"\\[a-Z\\]", "_"}, {"É*", "éx"}, {"\\[É\\]", "é"}, {"\\u0130", "i"},
        {"i", "\\u0130"}, {"\\[\\u0130\\]", "i"}, {"ß", "SS"}, {"\\U0001F600", "\\U0001F600"},
        {"?", "\\U0001F600"}, {"??", "\\U0001F600"}, {"\\[\\U0001F600\\]", "\\U0001F600"},
        {"*\\U0001F600*", "a\\U0001F600b"}, {"\\[\\U0001F600-\\U0001F64F\\]", "\\U0001F610"},
        {"\\x80", "\\u20ac"}, {"*\\[a-c\\]*\\[x-z\\]", "qqbqqy"}, {"*\\[a-c\\]*\\[x-z\\]", "qqbqqyq"}, {"a*\\[", "ab"},
        {"*\\\\", "a\\\\"}, {"*\\\\", "a"},
    };
    std::string script = matches;
    for (const auto& c : cases)
        script += std::string("puts [matches ") + c[0] + " " + c[1] + "]\n";
    // Strings Tcl holds in UTF-8 that are no UTF-8 (a lone byte, a cut
    // character, a surrogate written on its own), as a reader might make them.
    script += "foreach {p s} {\\x80 \\x80 ? \\xc3 \\xc3* \\xc3\\xa9 [\\xed\\xa0\\xbd] \\xed\\xa0\\xbd} {\n"
              "    set p [encoding convertfrom identity [subst -nocommands $p]]; set s [encoding convertfrom identity [subst -nocommands $s]]\n"
              "    puts [matches $p $s]\n}\n";
    const std::string expected = tclshOutput(script);
    ASSERT_FALSE(expected.empty()) << "tclsh is needed";

    Tcl_FindExecutable(nullptr);
    ASSERT_TRUE(tcltext::matchersHooked());
    Tcl_Interp* interp = Tcl_CreateInterp();
    tcltext::guardInterp(interp);
    std::string got;
    ASSERT_EQ(Tcl_Eval(interp, matches), TCL_OK);
    // The same script, its output collected.
    Tcl_Eval(interp, "rename puts tclPuts; proc puts {line} {append ::out $line \\n}");
    ASSERT_EQ(Tcl_Eval(interp, script.c_str()), TCL_OK) << Tcl_GetStringResult(interp);
    ASSERT_EQ(Tcl_Eval(interp, "set ::out"), TCL_OK);
    got = Tcl_GetStringResult(interp);
    std::istringstream want(expected);
    std::istringstream have(got);
    std::size_t i = 0;
    for (std::string w, h; std::getline(want, w);) {
        std::getline(have, h);
        const std::string which = i < sizeof cases / sizeof cases[0]
                                      ? std::string(cases[i][0]) + " " + cases[i][1]
                                      : "UTF-8 of Tcl's own, case " + std::to_string(i);
        EXPECT_EQ(h, w) << which;
        ++i;
    }
    EXPECT_EQ(i, sizeof cases / sizeof cases[0] + 4);
    Tcl_DeleteInterp(interp);
}

// Tcl's own functions, past the program's.
template <class F>
F tclOwn(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

TEST(TclMatch, AnswersAsTclsOwnFunctionsOnRandomPatterns)
{
    Tcl_FindExecutable(nullptr);
    using Utf = int (*)(const char*, const char*, int);
    using Uni = int (*)(const Tcl_UniChar*, int, const Tcl_UniChar*, int, int);
    const Utf ownUtf = tclOwn<Utf>("Tcl_StringCaseMatch");
    const Uni ownUni = tclOwn<Uni>("TclUniCharMatch");
    ASSERT_TRUE(ownUtf && ownUni);
    // Pieces of patterns and strings: the special characters, letters of
    // either case, UTF-8 of two, three and four bytes, bytes that are no
    // UTF-8, a surrogate written on its own.
    const std::vector<std::string> pieces = {"a", "b", "A", "*", "?", "[", "]", "-", "\\", "é", "É", "€", "😀",
                                             "\x80", "\x9f", "\xbf", "\xc3", "İ", "i", "ı", "\xed\xa0\xbd",
                                             "\xed\xb8\x80", "\xf0\x9f"};
    std::mt19937 random(20240517);
    int differences = 0;
    for (int k = 0; k < 60000 && differences < 10; ++k) {
        std::string s;
        std::string p;
        const int longest = k < 40000 ? 7 : 12;
        for (int i = int(random() % unsigned(longest)); i > 0; --i) {
            const std::string& x = pieces[random() % pieces.size()];
            s += x == "*" || x == "?" || x == "[" ? "a" : x;
        }
        for (int i = int(random() % unsigned(longest)); i > 0; --i)
            p += pieces[random() % pieces.size()];
        const bool nocase = random() % 2 != 0;
        const bool utf = tcltext::globMatchUtf(s.c_str(), p.c_str(), nocase);
        if (utf != (ownUtf(s.c_str(), p.c_str(), nocase) != 0)) {
            ++differences;
            ADD_FAILURE() << "UTF-8, nocase " << nocase << ": [" << s << "] [" << p << "]";
        }
        Tcl_Obj* so = Tcl_NewStringObj(s.c_str(), -1);
        Tcl_Obj* po = Tcl_NewStringObj(p.c_str(), -1);
        Tcl_IncrRefCount(so);
        Tcl_IncrRefCount(po);
        int sl = 0;
        int pl = 0;
        const Tcl_UniChar* su = Tcl_GetUnicodeFromObj(so, &sl);
        const Tcl_UniChar* pu = Tcl_GetUnicodeFromObj(po, &pl);
        if (tcltext::globMatchUnicode(su, sl, pu, pl, nocase) != (ownUni(su, sl, pu, pl, nocase) != 0)) {
            ++differences;
            ADD_FAILURE() << "Tcl_UniChar, nocase " << nocase << ": [" << s << "] [" << p << "]";
        }
        Tcl_DecrRefCount(so);
        Tcl_DecrRefCount(po);
    }
}

TEST(TclMatch, ByteArraysAnswerAsTclsOwnMatcherOfThem)
{
    // An interpreter without the guard: `string match` of two byte arrays
    // is Tcl's own matcher of bytes.
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    std::mt19937 random(7);
    const std::string alphabet = "ab*?[]-\\\x80\xff";
    for (int k = 0; k < 20000; ++k) {
        std::string s;
        std::string p;
        for (int i = int(random() % 7); i > 0; --i)
            s += alphabet[random() % 2 == 0 ? random() % alphabet.size() : random() % 2];
        for (int i = int(random() % 7); i > 0; --i)
            p += alphabet[random() % alphabet.size()];
        // Tcl's matcher of bytes reads the byte past the pattern where a
        // "[" has no "]": a 0 there, as Tcl's own byte arrays mostly have.
        auto bytes = [](const std::string& text) {
            Tcl_Obj* o = Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(text.c_str()),
                                             int(text.size()) + 1);
            Tcl_SetByteArrayLength(o, int(text.size()));
            return o;
        };
        Tcl_Obj* words[3] = {Tcl_NewStringObj("::tcl::string::match", -1), bytes(p), bytes(s)};
        for (int i = 0; i < 3; ++i)
            Tcl_IncrRefCount(words[i]);
        ASSERT_EQ(Tcl_EvalObjv(interp, 3, words, 0), TCL_OK);
        int tcls = 0;
        Tcl_GetBooleanFromObj(nullptr, Tcl_GetObjResult(interp), &tcls);
        const bool ours = tcltext::globMatchBytes(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()),
                                                  reinterpret_cast<const unsigned char*>(p.data()), int(p.size()));
        EXPECT_EQ(ours, tcls != 0) << "[" << s << "] [" << p << "]";
        for (int i = 0; i < 3; ++i)
            Tcl_DecrRefCount(words[i]);
    }
    Tcl_DeleteInterp(interp);
}

TEST(TclMatch, PatternsTclTakesMinutesOnMatchAtOnce)
{
    Tcl_FindExecutable(nullptr);
    auto repeated = [](const std::string& text, int times) {
        std::string out;
        for (int i = 0; i < times; ++i)
            out += text;
        return out;
    };
    // Tcl's matchers take about 13 s for 4 runs of "*a" over 200 letters,
    // the time growing with a power of the runs.
    const std::string letters = repeated("a", 100000);
    EXPECT_FALSE(tcltext::globMatchUtf(letters.c_str(), (repeated("*a", 30) + "b").c_str(), false));
    EXPECT_TRUE(tcltext::globMatchUtf((letters + "b").c_str(), (repeated("*a", 30) + "b").c_str(), true));
    EXPECT_TRUE(tcltext::globMatchUtf(letters.c_str(), repeated("*a", 50000).c_str(), false));
    EXPECT_FALSE(tcltext::globMatchUtf(letters.c_str(), ("*" + repeated("a", 1000) + "b*").c_str(), false));
    EXPECT_FALSE(tcltext::globMatchUtf(letters.c_str(), (repeated("*?", 500) + "[b-c]").c_str(), false));
    // A set whose "]" ends a range goes on by its members: still no backtracking.
    EXPECT_FALSE(tcltext::globMatchUtf(letters.c_str(), ("*[ab-]x]" + repeated("*a", 20) + "b").c_str(), false));
    const std::vector<Tcl_UniChar> units(100000, 'a');
    std::vector<Tcl_UniChar> pattern;
    for (int i = 0; i < 30; ++i)
        pattern.insert(pattern.end(), {'*', 'a'});
    pattern.push_back('b');
    EXPECT_FALSE(tcltext::globMatchUnicode(units.data(), int(units.size()), pattern.data(), int(pattern.size()), false));
    const std::vector<unsigned char> bytes(units.begin(), units.end());
    const std::vector<unsigned char> bytePattern(pattern.begin(), pattern.end());
    EXPECT_FALSE(
        tcltext::globMatchBytes(bytes.data(), int(bytes.size()), bytePattern.data(), int(bytePattern.size())));
}

} // namespace
