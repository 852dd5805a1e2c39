/*
 * Implements byte-level editing, class tests, number conversion, concatenation and placeholder
 * filling on top of std::string. The editing calls change the text in place, while sub(),
 * trimmedTo(), the operators and arg() return new texts. A position of npos is caught before
 * std::string sees it, except in the number conversions, which pass theirs straight to substr().
 */
#include "String.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "strUtil.h"

namespace {

template <typename Pred>
bool allOf(const std::string& s, Pred pred)
{
    // An empty text belongs to no class, so isNumber() and its siblings return false for it.
    if (s.empty())
        return false;
    for (char c : s) {
        if (!pred(c))
            return false;
    }
    return true;
}

} // namespace

void String::replace(std::size_t pos, std::size_t n, const String& text)
{
    if (pos == npos)
        return;
    // A pos beyond the end throws std::out_of_range; an n reaching past the end is cut to what is
    // there.
    std::string::replace(pos, n, text);
}

void String::prepend(const String& text)
{
    std::string::insert(0, text);
}

void String::insert(const std::size_t& pos, const String& text)
{
    if (pos == npos || text.empty())
        return;
    std::string::replace(pos, 0, text);
}

void String::reverse()
{
    std::reverse(begin(), end());
}

void String::truncate()
{
    if (empty())
        return;
    std::size_t first = 0;
    while (first < size() && charIsSpacer((*this)[first]))
        ++first;
    erase(0, first);
    // Measured after the front is cut: an all-blank text is empty by now, so last stays 0.
    std::size_t last = size();
    while (last > 0 && charIsSpacer((*this)[last - 1]))
        --last;
    erase(last);
}

void String::simplify()
{
    if (empty())
        return;
    // With the ends trimmed first, only inner runs are left to shrink to one blank: "  a \t b "
    // becomes "a b".
    truncate();
    std::string out;
    out.reserve(size());
    bool inSpace = false;
    for (char c : *this) {
        if (charIsSpacer(c)) {
            if (!inSpace)
                out += ' ';
            inSpace = true;
        } else {
            out += c;
            inSpace = false;
        }
    }
    std::string::swap(out);
}

bool String::isNumber() const
{
    return allOf(*this, charIsNumber);
}

bool String::isWord() const
{
    return allOf(*this, charIsWord);
}

bool String::isName() const
{
    return allOf(*this, charIsName);
}

bool String::isSpacer() const
{
    return allOf(*this, charIsSpacer);
}

bool String::charIsWord(const char& c)
{
    // The leading :: picks the free function; without it the member would call itself.
    return ::charIsWord(c);
}

bool String::charIsLower(const char& c)
{
    return ::charIsLower(c);
}

bool String::charIsUpper(const char& c)
{
    return ::charIsUpper(c);
}

bool String::charIsNumber(const char& c)
{
    return ::charIsNumber(c);
}

bool String::charIsSpacer(const char& c)
{
    return ::charIsSpacer(c);
}

bool String::charIsName(const char& c)
{
    return ::charIsName(c);
}

String String::sub(std::size_t pos, std::size_t n) const
{
    if (pos == npos)
        return String();
    return String(substr(pos, n));
}

String String::trimmedTo(std::size_t pos) const
{
    if (pos == npos)
        return *this;
    // The byte at pos goes too: "a.bc" with pos 1 gives "bc", and a pos on or after the last byte
    // gives an empty text.
    if (pos + 1 >= size())
        return String();
    return String(substr(pos + 1));
}

// Digits are read up to the first other byte, so "12ab" gives 12. A text with no leading number
// throws std::invalid_argument; too large a value or a pos beyond the end throws
// std::out_of_range.
long long String::toLLong(std::size_t pos) const
{
    return std::stoll(substr(pos), nullptr, 10);
}

int String::toInt(std::size_t pos) const
{
    return std::stoi(substr(pos), nullptr, 10);
}

unsigned long long String::toULLong(std::size_t pos) const
{
    return std::stoull(substr(pos), nullptr, 10);
}

String String::operator+(const String& other) const
{
    String out;
    out.reserve(size() + other.size());
    out.append(*this);
    out.append(other);
    return out;
}

String String::operator+(const char* other) const
{
    return *this + String(other);
}

String String::operator+(char other) const
{
    return *this + String(other);
}

String String::operator*(std::size_t n) const
{
    String out;
    if (n == 0)
        return out;
    out.reserve(size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out.append(*this);
    return out;
}

String operator+(const char* left, const String& right)
{
    return String(left) + right;
}

String String::arg(const String& value) const
{
    // Placeholders are "%" followed by the longest run of digits, found left
    // to right without overlap; the lowest number N is filled.
    bool any = false;
    unsigned long long lowest = std::numeric_limits<unsigned long long>::max();
    for (std::size_t i = 0; i < size();) {
        if ((*this)[i] != '%' || i + 1 >= size() || !charIsNumber((*this)[i + 1])) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        unsigned long long number = 0;
        bool overflow = false;
        while (j < size() && charIsNumber((*this)[j])) {
            const unsigned digit = static_cast<unsigned>((*this)[j] - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap silently; the flag
            // stays set for the remaining digits.
            if (number > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
                overflow = true;
            number = number * 10 + digit;
            ++j;
        }
        if (overflow)
            throw std::out_of_range("String::arg: placeholder number out of range");
        any = true;
        lowest = std::min(lowest, number);
        i = j;
    }
    String out(*this);
    if (!any)
        return out;
    const std::string placeholder = "%" + std::to_string(lowest);
    // The search resumes behind the inserted value, so a placeholder inside the value is not
    // filled in turn. With "b", "%2 %1" becomes "%2 b".
    for (std::size_t at = out.find(placeholder); at != npos; at = out.find(placeholder, at + value.size())) {
        out.std::string::replace(at, placeholder.size(), value);
    }
    return out;
}

String String::arg(bool value) const
{
    return arg(String(value));
}

String String::arg(long long value) const
{
    return arg(String(value));
}

String formatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures, but it uses up its argument list, hence the copy.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is for the terminating zero, which lands on the string's own; a failed or
    // empty format leaves the text empty.
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return String(std::move(text));
}
