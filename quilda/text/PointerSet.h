#pragma once

// A set of pointers in one flat table (open addressing, linear probing):
// no allocation per member, for the sets of elements and wires a writer
// fills once per pass. Null is never a member.

#include <cstddef>
#include <cstdint>
#include <vector>

class PointerSet
{
public:
    // Room for `count` members without growing.
    void reserve(std::size_t count)
    {
        if (count * 2 > m_slots.size())
            rehash(count * 2);
    }

    // False when the pointer was a member already.
    bool insert(const void* p)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const void*& slot = m_slots[slotOf(p)];
        if (slot)
            return false;
        slot = p;
        ++m_size;
        return true;
    }

    bool contains(const void* p) const
    {
        return p && !m_slots.empty() && m_slots[slotOf(p)] == p;
    }

    void clear()
    {
        m_slots.assign(m_slots.size(), nullptr);
        m_size = 0;
    }

    std::size_t size() const { return m_size; }

private:
    // The slot of p, or the empty slot where it would go.
    std::size_t slotOf(const void* p) const
    {
        const std::size_t mask = m_slots.size() - 1;
        const std::uint64_t key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[i] && m_slots[i] != p)
            i = (i + 1) & mask;
        return i;
    }

    void rehash(std::size_t wanted)
    {
        std::size_t capacity = 16;
        while (capacity < wanted)
            capacity *= 2;
        std::vector<const void*> old(capacity, nullptr);
        old.swap(m_slots);
        m_size = 0;
        for (const void* p : old) {
            if (p) {
                m_slots[slotOf(p)] = p;
                ++m_size;
            }
        }
    }

    std::vector<const void*> m_slots; // size a power of two, or empty
    std::size_t m_size = 0;
};
