#include "tcltext/TclPatterns.h"

namespace tcltext {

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

int globStarRuns(const char* pattern, std::size_t size)
{
    int runs = 0;
    for (std::size_t i = 0; i < size; ++i)
        runs += pattern[i] == '*' && (i == 0 || pattern[i - 1] != '*');
    return runs;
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
