#include "tcltext/TclMatch.h"

#include "tcltext/TclInternals.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tcltext {

namespace {

// A position of the pattern, alive at some offset of the string.
struct State {
    int at;
};

int lower(int ch)
{
    return Tcl_UniCharToLower(ch);
}

// The sets of positions alive at the next few offsets of the string (a
// character takes at most 6 of Tcl's UTF-8 bytes: a pair of surrogates
// written each in 3). A position is kept once
// per offset.
class Positions
{
public:
    explicit Positions(int patternLength)
    {
        for (auto& s : seen)
            s.assign(std::size_t(patternLength) + 2, 0);
    }
    void add(long offset, State s)
    {
        const int slot = int(offset & 7);
        std::uint32_t& mark = seen[slot][std::size_t(s.at)];
        if (mark == std::uint32_t(offset + 1))
            return;
        mark = std::uint32_t(offset + 1);
        lists[slot].push_back(s);
        ++alive;
    }
    std::vector<State>& at(long offset) { return lists[offset & 7]; }
    void done(long offset)
    {
        alive -= at(offset).size();
        at(offset).clear();
    }
    std::size_t alive = 0;

private:
    std::vector<State> lists[8];
    std::vector<std::uint32_t> seen[8];
};

// Runs `step` for each position alive at each offset up to `length`; true
// once a step reports a match.
template <class Step>
bool runPositions(int patternLength, long length, Step step)
{
    Positions positions(patternLength);
    positions.add(0, {0});
    for (long offset = 0; offset <= length && positions.alive > 0; ++offset) {
        std::vector<State>& list = positions.at(offset);
        for (std::size_t k = 0; k < list.size(); ++k)
            if (step(list[k], offset, positions))
                return true;
        positions.done(offset);
    }
    return false;
}

// ---- Tcl's UTF-8 ----

// A character of Tcl's UTF-8 as its matcher reads it (a whole code point:
// a pair of surrogates is one character): its length in bytes.
inline int readUtf(const unsigned char* at, int* ch)
{
    if (*at < 0x80) {
        *ch = *at;
        return 1;
    }
    Tcl_UniChar first = 0;
    const int length = Tcl_UtfToUniChar(reinterpret_cast<const char*>(at), &first);
    if ((first & 0xFC00) == 0xD800) {
        Tcl_UniChar second = first;
        const int more = Tcl_UtfToUniChar(reinterpret_cast<const char*>(at + length), &second);
        if ((second & 0xFC00) == 0xDC00) {
            *ch = (((first & 0x3FF) << 10) | (second & 0x3FF)) + 0x10000;
            return length + more;
        }
    }
    *ch = first;
    return length;
}

// A "[...]" of a pattern: its members in order (the last two may be one
// range), each with the position the matcher goes on at when it is the
// first to hold the character: past the first "]" after it, or, when
// there is none, at the last character of the pattern and one byte on.
struct Member {
    int low;
    int high;
    int next;
};
struct Bracket {
    std::vector<Member> members;
};

Bracket readBracketUtf(const unsigned char* pattern, int open, bool nocase)
{
    Bracket b;
    const unsigned char* p = pattern + open + 1;
    auto read = [nocase](const unsigned char*& at) {
        int ch = 0;
        at += readUtf(at, &ch);
        return nocase ? lower(ch) : ch;
    };
    while (*p != ']' && *p != '\0') {
        const int start = read(p);
        Member m{start, start, 0};
        if (*p == '-') {
            ++p;
            if (*p == '\0')
                break; // Tcl fails here, whatever the character
            const int end = read(p);
            m.low = std::min(start, end);
            m.high = std::max(start, end);
        }
        // Where the matcher goes on when this member holds the character:
        // past the next "]", or at the end when there is none.
        const unsigned char* q = p;
        while (*q != ']' && *q != '\0')
            q = reinterpret_cast<const unsigned char*>(Tcl_UtfNext(reinterpret_cast<const char*>(q)));
        m.next = int(q - pattern) + (*q == ']' ? 1 : 0);
        b.members.push_back(m);
    }
    return b;
}

int bracketNext(const Bracket& b, int ch)
{
    for (const Member& m : b.members)
        if (m.low <= ch && ch <= m.high)
            return m.next;
    return -1;
}

// The brackets of a pattern, read when first met.
class Brackets
{
public:
    explicit Brackets(std::size_t length) : byPosition(length + 1, -1) {}
    template <class Read>
    const Bracket& at(int position, Read read)
    {
        int& index = byPosition[std::size_t(position)];
        if (index < 0) {
            index = int(brackets.size());
            brackets.push_back(read());
        }
        return brackets[std::size_t(index)];
    }

private:
    std::vector<int> byPosition;
    std::vector<Bracket> brackets;
};

// ---- Patterns whose items each take one character ----

// A pattern read as Tcl's matcher reads it, item by item: runs of "*",
// "?", a set, a character (case folded where `nocase`), and an item that
// never matches (a set without members, a "\" at the end). Linear only
// when each set goes on at one position whatever member holds the
// character (a "]" as a range's end makes that depend on the member).
struct Item {
    enum Kind { Star, Any, Char, Set, Never } kind;
    int ch = 0;
    const Bracket* set = nullptr;
};
struct Items {
    std::vector<Item> items;
    std::vector<std::unique_ptr<Bracket>> sets;
    bool linear = true;
};

bool oneNext(const Bracket& b)
{
    for (const Member& m : b.members)
        if (m.next != b.members.front().next)
            return false;
    return true;
}

// A run of items between runs of "*": a string of characters alone is
// found by the failure table of its prefixes, one of at most 64 items by
// the bits of the items each character matches, any other by trying each
// place.
struct Run {
    std::size_t first = 0;
    std::size_t count = 0;
    bool literal = true;
    std::vector<std::size_t> failure;
    std::vector<std::uint64_t> ascii; // the bits of each ASCII character
};

bool itemMatches(const Item& item, int c)
{
    switch (item.kind) {
    case Item::Any:
        return true;
    case Item::Char:
        return c == item.ch;
    case Item::Set:
        return bracketNext(*item.set, c) >= 0;
    default:
        return false;
    }
}

// A pattern read into its runs, for matching.
struct Compiled {
    Items read;
    std::vector<Run> runs;

    void prepare()
    {
        const std::vector<Item>& items = read.items;
        std::size_t start = 0;
        for (std::size_t k = 0; k <= items.size(); ++k) {
            if (k < items.size() && items[k].kind != Item::Star)
                continue;
            Run r;
            r.first = start;
            r.count = k - start;
            for (std::size_t i = 0; i < r.count; ++i)
                r.literal = r.literal && items[start + i].kind == Item::Char;
            if (r.literal) {
                r.failure.assign(r.count + 1, 0);
                for (std::size_t i = 1, m = 0; i < r.count; ++i) {
                    while (m > 0 && items[start + i].ch != items[start + m].ch)
                        m = r.failure[m];
                    if (items[start + i].ch == items[start + m].ch)
                        ++m;
                    r.failure[i + 1] = m;
                }
            } else if (r.count <= 64) {
                r.ascii.assign(128, 0);
                for (int c = 0; c < 128; ++c)
                    r.ascii[std::size_t(c)] = bitsOf(r, c);
            }
            runs.push_back(std::move(r));
            start = k + 1;
        }
    }

    std::uint64_t bitsOf(const Run& r, int c) const
    {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < r.count; ++k)
            if (itemMatches(read.items[r.first + k], c))
                bits |= std::uint64_t(1) << k;
        return bits;
    }

    // The string's character at `j`, folded as the pattern's were.
    template <class Text>
    static int at(const Text& text, long j, bool nocase)
    {
        return nocase ? lower(text[j]) : text[j];
    }

    template <class Text>
    bool matchesAt(const Run& r, const Text& text, long from, bool nocase) const
    {
        for (std::size_t k = 0; k < r.count; ++k)
            if (!itemMatches(read.items[r.first + k], at(text, from + long(k), nocase)))
                return false;
        return true;
    }

    // The first place at or after `from` where the run matches; -1 when none.
    template <class Text>
    long find(const Run& r, const Text& text, long from, bool nocase) const
    {
        const long length = text.length();
        if (r.count == 0)
            return from;
        const Item* items = read.items.data() + r.first;
        if (r.literal) {
            std::size_t m = 0;
            for (long j = from; j < length; ++j) {
                const int c = at(text, j, nocase);
                while (m > 0 && c != items[m].ch)
                    m = r.failure[m];
                if (c == items[m].ch && ++m == r.count)
                    return j - long(r.count) + 1;
            }
            return -1;
        }
        if (!r.ascii.empty()) {
            const std::uint64_t done = std::uint64_t(1) << (r.count - 1);
            std::uint64_t d = 0;
            for (long j = from; j < length; ++j) {
                const int c = at(text, j, nocase);
                d = ((d << 1) | 1) & (c >= 0 && c < 128 ? r.ascii[std::size_t(c)] : bitsOf(r, c));
                if (d & done)
                    return j - long(r.count) + 1;
            }
            return -1;
        }
        for (long j = from; j + long(r.count) <= length; ++j)
            if (matchesAt(r, text, j, nocase))
                return j;
        return -1;
    }

    // Whether the pattern matches the whole text: the run before the first
    // "*" at its start, the one after the last at its end, each between
    // them at the first place after the one before (the earliest place
    // leaves the most for the rest, each item taking one character).
    template <class Text>
    bool matches(const Text& text, bool nocase) const
    {
        const long length = text.length();
        const Run& first = runs.front();
        if (runs.size() == 1)
            return long(first.count) == length && matchesAt(first, text, 0, nocase);
        if (long(first.count) > length || !matchesAt(first, text, 0, nocase))
            return false;
        long place = long(first.count);
        for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
            const long found = find(runs[r], text, place, nocase);
            if (found < 0)
                return false;
            place = found + long(runs[r].count);
        }
        const Run& last = runs.back();
        const long end = length - long(last.count);
        return end >= place && matchesAt(last, text, end, nocase);
    }
};

// The last pattern read on this thread, for each kind of matcher: callers
// match one pattern against many strings (lsearch, info commands).
template <int kind, class Read>
const Compiled& compiledOf(const void* pattern, std::size_t bytes, bool nocase, Read read)
{
    thread_local struct {
        std::string key;
        bool nocase = false;
        bool valid = false;
        Compiled compiled;
    } last;
    if (!last.valid || last.nocase != nocase || last.key.size() != bytes
        || std::memcmp(last.key.data(), pattern, bytes) != 0) {
        last.valid = false;
        last.compiled = Compiled{read(), {}};
        if (last.compiled.read.linear)
            last.compiled.prepare();
        last.key.assign(static_cast<const char*>(pattern), bytes);
        last.nocase = nocase;
        last.valid = true;
    }
    return last.compiled;
}

// Characters of Tcl's UTF-8, read once.
struct DecodedText {
    std::vector<int> chars;
    long length() const { return long(chars.size()); }
    int operator[](long j) const { return chars[std::size_t(j)]; }
};

Items readItemsUtf(const unsigned char* pattern, bool nocase)
{
    Items out;
    int at = 0;
    while (pattern[at] != '\0') {
        const unsigned char p = pattern[at];
        if (p == '*') {
            out.items.push_back({Item::Star});
            while (pattern[at] == '*')
                ++at;
        } else if (p == '?') {
            out.items.push_back({Item::Any});
            ++at;
        } else if (p == '[') {
            out.sets.push_back(std::make_unique<Bracket>(readBracketUtf(pattern, at, nocase)));
            const Bracket& b = *out.sets.back();
            if (b.members.empty()) {
                out.items.push_back({Item::Never});
                break;
            }
            if (!oneNext(b)) {
                out.linear = false;
                break;
            }
            out.items.push_back({Item::Set, 0, &b});
            at = b.members.front().next;
        } else {
            if (p == '\\' && pattern[++at] == '\0') {
                out.items.push_back({Item::Never});
                break;
            }
            int ch = 0;
            at += readUtf(pattern + at, &ch);
            out.items.push_back({Item::Char, nocase ? lower(ch) : ch});
        }
    }
    return out;
}

} // namespace

bool globMatchUtf(const char* stringText, const char* patternText, bool nocase)
{
    auto* string = reinterpret_cast<const unsigned char*>(stringText);
    auto* pattern = reinterpret_cast<const unsigned char*>(patternText);
    // Up to the first "*" or "[", as Tcl reads it, at once.
    for (int ch = 0, pc = 0;;) {
        while (*pattern == '?' && *string != '\0' && *string < 0x80) {
            ++pattern;
            ++string;
        }
        const unsigned char p = *pattern;
        if (p == '\0')
            return *string == '\0';
        if (p == '*' || p == '[')
            break;
        if (*string == '\0')
            return false;
        if (p == '?') {
            string += *string < 0x80 ? 1 : readUtf(string, &ch);
            ++pattern;
            continue;
        }
        if (p == '\\' && *++pattern == '\0')
            return false;
        string += readUtf(string, &ch);
        pattern += readUtf(pattern, &pc);
        if (nocase ? lower(ch) != lower(pc) : ch != pc)
            return false;
    }
    const long length = long(std::strlen(reinterpret_cast<const char*>(string)));
    const int patternLength = int(std::strlen(reinterpret_cast<const char*>(pattern)));
    const Compiled& compiled = compiledOf<0>(pattern, std::size_t(patternLength), nocase,
                                             [&] { return readItemsUtf(pattern, nocase); });
    if (compiled.read.linear) {
        thread_local DecodedText text;
        text.chars.clear();
        int ch = 0;
        for (const unsigned char* at = string; *at != '\0';) {
            at += readUtf(at, &ch);
            text.chars.push_back(ch);
        }
        return compiled.matches(text, nocase);
    }
    // A pattern whose sets go on where their members say: its positions
    // over the string.
    Brackets brackets{std::size_t(patternLength)};

    return runPositions(patternLength, length, [&](State s, long offset, Positions& next) {
        const unsigned char* str = string + offset;
        int at = s.at;
        const unsigned char p = pattern[at];
        if (p == '\0')
            return *str == '\0';
        if (*str == '\0' && p != '*')
            return false;
        int ch = 0;
        if (p == '*') {
            while (pattern[++at] == '*') {
            }
            if (pattern[at] == '\0')
                return true;
            // The rest of the pattern from here on, and the "*" on.
            next.add(offset, {at});
            if (*str != '\0')
                next.add(offset + readUtf(str, &ch), {s.at});
            return false;
        }
        if (p == '?') {
            next.add(offset + readUtf(str, &ch), {at + 1});
            return false;
        }
        if (p == '[') {
            const int n = readUtf(str, &ch);
            const Bracket& b = brackets.at(at, [&] { return readBracketUtf(pattern, at, nocase); });
            const int resume = bracketNext(b, nocase ? lower(ch) : ch);
            if (resume >= 0)
                next.add(offset + n, {resume});
            return false;
        }
        if (p == '\\') {
            ++at;
            if (pattern[at] == '\0')
                return false;
        }
        const int n = readUtf(str, &ch);
        int pc = 0;
        const int np = readUtf(pattern + at, &pc);
        if (nocase ? lower(ch) != lower(pc) : ch != pc)
            return false;
        next.add(offset + n, {at + np});
        return false;
    });
}

namespace {

// The matcher of arrays of characters (Tcl_UniChar or bytes), where each
// element is one character and the lengths are given.
template <class Char>
struct ArrayText {
    const Char* chars;
    long size;
    long length() const { return size; }
    int operator[](long j) const { return int(chars[j]); }
};

template <class Char>
bool globMatchArray(const Char* string, int length, const Char* pattern, int patternLength, bool nocase)
{
    auto fold = [nocase](Char c) { return nocase ? Char(lower(c)) : c; };
    // Up to the first "*" or "[", at once.
    for (;; ++string, --length, ++pattern, --patternLength) {
        if (patternLength == 0)
            return length == 0;
        const Char p = pattern[0];
        if (p == Char('*') || p == Char('['))
            break;
        if (length == 0)
            return false;
        if (p == Char('?'))
            continue;
        if (p == Char('\\') && (++pattern, --patternLength == 0))
            return false;
        if (fold(string[0]) != fold(pattern[0]))
            return false;
    }
    // What Tcl reads at the end of the pattern: its terminating 0.
    auto pat = [&](int i) { return i < patternLength ? pattern[i] : Char(0); };
    auto readBracket = [&](int open) {
        Bracket b;
        int q = open + 1;
        while (!(pat(q) == Char(']') || q >= patternLength)) {
            const Char start = fold(pattern[q++]);
            Member m{int(start), int(start), 0};
            if (pat(q) == Char('-')) {
                ++q;
                if (q >= patternLength)
                    break; // Tcl fails here
                const Char end = fold(pattern[q++]);
                m.low = int(std::min(start, end));
                m.high = int(std::max(start, end));
            }
            int r = q;
            while (pat(r) != Char(']')) {
                if (r >= patternLength) {
                    --r;
                    break;
                }
                ++r;
            }
            m.next = r + 1;
            b.members.push_back(m);
        }
        return b;
    };

    auto readItems = [&] {
    Items read;
    for (int at = 0; at < patternLength;) {
        const Char p = pattern[at];
        if (p == Char('*')) {
            read.items.push_back({Item::Star});
            while (at < patternLength && pattern[at] == Char('*'))
                ++at;
        } else if (p == Char('?')) {
            read.items.push_back({Item::Any});
            ++at;
        } else if (p == Char('[')) {
            read.sets.push_back(std::make_unique<Bracket>(readBracket(at)));
            const Bracket& b = *read.sets.back();
            if (b.members.empty()) {
                read.items.push_back({Item::Never});
                break;
            }
            if (!oneNext(b)) {
                read.linear = false;
                break;
            }
            read.items.push_back({Item::Set, 0, &b});
            at = b.members.front().next;
        } else {
            if (p == Char('\\') && ++at >= patternLength) {
                read.items.push_back({Item::Never});
                break;
            }
            read.items.push_back({Item::Char, int(fold(pattern[at++]))});
        }
    }
    return read;
    };
    const Compiled& compiled = compiledOf<int(sizeof(Char))>(pattern, sizeof(Char) * std::size_t(patternLength),
                                                            nocase, readItems);
    if (compiled.read.linear)
        return compiled.matches(ArrayText<Char>{string, long(length)}, nocase);

    // A pattern whose sets go on where their members say: its positions
    // over the string.
    Brackets brackets{std::size_t(patternLength)};
    return runPositions(patternLength, long(length), [&](State s, long offset, Positions& next) {
        int at = s.at;
        if (at >= patternLength)
            return offset == length;
        const Char p = pattern[at];
        if (offset == length && p != Char('*'))
            return false;
        if (p == Char('*')) {
            while (pat(++at) == Char('*')) {
            }
            if (at >= patternLength)
                return true;
            next.add(offset, {at});
            if (offset < length)
                next.add(offset + 1, {s.at});
            return false;
        }
        if (p == Char('?')) {
            next.add(offset + 1, {at + 1});
            return false;
        }
        if (p == Char('[')) {
            const Char ch = fold(string[offset]);
            const Bracket& b = brackets.at(at, [&] { return readBracket(at); });
            const int resume = bracketNext(b, int(ch));
            if (resume >= 0)
                next.add(offset + 1, {resume});
            return false;
        }
        if (p == Char('\\')) {
            if (++at >= patternLength)
                return false;
        }
        if (fold(string[offset]) != fold(pattern[at]))
            return false;
        next.add(offset + 1, {at + 1});
        return false;
    });
}

} // namespace

bool globMatchUnicode(const Tcl_UniChar* string, int stringLength, const Tcl_UniChar* pattern, int patternLength,
                      bool nocase)
{
    return globMatchArray(string, stringLength, pattern, patternLength, nocase);
}

bool globMatchBytes(const unsigned char* string, int stringLength, const unsigned char* pattern, int patternLength)
{
    return globMatchArray(string, stringLength, pattern, patternLength, false);
}

bool globMatchObj(Tcl_Obj* string, Tcl_Obj* pattern, bool nocase)
{
    static const Tcl_ObjType* const stringType = Tcl_GetObjType("string");
    static const Tcl_ObjType* const byteArrayType = Tcl_GetObjType("bytearray");
    if (string->typePtr == stringType || string->typePtr == nullptr) {
        int length = 0;
        int patternLength = 0;
        const Tcl_UniChar* s = Tcl_GetUnicodeFromObj(string, &length);
        const Tcl_UniChar* p = Tcl_GetUnicodeFromObj(pattern, &patternLength);
        return globMatchUnicode(s, length, p, patternLength, nocase);
    }
    // Two byte arrays: their bytes.
    if (string->typePtr == byteArrayType && string->bytes == nullptr && pattern->typePtr == byteArrayType
        && pattern->bytes == nullptr && !nocase) {
        int length = 0;
        int patternLength = 0;
        const unsigned char* s = Tcl_GetByteArrayFromObj(string, &length);
        const unsigned char* p = Tcl_GetByteArrayFromObj(pattern, &patternLength);
        return globMatchBytes(s, length, p, patternLength);
    }
    return globMatchUtf(Tcl_GetString(string), Tcl_GetString(pattern), nocase);
}

} // namespace tcltext
