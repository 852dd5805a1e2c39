/*
 * Keeps a text in a reference-counted heap block, which is copied only when a change is wanted
 * while others hold it. An empty text gets no block until edit() makes one. The pool looks up
 * equal texts and hands out further references to one block.
 */
#include "SharedText.h"

#include <ostream>

SharedText::SharedText(String&& text)
{
    if (!text.empty())
        m_block = new Block{1, std::move(text)};
}

const String& SharedText::emptyText()
{
    static const String* const empty = new String();
    return *empty;
}

String& SharedText::edit()
{
    if (!m_block) {
        m_block = new Block{1, String()};
    } else if (m_block->references > 1) {
        // Copied before the reference is dropped, so a failed allocation leaves this text as it
        // was.
        Block* own = new Block{1, m_block->text};
        release();
        m_block = own;
    }
    return m_block->text;
}

void SharedText::release() noexcept
{
    if (m_block && --m_block->references == 0)
        delete m_block;
    m_block = nullptr;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text)
{
    return out << text.str();
}

SharedText SharedTextPool::share(const String& text)
{
    auto found = m_texts.find(std::string_view(text));
    return found != m_texts.end() ? found->second : share(String(text));
}

SharedText SharedTextPool::share(String&& text)
{
    if (text.empty())
        return SharedText();
    auto found = m_texts.find(std::string_view(text));
    if (found != m_texts.end())
        return found->second;
    SharedText held(std::move(text));
    // The view points into the heap block, which stays put when the handle moves into the map.
    const std::string_view key(held.str());
    return m_texts.emplace(key, std::move(held)).first->second;
}
