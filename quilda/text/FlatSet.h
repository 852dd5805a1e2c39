#pragma once

// A set in one flat table (open addressing, linear probing, the hash kept
// beside each key): no allocation per member. Keys are pointers the set does
// not own; null is never a member. Keys::hash(key) and Keys::equal(a, b)
// give the hash and the equality of two keys.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Keys>
class FlatSet
{
public:
    using Key = typename Keys::Key;

    // Room for `count` members without growing.
    void reserve(std::size_t count)
    {
        if (count * 2 > m_slots.size())
            rehash(count * 2);
    }

    // False when an equal key was a member already (or the key is null).
    bool insert(Key key)
    {
        if (!key)
            return false;
        if ((m_size + 1) * 2 > m_slots.size())
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::uint32_t h = Keys::hash(key);
        Slot& slot = m_slots[slotOf(key, h)];
        if (slot.key)
            return false;
        slot = Slot{h, key};
        ++m_size;
        return true;
    }

    bool contains(Key key) const
    {
        return find(key) != Key();
    }

    // The member equal to the key, or a null key.
    Key find(Key key) const
    {
        if (!key || m_slots.empty())
            return Key();
        return m_slots[slotOf(key, Keys::hash(key))].key;
    }

    void clear()
    {
        m_slots.assign(m_slots.size(), Slot{0, nullptr});
        m_size = 0;
    }

    std::size_t size() const { return m_size; }

private:
    struct Slot
    {
        std::uint32_t hash;
        Key key; // null: free
    };

    static std::size_t start(std::uint32_t h)
    {
        return static_cast<std::size_t>((std::uint64_t(h) * 0x9E3779B97F4A7C15ull) >> 32);
    }

    // The slot of the key, or the free slot where it would go.
    std::size_t slotOf(Key key, std::uint32_t h) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = start(h) & mask;
        while (m_slots[i].key && (m_slots[i].hash != h || !Keys::equal(m_slots[i].key, key)))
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
            if (!s.key)
                continue;
            std::size_t i = start(s.hash) & mask;
            while (m_slots[i].key)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots; // size a power of two, or empty
    std::size_t m_size = 0;
};
