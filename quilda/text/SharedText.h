#pragma once

// A text that its copies share: copying takes a reference, and the text goes
// with its last copy. It reads as a String; edit() first gives this copy a
// text of its own when others share it (copy on write), so a change never
// reaches the other copies. The empty text holds nothing. The count is not
// atomic: copies of one text stay on one thread.

#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "String.h"

class SharedText
{
public:
    SharedText() = default;
    SharedText(const String& text) : SharedText(String(text)) {}
    SharedText(String&& text);
    SharedText(const char* text) : SharedText(String(text)) {}
    SharedText(const SharedText& other) noexcept : m_block(other.m_block)
    {
        if (m_block)
            ++m_block->references;
    }
    SharedText(SharedText&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    SharedText& operator=(const SharedText& other) noexcept
    {
        SharedText(other).swap(*this);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        SharedText(std::move(other)).swap(*this);
        return *this;
    }
    SharedText& operator=(const String& text) { return *this = SharedText(text); }
    SharedText& operator=(String&& text) { return *this = SharedText(std::move(text)); }
    SharedText& operator=(const char* text) { return *this = SharedText(text); }
    ~SharedText() { release(); }

    const String& str() const { return m_block ? m_block->text : emptyText(); }
    operator const String&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    char operator[](std::size_t i) const { return str()[i]; }
    bool contains(const String& pattern, String::SearchMode mode = String::Plain) const
    {
        return str().contains(pattern, mode);
    }
    bool startsWith(const String& pattern, String::SearchMode mode = String::Plain) const
    {
        return str().startsWith(pattern, mode);
    }
    bool endsWith(const String& pattern, String::SearchMode mode = String::Plain) const
    {
        return str().endsWith(pattern, mode);
    }
    // The text to change, this copy's own.
    String& edit();
    // Appending, to this copy's own text.
    SharedText& operator+=(const String& text)
    {
        edit() += text;
        return *this;
    }
    SharedText& operator+=(const char* text)
    {
        edit() += text;
        return *this;
    }
    // String::replaceAll on this copy's own text; a text without the pattern
    // stays shared.
    void replaceAll(const String& pattern, const String& text, String::SearchMode mode = String::Plain)
    {
        if (str().contains(pattern, mode))
            edit().replaceAll(pattern, text, mode);
    }
    // Copies sharing this text (0 for the empty one that holds nothing).
    unsigned shares() const { return m_block ? m_block->references : 0; }

    void swap(SharedText& other) noexcept { std::swap(m_block, other.m_block); }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.m_block == b.m_block || a.str() == b.str();
    }
    friend bool operator!=(const SharedText& a, const SharedText& b) { return !(a == b); }
    friend bool operator==(const SharedText& a, const String& b) { return a.str() == b; }
    friend bool operator==(const String& a, const SharedText& b) { return a == b.str(); }
    friend bool operator!=(const SharedText& a, const String& b) { return a.str() != b; }
    friend bool operator!=(const String& a, const SharedText& b) { return a != b.str(); }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend bool operator!=(const SharedText& a, const char* b) { return a.str() != b; }
    friend bool operator<(const SharedText& a, const SharedText& b) { return a.str() < b.str(); }

private:
    struct Block
    {
        unsigned references;
        String text;
    };

    static const String& emptyText();
    void release() noexcept;

    Block* m_block = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

// Equal texts made apart share one text through the pool, as long as the
// pool lives (it keeps a copy of each text it holds).
class SharedTextPool
{
public:
    SharedTextPool() = default;
    SharedTextPool(SharedTextPool&&) = default;
    SharedTextPool& operator=(SharedTextPool&&) = default;

    // The pool's copy of an equal text; the text becomes the pool's when
    // there is none yet.
    SharedText share(String&& text);
    SharedText share(const String& text);
    // Distinct texts kept.
    std::size_t size() const { return m_texts.size(); }

private:
    // Keyed by a view of the held text, which no one changes while shared.
    std::unordered_map<std::string_view, SharedText> m_texts;
};
