#pragma once

// The name of a configuration flag, interned: every distinct text is kept
// once in a process-wide pool whose entries never move nor go away, and a
// name is a pointer to its pool entry. Two names are equal exactly when
// their pointers are. The pool may be used from several threads.

#include <cstddef>
#include <iosfwd>

#include "String.h"

class FlagName
{
public:
    // The empty name.
    FlagName();
    // The pool's entry for the text, entered when missing.
    explicit FlagName(const String& text);
    explicit FlagName(const char* text) : FlagName(String(text)) {}

    // The name of that text if the pool has it; false (and `name` left
    // alone) when no flag was ever given that name.
    static bool find(const String& text, FlagName& name);
    // Distinct texts in the pool (the empty name not counted).
    static std::size_t poolSize();

    const String& str() const { return *m_text; }
    operator const String&() const { return *m_text; }
    const char* c_str() const { return m_text->c_str(); }
    bool empty() const { return m_text->empty(); }
    std::size_t size() const { return m_text->size(); }

    friend bool operator==(FlagName a, FlagName b) { return a.m_text == b.m_text; }
    friend bool operator!=(FlagName a, FlagName b) { return a.m_text != b.m_text; }
    friend bool operator==(FlagName a, const String& b) { return *a.m_text == b; }
    friend bool operator==(const String& a, FlagName b) { return a == *b.m_text; }
    friend bool operator!=(FlagName a, const String& b) { return !(a == b); }
    friend bool operator!=(const String& a, FlagName b) { return !(a == b); }
    friend bool operator==(FlagName a, const char* b) { return *a.m_text == b; }
    friend bool operator==(const char* a, FlagName b) { return b == a; }
    friend bool operator!=(FlagName a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, FlagName b) { return !(b == a); }

private:
    const String* m_text;
};

std::ostream& operator<<(std::ostream& out, FlagName name);
