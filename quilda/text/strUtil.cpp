/*
 * Works on zero-terminated byte strings: searching, comparing, editing into fresh copies, matching
 * and fixing up names. The search functions rest on strIndexOf, which alone applies the whole-word
 * rule, so a change there reaches starts-with, ends-with, contains, replace and remove. The
 * copying functions get their buffers from newString and hand them to the caller, who frees them.
 * Lengths are counted in size_t and turned into int positions at the border, by clamping.
 * Character tests are plain ASCII ranges, independent of the locale.
 */
#include "strUtil.h"

#include "tcltext/TclPatterns.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <tcl.h>

#include "QuildaAlloc.h"
#include "QuildaExit.h"
#include "QuildaReport.h"

namespace {

// Positions are int in this toolbox; longer texts are clamped.
int toPos(std::size_t i)
{
    return i > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(i);
}

// Brings a caller's position into 0..len, so that it can be used as an offset: for a length of 5,
// -3 becomes 0 and 9 becomes 5.
int clampPos(int pos, std::size_t len)
{
    if (pos < 0)
        return 0;
    return static_cast<std::size_t>(pos) > len ? toPos(len) : pos;
}

// The occurrence must lie inside the text. At its end, text[at + length] is the terminating zero,
// which is not a word character, so no length check is needed.
bool hasWordBoundaries(const char* text, std::size_t at, std::size_t length)
{
    if (at > 0 && charIsWord(text[at - 1]))
        return false;
    return !charIsWord(text[at + length]);
}

// The range must lie within s; callers clamp it first. n may be 0, which gives an empty string.
char* copyRange(const char* s, std::size_t from, std::size_t n)
{
    char* out = newString(n);
    std::memcpy(out, s + from, n);
    out[n] = '\0';
    return out;
}

// Compares the digit runs that start at a and b by value, without reading
// them into a fixed-size integer. Sets the run lengths.
int compareDigitRuns(const char* a, const char* b, std::size_t& lenA, std::size_t& lenB)
{
    lenA = 0;
    lenB = 0;
    while (charIsNumber(a[lenA]))
        ++lenA;
    while (charIsNumber(b[lenB]))
        ++lenB;
    // Leading zeros are skipped but the last digit stays, so "000" still has one digit to compare.
    // "007" and "7" both come down to "7" and give 0.
    std::size_t za = 0, zb = 0;
    while (za + 1 < lenA && a[za] == '0')
        ++za;
    while (zb + 1 < lenB && b[zb] == '0')
        ++zb;
    // Without leading zeros the longer run is the larger number (10 against 9); at equal length
    // the byte order of the digits is the numeric order.
    const std::size_t sigA = lenA - za, sigB = lenB - zb;
    if (sigA != sigB)
        return sigA < sigB ? -1 : 1;
    const int c = std::memcmp(a + za, b + zb, sigA);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// Room for n characters and the terminator. Only the first byte is set, so a caller that fills the
// buffer must write the final zero itself.
char* newString(std::size_t n)
{
    if (n == static_cast<std::size_t>(-1))
        quildaOutOfMemory(); // n + 1 bytes cannot exist
    char* s = static_cast<char*>(quildaAlloc(n + 1));
    s[0] = '\0';
    return s;
}

char* strCopy(const char* s)
{
    if (!s)
        return nullptr;
    return copyRange(s, 0, std::strlen(s));
}

// Both ends are inclusive: "abcdef" from 1 to 3 gives "bcd". A start at or behind the end gives an
// empty string, while reversed bounds give null.
char* strSubstringFromTo(const char* s, int from, int to)
{
    if (!s || to < from)
        return nullptr;
    const std::size_t len = std::strlen(s);
    if (from < 0)
        from = 0;
    if (static_cast<std::size_t>(from) >= len)
        return newString(0);
    std::size_t end = static_cast<std::size_t>(to) + 1;
    if (end > len)
        end = len;
    return copyRange(s, static_cast<std::size_t>(from), end - static_cast<std::size_t>(from));
}

int strIndexOf(const char* text, const char* pattern, int start, int wholeWord)
{
    if (!text || !pattern || start < 0)
        return -1;
    const std::size_t len = std::strlen(text);
    const std::size_t plen = std::strlen(pattern);
    std::size_t pos = static_cast<std::size_t>(start);
    // pos may equal len, so that an empty pattern can still be found at the very end.
    while (pos <= len) {
        const char* hit = std::strstr(text + pos, pattern);
        if (!hit)
            return -1;
        const std::size_t at = static_cast<std::size_t>(hit - text);
        if (!wholeWord || hasWordBoundaries(text, at, plen))
            return toPos(at);
        // The step of 1 for an empty pattern keeps the loop moving; with a step of 0 the same
        // place would be rejected forever.
        pos = at + (plen ? plen : 1); // resume behind the rejected occurrence
    }
    return -1;
}

// Walks forward through the accepted occurrences and keeps the last. The search resumes one byte
// further on, so overlapping ones count: "aa" in "aaa" gives 1.
int strLastIndexOf(const char* text, const char* pattern, int wholeWord)
{
    int last = -1;
    int hit = strIndexOf(text, pattern, 0, wholeWord);
    while (hit >= 0) {
        last = hit;
        // INT_MAX may be a clamped position, and hit + 1 would overflow.
        if (hit == INT_MAX)
            break;
        hit = strIndexOf(text, pattern, hit + 1, wholeWord);
    }
    return last;
}

int strStartsWith(const char* text, const char* pattern, int wholeWord)
{
    if (!text || !pattern)
        return 0;
    // An empty pattern starts any text, even with the whole-word flag, which strIndexOf would
    // apply to the characters around it.
    if (!*pattern)
        return 1;
    return strIndexOf(text, pattern, 0, wholeWord) == 0;
}

int strContains(const char* text, const char* pattern, int wholeWord)
{
    return strIndexOf(text, pattern, 0, wholeWord) >= 0;
}

// Reverses both strings, so that an ending becomes a beginning and the first accepted occurrence
// must be at 0. The whole-word test looks at both sides alike and is not affected by the reversal.
int strEndsWith(const char* s, const char* pattern, int wholeWord)
{
    if (!s || !pattern)
        return 0;
    char* rs = strCopyAndInvert(s);
    char* rp = strCopyAndInvert(pattern);
    const int result = strIndexOf(rs, rp, 0, wholeWord) == 0;
    std::free(rs);
    std::free(rp);
    return result;
}

int strIndexOfAnyDilimiter(const char* s, const char* delimiters, unsigned pos)
{
    if (!s || !delimiters || !*delimiters)
        return -1;
    const std::size_t len = std::strlen(s);
    // The loop stops before the terminator, because strchr would find a zero byte at the end of
    // any delimiter list.
    for (std::size_t i = pos; i < len; ++i) {
        if (std::strchr(delimiters, s[i]))
            return toPos(i);
    }
    return -1;
}

int strEqualToString(const char* a, const char* b, unsigned caseSensitive)
{
    if (!a || !b)
        return 0;
    const std::size_t len = std::strlen(a);
    if (len != std::strlen(b))
        return 0;
    if (caseSensitive)
        return std::memcmp(a, b, len) == 0;
    // Folds A-Z only; other bytes, such as those of accented letters, must be identical.
    for (std::size_t i = 0; i < len; ++i) {
        char x = a[i], y = b[i];
        if (charIsUpper(x))
            x = static_cast<char>(x - 'A' + 'a');
        if (charIsUpper(y))
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return 0;
    }
    return 1;
}

// Natural order: digit runs compare as numbers, so "net9" comes before "net10". Null on either
// side gives 0.
int strLessThan(const char* a, const char* b)
{
    if (!a || !b)
        return 0;
    std::size_t i = 0, j = 0;
    while (a[i] && b[j]) {
        const char x = a[i], y = b[j];
        if (charIsNumber(x) && charIsNumber(y)) {
            std::size_t la, lb;
            const int c = compareDigitRuns(a + i, b + j, la, lb);
            if (c != 0)
                return c < 0;
            // Runs of equal value may differ in length ("01" and "1"), so each side advances by
            // its own.
            i += la;
            j += lb;
            continue;
        }
        if (x == y) {
            ++i;
            ++j;
            continue;
        }
        // Between letters of different case the lowercase one comes first, whatever the letters:
        // "b" is less than "A".
        const bool letters = (charIsLower(x) || charIsUpper(x)) && (charIsLower(y) || charIsUpper(y));
        if (letters && charIsLower(x) != charIsLower(y))
            return charIsLower(x);
        // The cast fixes the order where plain char is unsigned: bytes from 0x80 up count as
        // negative and sort before ASCII.
        return static_cast<signed char>(x) < static_cast<signed char>(y);
    }
    // Reached when one text has run out. With equal values the shorter text is less, so "a1" comes
    // before "a01".
    return std::strlen(a) < std::strlen(b);
}

// Two passes: the first counts the occurrences to size the buffer, the second fills it. Both must
// search in the same way, or the size would not fit. A null replacement or an empty pattern gives
// a plain copy.
char* strCopyAndReplace(const char* source, const char* replacement, const char* pattern, int wholeWord)
{
    if (!source || !pattern)
        return nullptr;
    const std::size_t plen = std::strlen(pattern);
    if (!replacement || plen == 0)
        return strCopy(source);
    const std::size_t len = std::strlen(source);
    const std::size_t rlen = std::strlen(replacement);
    std::size_t hits = 0;
    for (int at = strIndexOf(source, pattern, 0, wholeWord); at >= 0;
         at = strIndexOf(source, pattern, at + static_cast<int>(plen), wholeWord))
        ++hits;
    if (hits == 0)
        return strCopy(source);
    // Replacing "." by "::" in "a.b.c" needs 5 - 2 * 1 + 2 * 2 = 7 bytes. Occurrences do not
    // overlap, so the subtraction cannot go below zero.
    char* out = newString(len - hits * plen + hits * rlen);
    std::size_t from = 0, to = 0;
    for (int at = strIndexOf(source, pattern, 0, wholeWord); at >= 0;
         at = strIndexOf(source, pattern, at + static_cast<int>(plen), wholeWord)) {
        const std::size_t pos = static_cast<std::size_t>(at);
        std::memcpy(out + to, source + from, pos - from);
        to += pos - from;
        std::memcpy(out + to, replacement, rlen);
        to += rlen;
        from = pos + plen;
    }
    std::memcpy(out + to, source + from, len - from);
    out[to + len - from] = '\0';
    return out;
}

// Removing "ab" from "aabb" leaves an empty string, since the first removal brings a new "ab"
// together. Each round shortens the text, so the loop ends.
char* strCopyAndRemoveAll(const char* source, const char* pattern, int wholeWord)
{
    if (!source || !pattern)
        return nullptr;
    char* out = strCopy(source);
    const std::size_t plen = std::strlen(pattern);
    if (plen == 0)
        return out;
    // Always from the beginning: occurrences formed by a removal go too.
    for (int at = strIndexOf(out, pattern, 0, wholeWord); at >= 0; at = strIndexOf(out, pattern, 0, wholeWord)) {
        char* p = out + at;
        std::memmove(p, p + plen, std::strlen(p + plen) + 1);
    }
    return out;
}

char* strCopyAndInsert(const char* source, const char* text, int pos)
{
    if (!source || !text)
        return nullptr;
    const std::size_t len = std::strlen(source);
    const std::size_t tlen = std::strlen(text);
    const std::size_t at = static_cast<std::size_t>(clampPos(pos, len));
    char* out = newString(len + tlen);
    std::memcpy(out, source, at);
    std::memcpy(out + at, text, tlen);
    // The extra byte copies the terminator along with the tail.
    std::memcpy(out + at + tlen, source + at, len - at + 1);
    return out;
}

char* strCopyAndInvert(const char* s)
{
    if (!s)
        return nullptr;
    const std::size_t len = std::strlen(s);
    char* out = newString(len);
    for (std::size_t i = 0; i < len; ++i)
        out[i] = s[len - 1 - i];
    out[len] = '\0';
    return out;
}

// Keeps the first n bytes: "abcdef" with 2 gives "ab". -1 means no position and gives null; other
// negative values are clamped to 0.
char* strCopyAndTrimFrom(const char* s, int n)
{
    if (!s || n == -1)
        return nullptr;
    const std::size_t len = std::strlen(s);
    return copyRange(s, 0, static_cast<std::size_t>(clampPos(n, len)));
}

// The counterpart of strCopyAndTrimFrom: drops the first n bytes and keeps the rest.
char* strCopyAndTrimTo(const char* s, int n)
{
    if (!s || n == -1)
        return nullptr;
    const std::size_t len = std::strlen(s);
    const std::size_t from = static_cast<std::size_t>(clampPos(n, len));
    return copyRange(s, from, len - from);
}

// Cuts out the bytes from `from` up to, but not including, `to`: "abcdef" with 2 and 4 gives
// "abef". A negative `from` drops the whole front, a negative `to` the whole tail.
char* strCopyAndTrimFromTo(const char* s, int from, int to)
{
    if (!s || (from != -1 && to != -1 && to < from))
        return nullptr;
    const std::size_t len = std::strlen(s);
    const std::size_t front = from < 0 ? 0 : static_cast<std::size_t>(clampPos(from, len));
    const std::size_t tail = to < 0 ? len : static_cast<std::size_t>(clampPos(to, len));
    char* out = newString(front + (len - tail));
    std::memcpy(out, s, front);
    std::memcpy(out + front, s + tail, len - tail + 1);
    return out;
}

// Drops spacers at both ends and turns each inner run of them into one blank.
char* strCopyAndSimplify(const char* s)
{
    if (!s)
        return nullptr;
    char* out = newString(std::strlen(s));
    std::size_t to = 0;
    for (const char* p = s; *p;) {
        while (*p && charIsSpacer(*p))
            ++p;
        if (!*p)
            break;
        // The blank is written only once a further word is known to follow, so none is left at the
        // end, and the result is no longer than s.
        if (to > 0)
            out[to++] = ' ';
        while (*p && !charIsSpacer(*p))
            out[to++] = *p++;
    }
    out[to] = '\0';
    return out;
}

// 1 only when the match Tcl reports covers the whole text: "net" on "net12" gives 0. Errors are
// reported and give -1.
int strMatchesRegExp(Tcl_Interp* interp, const char* text, const char* regexp)
{
    if (!interp || !text || !regexp) {
        reportError("Error: Regular expresion check: Not enough function arguments.\n");
        return -1;
    }
    // Tcl's compiler recurses on groups and takes the square of their time
    // without a bound.
    const std::string refusal = tcltext::regexpRefusal(regexp, std::strlen(regexp));
    if (!refusal.empty()) {
        reportError("Error: Regular expresion check: Expression '%.60s%s': %s.\n", regexp,
                    std::strlen(regexp) > 60 ? "..." : "", refusal.c_str());
        return -1;
    }
    // Tcl keeps recently compiled expressions in a cache of its own.
    Tcl_RegExp re = Tcl_RegExpCompile(interp, regexp);
    // A failed compilation gets the code of a failed execution, so one branch reports both.
    const int found = re ? Tcl_RegExpExec(interp, re, text, text) : -1;
    if (found < 0) {
        reportError("Error: Regular expresion check: Expression '%s' returned error (-1) code on '%s'.\n", regexp,
                    text);
        return -1;
    }
    if (found == 0)
        return 0;
    const char* start = nullptr;
    const char* end = nullptr;
    Tcl_RegExpRange(re, 0, &start, &end);
    if (!start || !end)
        return 0;
    const std::size_t len = std::strlen(text);
    return static_cast<std::size_t>(end - start) == len && std::memcmp(start, text, len) == 0;
}

// Returns a plain copy of a name that is legal as it stands, else a Verilog escaped identifier: a
// backslash in front and the blank that ends it. "a-b" becomes "\a-b ".
char* newCorrectNameVerilog(const char* name)
{
    if (!name)
        return nullptr;
    const std::size_t len = std::strlen(name);
    bool legal = name[0] != '\\' && charIsName(name[0]);
    for (std::size_t i = 1; legal && i < len; ++i) {
        const char c = name[i], before = name[i - 1];
        if (c == '[' || c == ']')
            continue;
        // After '[' only a digit may follow, and after ']' only another bracket: "bus[3]" passes,
        // "bus[i]" and "bus[3]x" get escaped.
        legal = charIsWord(c) && (charIsWord(before) || (before == '[' && charIsNumber(c)));
    }
    if (legal)
        return strCopy(name);
    // A name that already begins with a backslash gets no second one.
    const std::size_t front = name[0] == '\\' ? 0 : 1;
    char* out = newString(len + front + 1);
    if (front)
        out[0] = '\\';
    std::memcpy(out + front, name, len);
    out[front + len] = ' ';
    out[front + len + 1] = '\0';
    return out;
}

// Removes backslashes and turns brackets into underlines: "\a[3]" becomes "a_3_". Null passes
// through both steps and comes back as null.
char* newCorrectName(const char* name)
{
    char* out = strCopyAndRemoveAll(name, "\\", 0);
    correctName(out);
    return out;
}

void correctName(char* name)
{
    for (char* p = name; p && *p; ++p) {
        if (*p == '[' || *p == ']')
            *p = '_';
    }
}

void replaceDotByUnderline(char* name)
{
    for (char* p = name; p && *p; ++p) {
        if (*p == '.')
            *p = '_';
    }
}

int charIsLower(char c)
{
    return c >= 'a' && c <= 'z';
}

int charIsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

int charIsNumber(char c)
{
    return c >= '0' && c <= '9';
}

// Decides what counts as a word for the whole-word searches, and which characters a Verilog name
// may hold unescaped.
int charIsWord(char c)
{
    return charIsLower(c) || charIsUpper(c) || charIsNumber(c) || c == '_';
}

int charIsName(char c)
{
    return charIsLower(c) || charIsUpper(c) || c == '_';
}

// 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
int charIsSpacer(char c)
{
    return (c >= 9 && c <= 13) || c == ' ';
}

int strIsSpacer(const char* s)
{
    if (!s)
        return 0;
    for (; *s; ++s) {
        if (!charIsSpacer(*s))
            return 0;
    }
    return 1;
}

// Digits only: a sign or a decimal point gives 0. An empty string gives 1, so callers that need a
// digit must check for it.
int strIsNumber(const char* s)
{
    if (!s)
        return 0;
    for (; *s; ++s) {
        if (!charIsNumber(*s))
            return 0;
    }
    return 1;
}
