// Literal and whole-word pattern operations of String, and name correction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <vector>

#include "text/String.h"

namespace {
const String T(" \t abc bcd cde \t "); // abc at 3, bcd at 7, cde at 11
constexpr std::size_t npos = String::npos;

std::vector<std::string> items(const StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// The index alone is enough where the length follows from the literal pattern.
std::vector<std::size_t> indexes(const List<SearchResult>& results)
{
    std::vector<std::size_t> out;
    for (const SearchResult& r : results)
        out.push_back(r.index);
    return out;
}
} // namespace

TEST(StringSearch, SearchResultFields)
{
    const SearchResult none;
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.index, npos);
    EXPECT_EQ(none.length, 0u);

    const SearchResult hit = T.search("bcd", 0, String::Plain);
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.index, 7u);
    EXPECT_EQ(hit.length, 3u);
    EXPECT_EQ(hit.match, "bcd");
    EXPECT_EQ(hit.source, T);
    // The hit at 7 to 9 has blanks on both sides.
    EXPECT_TRUE(hit.hasBoundaries());

    const SearchResult miss = T.search("xyz");
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.index, npos);
    // After a search without a hit, match holds the pattern looked for, so only found tells a hit
    // from a miss. A start of npos is refused before searching and leaves match empty, as shown
    // below.
    EXPECT_EQ(miss.match, "xyz");

    const SearchResult refused = T.search("abc", npos);
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.match, "");
    EXPECT_EQ(refused.source, T);
    EXPECT_FALSE(String().search("a").found);
    EXPECT_FALSE(T.search("").found);
}

TEST(StringSearch, IndexOfByMode)
{
    struct Row { const char* text; const char* pattern; std::size_t pos; int mode; std::size_t expected; };
    // Modes combine with the bitwise or. For whole words an underscore counts as a word character,
    // so "ab_" has no hit. In "aaa a" the first three letters touch each other and the lone a at 4
    // is found; in "aa aa" a start at 1 skips the first word and gives 3.
    const Row rows[] = {
        {"xab ab", "ab", 0, String::WholeWords, 4},
        {"ab_", "ab", 0, String::WholeWords, npos},
        {"ab", "ab", 0, String::WholeWords, 0},
        {"aaa a", "a", 0, String::WholeWords, 4},
        {"aa aa", "aa", 1, String::WholeWords, 3},
        {"xab ab", "ab", 0, String::Plain, 1},
        {"xab ab", "ab", 2, String::Plain, 4},
        {"xab", "ab", 9, String::Plain, npos},
        {"ab12cd", "[0-9]+", 0, String::RegExp, 2},
        {"ABC", "b", 0, String::RegExp | String::IgnoreCase, 1},
        {"ABC", "b", 0, String::RegExp, npos},
        {"x1 ab", "[a-z]+", 0, String::RegExp | String::WholeWords, 3},
        {"Ab aB", "ab", 0, String::IgnoreCase | String::WholeWords, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(String(r.text).indexOf(r.pattern, r.pos, r.mode), r.expected) << r.text << " / " << r.pattern;
    // A malformed pattern is reported by an exception, not as a miss.
    EXPECT_THROW(T.indexOf("(", 0, String::RegExp), std::regex_error);
}

TEST(StringSearch, ContainsStartsEnds)
{
    const String s("Str");
    EXPECT_TRUE(s.contains("tr"));
    EXPECT_FALSE(s.contains(" "));
    // The empty pattern is not contained in a text, yet it counts as its prefix and suffix, even
    // when the text itself is empty.
    EXPECT_FALSE(s.contains(""));
    EXPECT_FALSE(String().contains("a"));

    EXPECT_TRUE(T.startsWith(" \t abc"));
    EXPECT_FALSE(T.endsWith("efg \t "));
    EXPECT_TRUE(T.endsWith("cde \t "));
    EXPECT_TRUE(String().startsWith(""));
    EXPECT_FALSE(String().startsWith("a"));
    EXPECT_TRUE(s.startsWith(""));
    EXPECT_TRUE(s.endsWith(""));
    // A suffix longer than the text must give false and not reach before its start.
    EXPECT_FALSE(s.endsWith("xStr"));
    // The byte after a prefix takes part in the whole-word test, the byte
    // before a suffix does not.
    EXPECT_FALSE(String("abc def").startsWith("ab", String::WholeWords));
    EXPECT_TRUE(String("ab cdef").startsWith("ab", String::WholeWords));
    EXPECT_TRUE(String("abcdef").endsWith("def", String::WholeWords));
}

TEST(StringSearch, ReplaceAndRemove)
{
    struct Row { const char* op; String expected; };
    // The text is passed by value, so the operations start from the same T. A mistyped name would
    // return T unchanged, which no row expects.
    auto run = [](const char* op, String s) {
        const std::string o(op);
        if (o == "replace0") s.replace(" \t ", "|", 0, String::Plain);
        // From 5 on, the next " \t " is the one at 14, so the leading one stays.
        if (o == "replace5") s.replace(" \t ", "|", 5, String::Plain);
        if (o == "replaceFirst") s.replaceFirst(" \t ", "|");
        if (o == "replaceAll") s.replaceAll(" \t ", "|");
        if (o == "removeFirst") s.removeFirst("bc");
        // "bc" occurs at 4 in "abc" and at 7 in "bcd"; the last one goes and leaves "d".
        if (o == "removeLast") s.removeLast("bc");
        if (o == "removeAll") s.removeAll("bc");
        return s;
    };
    const Row rows[] = {
        {"replace0", "|abc bcd cde \t "},
        {"replace5", " \t abc bcd cde|"},
        {"replaceFirst", "|abc bcd cde \t "},
        {"replaceAll", "|abc bcd cde|"},
        {"removeFirst", " \t a bcd cde \t "},
        {"removeLast", " \t abc d cde \t "},
        {"removeAll", " \t a d cde \t "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(run(r.op, T), r.expected) << r.op;

    String a("aabb");
    // Removing the "ab" at 1 brings the outer letters together as a new "ab", which stays because
    // the scan does not go back.
    a.removeAll("ab");
    EXPECT_EQ(a, "ab");
    String b("abab");
    b.removeAll("ab");
    EXPECT_EQ(b, "");
    String c("aaa");
    // The inserted letters are not scanned again: three hits give six letters, and the loop ends.
    c.replaceAll("a", "aa");
    EXPECT_EQ(c, "aaaaaa");
    String d("a ab a");
    d.replaceAll("a", "X", String::WholeWords);
    EXPECT_EQ(d, "X ab X");
    String e("abc");
    // A start of npos and an empty pattern both leave the text alone. For replaceAll() this also
    // matters for ending, as an empty pattern would fit at every position.
    e.replace("b", "X", npos);
    e.replace("", "X");
    e.replaceAll("", "X");
    EXPECT_EQ(e, "abc");
    String f("a1 a2");
    f.replaceAll("a[0-9]", "<>", String::RegExp);
    EXPECT_EQ(f, "<> <>");
}

TEST(StringSearch, SearchForAll)
{
    // Hits do not overlap: after the one at 0 the search resumes at 2, so 1 is not reported.
    EXPECT_EQ(indexes(String("aaaa").searchForAll("aa")), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(indexes(String("a ab a").searchForAll("a", 0, String::WholeWords)), (std::vector<std::size_t>{0, 5}));
    EXPECT_TRUE(T.searchForAll("abc", npos).empty());
    EXPECT_TRUE(T.searchForAll("").empty());

    const StringList list{"b", "a"};
    // The list order decides here, so b at 1 wins; the next line goes by position and gives a at
    // 0.
    EXPECT_EQ(String("ab").searchForOne(list).index, 1u);
    EXPECT_EQ(String("ab").searchForFirst(list).index, 0u);
    EXPECT_EQ(indexes(String("ab").searchForAll(list)), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(String("xab").indexOfFirst(StringList{"ab", "a"}), 1u);
    EXPECT_EQ(String("xab").searchForFirst(StringList{"ab", "a"}).match, "ab"); // tie: the earlier-listed
    EXPECT_EQ(String("ab").indexOfOne(list), 1u);
    EXPECT_TRUE(String("ab").containsAny(list));
    EXPECT_FALSE(String("ab").containsAny(StringList{}));
    EXPECT_FALSE(String("ab").searchForOne(list, npos).found);
}

TEST(StringSearch, CharacterSets)
{
    // A String argument to these methods is a set of characters, not a text to find: c at 5 comes
    // before the first d at 9, although d is listed first.
    EXPECT_EQ(T.indexOfFirst(String("dc")), 5u);
    // The set is written as a backslash and a t, and is read as the tab character.
    EXPECT_EQ(String("a\tb").indexOfFirst(String("\\t")), 1u);
    EXPECT_EQ(String("ABC").indexOfFirst(String("b"), 0, String::IgnoreCase), 1u);
    // There is no b, and the a at 1 follows an x, so the whole word at 3 is the result.
    EXPECT_EQ(String("xa a").indexOfOne(String("ba"), 0, String::WholeWords), 3u);
    EXPECT_TRUE(String("a;b").containsAny(String(";,")));
    EXPECT_FALSE(String("ab").containsAny(String("")));
    EXPECT_FALSE(String("ab").searchForFirst(String("b"), npos).found);
}

TEST(StringSearch, Split)
{
    struct Row { String text; String sep; int mode; std::vector<std::string> expected; };
    // KeepDelim returns the separators as items of their own. Empty pieces are dropped in both
    // modes, so ",,," gives no items without the separators. An empty separator leaves the text in
    // one piece.
    const Row rows[] = {
        {T, " ", String::DropDelim, {"\t", "abc", "bcd", "cde", "\t"}},
        {T, " ", String::KeepDelim, {" ", "\t", " ", "abc", " ", "bcd", " ", "cde", " ", "\t", " "}},
        {"a,,b", ",", String::DropDelim, {"a", "b"}},
        {",a,", ",", String::DropDelim, {"a"}},
        {",a,", ",", String::KeepDelim, {",", "a", ","}},
        {",,,", ",", String::DropDelim, {}},
        {"abc", "", String::DropDelim, {"abc"}},
        {"", ",", String::DropDelim, {}},
        {"a,b", ",", 2, {"a", "b"}}, // only the value 1 keeps separators
    };
    for (const Row& r : rows)
        EXPECT_EQ(items(r.text.split(r.sep, r.mode)), r.expected) << r.text << " / " << r.sep;

    EXPECT_EQ(items(T.split(StringList{" ", "bcd"})), (std::vector<std::string>{"\t", "abc", "cde", "\t"}));
    EXPECT_EQ(items(T.split(StringList{" ", "bcd"}, String::KeepDelim)),
              (std::vector<std::string>{" ", "\t", " ", "abc", " ", "bcd", " ", "cde", " ", "\t", " "}));
    // Both separators match at 1 and the earlier-listed "<" wins, which leaves "=b". To split at
    // "<=", list the longer one first.
    EXPECT_EQ(items(String("a<=b").split(StringList{"<", "<="}, String::KeepDelim)),
              (std::vector<std::string>{"a", "<", "=b"}));
    // An empty separator in the list is skipped and does not disable the others.
    EXPECT_EQ(items(String("a b").split(StringList{"", " "})), (std::vector<std::string>{"a", "b"}));
}

TEST(StringSearch, SubBetween)
{
    struct Row { String text; const char* start; const char* end; int mode; const char* expected; };
    const int KE = String::KeepEnclosure, KB = String::KeepBoundaries, OB = String::OneBoundary;
    // OneBoundary allows one side to be absent: without "=" the text runs from the start to ";",
    // without ";" it runs to the end, and with neither it is empty. For "cde" and "bcd" no end
    // follows the start at 11, so the "bcd" at 7 bounds the text alone and gives 0 to 9. An end
    // before the start does not pair with it: ")a(b)" gives "b".
    const Row rows[] = {
        {T, "abc", "cde", 0, " bcd "},
        {T, "abc", "cde", KB, "abc bcd cde"},
        {T, "cde", "bcd", KB | OB, " \t abc bcd"},
        {T, " ", " ", 0, ""},
        {T, " ", " ", KE, ""},
        {T, " ", " ", KE | KB, ""},
        {"f(a(b)c)d", "(", ")", KE, "(a(b)c"},
        {"f(a(b)c)d", "(", ")", 0, "(a(b"},
        {"x\"abc\"y", "\"", "\"", 0, "abc"},
        {"a=1", "=", ";", OB, "1"},
        {"a=1", "=", ";", OB | String::KeepLeftBoundary, "=1"},
        {"x;y", "=", ";", OB, "x"},
        {"x;y", "=", ";", OB | String::KeepRightBoundary, "x;"},
        {"x;y", "=", ";", 0, ""},
        {"abc", "x", "y", OB, ""},
        {")a(b)", "(", ")", 0, "b"},
        {")a(b", "(", ")", 0, ""},
        {"f(a(b", "(", ")", KE, ""},
        {"f(a(b", "(", ")", 0, ""},
        {"(a(b)", "(", ")", 0, "(a(b"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text.subBetween(r.start, r.end, 0, r.mode), r.expected)
            << r.text << " " << r.start << r.end << " mode " << r.mode;
    EXPECT_EQ(T.subBetween("abc", "cde", npos), "");
    EXPECT_EQ(T.subBetween("", "cde"), "");
    // Starting at 3 passes over the first pair and begins at the second "(".
    EXPECT_EQ(String("(a)(b)").subBetween("(", ")", 3), "b");
}

TEST(StringSearch, Swap)
{
    String s = T;
    s.swap({{" ", "S"}, {"\t", "T"}, {"abc", "1"}, {"cde", "2"}}, String::Plain);
    EXPECT_EQ(s, "STS1SbcdS2STS");
    String t = T;
    // A pair works in both directions and in one pass. Two replacements in a row would turn abc
    // into cde and then both back into abc.
    t.swap({{"abc", "cde"}}, String::Plain);
    EXPECT_EQ(t, " \t cde bcd abc \t ");
    String w("a ab b");
    w.swap({{"a", "b"}}, String::WholeWords);
    EXPECT_EQ(w, "b ab a");
    String f("A & B");
    // A occurs in both pairs, and the first listed decides: it becomes data3. The A made from B is
    // not replaced again.
    f.swap({{"A", "data3"}, {"B", "A"}}, String::WholeWords);
    EXPECT_EQ(f, "data3 & A");
    String other("x"); // the standard swap is still there
    other.swap(f);
    EXPECT_EQ(other, "data3 & A");
}

TEST(StringSearch, NameCorrection)
{
    struct Row { const char* in; const char* out; };
    // A leading backslash or dollar sign and the trailing blank go, while a blank inside the name
    // stays.
    const Row tcl[] = {{"\\a[3] ", "a[3]"}, {"$abc", "abc"}, {"\\$x ", "x"}, {"a b", "a b"}, {"", ""}};
    for (const Row& r : tcl)
        EXPECT_EQ(newCorrectNameTcl(r.in), r.out) << r.in;

    // A Verilog escaped name starts with a backslash and ends with a blank. Names of one character
    // are escaped too, even "a" and "_". A name that already has the backslash gets no second one,
    // only the closing blank if it lacks it, and the empty name stays empty.
    const Row verilog[] = {
        {"u1", "u1"}, {"a", "\\a "}, {"_", "\\_ "}, {"u1[0]", "\\u1[0] "}, {"1u", "\\1u "},
        {"\\x", "\\x "}, {"\\x ", "\\x "}, {"", ""}, {"a.b", "\\a.b "}, {"_a1", "_a1"},
    };
    for (const Row& r : verilog)
        EXPECT_EQ(newCorrectInstanceNameVerilog(r.in), r.out) << r.in;

    // The result is a buffer the caller owns and releases with free(). The brackets are dropped,
    // and a null name gives null, so there is nothing to release.
    char* dot = newCorrectNameDot("a[3]");
    EXPECT_STREQ(dot, "a3");
    std::free(dot);
    EXPECT_EQ(newCorrectNameDot(nullptr), nullptr);
}
