#pragma once

#include <initializer_list>
#include <regex>

#include "List.h"
#include "String.h"

class StringList : public List<String>
{
public:
    // join(): 1 puts the separator also in front of the first item, 2 also
    // behind the last one; 0 only between items.
    enum JoinModeBits { JoinBetween = 0, JoinFront = 1, JoinBack = 2 };
    using JoinMode = int;

    StringList() = default;
    StringList(const StringList&) = default;
    StringList(StringList&&) = default;
    StringList(const List<String>& other) : List<String>(other) {}
    StringList(List<String>&& other) : List<String>(std::move(other)) {}
    StringList(std::initializer_list<String> items) : List<String>(items) {}
    // One one-character item per byte of the text.
    explicit StringList(const String& characters);
    StringList& operator=(const StringList&) = default;
    StringList& operator=(StringList&&) = default;

    String join(const String& separator, JoinMode mode = JoinBetween) const;
    // Items from..to, both included and counted from 0; npos for `from`
    // means the first item, for `to` the last one.
    String join(const String& separator, std::size_t from, std::size_t to, JoinMode mode = JoinBetween) const;

    // Some item contains the text (literal; empty texts contain nothing).
    bool hasPart(const String& text) const;
    // Some item holds a match of the pattern.
    bool has(const std::regex& pattern) const;
    bool hasPart(const std::regex& pattern) const;
};

// Whether some item equals the text byte for byte.
bool listHas(const StringList& list, const String& item);

// Moves a list position `count` items towards the end (+) or the front (-);
// a count of 0 or less leaves it unchanged.
std::list<String>::iterator operator+(std::list<String>::iterator it, int count);
std::list<String>::const_iterator operator+(std::list<String>::const_iterator it, int count);
std::list<String>::iterator operator-(std::list<String>::iterator it, int count);
std::list<String>::const_iterator operator-(std::list<String>::const_iterator it, int count);
