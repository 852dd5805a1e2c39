/*
 * Interns a text by writing it into block memory first and looking that zero-terminated copy up in
 * m_texts. A text already held costs no room, since m_next and m_room move on only after an
 * insert. Blocks are never resized, so returned pointers stay valid while the pool lives.
 */
#include "TextPool.h"

#include <cstring>

const char* TextPool::intern(const char* text)
{
    return text ? intern(std::string_view(text)) : nullptr;
}

const char* TextPool::intern(std::string_view text)
{
    const void* nul = std::memchr(text.data(), '\0', text.size());
    const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()) : text.size();
    const std::size_t needed = length + 1;
    char* at;
    bool own = false; // a text too long for a shared block gets one of its own
    if (needed > blockSize / 4) {
        own = true;
        at = new char[needed];
    } else {
        // What is left of the old block, less than a quarter of it, stays unused.
        if (needed > m_room) {
            m_blocks.emplace_back(new char[blockSize]);
            m_next = m_blocks.back().get();
            m_room = blockSize;
        }
        at = m_next;
    }
    std::memcpy(at, text.data(), length);
    at[length] = '\0';
    if (const char* kept = m_texts.find(at)) {
        if (own)
            delete[] at;
        return kept;
    }
    m_texts.insert(at);
    if (own) {
        m_blocks.emplace_back(at);
    } else {
        m_next += needed;
        m_room -= needed;
    }
    return at;
}
