#include "tcltext/TclPatterns.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace tcltext {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The count of a bound ("{3,5}"), read at `at`; past any count Tcl takes.
double countAt(const char*& at, const char* end)
{
    double count = 0;
    while (at < end && std::isdigit(static_cast<unsigned char>(*at))) {
        count = std::min(count * 10 + (*at - '0'), 1e6);
        ++at;
    }
    return count;
}

} // namespace

RegexpShape regexpShape(const char* pattern, std::size_t length, bool expanded)
{
    RegexpShape out;
    const char* at = pattern;
    const char* const end = pattern + length;
    if (length >= 4 && std::strncmp(at, "***=", 4) == 0) {
        out.syntax = RegexpShape::Literal;
        out.size = double(length - 4);
        return out;
    }
    if (length >= 4 && std::strncmp(at, "***:", 4) == 0)
        at += 4;
    // Embedded options, at the start only.
    if (end - at >= 2 && at[0] == '(' && at[1] == '?') {
        const char* flags = at + 2;
        while (flags < end && std::isalpha(static_cast<unsigned char>(*flags)))
            ++flags;
        if (flags < end && *flags == ')') {
            for (const char* f = at + 2; f < flags; ++f) {
                if (*f == 'b')
                    out.syntax = RegexpShape::Basic;
                else if (*f == 'e')
                    out.syntax = RegexpShape::Extended;
                else if (*f == 'x')
                    expanded = true;
                else if (*f == 't')
                    expanded = false;
            }
            // "q" makes the rest letters, whatever else is said.
            if (std::memchr(at + 2, 'q', std::size_t(flags - at - 2))) {
                out.syntax = RegexpShape::Literal;
                out.size = double(end - flags);
                return out;
            }
            at = flags + 1;
        }
    }
    out.expanded = expanded;
    const bool basic = out.syntax == RegexpShape::Basic;
    const bool advanced = out.syntax == RegexpShape::Advanced;

    struct Level {
        double size = 0;
        double weighty = 0;
        bool quantified = false;
        bool weighs = false; // a capturing group or a lookahead constraint
    };
    std::vector<Level> levels(1);
    // The atom just read, which a quantifier repeats.
    double atomSize = 0;
    double atomWeighty = 0;
    bool atomHoldsQuantifier = false;
    bool atom = false;
    auto take = [&](double size, double weighty, bool holdsQuantifier) {
        levels.back().size += size;
        levels.back().weighty += weighty;
        atomSize = size;
        atomWeighty = weighty;
        atomHoldsQuantifier = holdsQuantifier;
        atom = true;
    };
    auto openGroup = [&](bool weighs, const char* next) {
        levels.emplace_back();
        levels.back().weighs = weighs;
        out.depth = std::max(out.depth, int(levels.size()) - 1);
        atom = false;
        at = next;
    };
    auto closeGroup = [&](const char* next) {
        const Level inner = levels.back();
        levels.pop_back();
        levels.back().quantified = levels.back().quantified || inner.quantified;
        take(inner.size + 2, inner.weighty + (inner.weighs ? 1 : 0), inner.quantified);
        at = next;
    };
    auto quantify = [&](double repeats, bool unbounded) {
        if (!atom)
            return;
        if (atomHoldsQuantifier)
            out.quantifiedQuantifier = true;
        Level& level = levels.back();
        level.quantified = true;
        level.size += atomSize * std::max(0.0, repeats - 1);
        // Each copy of the atom is quantified.
        level.weighty += (atomWeighty + 1) * std::max(1.0, repeats) - atomWeighty;
        out.unbounded = out.unbounded || unbounded;
        atom = false;
    };
    // A bound's counts from `at` (past its "{"): the repetitions and
    // whether it has no upper count.
    auto bound = [&](double* repeats, bool* unbounded) {
        const double low = countAt(at, end);
        double high = low;
        *unbounded = false;
        if (at < end && *at == ',') {
            ++at;
            *unbounded = !(at < end && std::isdigit(static_cast<unsigned char>(*at)));
            high = *unbounded ? low : countAt(at, end);
        }
        *repeats = std::max(low, high);
        if (basic && at + 1 < end && at[0] == '\\' && at[1] == '}')
            at += 2;
        else if (!basic && at < end && *at == '}')
            ++at;
    };

    while (at < end) {
        const char c = *at;
        if (expanded && blank(c)) {
            ++at;
        } else if (expanded && c == '#') {
            while (at < end && *at != '\n')
                ++at;
        } else if (c == '\\') {
            const char next = at + 1 < end ? at[1] : '\0';
            if (basic && next == '(') {
                ++out.captures;
                openGroup(true, at + 2);
            } else if (basic && next == ')' && levels.size() > 1) {
                closeGroup(at + 2);
            } else if (basic && next == '{') {
                at += 2;
                double repeats = 1;
                bool unbounded = false;
                bound(&repeats, &unbounded);
                quantify(repeats, unbounded);
            } else {
                if (next >= '1' && next <= '9')
                    out.backReference = true;
                // Classes and constraints weigh; other escapes are letters.
                const bool weighs = (next >= '1' && next <= '9')
                                    || (advanced && next != '\0' && std::strchr("wWdDsSmMyYAZ", next));
                at = std::min(at + 2, end);
                take(1, weighs ? 1 : 0, false);
            }
        } else if (c == '[') {
            const char* last = at + 1;
            if (last < end && *last == '^')
                ++last;
            if (last < end && *last == ']')
                ++last;
            while (last < end && *last != ']') {
                if (*last == '[' && last + 1 < end && std::strchr(":=.", last[1])) {
                    const char kind = last[1];
                    last += 2;
                    while (last + 1 < end && !(last[0] == kind && last[1] == ']'))
                        ++last;
                    last = std::min(last + 2, end);
                } else {
                    // Only advanced expressions escape in brackets.
                    last = std::min(last + (*last == '\\' && advanced ? 2 : 1), end);
                }
            }
            take(double(last - at) + 1, 1, false);
            at = last < end ? last + 1 : end;
        } else if (c == '(' && !basic) {
            if (at + 1 < end && at[1] == '?') {
                const bool lookahead = at + 2 < end && (at[2] == '=' || at[2] == '!');
                openGroup(lookahead, at + (at + 2 < end && std::strchr(":=!", at[2]) ? 3 : 2));
            } else {
                ++out.captures;
                openGroup(true, at + 1);
            }
        } else if (c == ')' && !basic && levels.size() > 1) {
            closeGroup(at + 1);
        } else if (c == '*' || (!basic && (c == '+' || c == '?'))) {
            ++at;
            if (!basic && at < end && *at == '?')
                ++at;
            quantify(1, c != '?');
        } else if (c == '{' && !basic && at + 1 < end && std::isdigit(static_cast<unsigned char>(at[1]))) {
            ++at;
            double repeats = 1;
            bool unbounded = false;
            bound(&repeats, &unbounded);
            if (at < end && *at == '?')
                ++at;
            quantify(repeats, unbounded);
        } else {
            ++at;
            take(1, 0, false);
        }
    }
    for (const Level& level : levels) {
        out.size += level.size;
        out.weighty += level.weighty;
    }
    return out;
}

double regexpCost(const RegexpShape& shape)
{
    return shape.size * (shape.weighty + 1);
}

int regexpGroupDepth(const char* pattern, std::size_t size)
{
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (pattern[i] == '(' && ++depth > deepest)
            deepest = depth;
        else if (pattern[i] == ')' && depth > 0)
            --depth;
    }
    return deepest;
}

std::string regexpRefusal(const char* pattern, std::size_t size, bool expanded)
{
    if (regexpGroupDepth(pattern, size) > regexpNestingLimit)
        return regexpNestingReason();
    if (std::count(pattern, pattern + size, '(') > regexpGroupLimit)
        return "the regular expression holds more than " + std::to_string(regexpGroupLimit) + " groups";
    if (regexpCost(regexpShape(pattern, size, expanded)) > regexpCostLimit)
        return "the regular expression would take too long to compile (its size times its groups, quantifiers and "
               "classes passes "
               + std::to_string(long(regexpCostLimit)) + ")";
    return {};
}

int globStarRuns(const char* pattern, std::size_t size)
{
    int runs = 0;
    for (std::size_t i = 0; i < size; ++i)
        runs += pattern[i] == '*' && (i == 0 || pattern[i - 1] != '*');
    return runs;
}

std::string globRefusal(const char* pattern, std::size_t size, bool files)
{
    if (globStarRuns(pattern, size) > globStarLimit)
        return globStarReason();
    if (!files)
        return {};
    // The patterns the braces expand into: a run of text and groups makes
    // the product of its groups', a group the sum of its alternatives'.
    struct Group {
        double alternatives = 0; // of the alternatives before this one
        double run = 1;          // of this alternative so far
    };
    std::vector<Group> groups(1);
    auto capped = [](double n) { return std::min(n, globExpansionLimit + 1); };
    int nesting = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '/' || c == '{') {
            ++nesting;
            if (c == '{')
                groups.emplace_back();
        } else if (c == ',' && groups.size() > 1) {
            groups.back().alternatives = capped(groups.back().alternatives + groups.back().run);
            groups.back().run = 1;
        } else if (c == '}' && groups.size() > 1) {
            const double all = capped(groups.back().alternatives + groups.back().run);
            groups.pop_back();
            groups.back().run = capped(groups.back().run * all);
        }
    }
    while (groups.size() > 1) {
        const double all = capped(groups.back().alternatives + groups.back().run);
        groups.pop_back();
        groups.back().run = capped(groups.back().run * all);
    }
    if (nesting > globNestingLimit)
        return "the pattern holds more than " + std::to_string(globNestingLimit)
               + " brace groups and directory separators";
    if (groups.back().run > globExpansionLimit)
        return "the pattern's braces expand into more than " + std::to_string(long(globExpansionLimit)) + " patterns";
    return {};
}

std::string regexpNestingReason()
{
    return "groups of the regular expression nested more than " + std::to_string(regexpNestingLimit) + " deep";
}

std::string globStarReason()
{
    return "the pattern holds more than " + std::to_string(globStarLimit) + " runs of \"*\"";
}

} // namespace tcltext
