/*
 * Joins list items into one text, tests items for a literal or a pattern, and steps list
 * positions. The short join() runs through the ranged one, passing npos for both ends. The
 * position operators walk node by node, since list iterators can't jump.
 */
#include "StringList.h"

#include <algorithm>

StringList::StringList(const String& characters)
{
    for (char c : characters)
        push_back(String(c));
}

String StringList::join(const String& separator, JoinMode mode) const
{
    return join(separator, String::npos, String::npos, mode);
}

String StringList::join(const String& separator, std::size_t from, std::size_t to, JoinMode mode) const
{
    String out;
    if (mode & JoinFront)
        out += separator;
    // Guards size() - 1, which would wrap on an empty list; the front and back separators are
    // still added then.
    if (!empty()) {
        const std::size_t first = from == String::npos ? 0 : from;
        const std::size_t last = (to == String::npos || to >= size()) ? size() - 1 : to;
        std::size_t i = 0;
        // Items a, b, c, d with from 1, to 2 and separator "," give "b,c"; a from beyond last adds
        // no items.
        for (auto it = begin(); it != end() && i <= last; ++it, ++i) {
            if (i < first)
                continue;
            out += *it;
            if (i != last)
                out += separator;
        }
    }
    if (mode & JoinBack)
        out += separator;
    return out;
}

bool StringList::hasPart(const String& text) const
{
    // Without this, find() would report an empty text at position 0 of the first item.
    if (text.empty())
        return false;
    for (const String& item : *this) {
        if (item.find(text) != String::npos)
            return true;
    }
    return false;
}

bool StringList::has(const std::regex& pattern) const
{
    for (const String& item : *this) {
        if (std::regex_search(item, pattern))
            return true;
    }
    return false;
}

bool StringList::hasPart(const std::regex& pattern) const
{
    return has(pattern);
}

bool listHas(const StringList& list, const String& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

namespace {
// No end is checked here: the caller must keep count within the items that remain.
template <typename It>
It advanceBy(It it, int count)
{
    for (; count > 0; --count)
        ++it;
    return it;
}

template <typename It>
It retreatBy(It it, int count)
{
    for (; count > 0; --count)
        --it;
    return it;
}
}

std::list<String>::iterator operator+(std::list<String>::iterator it, int count)
{
    return advanceBy(it, count);
}

std::list<String>::const_iterator operator+(std::list<String>::const_iterator it, int count)
{
    return advanceBy(it, count);
}

std::list<String>::iterator operator-(std::list<String>::iterator it, int count)
{
    return retreatBy(it, count);
}

std::list<String>::const_iterator operator-(std::list<String>::const_iterator it, int count)
{
    return retreatBy(it, count);
}
