#pragma once
// What Tcl's matchers do with a pattern, looked at before Tcl compiles or
// matches it.
// Regular expressions: Tcl's compiler builds an NFA for the pattern and, for
// a pattern with captures or back-references, one more for each node of a
// tree over its branches; removing empty arcs copies, for each state, the
// arcs of the states they reach. So its time grows with the square of the
// captures in a row (1,000 take 14 s) and of the optional atoms in a row
// (1,600 "a?" 21 s), their product when both (250 "(a*)" 3.6 s), and with
// the copies of nested bounds. Its parser recurses once for each group
// inside another and each capture after another in a branch, and its walks
// once for each state of a path (30,000 nested groups take 8 MB of stack).
// Tcl's own limit on the compiler's memory ends the rest (a pattern of more
// than about 16,000 states), soon enough. regexpEstimate reads that cost
// from the pattern.
// Glob patterns: the matcher recurses once for each run of "*" that matches
// (11,000 end a 1 MB stack); `glob` recurses once for each brace group and
// each directory separator of a pattern (2,000 end a 1 MB stack) and once
// for each of the patterns its braces expand into (a million take minutes).

#include <cstddef>
#include <string>

namespace tcltext {

// The most a regular expression may take to compile: a second of time
// (estimated for a machine of 1e9 of Tcl's instructions a second), 1 MB of
// stack.
constexpr double regexpSecondsLimit = 1.0;
constexpr long regexpStackLimit = 1 << 20;
// The most runs of "*" a glob pattern may hold (about 100 KB of stack).
constexpr int globStarLimit = 1000;
// The most brace groups and directory separators a pattern of `glob` may
// hold, and the most patterns its braces may expand into.
constexpr int globNestingLimit = 256;
constexpr double globExpansionLimit = 4096;

// One item of a regular expression as Tcl's lexer reads it.
struct RegexpToken {
    enum Kind { End, Atom, Class, Constraint, Open, Close, Bar, Quantifier, BackReference };
    enum Group { Capture, Plain, Lookahead };
    Kind kind = End;
    Group group = Plain;     // of an Open
    double weight = 0;       // an atom's or class's cost of building its characters; a constraint's arcs
    int min = 1, max = 1;    // a quantifier's bounds (max -1: none)
    bool greedy = true;
    int number = 0;          // a back-reference's group
    std::size_t length = 0;  // its bytes in the pattern
    bool bracket = false;    // a class in brackets
};

// Reads a pattern as Tcl's lexer does: advanced syntax unless the pattern
// says otherwise ("***=", "***:", embedded options at its start), basic and
// extended syntax, expanded syntax (`expanded`: the -expanded option) with
// its blanks and comments, without case (`nocase`: -nocase, or "(?i)"); a
// `base` syntax other than advanced (Tcl's flags of its C interface) takes
// neither directors nor embedded options.
class RegexpLexer
{
public:
    enum Syntax { Advanced, Extended, Basic, Literal };
    RegexpLexer(const char* pattern, std::size_t size, bool expanded = false, bool nocase = false,
                Syntax base = Advanced);
    RegexpToken next();
    Syntax syntaxRead() const { return syntax; }
    bool expandedRead() const { return expanded; }
    // Of the letters read without case, the pairs of one letter twice.
    double pairsWithoutCase() const { return foldedPairs; }

private:
    void bound(RegexpToken* t);
    double letter(char c);

    const char* at;
    const char* end;
    Syntax syntax = Advanced;
    bool expanded;
    bool nocase;
    int letters[26] = {};
    double foldedPairs = 0;
};

// The shape of a regular expression (the fuzz sandbox's bounds).
struct RegexpShape {
    enum Syntax { Advanced, Extended, Basic, Literal };
    Syntax syntax = Advanced;
    bool expanded = false;
    double size = 0;        // its atoms, the repetitions of a bound expanded
    int captures = 0;       // capturing groups
    int depth = 0;          // the deepest nesting of groups of any kind
    bool unbounded = false; // a quantifier without an upper bound
    bool backReference = false;
    bool quantifiedQuantifier = false; // a quantified group that holds a quantifier
};
RegexpShape regexpShape(const char* pattern, std::size_t size, bool expanded = false);

// What Tcl's compiler takes for a pattern: its time, estimated within a few
// times of what it is, and the stack of its recursions (bytes).
struct RegexpEstimate {
    double seconds = 0;
    double stack = 0;
    double nesting = 0; // of the stack, what groups nested in one another take
};
RegexpEstimate regexpEstimate(const char* pattern, std::size_t size, bool expanded = false, bool nocase = false,
                              RegexpLexer::Syntax syntax = RegexpLexer::Advanced);

// Why Tcl may not compile `pattern`: it would take more than
// regexpSecondsLimit or regexpStackLimit. Empty when it may.
std::string regexpRefusal(const char* pattern, std::size_t size, bool expanded = false, bool nocase = false,
                          RegexpLexer::Syntax syntax = RegexpLexer::Advanced);

// The runs of "*" in `pattern` (an escaped one counts too).
int globStarRuns(const char* pattern, std::size_t size);
// Why a glob pattern may not be matched by Tcl's own (backtracking)
// matcher: more than globStarLimit runs of "*" (`stars`: the guard's
// matcher takes any). With `files` (a pattern of `glob`) also its braces
// and separators past globNestingLimit, or more than globExpansionLimit
// patterns its braces expand into. Empty when it may.
std::string globRefusal(const char* pattern, std::size_t size, bool files = false, bool stars = true);

// "the pattern holds more than 1000 runs of \"*\""
std::string globStarReason();

} // namespace tcltext
