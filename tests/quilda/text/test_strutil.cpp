// Zero-terminated string toolbox.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tcl.h>

#include "QuildaTestSupport.h"
#include "text/strUtil.h"

namespace {

// Takes over a malloc'd result; a null result reads as "<null>".
std::string take(char* s)
{
    // The returned string is built before the owner is destroyed, so the characters are copied
    // before free() runs. A null pointer never reaches the deleter.
    std::unique_ptr<char, decltype(&std::free)> owner(s, &std::free);
    return s ? std::string(s) : std::string("<null>");
}

} // namespace

TEST(StrUtil, AllocationAndCopies)
{
    // The argument counts characters without the terminator: strcpy below writes five bytes for
    // "abcd".
    char* s = newString(4);
    EXPECT_STREQ(s, "");
    std::strcpy(s, "abcd");
    std::free(s);
    EXPECT_EQ(strCopy(nullptr), nullptr);
    EXPECT_EQ(take(strCopy("abc")), "abc");

    struct Row { const char* s; int from, to; const char* expected; };
    // Both ends are inclusive, so 1..3 of "abcdef" is "bcd". A negative start counts as 0 and an
    // end past the text is cut, but a start behind the end gives null, while a start at the length
    // gives an empty string.
    const Row rows[] = {
        {"abcdef", 1, 3, "bcd"}, {"abcdef", 3, 1, "<null>"}, {"abcdef", 4, 10, "ef"},
        {"abcdef", 6, 8, ""},    {"abc", -2, 0, "a"},        {nullptr, 0, 1, "<null>"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(take(strSubstringFromTo(r.s, r.from, r.to)), r.expected) << r.from << ".." << r.to;
}

TEST(StrUtil, IndexOf)
{
    struct Row { const char* text; const char* pattern; int start, whole, expected; };
    // The expected index counts from the beginning of the text, not from start. With whole set, a
    // match touching a letter or underscore is refused: in "xa_a a" the hits at 1 and 3 fail and 5
    // is returned. A start outside the text finds nothing.
    const Row rows[] = {
        {"a ab", "a", 1, 1, -1}, {"ab a", "a", 0, 1, 3},  {"a", "a", 0, 1, 0},     {"a ab", "a", 1, 0, 2},
        {"abc", "c", -1, 0, -1}, {"abc", "c", 9, 0, -1},  {"abc", "", 1, 0, 1},    {"xa_a a", "a", 0, 1, 5},
        {"aaa a", "aa", 0, 1, -1}, // the rejected "aa" is skipped whole: the overlapping one is not tried
        {nullptr, "a", 0, 0, -1}, {"a", nullptr, 0, 0, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(strIndexOf(r.text, r.pattern, r.start, r.whole), r.expected)
            << (r.text ? r.text : "null") << " / " << (r.pattern ? r.pattern : "null");

    EXPECT_EQ(strLastIndexOf("a_a", "a", 0), 2);
    EXPECT_EQ(strLastIndexOf("abc", "a", 0), 0);
    // Here the third argument is the whole flag, there is no start. The last match may overlap an
    // earlier one, so "aa" is found at 1.
    EXPECT_EQ(strLastIndexOf("aaa", "aa", 0), 1);
    EXPECT_EQ(strLastIndexOf("abc", "x", 0), -1);
    EXPECT_EQ(strLastIndexOf("a a_a", "a", 1), 0);

    EXPECT_TRUE(strStartsWith("abc", "ab", 0));
    EXPECT_FALSE(strStartsWith("abc", "ab", 1));
    EXPECT_TRUE(strStartsWith("abc", "", 1));
    EXPECT_FALSE(strStartsWith(nullptr, "", 0));
    EXPECT_TRUE(strContains("x clk y", "clk", 1));
    EXPECT_FALSE(strContains("x clk2 y", "clk", 1));
    EXPECT_TRUE(strEndsWith("a.b", ".b", 0));
    EXPECT_TRUE(strEndsWith("a b", "b", 1));
    EXPECT_FALSE(strEndsWith("ab", "b", 1));
    EXPECT_FALSE(strEndsWith("ab", "c", 0));
    // The second argument is a set of characters and the nearest member wins: the space at 1 comes
    // before the bracket at 3, whatever their order in the set.
    EXPECT_EQ(strIndexOfAnyDilimiter("a b[c", "[ ", 0), 1);
    EXPECT_EQ(strIndexOfAnyDilimiter("a b[c", "[ ", 2), 3);
    EXPECT_EQ(strIndexOfAnyDilimiter("abc", "[ ", 0), -1);
    EXPECT_EQ(strIndexOfAnyDilimiter("abc", "c", 10), -1);
}

TEST(StrUtil, Comparisons)
{
    EXPECT_TRUE(strEqualToString("Abc", "aBC", 0));
    EXPECT_FALSE(strEqualToString("Abc", "aBC", 1));
    EXPECT_FALSE(strEqualToString("a_", "a-", 0));
    EXPECT_FALSE(strEqualToString("a", "ab", 0));
    EXPECT_FALSE(strEqualToString(nullptr, "a", 0));
    // The two brackets are 0x20 apart in ASCII, just like 'A' and 'a', so folding case by masking
    // that bit would make them equal.
    EXPECT_FALSE(strEqualToString("[", "{", 0)); // only letters ignore case

    struct Row { const char* a; const char* b; int less; };
    // Digit runs compare as numbers, so x9 precedes x10, and on equal value the one without
    // leading zeros comes first. Lower case sorts before upper case, even "b" before "A". Equal
    // strings give 0, which a strict ordering for sorting requires.
    const Row rows[] = {
        {"x9", "x10", 1},  {"x10", "x9", 0}, {"b", "A", 1},    {"A", "b", 0},    {"a", "B", 1},
        {"A", "B", 1},     {"x1", "x01", 1}, {"x01", "x1", 0}, {"ab", "abc", 1}, {"abc", "ab", 0},
        {"a1b", "a1c", 1}, {"a", "a", 0},    {nullptr, "a", 0},
        // digit runs beyond 32 bits compare by value, not by overflowed atoi
        {"n4294967296", "n4294967297", 1}, {"n99999999999999999999", "n100000000000000000000", 1},
        {"n100000000000000000000", "n99999999999999999999", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(strLessThan(r.a, r.b), r.less) << (r.a ? r.a : "null") << " < " << (r.b ? r.b : "null");
}

TEST(StrUtil, CopyAndEdit)
{
    // The replacement comes before the pattern in the argument list. An empty replacement deletes
    // the matches, while a null one leaves the text as it is.
    EXPECT_EQ(take(strCopyAndReplace("a\\b\\c", "/", "\\", 0)), "a/b/c");
    EXPECT_EQ(take(strCopyAndReplace("a\\b\\c", "", "\\", 0)), "abc");
    EXPECT_EQ(take(strCopyAndReplace("abc", "/", "x", 0)), "abc");
    EXPECT_EQ(take(strCopyAndReplace("abc", nullptr, "b", 0)), "abc");
    EXPECT_EQ(take(strCopyAndReplace(nullptr, "x", "b", 0)), "<null>");
    EXPECT_EQ(take(strCopyAndReplace("a ab a", "X", "a", 1)), "X ab X");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(take(strCopyAndReplace("aaa", "aa", "a", 0)), "aaaaaa");

    // Taking the inner "ab" out of "aabb" joins a new one, so a single pass would leave "ab"
    // behind.
    EXPECT_EQ(take(strCopyAndRemoveAll("aabb", "ab", 0)), "");
    EXPECT_EQ(take(strCopyAndRemoveAll("a_b_c", "_", 0)), "abc");
    EXPECT_EQ(take(strCopyAndRemoveAll("abc", "", 0)), "abc");
    EXPECT_EQ(take(strCopyAndRemoveAll(nullptr, "a", 0)), "<null>");

    struct Ins { int pos; const char* expected; };
    // Positions outside the text are clamped: -1 inserts at the front and 99 appends, as does the
    // length 3.
    const Ins ins[] = {{0, "Xabc"}, {3, "abcX"}, {1, "aXbc"}, {-1, "Xabc"}, {99, "abcX"}};
    for (const Ins& i : ins)
        EXPECT_EQ(take(strCopyAndInsert("abc", "X", i.pos)), i.expected) << i.pos;
    EXPECT_EQ(take(strCopyAndInsert(nullptr, "X", 0)), "<null>");

    EXPECT_EQ(take(strCopyAndInvert("abc")), "cba");
    EXPECT_EQ(take(strCopyAndInvert("")), "");
    EXPECT_EQ(take(strCopyAndTrimFrom("abcdef", 2)), "ab");
    EXPECT_EQ(take(strCopyAndTrimFrom("ab", 5)), "ab");
    EXPECT_EQ(take(strCopyAndTrimFrom("ab", -1)), "<null>");
    EXPECT_EQ(take(strCopyAndTrimTo("abcdef", 2)), "cdef");
    EXPECT_EQ(take(strCopyAndTrimTo("ab", 7)), "");
    // For this function -1 differs from other negative positions: it gives null, while -5 keeps
    // the whole text. The index functions above return -1 for no match, so passing such a result
    // on yields null.
    EXPECT_EQ(take(strCopyAndTrimTo("ab", -1)), "<null>");
    EXPECT_EQ(take(strCopyAndTrimTo("ab", -5)), "ab");

    struct FromTo { int from, to; const char* expected; };
    // Unlike in strSubstringFromTo, the end is exclusive: 1..3 removes "bc" and keeps "d". A -1
    // opens that side of the range, so {2, -1} cuts everything from index 2 on.
    const FromTo ft[] = {{1, 3, "adef"}, {-1, 3, "def"}, {2, -1, "ab"}, {-1, -1, ""}, {3, 1, "<null>"}, {2, 99, "ab"}};
    for (const FromTo& r : ft)
        EXPECT_EQ(take(strCopyAndTrimFromTo("abcdef", r.from, r.to)), r.expected) << r.from << ".." << r.to;

    EXPECT_EQ(take(strCopyAndSimplify(" \t a  b\n c \r")), "a b c");
    EXPECT_EQ(take(strCopyAndSimplify("   ")), "");
    EXPECT_EQ(take(strCopyAndSimplify(nullptr)), "<null>");
}

TEST(StrUtil, VerilogNames)
{
    struct Row { const char* in; const char* out; };
    // A name stays plain if it starts with a letter or underscore and has only numeric indexes
    // behind it. Others get a leading backslash and a closing space, which Verilog needs to end an
    // escaped identifier. An existing backslash is not doubled.
    const Row rows[] = {
        {"u1", "u1"},         {"bus[3]", "bus[3]"},   {"m[1][2]", "m[1][2]"}, {"a.b", "\\a.b "},
        {"x$1", "\\x$1 "},    {"bus[i]", "\\bus[i] "}, {"q]x", "\\q]x "},      {"3a", "\\3a "},
        {"\\esc", "\\esc "},  {"\\esc ", "\\esc  "},   {"_n", "_n"},           {"a b", "\\a b "},
    };
    for (const Row& r : rows)
        EXPECT_EQ(take(newCorrectNameVerilog(r.in)), r.out) << r.in;
    EXPECT_EQ(newCorrectNameVerilog(nullptr), nullptr);

    EXPECT_EQ(take(newCorrectName("\\a[3] ")), "a_3_ ");
    // An array, not a pointer to a literal, because both functions below write into the buffer.
    // Each character is replaced by one other, so the length stays.
    char buf[] = "a[1].b[2]";
    correctName(buf);
    EXPECT_STREQ(buf, "a_1_.b_2_");
    replaceDotByUnderline(buf);
    EXPECT_STREQ(buf, "a_1__b_2_");
    correctName(nullptr);
    replaceDotByUnderline(nullptr);
}

TEST(StrUtil, CharacterTests)
{
    EXPECT_TRUE(charIsLower('a'));
    EXPECT_FALSE(charIsLower('A'));
    EXPECT_TRUE(charIsUpper('Q'));
    EXPECT_TRUE(charIsNumber('0'));
    EXPECT_TRUE(charIsWord('_'));
    EXPECT_FALSE(charIsWord('$'));
    EXPECT_TRUE(charIsName('_'));
    EXPECT_FALSE(charIsName('5'));
    EXPECT_TRUE(charIsSpacer('\r'));
    // Where char is signed this value is negative, and handing it unconverted to isspace() would
    // be undefined.
    EXPECT_FALSE(charIsSpacer(static_cast<char>(0xA0)));
    EXPECT_TRUE(strIsSpacer(""));
    EXPECT_TRUE(strIsSpacer(" \t"));
    EXPECT_FALSE(strIsSpacer(nullptr));
    EXPECT_TRUE(strIsNumber("0123"));
    // An empty string passes because no character fails the test; callers that need a digit must
    // check for emptiness themselves.
    EXPECT_TRUE(strIsNumber(""));
    EXPECT_FALSE(strIsNumber("1a"));
}

class StrUtilRegExp : public ::testing::Test
{
protected:
    void SetUp() override { interp = Tcl_CreateInterp(); }
    void TearDown() override { Tcl_DeleteInterp(interp); }
    Tcl_Interp* interp = nullptr;
};

TEST_F(StrUtilRegExp, WholeTextMatch)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(strMatchesRegExp(interp, "abc", "a.*"), 1);
    // "b" occurs inside "abc", but the expression has to cover the whole text. 0 means no match,
    // -1 an error.
    EXPECT_EQ(strMatchesRegExp(interp, "abc", "b"), 0);
    EXPECT_EQ(strMatchesRegExp(interp, "abc", "x"), 0);
    EXPECT_EQ(strMatchesRegExp(interp, "DFF_PP0", "DFF_[NP][NP][01]"), 1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()), "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(strMatchesRegExp(interp, "abc", "("), -1);
    EXPECT_EQ(strMatchesRegExp(nullptr, "abc", "a"), -1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()),
              "Error: Regular expresion check: Expression '(' returned error (-1) code on 'abc'.\n"
              "Error: Regular expresion check: Not enough function arguments.\n");

    // Groups nested deeper than Tcl's compiler takes (it would overflow the
    // stack) are refused before it compiles them.
    const std::string deep = std::string(30000, '(') + "a" + std::string(30000, ')');
    // Both refusals share this wording and differ in the reason at the end. The message quotes
    // only the first 60 characters of a long expression.
    const std::string stack = "the regular expression would take Tcl's compiler more than 1 MB of stack ";
    testing::internal::CaptureStdout();
    EXPECT_EQ(strMatchesRegExp(interp, "a", deep.c_str()), -1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()),
              "Error: Regular expresion check: Expression '" + std::string(60, '(') + "...': " + stack
                  + "(its groups nest too deep).\n");
    // 200 levels must still compile, so a tighter nesting limit would fail here.
    const std::string fine = std::string(200, '(') + "a" + std::string(200, ')');
    EXPECT_EQ(strMatchesRegExp(interp, "a", fine.c_str()), 1);
    // So are groups one after another (the compiler's recursion and time).
    std::string inRow;
    for (int i = 0; i < 5000; ++i)
        inRow += "(a)";
    testing::internal::CaptureStdout();
    EXPECT_EQ(strMatchesRegExp(interp, std::string(5000, 'a').c_str(), inRow.c_str()), -1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout()),
              "Error: Regular expresion check: Expression '" + inRow.substr(0, 60) + "...': " + stack
                  + "(too long a chain of groups and states).\n");
    // A short one is shown whole; ordinary checks of names pass.
    testing::internal::CaptureStdout();
    // Nested bounds multiply: 255 * 255 * 255 is over 16 million copies of "a" from a very short
    // pattern. Only the beginning of the message is compared.
    EXPECT_EQ(strMatchesRegExp(interp, "a", "((a{255}){255}){255}"), -1);
    EXPECT_EQ(std::string(testing::internal::GetCapturedStdout())
                  .rfind("Error: Regular expresion check: Expression '((a{255}){255}){255}': the regular expression "
                         "would take Tcl's compiler more than a second",
                         0),
              0u);
    EXPECT_EQ(strMatchesRegExp(interp, "net_1$", "^[A-Za-z_][A-Za-z0-9_$]{0,255}$"), 1);
}

TEST(StrUtilMemory, ExhaustionStopsWithStatus3)
{
    QuildaExitCatcher catcher;
    AllocationFailure failing;
    testing::internal::CaptureStdout();
    try {
        char* s = strCopy("abc");
        std::free(s);
        FAIL() << "no stop";
    } catch (const QuildaExitCalled& e) {
        EXPECT_EQ(e.status, 3);
    }
    // The message names newString() although strCopy() was called: the copy is expected to get its
    // memory there.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nERROR: newString(): memory allocation problem.\n");
}
