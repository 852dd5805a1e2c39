#pragma once

#include "String.h"

// One match of a pattern search. A miss has found false and index npos.
struct SearchResult
{
    bool found = false;
    std::size_t index = String::npos;
    std::size_t length = 0;
    String match;  // the matched text (the pattern itself for literal searches)
    String source; // a copy of the searched text

    // True when found and no word character touches the match on either side
    // (the ends of the text count as boundaries).
    bool hasBoundaries() const;
};
