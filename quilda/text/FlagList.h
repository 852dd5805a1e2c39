#pragma once

// The configuration flags of an element or a template: named booleans in
// the order they were first set, each name at most once. The entries lie in
// one block (an interned name and a value each), which copies share until
// one of them changes (copy on write: every non-const access that may
// change an entry first gives the list a block of its own); a long list also
// keeps an index from name to position in its block. A FlagListPool lets
// equal lists made apart share one block.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "Flag.h"
#include "String.h"

class FlagList
{
public:
    using value_type = Flag;
    using iterator = Flag*;
    using const_iterator = const Flag*;

    FlagList() = default;
    FlagList(const FlagList& other) noexcept;
    FlagList(FlagList&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    FlagList& operator=(const FlagList& other) noexcept;
    FlagList& operator=(FlagList&& other) noexcept;
    ~FlagList() { release(); }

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

    bool empty() const { return size() == 0; }
    std::size_t size() const { return m_block ? m_block->size : 0; }
    void reserve(std::size_t count);
    void clear() { release(); }

    Flag& front() { return *begin(); }
    const Flag& front() const { return *begin(); }
    Flag& back() { return *(end() - 1); }
    const Flag& back() const { return *(end() - 1); }
    iterator begin();
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return m_block ? m_block->items() : nullptr; }
    const_iterator end() const { return begin() + size(); }

    // Same flags with the same values in the same order.
    bool operator==(const FlagList& other) const;
    bool operator!=(const FlagList& other) const { return !(*this == other); }

    // Lists holding this block of entries (0 for an empty list).
    unsigned shares() const { return m_block ? m_block->references : 0; }

private:
    friend class FlagListPool;
    using Index = std::unordered_map<std::uint32_t, std::uint32_t>; // name number to position

    // References, size and capacity, the index of a long list, then the entries.
    struct Block
    {
        std::uint32_t references;
        std::uint32_t size;
        std::uint32_t capacity;
        Index* index;
        Flag* items() { return reinterpret_cast<Flag*>(this + 1); }
        const Flag* items() const { return reinterpret_cast<const Flag*>(this + 1); }
    };

    static Block* makeBlock(std::uint32_t capacity, const Block* from);
    static void freeBlock(Block* block) noexcept;
    std::ptrdiff_t position(FlagName name) const;
    // The block, this list's own, with room for `capacity` entries at least.
    Block& own(std::size_t capacity = 0);
    void resetIndex();
    void release() noexcept;

    Block* m_block = nullptr;
};

// Equal flag lists made apart share one block through the pool, as long as
// the pool lives (it holds a reference of each block it keeps).
class FlagListPool
{
public:
    FlagListPool() = default;
    FlagListPool(const FlagListPool&) = delete;
    FlagListPool& operator=(const FlagListPool&) = delete;
    ~FlagListPool();

    // The list takes the pool's block of equal entries; its own block
    // becomes the pool's when there is none yet.
    void share(FlagList& list);
    // Distinct blocks kept.
    std::size_t size() const { return m_blocks.size(); }

private:
    struct Hash
    {
        std::size_t operator()(const FlagList::Block* block) const;
    };
    struct Equal
    {
        bool operator()(const FlagList::Block* a, const FlagList::Block* b) const;
    };
    std::unordered_set<FlagList::Block*, Hash, Equal> m_blocks;
};
