/*
 * Keeps flags in insertion order in a counted block that copies of a list share until one of them
 * changes. Changing methods find the position first and then call own(), which copies a shared or
 * too small block; positions survive that copy, pointers into the old block do not. From 64 flags
 * on, an index from name id to position replaces the linear search and has to follow each change
 * of positions. FlagListPool goes further and makes separately built but equal lists share one
 * block.
 */
#include "FlagList.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace {

// Lists this long are searched through their index.
constexpr std::size_t indexFrom = 64;

} // namespace

// Header and flags lie in one allocation. `capacity` must be at least the size of `from`, whose
// flags are copied bytewise; its index is not copied, so the caller rebuilds one if needed.
FlagList::Block* FlagList::makeBlock(std::uint32_t capacity, const Block* from)
{
    void* memory = ::operator new(sizeof(Block) + capacity * sizeof(Flag));
    Block* block = new (memory) Block{1, 0, capacity, nullptr};
    if (from) {
        std::memcpy(static_cast<void*>(block->items()), from->items(), from->size * sizeof(Flag));
        block->size = from->size;
    }
    return block;
}

void FlagList::freeBlock(Block* block) noexcept
{
    delete block->index;
    ::operator delete(block);
}

FlagList::FlagList(const FlagList& other) noexcept : m_block(other.m_block)
{
    if (m_block)
        ++m_block->references;
}

FlagList& FlagList::operator=(const FlagList& other) noexcept
{
    // Counting up before release() keeps self-assignment alive: a sole reference goes from 1 to 2
    // and back to 1 instead of reaching 0 and freeing the block.
    if (other.m_block)
        ++other.m_block->references;
    release();
    m_block = other.m_block;
    return *this;
}

FlagList& FlagList::operator=(FlagList&& other) noexcept
{
    if (this != &other) {
        release();
        m_block = other.m_block;
        other.m_block = nullptr;
    }
    return *this;
}

void FlagList::release() noexcept
{
    if (m_block && --m_block->references == 0)
        freeBlock(m_block);
    m_block = nullptr;
}

// Returns a block that this list alone refers to, with room for at least `capacity` flags. A
// capacity below the present size is raised to it, so no flag is lost.
FlagList::Block& FlagList::own(std::size_t capacity)
{
    const std::uint32_t size = static_cast<std::uint32_t>(this->size());
    if (m_block && m_block->references == 1 && m_block->capacity >= capacity)
        return *m_block;
    const std::uint32_t room = static_cast<std::uint32_t>(std::max<std::size_t>(capacity, size));
    Block* block = makeBlock(room, m_block);
    const bool indexed = m_block && m_block->index;
    // Only now may the old block go, since its flags and the presence of its index have been read.
    release();
    m_block = block;
    if (indexed)
        resetIndex();
    return *m_block;
}

// Non-const access counts as a change and may copy a shared block, even if the caller only reads.
FlagList::iterator FlagList::begin()
{
    return m_block ? own().items() : nullptr;
}

void FlagList::reserve(std::size_t count)
{
    if (count > size() && (!m_block || count > m_block->capacity))
        own(count);
}

// Order matters: the same flags added in another sequence compare unequal.
bool FlagList::operator==(const FlagList& other) const
{
    if (m_block == other.m_block)
        return true;
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

std::ptrdiff_t FlagList::position(FlagName name) const
{
    if (!m_block)
        return -1;
    if (m_block->index) {
        auto it = m_block->index->find(name.id());
        return it == m_block->index->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    const Flag* items = m_block->items();
    for (std::uint32_t i = 0; i < m_block->size; ++i) {
        if (items[i].name == name)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

Flag* FlagList::getByName(FlagName name)
{
    const std::ptrdiff_t at = position(name);
    // The position is taken before own() and still holds afterwards, because a copy keeps the
    // order. A miss copies nothing.
    return at < 0 ? nullptr : own().items() + at;
}

const Flag* FlagList::getByName(FlagName name) const
{
    const std::ptrdiff_t at = position(name);
    return at < 0 ? nullptr : m_block->items() + at;
}

Flag* FlagList::getByName(const String& name)
{
    FlagName interned;
    return FlagName::find(name, interned) ? getByName(interned) : nullptr;
}

const Flag* FlagList::getByName(const String& name) const
{
    FlagName interned;
    return FlagName::find(name, interned) ? getByName(interned) : nullptr;
}

void FlagList::add(FlagName name, bool value)
{
    const std::ptrdiff_t at = position(name);
    if (at >= 0) {
        // An equal value leaves a shared block shared.
        if (m_block->items()[at].value != value)
            own().items()[at].value = value;
        return;
    }
    // Small steps at first: most lists stay short, and a LUT's stops at 16.
    const std::size_t size = this->size();
    // Full blocks grow 4, 8, 16, 32 and so on. A shared block with spare room is copied with just
    // one free place: 5 flags of capacity 8 give a copy of capacity 6, and the add after that
    // finds it full and asks for 12.
    const bool full = !m_block || size == m_block->capacity;
    Block& block = own(full ? (size < 4 ? 4 : size * 2) : size + 1);
    block.items()[block.size] = Flag(name, value);
    ++block.size;
    // An existing index only needs the new entry; the 64th flag is the one that has it built.
    if (block.index)
        block.index->emplace(name.id(), block.size - 1);
    else if (block.size >= indexFrom)
        resetIndex();
}

void FlagList::append(const FlagList& other)
{
    if (&other == this || other.m_block == m_block)
        return;
    for (const Flag& flag : other) {
        // add() would overwrite the value of a flag already here, so known names are skipped and
        // keep theirs.
        if (position(flag.name) < 0)
            add(flag.name, flag.value);
    }
}

void FlagList::removeByName(const String& name)
{
    FlagName interned;
    if (!FlagName::find(name, interned))
        return;
    const std::ptrdiff_t at = position(interned);
    if (at < 0)
        return;
    Block& block = own();
    Flag* items = block.items();
    // Closes the gap and keeps the order. Each later flag moves down by one, which makes the index
    // entries stale, hence the full rebuild.
    std::copy(items + at + 1, items + block.size, items + at);
    --block.size;
    resetIndex();
}

void FlagList::resetIndex()
{
    if (!m_block)
        return;
    delete m_block->index;
    m_block->index = nullptr;
    // A list that shrinks from 64 to 63 flags loses its index here and is searched linearly again.
    if (m_block->size < indexFrom)
        return;
    m_block->index = new Index();
    m_block->index->reserve(m_block->size);
    const Flag* items = m_block->items();
    for (std::uint32_t i = 0; i < m_block->size; ++i)
        m_block->index->emplace(items[i].name.id(), i);
}

// Gives up the pool's own references; blocks still used by lists live on.
FlagListPool::~FlagListPool()
{
    for (FlagList::Block* block : m_blocks) {
        if (--block->references == 0)
            FlagList::freeBlock(block);
    }
}

// The pool holds one reference to each block it keeps, so a list using that block sees a count of
// at least 2 and own() copies before any change. The flags that the set hashes therefore stay
// fixed.
void FlagListPool::share(FlagList& list)
{
    FlagList::Block* block = list.m_block;
    if (!block)
        return;
    auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        ++block->references;
        m_blocks.insert(block);
        return;
    }
    if (*found == block)
        return;
    // With two equal lists shared in turn, the first block ends at 3 references, the pool's and
    // one per list, and the second block is freed if no other list uses it.
    ++(*found)->references;
    list.release();
    list.m_block = *found;
}

// Has to agree with Equal, so it takes in size, order, names and values. The value is the low bit
// beside the shifted id: id 5 gives 11 when true and 10 when false, and a list of just that true
// flag hashes to 1000003 ^ 11 = 1000008.
std::size_t FlagListPool::Hash::operator()(const FlagList::Block* block) const
{
    std::size_t hash = block->size;
    const Flag* items = block->items();
    for (std::uint32_t i = 0; i < block->size; ++i)
        hash = hash * 1000003u ^ (static_cast<std::size_t>(items[i].name.id()) << 1 | (items[i].value ? 1u : 0u));
    return hash;
}

bool FlagListPool::Equal::operator()(const FlagList::Block* a, const FlagList::Block* b) const
{
    return a->size == b->size && std::equal(a->items(), a->items() + a->size, b->items());
}
