// String operations on compiled ECMAScript patterns.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <vector>

#include "text/String.h"

namespace {
// The white space forms four runs, at 0 to 2, 6, 10 and 14 to 16, which the replacement rows below
// rely on.
const String T(" \t abc bcd cde \t ");
constexpr std::size_t npos = String::npos;

// Plain standard strings let the expected pieces be written as brace lists.
std::vector<std::string> items(const StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Reducing the results to index and length lets one comparison check positions, order and number
// of hits.
std::vector<std::pair<std::size_t, std::size_t>> spans(const List<SearchResult>& results)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (const SearchResult& r : results)
        out.emplace_back(r.index, r.length);
    return out;
}
} // namespace

TEST(StringRegExp, Search)
{
    const std::regex digits("[0-9]+");
    const String s("ab12cd345");
    struct Row { std::size_t pos; bool found; std::size_t index, length; const char* match; };
    // The text has 9 characters. Two kinds of miss differ in their length: a start of npos is
    // refused and gives npos, while a search that ran without a hit gives 0. The index of a hit
    // counts from the start of the whole text, so starting at 4 gives 6.
    const Row rows[] = {
        {0, true, 2, 2, "12"}, {4, true, 6, 3, "345"}, {npos, false, npos, npos, ""}, {9, false, npos, 0, ""},
        {10, false, npos, 0, ""}, // beyond the end: a miss, not an exception
    };
    for (const Row& r : rows) {
        const SearchResult res = s.search(digits, r.pos);
        EXPECT_EQ(res.found, r.found) << r.pos;
        EXPECT_EQ(res.index, r.index) << r.pos;
        EXPECT_EQ(res.length, r.length) << r.pos;
        EXPECT_EQ(res.match, r.match) << r.pos;
        // The source is filled in on a miss too.
        EXPECT_EQ(res.source, s);
    }
    const SearchResult none = s.search(std::regex("x"));
    EXPECT_EQ(none.index, npos);
    EXPECT_EQ(none.length, 0u);
    EXPECT_FALSE(String().search(digits).found);

    // the rest of the text is searched as a text of its own
    EXPECT_EQ(String("xab").indexOf(std::regex("^ab"), 1), 1u);

    // The x at 0 is followed by a digit, which is a word character, so the search goes on to "ab"
    // at 3.
    EXPECT_EQ(String("x1 ab").search(std::regex("[a-z]+"), 0, String::WholeWords).index, 3u);
    // The "ab" at 4 has an x before it and is passed over; the one at 7 follows a blank.
    const SearchResult w = String("wwwxab ab").search(std::regex("ab"), 3, String::WholeWords);
    EXPECT_EQ(w.index, 7u);
    EXPECT_EQ(w.match, "ab");
    // The pattern can match the empty text, but an empty match does not count as a whole word, and
    // "ab" itself follows an x.
    EXPECT_FALSE(String("xab").search(std::regex("a?b?"), 0, String::WholeWords).found);

    EXPECT_TRUE(String("Str").contains(std::regex("\\w+")));
    EXPECT_FALSE(String("Str").contains(std::regex("\\s+")));
    // The pattern would match nothing at all, yet an empty text is taken to contain no pattern.
    EXPECT_FALSE(String().contains(std::regex(".*")));
}

TEST(StringRegExp, SearchForAllAndSplit)
{
    EXPECT_EQ(spans(String("%1 and %23").searchForAll(std::regex("%[0-9]+"))),
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {7, 3}}));
    EXPECT_TRUE(String("abc").searchForAll(std::regex("b"), npos).empty());
    // The four matches are at 0, 1, 2 and at the end, 3.
    EXPECT_EQ(String("abc").searchForAll(std::regex("x*")).size(), 4u); // empty matches still advance

    struct Row { String text; const char* pattern; std::vector<std::string> expected; };
    // Empty pieces are dropped, whether between adjacent separators or at the edges. A pattern
    // that matches only the empty text makes no cut.
    const Row rows[] = {
        {T, "\\s+", {"abc", "bcd", "cde"}},
        {"a,,b", ",", {"a", "b"}},
        {"a, b,,c", "[, ]+", {"a", "b", "c"}},
        {",a,", ",", {"a"}},
        {"abc", "x", {"abc"}},
        {"", ",", {}},
        {"abc", "x*", {"abc"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(items(r.text.split(std::regex(r.pattern))), r.expected) << r.text << " / " << r.pattern;
}

TEST(StringRegExp, ReplaceAndRemove)
{
    const std::regex ws("\\s+");
    using Edit = std::function<void(String&)>;
    struct Row { String text; Edit edit; const char* expected; };
    // Text produced by an edit is not searched again: "aabb" without its inner "ab" leaves a new
    // "ab" in place, and "a" turned into "aa" ends there. Starting at 5, inside "abc", the first
    // white space is the single blank at 6.
    const Row rows[] = {
        {T, [](String& s) { s.removeFirst(std::regex("^\\s+\\w+")); }, " bcd cde \t "},
        {T, [&](String& s) { s.removeAll(ws); }, "abcbcdcde"},
        {T, [&](String& s) { s.replace(ws, "|", 0); }, "|abc bcd cde \t "},
        {T, [&](String& s) { s.replaceFirst(ws, "|"); }, "|abc bcd cde \t "},
        {T, [&](String& s) { s.replace(ws, "|", 5); }, " \t abc|bcd cde \t "},
        {T, [&](String& s) { s.replaceAll(ws, "|"); }, "|abc|bcd|cde|"},
        {"caaat aa", [](String& s) { s.replaceAll(std::regex("a+"), "b"); }, "cbt b"},
        {"a", [](String& s) { s.replaceAll(std::regex("a"), "aa"); }, "aa"},
        {"aabb", [](String& s) { s.removeAll(std::regex("ab")); }, "ab"},
        {"", [](String& s) { s.replaceFirst(std::regex(".*"), "x"); }, ""},
        {"abc", [](String& s) { s.replaceLast(std::regex("x"), "y"); }, "abc"},
        {"a1b2c3", [](String& s) { s.replaceLast(std::regex("[0-9]"), "#"); }, "a1b2c#"},
        {"a1b2c3", [](String& s) { s.removeLast(std::regex("[a-z]")); }, "a1b23"},
        {"x.y", [](String& s) { s.replaceAll(std::regex("\\."), "$1"); }, "x$1y"}, // the text is literal
        {"abc", [](String& s) { s.replace(std::regex("b"), "X", npos); }, "abc"},
        {"aaa", [](String& s) { s.replaceAll(std::regex("x*"), ""); }, "aaa"}, // empty matches must not hang
        {"aaa", [](String& s) { s.removeAll(std::regex("x*")); }, "aaa"},
    };
    for (const Row& r : rows) {
        // The edits work in place, so the row's text is copied to keep it for the message.
        String s = r.text;
        r.edit(s);
        EXPECT_EQ(s, r.expected) << "on '" << r.text << "'";
    }
}

TEST(StringRegExp, WholeTextEquality)
{
    struct Row { const char* text; const char* pattern; bool equal; };
    // Equality takes the first match the pattern finds and asks whether it spans the text.
    // ECMAScript tries alternatives from left to right, so "a|ab" settles for "a" and is unequal
    // to "ab", while "ab|a" is equal. The empty text equals no pattern, not even "[0-9]*".
    const Row rows[] = {
        {"12", "[0-9]+", true}, {"12a", "[0-9]+", false}, {"", "[0-9]*", false},
        {"ab", "a|ab", false},  {"ab", "ab|a", true},      {"x12", "[0-9]+", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(String(r.text) == std::regex(r.pattern), r.equal) << r.text << " " << r.pattern;
        EXPECT_EQ(String(r.text) != std::regex(r.pattern), !r.equal) << r.text << " " << r.pattern;
    }
}

TEST(StringRegExp, ReverseSearch)
{
    const String s("a1b22c333");
    const SearchResult r = s.rsearch(std::regex("[0-9]+"));
    // The last match is taken at its full length, 6 to 8, and not as the single digit at 8.
    EXPECT_EQ(r.index, 6u);
    EXPECT_EQ(r.length, 3u);
    EXPECT_EQ(r.match, "333");
    // The position is where searching begins, not an upper limit: from 7 on, the text is "33",
    // which matches at 7.
    EXPECT_EQ(s.rindexOf(std::regex("[0-9]+"), 7), 7u);
    EXPECT_EQ(s.rindexOf(std::regex("x")), npos);
    // With several patterns the match furthest to the right wins, not the first pattern in the
    // list: b is at 2, the last digit at 8. On the next line both patterns match at 5, and the
    // earlier-listed one is taken.
    EXPECT_EQ(s.rindexOfOne({std::regex("b"), std::regex("[0-9]")}), 8u);
    EXPECT_EQ(s.rsearchForOne({std::regex("c3+"), std::regex("c")}).match, "c333");
}

TEST(StringRegExp, PatternLists)
{
    const std::list<std::regex> ba{std::regex("b"), std::regex("a")};
    const String ab("ab");
    // searchForOne() goes by list order and finds b at 1; searchForFirst() goes by position and
    // finds a at 0. searchForAll() also reports in text order.
    EXPECT_EQ(ab.searchForOne(ba).index, 1u);
    EXPECT_EQ(ab.indexOfOne(ba), 1u);
    EXPECT_EQ(ab.searchForFirst(ba).index, 0u);
    EXPECT_EQ(ab.indexOfFirst(ba), 0u);
    EXPECT_EQ(spans(ab.searchForAll(ba)), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}}));
    EXPECT_TRUE(ab.containsAny(ba));
    EXPECT_FALSE(ab.containsAny(std::list<std::regex>{}));
    EXPECT_FALSE(String().containsAny(ba));
    EXPECT_FALSE(ab.searchForOne(ba, npos).found);
    EXPECT_EQ(String("xab").searchForFirst({std::regex("ab"), std::regex("a")}).match, "ab");
}

TEST(StringRegExp, SubBetween)
{
    const std::regex open("\\[[a-z]+\\]"), close("\\[/[a-z]+\\]");
    const String tagged("x[b]bold[/b]y");
    EXPECT_EQ(tagged.subBetween(open, close), "bold");
    EXPECT_EQ(tagged.subBetween(open, close, 0, String::KeepBoundaries), "[b]bold[/b]");
    const String nested("f(a(b)c)d");
    // KeepEnclosure pairs nested boundaries, so the text ends before the outer ")" at 7. Without
    // it the first ")" at 5 ends the text.
    EXPECT_EQ(nested.subBetween(std::regex("\\("), std::regex("\\)"), 0, String::KeepEnclosure), "(a(b)c");
    EXPECT_EQ(nested.subBetween(std::regex("\\("), std::regex("\\)")), "(a(b");
    // With equal boundaries the next quote closes the text.
    EXPECT_EQ(String("x\"abc\"y").subBetween(std::regex("\""), std::regex("\"")), "abc");
    // There is no ";", so OneBoundary lets the text run to the end, and KeepLeftBoundary keeps the
    // "=" in it.
    EXPECT_EQ(String("a=12").subBetween(std::regex("=+"), std::regex(";"), 0,
                                        String::OneBoundary | String::KeepLeftBoundary),
              "=12");
    EXPECT_EQ(tagged.subBetween(open, close, npos), "");
}
