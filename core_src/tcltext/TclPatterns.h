#pragma once
// How deep Tcl's matchers recurse on a pattern, looked at before Tcl
// compiles or matches it. Tcl's regular expression compiler recurses about
// three frames for each group inside another (30,000 end the program) and
// its time grows with the square of the groups (1,000 nested groups take
// 3 s, 5,000 stall 20 s before "out of memory"); its glob matcher recurses
// once for each run of "*" that matches (11,000 end a 1 MB stack).

#include <cstddef>
#include <string>

namespace tcltext {

// The deepest nesting of groups a regular expression may have: 250 levels
// compile in 0.2 s.
constexpr int regexpNestingLimit = 250;
// The most runs of "*" a glob pattern may hold (about 100 KB of stack).
constexpr int globStarLimit = 1000;

// The deepest nesting of parentheses in `pattern`: every "(" opens (an
// escaped one too, which opens a group in a basic expression) and every
// ")" closes what is open.
int regexpGroupDepth(const char* pattern, std::size_t size);
// The runs of "*" in `pattern` (an escaped one counts too).
int globStarRuns(const char* pattern, std::size_t size);

// "groups of the regular expression nested more than 250 deep"
std::string regexpNestingReason();
// "the pattern holds more than 1000 runs of \"*\""
std::string globStarReason();

} // namespace tcltext
