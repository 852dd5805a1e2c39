#pragma once

// Texts kept once: the pool hands out one stable, zero-terminated copy of
// each distinct text, cut from blocks it owns, and frees them all when it is
// destroyed. Ports keep such texts without owning them (CellPort::pooled), so
// the ports of many elements share one copy of a pin or net name.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "NameSet.h"

class TextPool
{
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // The pool's copy of the text; null for null. A NUL inside the view ends
    // the text there.
    const char* intern(const char* text);
    const char* intern(std::string_view text);
    // Distinct texts held.
    std::size_t size() const { return m_texts.size(); }

private:
    static constexpr std::size_t blockSize = 64 * 1024;

    NameSet m_texts;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr; // free room of the current block
    std::size_t m_room = 0;
};
