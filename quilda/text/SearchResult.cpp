/*
 * Tests whether the bytes just before and after a match in its source are word characters.
 */
#include "SearchResult.h"

bool SearchResult::hasBoundaries() const
{
    if (!found)
        return false;
    if (index > 0 && index <= source.size() && String::charIsWord(source[index - 1]))
        return false;
    const std::size_t after = index + length;
    return !(after < source.size() && String::charIsWord(source[after]));
}
