// String value type: construction, editing, queries, conversions, arg().
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "text/String.h"

namespace {
// 17 characters: blanks at 0 to 2, abc at 3, bcd at 7, cde at 11, blanks at 14 to 16. The
// positions in the tests below count on this.
const String T(" \t abc bcd cde \t ");
}

TEST(String, Construction)
{
    const char* null = nullptr;
    // A null pointer counts as the empty text, both in the constructor and as the left operand of
    // +.
    EXPECT_EQ(String(null), "");
    EXPECT_EQ(null + String("x"), "x");
    EXPECT_EQ(String(true), "1");
    EXPECT_EQ(String(false), "0");
    EXPECT_EQ(String('q'), "q");
    EXPECT_EQ(String(std::string("std")), "std");
    // A signed char is converted as a number, whereas the plain char above stays a character.
    EXPECT_EQ(String(static_cast<signed char>(-1)), "-1");
    EXPECT_EQ(String(-1), "-1");
    EXPECT_EQ(String(-1LL), "-1");
    EXPECT_EQ(String(std::numeric_limits<std::uint16_t>::max()), "65535");
    EXPECT_EQ(String(std::numeric_limits<std::uint32_t>::max()), "4294967295");
    // The limits catch a conversion that passes through a narrower or signed type, which would
    // change the largest and smallest values.
    EXPECT_EQ(String(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(String(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    // Floating-point values get six decimals, the "%f" format, whatever their type.
    EXPECT_EQ(String(-1.0f), "-1.000000");
    EXPECT_EQ(String(-1.0), "-1.000000");
    EXPECT_EQ(String(-1.0L), "-1.000000");
    EXPECT_EQ(String(0.5), "0.500000");
}

TEST(String, CopiesAreIndependent)
{
    String a("Str");
    String b = a;
    b += "Rts";
    EXPECT_EQ(a, "Str");
    EXPECT_EQ(b, "StrRts");
    a = a; // self-assignment keeps the text
    EXPECT_EQ(a, "Str");
    EXPECT_EQ(a.length(), 3u);
}

TEST(String, EditingInPlace)
{
    String s("Str");
    s.prepend("Rts");
    EXPECT_EQ(s, "RtsStr");
    EXPECT_EQ(String("Str") * 2, "StrStr");
    EXPECT_EQ(String("Str") * 1, "Str");
    EXPECT_EQ(String("ab") + String("cd"), "abcd");

    String r = T;
    r.reverse();
    EXPECT_EQ(r, " \t edc dcb cba \t ");
    String e;
    e.reverse();
    EXPECT_EQ(e, "");

    String t = T;
    // Called without arguments, truncate() strips the blanks at both ends. T has single blanks
    // between its words, so simplify() gives the same result here; the text with "\t\n" inside
    // shows that simplify() also turns an inner run into one space.
    t.truncate();
    EXPECT_EQ(t, "abc bcd cde");
    String m = T;
    m.simplify();
    EXPECT_EQ(m, "abc bcd cde");
    String w("a \t\n b");
    w.simplify();
    EXPECT_EQ(w, "a b");
    String blanks("   \t ");
    blanks.simplify();
    EXPECT_EQ(blanks, "");

    String p = T;
    // Nine characters from index 6 cover " bcd cde ", which leaves the tab and blank at 15 and 16.
    p.replace(6, 9, "|");
    EXPECT_EQ(p, " \t abc|\t ");
    // npos as the position means no change, while a real position beyond the end throws, as 4 does
    // for the three characters of q.
    p.replace(String::npos, 2, "x");
    EXPECT_EQ(p, " \t abc|\t ");
    String q("abc");
    EXPECT_THROW(q.replace(4, 1, "x"), std::out_of_range);

    String i("ac");
    i.insert(1, "b");
    EXPECT_EQ(i, "abc");
    // A position equal to the length is valid and appends; one more than that throws.
    i.insert(3, "d");
    EXPECT_EQ(i, "abcd");
    i.insert(String::npos, "x");
    i.insert(0, "");
    EXPECT_EQ(i, "abcd");
    EXPECT_THROW(i.insert(5, "x"), std::out_of_range);
}

TEST(String, SubAndTrimmedTo)
{
    EXPECT_EQ(T.sub(0, String::npos), T);
    EXPECT_EQ(T.sub(0, 6), " \t abc");
    EXPECT_EQ(T.sub(7, 3), "bcd");
    // The count is cut to what is left: two characters from index 15.
    EXPECT_EQ(T.sub(15, 10), "\t ");
    EXPECT_EQ(T.sub(String::npos, 3), "");
    EXPECT_THROW(T.sub(18, 1), std::out_of_range);

    const String abc("a:b");
    // The text up to and including the given index is dropped. Unlike sub(), an index beyond the
    // end gives the empty text and does not throw.
    EXPECT_EQ(abc.trimmedTo(1), "b");
    EXPECT_EQ(abc.trimmedTo(String::npos), "a:b");
    EXPECT_EQ(abc.trimmedTo(2), "");
    EXPECT_EQ(abc.trimmedTo(5), "");
}

TEST(String, CharacterClasses)
{
    struct Row { const char* text; bool number, word, name, spacer; };
    // A name allows letters and underscores but no digits, so "a1" is a word and not a name. The
    // empty text belongs to no class, and neither does the byte E9, which lies outside ASCII.
    const Row rows[] = {
        {"001", true, true, false, false},
        {"Str", false, true, true, false},
        {"", false, false, false, false},
        {"-1", false, false, false, false},
        {"a_b", false, true, true, false},
        {"a1", false, true, false, false},
        {" \t\r\n\v\f", false, false, false, true},
        {"\xE9", false, false, false, false},
    };
    for (const Row& r : rows) {
        const String s(r.text);
        EXPECT_EQ(s.isNumber(), r.number) << r.text;
        EXPECT_EQ(s.isWord(), r.word) << r.text;
        EXPECT_EQ(s.isName(), r.name) << r.text;
        EXPECT_EQ(s.isSpacer(), r.spacer) << r.text;
    }
    EXPECT_TRUE(String().isEmpty());
    EXPECT_FALSE(String("Str").isEmpty());
    EXPECT_TRUE(String::charIsWord('_'));
    EXPECT_FALSE(String::charIsWord('$'));
    EXPECT_TRUE(String::charIsLower('z'));
    EXPECT_FALSE(String::charIsLower('Z'));
    EXPECT_TRUE(String::charIsUpper('Z'));
    EXPECT_TRUE(String::charIsNumber('9'));
    EXPECT_TRUE(String::charIsSpacer('\v'));
    EXPECT_FALSE(String::charIsSpacer('\0'));
    EXPECT_TRUE(String::charIsName('_'));
    EXPECT_FALSE(String::charIsName('1'));
}

TEST(String, NumberConversions)
{
    // Parsing starts at the given index, here the minus sign, and stops at the first character
    // that is not a digit.
    EXPECT_EQ(String("x=-42;").toLLong(2), -42);
    EXPECT_EQ(String("  17abc").toInt(), 17);
    // A negative number wraps around in the unsigned type, as with strtoull, and is not an error.
    EXPECT_EQ(String("-1").toULLong(), std::numeric_limits<unsigned long long>::max());
    EXPECT_THROW(String("abc").toLLong(0), std::invalid_argument);
    // This value fits a long long, so toInt() has to check the range of int itself.
    EXPECT_THROW(String("99999999999").toInt(), std::out_of_range);
    EXPECT_THROW(String("99999999999999999999").toLLong(), std::out_of_range);
}

TEST(String, ArgChains)
{
    struct Row { const char* text; const char* value; const char* expected; };
    // The lowest number present is replaced wherever it occurs. The number is read from the full
    // run of digits, but the replacement works on the characters "%1", so "%1%10" becomes "AA0".
    // The first two rows show what a chained call meets: inserting 0 after "%2" makes "%20", which
    // the next call reads as number 20.
    const Row rows[] = {
        {"Str%1%2%1", "0", "Str0%20"},
        {"Str0%20", "x", "Str0x"},
        {"%2 then %1", "A", "%2 then A"},
        {"%1%10", "A", "AA0"},
        {"no placeholder", "A", "no placeholder"},
        {"%01 stays", "A", "%01 stays"},
        {"100%", "A", "100%"},
        {"%1 of %1", "%1", "%1 of %1"}, // inserted values are not rescanned
        {"%3-%5", "x", "x-%5"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(String(r.text).arg(String(r.value)), r.expected) << r.text;

    EXPECT_EQ(String("%1 and %2").arg("a").arg("b"), "a and b");
    EXPECT_EQ(String("v=%1").arg(true), "v=1");
    EXPECT_EQ(String("v=%1").arg(-5LL), "v=-5");
    EXPECT_EQ(String("v=%1").arg(7), "v=7");
    EXPECT_EQ(String("v=%1").arg(7u), "v=7");
    // The values go to the numbers in ascending order, not in text order: 'c' fills %1 although %2
    // stands first.
    EXPECT_EQ(String("%2%1").arg('c').arg("d"), "dc");
    EXPECT_THROW(String("%99999999999999999999").arg("x"), std::out_of_range);
}
