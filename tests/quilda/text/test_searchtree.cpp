// Multi-pattern search tree.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/SearchTree.h"

namespace {
constexpr std::size_t npos = String::npos;

// The reader's unsupported Verilog keywords that are prefixes of others.
const StringList keywords{"buf",  "bufif0", "bufif1", "case",   "casex",   "casez",  "end",  "endmodule",
                          "for",  "force",  "forever", "not",   "notif0",  "notif1", "real", "realtime",
                          "rtran", "rtranif0", "rtranif1", "tran", "tranif0", "tranif1", "begin", "always"};

// Reduces each result to its position, in the order found.
std::vector<std::size_t> indexes(const List<SearchResult>& results)
{
    std::vector<std::size_t> out;
    for (const SearchResult& r : results)
        out.push_back(r.index);
    return out;
}

// First match by trying every pattern at every start position; at one
// position the longest pattern that fits wins.
SearchResult bruteForce(const StringList& patterns, const String& text, bool wholeWords)
{
    for (std::size_t b = 0; b < text.size(); ++b) {
        // A whole word can begin only at a word character with no word character before it: in
        // "xbegin" position 1 is skipped because of the x.
        if (wholeWords && (!String::charIsWord(text[b]) || (b > 0 && String::charIsWord(text[b - 1]))))
            continue;
        SearchResult best;
        for (const String& p : patterns) {
            // A pattern that would run past the end of the text must fail here, so that after is
            // at most text.size() below.
            if (text.compare(b, p.size(), p) != 0)
                continue;
            const std::size_t after = b + p.size();
            // The end of the text counts as a word boundary, so "rtran" alone is a match while the
            // same letters in "rtranx" are not.
            if (wholeWords && after < text.size() && String::charIsWord(text[after]))
                continue;
            // Only a longer pattern replaces the best one. In "abc0" the patterns "ab", "abc0" and
            // "abc" all fit at 0, and "abc0" wins whatever their order.
            if (best.found && best.length >= p.size())
                continue;
            best.found = true;
            best.index = b;
            best.length = p.size();
            best.match = p;
        }
        // Returning at the first position with a match puts the leftmost match ahead of a longer
        // one further on.
        if (best.found)
            return best;
    }
    return SearchResult();
}
} // namespace

TEST(SearchTree, BaseMarkersPlain)
{
    const SearchTree tree(StringList{"'b", "'sb"});
    struct Row { const char* text; std::size_t index, length; const char* match; };
    // The two patterns share their first character and part at the second. "4'h1" follows the
    // shared part and then fits neither, which must give npos and length 0, not a partial match.
    const Row rows[] = {{"4'b1010", 1, 2, "'b"}, {"8'sb1", 1, 3, "'sb"}, {"4'h1", npos, 0, ""}};
    for (const Row& r : rows) {
        const SearchResult res = tree.searchIn(r.text, 0, String::Plain);
        EXPECT_EQ(res.index, r.index) << r.text;
        EXPECT_EQ(res.length, r.length) << r.text;
        EXPECT_EQ(res.match, r.match) << r.text;
        // A result carries the searched text only when something was found.
        EXPECT_EQ(res.source, res.found ? String(r.text) : String()) << r.text;
    }
}

TEST(SearchTree, WholeWordKeyword)
{
    SearchTree tree(StringList{"begin"});
    // The first text fails at the front of the word, the next one behind it; both sides have to be
    // checked.
    EXPECT_FALSE(tree.searchIn("xbegin", 0, String::WholeWords).found);
    EXPECT_FALSE(tree.searchIn("beginner", 0, String::WholeWords).found);
    EXPECT_EQ(tree.searchIn("a begin b", 0, String::WholeWords).index, 2u);
    EXPECT_EQ(tree.searchIn("begin", 0, String::WholeWords).index, 0u);
    EXPECT_EQ(tree.searchIn("xabc", 0, String::Plain).index, npos);

    const SearchTree abc(StringList{"abc"});
    EXPECT_EQ(abc.searchIn("abc").index, 0u);
    EXPECT_EQ(abc.searchIn("xxabc").index, 2u);
    // From position 3 only "bc" is left; a match that begins before the start position is not
    // reported.
    EXPECT_EQ(abc.searchIn("xxabc", 3).index, npos);
}

TEST(SearchTree, PrefixKeywordsAreFoundAsWholeWords)
{
    const SearchTree tree(keywords);
    struct Row { const char* text; std::size_t index; const char* match; };
    // The hard rows are those where the longer keyword fails after the shorter one has matched. In
    // "tranif = 1" the tree gets beyond "tran" towards "tranif0" and "tranif1", fits neither, and
    // must not fall back to "tran", because a word character follows it. In "rtran x" the shorter
    // keyword does end at a boundary and has to be found.
    const Row rows[] = {
        {"rtranif0 (a, b);", 0, "rtranif0"},
        {"rtran", 0, "rtran"},
        {"rtran x", 0, "rtran"},
        {"not g1 (y, a);", 0, "not"},
        {"  buf b1 (y, a);", 2, "buf"},
        {"for (i = 0; ;)", 0, "for"},
        {"force x = 1;", 0, "force"},
        {"forever #5 clk = ~clk;", 0, "forever"},
        {"end", 0, "end"},
        {"end\n", 0, "end"},
        {"endmodule\n", 0, "endmodule"},
        {"case (s)", 0, "case"},
        {"real r;", 0, "real"},
        {"tran t(a, b);", 0, "tran"},
        {"wire notx;", npos, ""},
        {"wire endx, forx, cases;", npos, ""},
        {"assign tranif = 1;", npos, ""},
        {"x = y; end", 7, "end"},
    };
    for (const Row& r : rows) {
        const SearchResult res = tree.searchIn(r.text, 0, String::WholeWords);
        EXPECT_EQ(res.index, r.index) << r.text;
        EXPECT_EQ(res.match, r.match) << r.text;
    }
    // In plain mode the shorter keyword is found where the longer one stops.
    EXPECT_EQ(tree.searchIn("rtranx", 0, String::Plain).match, "rtran");
    // Plain mode still prefers the longest fit: "rtran" matches here too, but "rtranif1" wins.
    EXPECT_EQ(tree.searchIn("rtranif1x", 0, String::Plain).match, "rtranif1");
}

TEST(SearchTree, BuildingAndClearing)
{
    SearchTree tree;
    // A tree without patterns can be searched and finds nothing; its shortest length is npos, not
    // 0.
    EXPECT_FALSE(tree.searchIn("anything").found);
    EXPECT_TRUE(tree.searchAllIn("anything").empty());
    EXPECT_EQ(tree.shortestLength(), npos);

    tree.setVariants(StringList{"abc", "abc", "xy"});
    // "xy" sets the shortest length. The root has two children, one for 'a' and one for 'x', as
    // the repeated "abc" shares its branch.
    EXPECT_EQ(tree.shortestLength(), 2u);
    EXPECT_EQ(tree.root().children.size(), 2u);
    const SearchTree::Node* a = tree.getNode('a', &tree.root());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isLeaf()); // filed once
    // A pattern that shares its beginning with no other is not spread over one node per character:
    // the node for 'a' is a leaf and keeps the full text. Levels count from 0 at the first
    // character.
    EXPECT_EQ(a->text, "abc");
    EXPECT_EQ(a->level, 0u);
    EXPECT_FALSE(tree.searchIn("x").found); // shorter than every pattern

    // addVariants extends the tree, whereas setVariants replaces what it holds. The shortest
    // length has to follow, or a one-character pattern could be passed over as too short.
    tree.addVariants(StringList{"q"});
    EXPECT_EQ(tree.shortestLength(), 1u);
    EXPECT_EQ(tree.searchIn("zzq").index, 2u);
    // The empty pattern is ignored; filed, it would bring the shortest length down to 0. The cast
    // is needed because root() gives a const node and addVariant takes one it can change.
    tree.addVariant("", const_cast<SearchTree::Node*>(&tree.root()));
    EXPECT_EQ(tree.shortestLength(), 1u);

    // Setting an empty list also clears the earlier patterns and puts the shortest length back to
    // npos.
    tree.setVariants(StringList{});
    EXPECT_EQ(tree.shortestLength(), npos);
    EXPECT_TRUE(tree.root().children.empty());

    SearchTree::Node n(3, "pat");
    const SearchTree::Node copy(n);
    EXPECT_EQ(copy.level, 3u);
    EXPECT_EQ(copy.text, "pat");
    EXPECT_TRUE(copy.children.empty());
}

TEST(SearchTree, SearchAll)
{
    const SearchTree tree(StringList{"ab", "cd"});
    // The search goes on after each hit, and the positions count from the start of the text, not
    // from the previous hit.
    EXPECT_EQ(indexes(tree.searchAllIn("ab cd ab")), (std::vector<std::size_t>{0, 3, 6}));
    EXPECT_TRUE(tree.searchAllIn("ab cd ab", 7).empty());
    // A start position beyond the end, here 9 in a text of two characters, gives an empty list.
    EXPECT_TRUE(tree.searchAllIn("ab", 9).empty());
}

TEST(SearchTree, AgreesWithBruteForce)
{
    // Random texts over a small alphabet, patterns with and without shared
    // prefixes: the tree finds what trying every pattern at every position
    // finds.
    const StringList patterns{"ab", "abc0", "ba", "b", "bb_", "a1", "c", "ca", "0_", "abc"};
    const SearchTree tree(patterns);
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The space makes word boundaries for the whole-word mode; the characters are few so that
    // matches and near misses are frequent.
    const char alphabet[] = "abc01_ ";
    for (int round = 0; round < 3000; ++round) {
        String text;
        // Lengths run from 0 to 11, so the empty text and texts shorter than a pattern occur as
        // well.
        const int len = static_cast<int>(rng() % 12);
        for (int i = 0; i < len; ++i)
            text += alphabet[rng() % (sizeof(alphabet) - 1)];
        // Both modes search the same text, and each compares with an oracle that shares no code
        // with the tree's walk.
        for (bool whole : {false, true}) {
            const SearchResult want = bruteForce(patterns, text, whole);
            const SearchResult got = tree.searchIn(text, 0, whole ? String::WholeWords : String::Plain);
            ASSERT_EQ(got.found, want.found) << "'" << text << "' whole=" << whole;
            ASSERT_EQ(got.index, want.index) << "'" << text << "' whole=" << whole;
            ASSERT_EQ(got.match, want.match) << "'" << text << "' whole=" << whole;
        }
    }
}
