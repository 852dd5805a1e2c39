/*
 * Maps flag name texts to small numbers and back. Making a name or looking one up goes through a
 * map under the pool's lock, while reading a name's text only follows its number into a table of
 * chunks. A new text is copied to the heap, put into its chunk and then entered in the map under
 * the next number.
 */
#include "FlagName.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string_view>
#include <unordered_map>

#include "QuildaExit.h"

namespace {

struct TextHash
{
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The texts by number in chunks that never move: a reader needs no lock.
constexpr std::uint32_t chunkBits = 12;
constexpr std::uint32_t chunkSize = 1u << chunkBits;
constexpr std::uint32_t chunkCount = 1u << 12;

struct Pool
{
    std::mutex lock;
    std::unordered_map<std::string_view, std::uint32_t, TextHash> numbers; // views of the texts below
    std::uint32_t count = 1;                                              // 0 is the empty name
    std::atomic<const String**> chunks[chunkCount] = {};
};

// Never destroyed: names held by static objects stay readable at exit.
Pool& pool()
{
    // The first chunk and its empty text at entry 0 are in place before anyone gets the pool,
    // because a default name reads entry 0 without entering anything.
    static Pool* const p = [] {
        Pool* made = new Pool();
        const String** first = new const String*[chunkSize]();
        first[0] = new String();
        made->chunks[0].store(first, std::memory_order_release);
        return made;
    }();
    return *p;
}

} // namespace

const String& FlagName::text(std::uint32_t id)
{
    // Number 5000 is entry 904 of chunk 1: 5000 >> 12 is 1, and 5000 - 4096 is 904.
    return *pool().chunks[id >> chunkBits].load(std::memory_order_acquire)[id & (chunkSize - 1)];
}

FlagName::FlagName(const String& text)
{
    if (text.empty())
        return;
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto found = p.numbers.find(std::string_view(text));
    if (found != p.numbers.end()) {
        m_id = found->second;
        return;
    }
    const std::uint32_t id = p.count;
    // 4096 chunks of 4096 entries: 16777215 is the last number that fits.
    if (id >> chunkBits >= chunkCount)
        quildaExit(3, "\nERROR: FlagName: too many flag names.\n");
    std::atomic<const String**>& chunk = p.chunks[id >> chunkBits];
    const String** entries = chunk.load(std::memory_order_relaxed);
    if (!entries) {
        entries = new const String*[chunkSize]();
        // Pairs with the acquire load in text(), so a reader that sees the chunk also sees its
        // entries zeroed.
        chunk.store(entries, std::memory_order_release);
    }
    const String* kept = new String(text);
    entries[id & (chunkSize - 1)] = kept;
    // The key must view the kept copy, since the caller's text may go away.
    p.numbers.emplace(std::string_view(*kept), id);
    ++p.count;
    m_id = id;
}

bool FlagName::find(const String& text, FlagName& name)
{
    if (text.empty()) {
        name = FlagName();
        return true;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto it = p.numbers.find(std::string_view(text));
    if (it == p.numbers.end())
        return false;
    name.m_id = it->second;
    return true;
}

std::size_t FlagName::poolSize()
{
    Pool& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.numbers.size();
}

std::ostream& operator<<(std::ostream& out, FlagName name)
{
    return out << static_cast<const std::string&>(name.str());
}
