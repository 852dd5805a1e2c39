#pragma once

// The configuration flags of an element or a template: named booleans in
// the order they were first set, each name at most once. The entries lie in
// one block (an interned name and a value each); a long list also keeps an
// index from name to position.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Flag.h"
#include "String.h"

class FlagList
{
public:
    using value_type = Flag;
    using iterator = std::vector<Flag>::iterator;
    using const_iterator = std::vector<Flag>::const_iterator;

    FlagList() = default;
    FlagList(const FlagList& other);
    FlagList(FlagList&& other) noexcept = default;
    FlagList& operator=(const FlagList& other);
    FlagList& operator=(FlagList&& other) noexcept = default;
    ~FlagList() = default;

    // The flag of that name, null without one.
    Flag* getByName(const String& name);
    const Flag* getByName(const String& name) const;
    const Flag* getByNameC(const String& name) const { return getByName(name); }
    Flag* getByName(FlagName name);
    const Flag* getByName(FlagName name) const;
    const Flag* getByNameC(FlagName name) const { return getByName(name); }

    // Replaces the value of the named flag, or appends a new one.
    void add(const String& name, bool value) { add(FlagName(name), value); }
    void add(FlagName name, bool value);
    void setValueOrCreate(const String& name, bool value) { add(name, value); }
    void setValueOrCreate(FlagName name, bool value) { add(name, value); }

    // Appends the other list's flags whose names are missing, in its order.
    void append(const FlagList& other);
    // Drops the flag of that name; the others keep their order.
    void removeByName(const String& name);

    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    void reserve(std::size_t count) { m_items.reserve(count); }
    void clear();

    Flag& front() { return m_items.front(); }
    const Flag& front() const { return m_items.front(); }
    Flag& back() { return m_items.back(); }
    const Flag& back() const { return m_items.back(); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    // Same flags with the same values in the same order.
    bool operator==(const FlagList& other) const { return m_items == other.m_items; }
    bool operator!=(const FlagList& other) const { return !(*this == other); }

private:
    using Index = std::unordered_map<std::uint32_t, std::uint32_t>; // name number to position

    std::ptrdiff_t position(FlagName name) const;
    void resetIndex();

    std::vector<Flag> m_items;
    std::unique_ptr<Index> m_index;
};
