// Pattern operations of String: literal and whole-word patterns, pattern
// texts compiled as regular expressions, and compiled regular expressions.

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "String.h"
#include "strUtil.h"

namespace {

using SR = SearchResult;
// The largest std::size_t value. As a start position it makes the searches here miss at once, and
// as an index in a result it means no match.
constexpr std::size_t npos = String::npos;

// Pattern texts used in regular-expression modes are compiled once and kept.
const std::regex& compiledPattern(const std::string& pattern, bool ignoreCase)
{
    // One map for each case setting, since the same pattern text compiles to a different
    // expression under icase.
    static std::unordered_map<std::string, std::regex> cache[2];
    std::unordered_map<std::string, std::regex>& c = cache[ignoreCase ? 1 : 0];
    auto it = c.find(pattern);
    if (it != c.end())
        return it->second;
    // Emptying the map ends the life of every expression in it, so a returned reference must be
    // used up before the next call and never stored. The callers here pass it straight on to
    // search().
    if (c.size() >= 256)
        c.clear();
    std::regex::flag_type flags = std::regex::ECMAScript;
    if (ignoreCase)
        flags |= std::regex::icase;
    // Compiled before anything is inserted, so a throw leaves no half-made entry under this text.
    std::regex re(pattern, flags); // an invalid pattern throws std::regex_error
    return c.emplace(pattern, std::move(re)).first->second;
}

// Looks only at the bytes next to the range, not at the range itself. Both ends of the text count
// as boundaries.
bool boundariesAt(const std::string& text, std::size_t at, std::size_t length)
{
    if (at > 0 && String::charIsWord(text[at - 1]))
        return false;
    const std::size_t after = at + length;
    return !(after < text.size() && String::charIsWord(text[after]));
}

SR makeResult(const String& text, bool found, std::size_t index, std::size_t length, const String& match)
{
    SR r;
    r.found = found;
    r.index = index;
    r.length = length;
    r.match = match;
    r.source = text;
    return r;
}

// Where to search again behind a result; an empty match moves one byte on.
std::size_t behind(const SR& r)
{
    // A match at 4 of length 3 gives 7, an empty one at 4 gives 5. For an empty match at the very
    // end the result is size() + 1, which callers must test before searching again.
    return r.index + (r.length ? r.length : 1);
}

// Every match from pos, each search resuming behind the previous match.
template <typename Pattern>
List<SR> collectAll(const String& text, const Pattern& pattern, std::size_t pos, int mode)
{
    List<SR> all;
    for (SR r = text.search(pattern, pos, mode); r.found; r = text.search(pattern, behind(r), mode)) {
        all.push_back(r);
        // Only an empty match at the end gets here. In "abc" the pattern x* matches emptily at 0,
        // 1, 2 and 3; behind the last one is 4, past the size of 3, and the loop stops.
        if (behind(r) > text.size())
            break;
    }
    return all;
}

// The first pattern of the list that has a match.
template <typename Patterns>
SR firstPatternThatMatches(const String& text, const Patterns& patterns, std::size_t pos, int mode)
{
    if (patterns.empty() || text.empty() || pos == npos)
        return makeResult(text, false, npos, 0, String());
    // List order decides, not position, so the search stops at the first hit even if a later
    // pattern would match further left.
    for (const auto& p : patterns) {
        SR r = text.search(p, pos, mode);
        if (r.found)
            return r;
    }
    return makeResult(text, false, npos, 0, String());
}

// The earliest match over all patterns; on a tie the earlier-listed wins.
template <typename Patterns>
SR earliestMatch(const String& text, const Patterns& patterns, std::size_t pos, int mode)
{
    SR best = makeResult(text, false, npos, 0, String());
    if (patterns.empty() || text.empty() || pos == npos)
        return best;
    for (const auto& p : patterns) {
        SR r = text.search(p, pos, mode);
        // The strict comparison keeps the earlier-listed pattern on a tie: "ab" listed before
        // "abc" wins in "abcd", although the other match is longer.
        if (r.found && (!best.found || r.index < best.index)) {
            best = r;
            if (best.index == pos) // nothing can begin earlier
                break;
        }
    }
    return best;
}

// Searches all patterns again behind each match taken, so matches of different patterns do not
// overlap. With "ab" and "bc" in "abcbc" the result is "ab" at 0 and "bc" at 3; the "bc" at 1 is
// passed over.
template <typename Patterns>
List<SR> allEarliestMatches(const String& text, const Patterns& patterns, std::size_t pos, int mode)
{
    List<SR> all;
    for (SR r = earliestMatch(text, patterns, pos, mode); r.found;
         r = earliestMatch(text, patterns, behind(r), mode)) {
        all.push_back(r);
        if (behind(r) > text.size())
            break;
    }
    return all;
}

// Replaces every match from the start, each search resuming behind the text
// put in (one byte further after an empty match replaced by nothing).
// `find(pos)` gives the next match, `replacement(match)` the text put in.
template <typename Find, typename Replacement>
void replaceEach(String& text, Find find, Replacement replacement)
{
    for (SR r = find(0); r.found;) {
        // The const reference serves both kinds of callback: one returning a reference to a fixed
        // text, and one returning a new String, whose life it extends to the end of this pass.
        const String& inserted = replacement(r);
        text.replace(r.index, r.length, inserted);
        // Inserted text is not searched again, so a replacement may contain the pattern. Replacing
        // "a" by "aa" in "aba" continues at 2, finds the last "a" at 3 and ends with "aabaa".
        std::size_t next = r.index + inserted.size();
        if (r.length == 0 && inserted.empty())
            ++next;
        // Without the extra byte, next is at most size(), so only an empty match removed at the
        // very end leaves the loop here.
        if (next > text.size())
            break;
        r = find(next);
    }
}

bool wholeMatch(const String& occurrence, const String& marker)
{
    return occurrence == marker;
}

// Goes through String::operator==(const std::regex&), so the pattern's first match has to cover
// the whole occurrence. With the overload above, between() can tell start from end for either kind
// of marker.
bool wholeMatch(const String& occurrence, const std::regex& marker)
{
    return occurrence == marker;
}

// The text between a start and an end marker (literal texts or compiled
// patterns; every search is plain).
template <typename Marker, typename Pair>
String between(const String& text, const Marker& start, const Marker& end, std::size_t pos, int mode)
{
    const bool keepLeft = mode & String::KeepLeftBoundary;
    const bool keepRight = mode & String::KeepRightBoundary;
    // Both markers are first looked up independently from pos; which one is missing or comes first
    // selects the branch below.
    const SR s = text.search(start, pos, String::Plain);
    const SR e = text.search(end, pos, String::Plain);
    if (!s.found && !e.found)
        return String();
    // Past the check above, a missing start means that the end was found, so e is valid in this
    // branch.
    if (!s.found || ((mode & String::OneBoundary) && e.found && e.index < s.index)) {
        if (!(mode & String::OneBoundary))
            return String();
        // With one boundary enough, the piece runs from the beginning of the text, not from pos,
        // up to the end marker. "ab]cd" with the end "]" gives "ab", or "ab]" with
        // KeepRightBoundary.
        String out = text.sub(0, e.index);
        if (keepRight)
            out += e.match;
        return out;
    }
    // A start without an end takes the rest of the text in this mode. When both are present and
    // the start is first, control falls through to the scan.
    if (mode & String::OneBoundary) {
        if (!e.found) {
            String out = text.sub(s.index + s.length);
            if (keepLeft)
                out.prepend(s.match);
            return out;
        }
    } else if (e.found && e.index < s.index) {
        // The end marker found lies before the start, so another one must follow it for a pair to
        // exist. Whether that one also lies behind the start is settled by the scan.
        if (!text.search(end, behind(e), String::Plain).found)
            return String();
    }

    // Collects both markers in text order, beginning with the start at s.index. The start is
    // listed first in the pair and so wins where both match at one place.
    const List<SR> scan = text.searchForAll(Pair{start, end}, s.index, String::Plain);
    String out;
    String left, right;
    // Two occurrences give the text between them only when the second one is
    // an end marker; two start markers enclose nothing.
    if (scan.size() == 2 && wholeMatch(scan.back().match, end)) {
        const SR& first = scan.front();
        const SR& second = scan.back();
        // In "f(a)" the markers are at 1 and 3, so one byte is taken from 2, giving "a".
        out = text.sub(first.index + first.length, second.index - (first.index + first.length));
        left = s.match;
        right = e.match;
    } else {
        const SR* closing = nullptr;
        // With KeepEnclosure nested pairs are counted: in "(a(b))" the depth runs 1, 2, 1, 0, and
        // the ")" at 5 closes. Without it the first end marker, at 4, does.
        int depth = 0;
        for (const SR& r : scan) {
            if (mode & String::KeepEnclosure) {
                if (wholeMatch(r.match, start))
                    ++depth;
                else if (wholeMatch(r.match, end))
                    --depth;
                if (depth == 0) {
                    closing = &r;
                    break;
                }
            } else if (wholeMatch(r.match, end)) {
                closing = &r;
                break;
            }
        }
        // No end marker, or under KeepEnclosure more starts than ends: "((a)" stops at depth 1 and
        // gives an empty String.
        if (!closing)
            return String();
        const SR& first = scan.front();
        out = text.sub(first.index, closing->index - first.index);
        left = first.match;
        right = closing->match;
    }
    if (keepLeft)
        out.prepend(left);
    if (keepRight)
        out += right;
    return out;
}

} // namespace

// Callers here pass npos as the index, and must, because the indexOf functions return the index of
// a result without looking at found.
SearchResult String::miss(std::size_t index, std::size_t length, const String& match) const
{
    return makeResult(*this, false, index, length, match);
}

// ---- Literal patterns ------------------------------------------------------

namespace {

// Decides whether a pattern text is taken as it stands or compiled. Plain has to be the exact
// value; for whole words only the low three bits are compared, so higher bits leave the search
// literal.
bool isLiteralMode(String::SearchMode mode)
{
    return mode == String::Plain || (mode & 7) == String::WholeWords;
}

// The first match of a literal pattern in a literal mode, npos for none.
std::size_t literalIndex(const String& text, const String& pattern, std::size_t pos, String::SearchMode mode)
{
    if (mode == String::Plain)
        return text.find(pattern, pos);
    // Overlapping occurrences are considered: resume one byte further.
    for (std::size_t at = text.find(pattern, pos); at != npos; at = text.find(pattern, at + 1)) {
        // In "ba a a" the pattern "a a" is found at 1, where the "b" before it rules it out.
        // Resuming at 2 finds it at 3, between a space and the end; resuming behind the first
        // occurrence, at 4, would miss it.
        if (boundariesAt(text, at, pattern.size()))
            return at;
    }
    return npos;
}

} // namespace

SearchResult String::search(const String& pattern, std::size_t pos, SearchMode mode) const
{
    if (pos == npos || empty() || pattern.empty())
        return miss(npos, 0, String());
    if (isLiteralMode(mode)) {
        const std::size_t at = literalIndex(*this, pattern, pos, mode);
        // This miss still carries the pattern as its match, so test found rather than whether
        // match is empty.
        if (at == npos)
            return miss(npos, 0, pattern);
        return makeResult(*this, true, at, pattern.size(), pattern);
    }
    // In the other modes the pattern text is a regular expression, so an invalid one throws from
    // here. The mode goes along because the other overload applies the whole-word test.
    return search(compiledPattern(pattern, mode & IgnoreCase), pos, mode);
}

std::size_t String::indexOf(const String& pattern, std::size_t pos, SearchMode mode) const
{
    // Same guards and same answer as search(), without building a SearchResult.
    if (isLiteralMode(mode))
        return pos == npos || empty() || pattern.empty() ? npos : literalIndex(*this, pattern, pos, mode);
    return search(pattern, pos, mode).index;
}

bool String::contains(const String& pattern, SearchMode mode) const
{
    // An empty pattern is contained in nothing, whereas startsWith() and endsWith() accept it for
    // any text.
    if (empty() || pattern.empty())
        return false;
    if (isLiteralMode(mode))
        return literalIndex(*this, pattern, 0, mode) != npos;
    return search(pattern, 0, mode).found;
}

bool String::startsWith(const String& pattern, SearchMode mode) const
{
    if (empty())
        return pattern.empty();
    if (pattern.empty())
        return true;
    // compare() clips its range to the text, so a text shorter than the pattern compares unequal
    // instead of throwing. The boundary test runs only after the pattern is known to be there.
    if (isLiteralMode(mode))
        return compare(0, pattern.size(), pattern) == 0 && (mode == Plain || boundariesAt(*this, 0, pattern.size()));
    return sub(0, pattern.size() + 1).search(pattern, 0, mode).index == 0;
}

bool String::endsWith(const String& pattern, SearchMode mode) const
{
    if (empty())
        return pattern.empty();
    if (pattern.empty())
        return true;
    // Keeps the subtraction below from wrapping around.
    if (pattern.size() > size())
        return false;
    return sub(size() - pattern.size()).search(pattern, 0, mode).index == 0;
}

void String::replace(const String& pattern, const String& text, std::size_t pos, SearchMode mode)
{
    if (pos == npos || empty() || pattern.empty())
        return;
    const SR r = search(pattern, pos, mode);
    // Qualified to reach the index-and-length replace of the base class instead of the pattern
    // overloads of String.
    if (r.found)
        std::string::replace(r.index, r.length, text);
}

void String::replaceFirst(const String& pattern, const String& text, SearchMode mode)
{
    replace(pattern, text, 0, mode);
}

void String::replaceAll(const String& pattern, const String& text, SearchMode mode)
{
    if (empty() || pattern.empty())
        return;
    // The callback searches this String while replaceEach() edits it, so each search sees the
    // replacements made so far.
    replaceEach(*this, [&](std::size_t pos) { return search(pattern, pos, mode); },
                [&](const SR&) -> const String& { return text; });
}

void String::removeFirst(const String& pattern)
{
    if (empty() || pattern.empty())
        return;
    const std::size_t at = find(pattern);
    if (at != npos)
        erase(at, pattern.size());
}

void String::removeAll(const String& pattern)
{
    if (empty() || pattern.empty())
        return;
    // Searching resumes at the cut, so an occurrence formed across it from bytes further left
    // remains: removing "ab" from "aabb" cuts at 1 and leaves "ab".
    for (std::size_t at = find(pattern); at != npos; at = find(pattern, at))
        erase(at, pattern.size());
}

void String::removeLast(const String& pattern)
{
    if (empty() || pattern.empty())
        return;
    // Takes the last match counted from the left without overlaps, which can differ from rfind().
    // In "ababa" the pattern "aba" matches only at 0, so "ba" remains; rfind() would pick 2 and
    // leave "ab".
    const List<SR> all = searchForAll(pattern, 0, Plain);
    if (!all.empty())
        erase(all.back().index, pattern.size());
}

List<SearchResult> String::searchForAll(const String& pattern, std::size_t pos, SearchMode mode) const
{
    if (pos == npos || empty() || pattern.empty())
        return List<SR>();
    return collectAll(*this, pattern, pos, mode);
}

StringList String::split(const String& separator, SplitMode mode) const
{
    StringList out;
    if (empty())
        return out;
    if (separator.empty()) {
        out.push_back(*this);
        return out;
    }
    std::size_t pos = 0;
    for (std::size_t at = find(separator); at != npos; at = find(separator, pos)) {
        // Neighbouring separators produce no empty piece: "a,,b" split at "," gives "a" and "b".
        // With KeepDelim both separators are still listed, giving "a", ",", ",", "b".
        if (at != pos)
            out.push_back(sub(pos, at - pos));
        if (mode == KeepDelim)
            out.push_back(separator);
        pos = at + separator.size();
    }
    // A separator at the very end leaves pos at size(), and no empty last piece is added.
    if (pos < size())
        out.push_back(sub(pos));
    return out;
}

SearchResult String::searchForOne(const StringList& patterns, std::size_t pos, SearchMode mode) const
{
    return firstPatternThatMatches(*this, patterns, pos, mode);
}

SearchResult String::searchForFirst(const StringList& patterns, std::size_t pos, SearchMode mode) const
{
    return earliestMatch(*this, patterns, pos, mode);
}

List<SearchResult> String::searchForAll(const StringList& patterns, std::size_t pos, SearchMode mode) const
{
    return allEarliestMatches(*this, patterns, pos, mode);
}

StringList String::split(const StringList& separators, SplitMode mode) const
{
    StringList out;
    if (empty())
        return out;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = npos;
        const String* sep = nullptr;
        for (const String& s : separators) {
            // An empty separator would be found at pos every time, and pos would never advance.
            if (s.empty())
                continue;
            const std::size_t i = find(s, pos);
            // Picks the nearest separator, the earlier-listed one on a tie. With "-" listed before
            // "->", "a->b" splits into "a" and ">b", so a longer separator has to come before its
            // own prefix. A failed find gives npos, which is never below at, so sep stays null
            // when none is left.
            if (i < at) {
                at = i;
                sep = &s;
            }
        }
        if (!sep)
            break;
        if (at != pos)
            out.push_back(sub(pos, at - pos));
        if (mode == KeepDelim)
            out.push_back(*sep);
        pos = at + sep->size();
    }
    if (pos < size())
        out.push_back(sub(pos));
    return out;
}

// The index belongs to the first listed pattern that matches, not to the leftmost match: "b", "a"
// in "ab" gives 1 here and 0 from indexOfFirst().
std::size_t String::indexOfOne(const StringList& patterns, std::size_t pos, SearchMode mode) const
{
    return searchForOne(patterns, pos, mode).index;
}

std::size_t String::indexOfFirst(const StringList& patterns, std::size_t pos, SearchMode mode) const
{
    return searchForFirst(patterns, pos, mode).index;
}

bool String::containsAny(const StringList& patterns, SearchMode mode) const
{
    if (patterns.empty() || empty())
        return false;
    return searchForOne(patterns, 0, mode).found;
}

SearchResult String::searchForFirst(const String& characters, std::size_t pos, SearchMode mode) const
{
    if (pos == npos || empty() || characters.empty())
        return miss(npos, 0, String());
    if ((mode & 7) == WholeWords)
        return searchForOne(StringList(characters), pos, mode);
    // The characters are put into a bracket expression as they are, so its syntax applies: "a-c"
    // is a range and finds "b" too.
    return search(compiledPattern("[" + characters + "]", mode & IgnoreCase), pos, mode);
}

// A bracket expression tries all its characters at each place, so one search already gives the
// leftmost hit and both functions can share it.
SearchResult String::searchForOne(const String& characters, std::size_t pos, SearchMode mode) const
{
    return searchForFirst(characters, pos, mode);
}

std::size_t String::indexOfOne(const String& characters, std::size_t pos, SearchMode mode) const
{
    return searchForFirst(characters, pos, mode).index;
}

std::size_t String::indexOfFirst(const String& characters, std::size_t pos, SearchMode mode) const
{
    return searchForFirst(characters, pos, mode).index;
}

bool String::containsAny(const String& characters, SearchMode mode) const
{
    if (empty() || characters.empty())
        return false;
    return searchForFirst(characters, 0, mode).found;
}

void String::swap(const std::list<std::pair<String, String>>& pairs, SearchMode mode)
{
    // Pairs that each name one text twice put every match back as it was.
    bool identity = true;
    for (const auto& p : pairs)
        identity = identity && p.first == p.second;
    // Also taken for an empty list, where no pair has cleared the flag.
    if (identity)
        return;
    std::map<std::string, String> partner;
    StringList patterns;
    for (const auto& p : pairs) {
        // Each text leads to its partner in both directions. emplace() keeps an existing entry, so
        // a text named in several pairs keeps the partner it got first.
        partner.emplace(p.first, p.second);
        partner.emplace(p.second, p.first);
        patterns.push_back(p.first);
        patterns.push_back(p.second);
    }
    // One pass over all texts, since two replacements in a row would undo each other. Swapping a
    // and b in "a+b" gives "b+a"; replacing a by b and then b by a would give "a+a".
    replaceEach(*this, [&](std::size_t pos) { return searchForFirst(patterns, pos, mode); },
                [&](const SR& r) {
                    auto it = partner.find(r.match);
                    return it == partner.end() ? String() : it->second;
                });
}

String String::subBetween(const String& start, const String& end, std::size_t pos, const SubBetweenMode& mode) const
{
    if (pos == npos || start.empty() || end.empty())
        return String();
    // The second template argument is the list type holding both markers; it selects the
    // searchForAll() overload that between() uses for its scan.
    return between<String, StringList>(*this, start, end, pos, mode);
}

// ---- Compiled patterns -----------------------------------------------------

SearchResult String::search(const std::regex& pattern, std::size_t pos, SearchMode mode) const
{
    // An empty text has no match at all, even for a pattern that accepts the empty string.
    if (pos == npos || empty())
        return miss(npos, npos, String());
    // Since the rest counts as a new text, ^ matches at any position a search starts from:
    // searchForAll() with ^a finds both 0 and 1 in "aab".
    std::size_t from = pos;
    // size() itself is a valid start, where a pattern can still match emptily.
    while (from <= size()) {
        std::smatch m;
        // The rest of the text is searched as a text of its own.
        if (!std::regex_search(cbegin() + static_cast<std::ptrdiff_t>(from), cend(), m, pattern))
            break;
        // The position in m counts from the start of this search, so from is added to get an index
        // into the whole text.
        const std::size_t at = from + static_cast<std::size_t>(m.position(0));
        const std::size_t length = static_cast<std::size_t>(m.length(0));
        if (!(mode & WholeWords) || boundariesAt(*this, at, length))
            return makeResult(*this, true, at, length, String(m.str(0)));
        // One byte further, not behind the match, because an acceptable match may begin inside the
        // rejected one. After an empty match at the end this exceeds size() and ends the loop.
        from = at + 1;
    }
    return miss(npos, 0, String());
}

std::size_t String::indexOf(const std::regex& pattern, std::size_t pos, SearchMode mode) const
{
    return search(pattern, pos, mode).index;
}

bool String::contains(const std::regex& pattern, SearchMode mode) const
{
    if (empty())
        return false;
    return search(pattern, 0, mode).found;
}

List<SearchResult> String::searchForAll(const std::regex& pattern, std::size_t pos, SearchMode mode) const
{
    if (pos == npos || empty())
        return List<SR>();
    return collectAll(*this, pattern, pos, mode);
}

StringList String::split(const std::regex& pattern, SearchMode) const
{
    StringList out;
    if (empty())
        return out;
    // Start of the pending piece, kept apart from the search position because empty matches
    // advance only the latter. Splitting "ab1c" at \d* passes empty matches at 0 and 1, then cuts
    // at the "1" and gives "ab" and "c".
    std::size_t piece = 0;
    for (SR r = search(pattern, 0, Plain); r.found; r = search(pattern, behind(r), Plain)) {
        if (r.length == 0) { // an empty match separates nothing
            if (behind(r) > size())
                break;
            continue;
        }
        if (r.index > piece)
            out.push_back(sub(piece, r.index - piece));
        piece = r.index + r.length;
    }
    if (piece < size())
        out.push_back(sub(piece));
    return out;
}

void String::replace(const std::regex& pattern, const String& text, std::size_t pos, SearchMode mode)
{
    if (pos == npos || empty())
        return;
    const SR r = search(pattern, pos, mode);
    // The text goes in literally; a "$1" in it is not expanded to a group.
    if (r.found)
        std::string::replace(r.index, r.length, text);
}

// The mode has no effect here: the search is plain, and case handling was fixed when the
// expression was compiled.
void String::replaceFirst(const std::regex& pattern, const String& text, SearchMode)
{
    replace(pattern, text, 0, Plain);
}

void String::replaceAll(const std::regex& pattern, const String& text, SearchMode)
{
    if (empty())
        return;
    replaceEach(*this, [&](std::size_t pos) { return search(pattern, pos, Plain); },
                [&](const SR&) -> const String& { return text; });
}

void String::removeFirst(const std::regex& pattern)
{
    if (empty())
        return;
    const SR r = search(pattern, 0, Plain);
    if (r.found)
        erase(r.index, r.length);
}

void String::removeAll(const std::regex& pattern)
{
    if (empty())
        return;
    for (SR r = search(pattern, 0, Plain); r.found;) {
        erase(r.index, r.length);
        // After an erase the following bytes have moved up to r.index, so the search resumes
        // there: \d on "a12b" removes at 1 twice. An empty match erases nothing and needs the step
        // to get on.
        const std::size_t next = r.length ? r.index : r.index + 1;
        if (next > size())
            break;
        r = search(pattern, next, Plain);
    }
}

String String::subBetween(const std::regex& start, const std::regex& end, std::size_t pos,
                          const SubBetweenMode& mode) const
{
    if (pos == npos)
        return String();
    return between<std::regex, std::list<std::regex>>(*this, start, end, pos, mode);
}

bool String::operator==(const std::regex& pattern) const
{
    const SR r = search(pattern, 0, Plain);
    // Compares the first match found, not the best possible one: a|ab finds "a" in "ab" and so is
    // unequal to it. An empty text equals no pattern, because search() misses on it.
    return r.found && r.match.size() == size() && r.match.compare(*this) == 0;
}

SearchResult String::rsearch(const std::regex& pattern, std::size_t pos, SearchMode mode) const
{
    // Matches are collected from pos to the right and the last is taken, so pos is where the
    // search begins, not an upper limit. \d+ in "a12b34" gives "34" at 4, not the single digit at
    // 5.
    const List<SR> all = searchForAll(pattern, pos, mode);
    // Nothing matched, so this repeats the search only to return its miss.
    if (all.empty())
        return search(pattern, pos, mode);
    return all.back();
}

std::size_t String::rindexOf(const std::regex& pattern, std::size_t pos, SearchMode mode) const
{
    return rsearch(pattern, pos, mode).index;
}

void String::replaceLast(const std::regex& pattern, const String& text, SearchMode)
{
    if (empty())
        return;
    const SR r = rsearch(pattern, 0, Plain);
    if (r.found)
        std::string::replace(r.index, r.length, text);
}

void String::removeLast(const std::regex& pattern)
{
    if (empty())
        return;
    const SR r = rsearch(pattern, 0, Plain);
    if (r.found)
        erase(r.index, r.length);
}

SearchResult String::searchForOne(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    return firstPatternThatMatches(*this, patterns, pos, mode);
}

std::size_t String::indexOfOne(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    return searchForOne(patterns, pos, mode).index;
}

bool String::containsAny(const std::list<std::regex>& patterns, SearchMode mode) const
{
    if (patterns.empty() || empty())
        return false;
    return searchForOne(patterns, 0, mode).found;
}

SearchResult String::searchForFirst(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    return earliestMatch(*this, patterns, pos, mode);
}

std::size_t String::indexOfFirst(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    return searchForFirst(patterns, pos, mode).index;
}

List<SearchResult> String::searchForAll(const std::list<std::regex>& patterns, std::size_t pos,
                                        SearchMode mode) const
{
    return allEarliestMatches(*this, patterns, pos, mode);
}

SearchResult String::rsearchForOne(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    SR best = miss(npos, 0, String());
    if (patterns.empty() || empty() || pos == npos)
        return best;
    for (const std::regex& p : patterns) {
        SR r = rsearch(p, pos, mode);
        // Compares where each pattern's last match begins, and the earlier-listed pattern keeps a
        // tie. In "a12" the last \d+ begins at 1 and the last \d at 2, so \d wins.
        if (r.found && (!best.found || r.index > best.index))
            best = r;
    }
    return best;
}

std::size_t String::rindexOfOne(const std::list<std::regex>& patterns, std::size_t pos, SearchMode mode) const
{
    return rsearchForOne(patterns, pos, mode).index;
}

// ---- Name correction -------------------------------------------------------

String newCorrectNameTcl(const String& name)
{
    String out = name;
    if (out.empty())
        return out;
    if (out[0] == '\\') {
        out.erase(0, 1);
        // Spaces go only from names that began with a backslash; other names keep theirs.
        out.removeAll(" ");
    }
    // Tested after the backslash is gone, so both prefixes can be dropped: "\$a b " becomes "$ab"
    // and then "ab". A lone backslash has left an empty text by now, hence the check.
    if (!out.empty() && out[0] == '$')
        out.erase(0, 1);
    return out;
}

char* newCorrectNameDot(const char* name)
{
    char* withoutOpen = strCopyAndRemoveAll(name, "[", 0);
    char* out = strCopyAndRemoveAll(withoutOpen, "]", 0);
    // The intermediate copy is released here; the returned one passes to the caller, who must
    // release it with std::free too.
    std::free(withoutOpen);
    return out;
}

String newCorrectInstanceNameVerilog(const String& name)
{
    if (name.empty())
        return name;
    // An escaped Verilog identifier runs up to the next white space, so the closing space is part
    // of its form.
    if (name[0] == '\\' && name.back() != ' ')
        return name + ' ';
    // The first match of ([_a-zA-Z]\w+)|(\\.+) covers the whole name: an
    // identifier of two or more word characters, or a backslash followed by
    // at least one character other than a line end.
    bool whole = false;
    if (name.size() >= 2) {
        if (String::charIsName(name[0])) {
            whole = true;
            for (char c : name)
                whole = whole && String::charIsWord(c);
        } else if (name[0] == '\\') {
            whole = name.find_first_of("\n\r", 1) == npos;
        }
    }
    if (whole)
        return name;
    // Escapes what is not a plain identifier: "a[0]" becomes "\a[0] ". A single letter fails the
    // length test above and is escaped as well, "a" becoming "\a ".
    return "\\" + name + ' ';
}
