#pragma once

// The name of a configuration flag, interned: every distinct text is kept
// once in a process-wide pool whose entries never move nor go away, and a
// name is the 32-bit number of its pool entry (0 the empty name), so that a
// flag takes eight bytes. Two names are equal exactly when their numbers
// are. The pool may be used from several threads.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "String.h"

class FlagName
{
public:
    // The empty name.
    FlagName() = default;
    // The pool's entry for the text, entered when missing.
    explicit FlagName(const String& text);
    explicit FlagName(const char* text) : FlagName(String(text)) {}

    // The name of that text if the pool has it; false (and `name` left
    // alone) when no flag was ever given that name.
    static bool find(const String& text, FlagName& name);
    // Distinct texts in the pool (the empty name not counted).
    static std::size_t poolSize();

    const String& str() const { return text(m_id); }
    operator const String&() const { return str(); }
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return m_id == 0; }
    std::size_t size() const { return str().size(); }
    // The entry's number: equal names, equal numbers.
    std::uint32_t id() const { return m_id; }

    friend bool operator==(FlagName a, FlagName b) { return a.m_id == b.m_id; }
    friend bool operator!=(FlagName a, FlagName b) { return a.m_id != b.m_id; }
    friend bool operator==(FlagName a, const String& b) { return a.str() == b; }
    friend bool operator==(const String& a, FlagName b) { return a == b.str(); }
    friend bool operator!=(FlagName a, const String& b) { return !(a == b); }
    friend bool operator!=(const String& a, FlagName b) { return !(a == b); }
    friend bool operator==(FlagName a, const char* b) { return a.str() == b; }
    friend bool operator==(const char* a, FlagName b) { return b == a; }
    friend bool operator!=(FlagName a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, FlagName b) { return !(b == a); }

private:
    static const String& text(std::uint32_t id);

    std::uint32_t m_id = 0;
};

std::ostream& operator<<(std::ostream& out, FlagName name);
