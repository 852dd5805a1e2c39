#pragma once
// What Tcl's matchers do with a pattern, looked at before Tcl compiles or
// matches it.
// Regular expressions: the compiler recurses about three frames for each
// group inside another (30,000 end the program) and walks its tree of
// capturing groups by recursion (8,000 in a row end a 1 MB stack); its time
// grows with the square of the groups, quantifiers and classes times the
// pattern's size (1,000 groups in a row take 3.7 s, 1,000 nested 5.9 s,
// 250 "(a*)" 1.6 s, a bound's copies count too).
// Glob patterns: the matcher recurses once for each run of "*" that matches
// (11,000 end a 1 MB stack); `glob` recurses once for each brace group and
// each directory separator of a pattern (2,000 end a 1 MB stack) and once
// for each of the patterns its braces expand into (a million take minutes).

#include <cstddef>
#include <string>

namespace tcltext {

// The deepest nesting of groups a regular expression may have: 250 levels
// compile in 0.2 s.
constexpr int regexpNestingLimit = 250;
// The most groups of any kind a regular expression may hold.
constexpr int regexpGroupLimit = 1000;
// The most a regular expression may cost to compile (regexpCost): the worst
// shape there ("(a*)" 150 times) takes 0.3 s.
constexpr double regexpCostLimit = 1 << 17;
// The most runs of "*" a glob pattern may hold (about 100 KB of stack).
constexpr int globStarLimit = 1000;
// The most brace groups and directory separators a pattern of `glob` may
// hold, and the most patterns its braces may expand into.
constexpr int globNestingLimit = 256;
constexpr double globExpansionLimit = 4096;

// The shape of a regular expression as Tcl's compiler reads it (advanced
// syntax unless the pattern says otherwise; `expanded`: the -expanded
// option of regexp and regsub).
struct RegexpShape {
    enum Syntax { Advanced, Extended, Basic, Literal };
    Syntax syntax = Advanced;
    bool expanded = false;
    double size = 0;        // its atoms, the repetitions of a bound expanded
    double weighty = 0;     // capturing groups, quantified atoms, constraints and classes, expanded alike
    int captures = 0;       // capturing groups
    int depth = 0;          // the deepest nesting of groups of any kind
    bool unbounded = false; // a quantifier without an upper bound
    bool backReference = false;
    bool quantifiedQuantifier = false; // a quantified group that holds a quantifier
};
RegexpShape regexpShape(const char* pattern, std::size_t size, bool expanded = false);
// What compiling it costs: its size times one more than its weighty items.
double regexpCost(const RegexpShape& shape);

// The deepest nesting of parentheses in `pattern`: every "(" opens (an
// escaped one too, which opens a group in a basic expression) and every
// ")" closes what is open.
int regexpGroupDepth(const char* pattern, std::size_t size);
// Why Tcl may not compile `pattern`: its parentheses nested deeper than
// regexpNestingLimit, more than regexpGroupLimit of them (both counted as
// regexpGroupDepth counts), or its cost past regexpCostLimit. Empty when
// it may.
std::string regexpRefusal(const char* pattern, std::size_t size, bool expanded = false);

// The runs of "*" in `pattern` (an escaped one counts too).
int globStarRuns(const char* pattern, std::size_t size);
// Why a glob pattern may not be matched: more than globStarLimit runs of
// "*". With `files` (a pattern of `glob`) also its braces and separators
// past globNestingLimit, or more than globExpansionLimit patterns its
// braces expand into. Empty when it may.
std::string globRefusal(const char* pattern, std::size_t size, bool files = false);

// "groups of the regular expression nested more than 250 deep"
std::string regexpNestingReason();
// "the pattern holds more than 1000 runs of \"*\""
std::string globStarReason();

} // namespace tcltext
