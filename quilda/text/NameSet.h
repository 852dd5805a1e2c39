#pragma once

// A set of zero-terminated names in one flat table (open addressing, linear
// probing, the hash kept beside each name): no allocation per member. The
// names are not copied; they must outlive the set. Null is never a member.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "strmap.h"

class NameSet
{
public:
    // Room for `count` members without growing.
    void reserve(std::size_t count)
    {
        if (count * 2 > m_slots.size())
            rehash(count * 2);
    }

    // False when an equal name was a member already (or the name is null).
    bool insert(const char* name)
    {
        if (!name)
            return false;
        if ((m_size + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::uint32_t h = hashOf(name);
        Slot& slot = m_slots[slotOf(name, h)];
        if (slot.name)
            return false;
        slot = Slot{h, name};
        ++m_size;
        return true;
    }

    bool contains(const char* name) const
    {
        return name && !m_slots.empty() && m_slots[slotOf(name, hashOf(name))].name;
    }

    std::size_t size() const { return m_size; }

private:
    struct Slot
    {
        std::uint32_t hash;
        const char* name; // null: free
    };

    static std::uint32_t hashOf(const char* name) { return sm_hash(name); }

    static std::size_t start(std::uint32_t h)
    {
        return static_cast<std::size_t>((std::uint64_t(h) * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // The slot of the name, or the free slot where it would go.
    std::size_t slotOf(const char* name, std::uint32_t h) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = start(h) & mask;
        while (m_slots[i].name && (m_slots[i].hash != h || std::strcmp(m_slots[i].name, name) != 0))
            i = (i + 1) & mask;
        return i;
    }

    void rehash(std::size_t wanted)
    {
        std::size_t capacity = 16;
        while (capacity < wanted)
            capacity *= 2;
        std::vector<Slot> old(capacity, Slot{0, nullptr});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (!s.name)
                continue;
            std::size_t i = start(s.hash) & mask;
            while (m_slots[i].name)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // size a power of two, or empty
    std::size_t m_size = 0;
};
