#pragma once

// Quilda's text type: a byte string with no encoding awareness, plus the
// literal and regular-expression pattern operations the mapper is written
// on. Positions and lengths are byte counts; npos means "no position" as an
// argument (the operation does nothing) and "not found" as a result.
// Character classes are fixed ASCII sets: digit 0-9; word character A-Z,
// a-z, 0-9 and _; white space the bytes 9 to 13 and the blank.

#include <cstddef>
#include <list>
#include <regex>
#include <string>
#include <type_traits>
#include <utility>

struct SearchResult;
class StringList;
template <typename T>
class List;

class String : public std::string
{
public:
    // Pattern search modes (bits).
    enum SearchModeBits { Plain = 0, WholeWords = 1, RegExp = 2, IgnoreCase = 4 };
    using SearchMode = int;
    // split(): 1 also returns each separator as an item; any other value not.
    enum SplitModes { DropDelim = 0, KeepDelim = 1 };
    using SplitMode = int;
    // subBetween() bits.
    enum SubBetweenModeBits {
        KeepEnclosure = 1,
        KeepLeftBoundary = 2,
        KeepRightBoundary = 4,
        KeepBoundaries = 6,
        OneBoundary = 8
    };
    using SubBetweenMode = int;

    String() = default;
    String(const char* p) : std::string(p ? p : "") {}
    String(const char* p, std::size_t n) : std::string(p ? p : "", p ? n : 0) {}
    String(const std::string& s) : std::string(s) {}
    String(std::string&& s) : std::string(std::move(s)) {}
    String(char c) : std::string(1, c) {}
    String(bool b) : std::string(b ? "1" : "0") {}
    template <typename T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>, int> = 0>
    String(T value) : std::string(std::to_string(value))
    {
    }
    // Six fraction digits, as printf "%f".
    String(float value) : std::string(std::to_string(value)) {}
    String(double value) : std::string(std::to_string(value)) {}
    String(long double value) : std::string(std::to_string(value)) {}

    using std::string::swap;

    // Editing in place
    void replace(std::size_t pos, std::size_t n, const String& text);
    void prepend(const String& text);
    void insert(const std::size_t& pos, const String& text);
    void reverse();
    void truncate();
    void simplify();

    // Queries
    bool isEmpty() const { return empty(); }
    bool isNumber() const;
    bool isWord() const;
    bool isName() const;
    bool isSpacer() const;
    static bool charIsWord(const char& c);
    static bool charIsLower(const char& c);
    static bool charIsUpper(const char& c);
    static bool charIsNumber(const char& c);
    static bool charIsSpacer(const char& c);
    static bool charIsName(const char& c);
    String sub(std::size_t pos, std::size_t n = npos) const;
    String trimmedTo(std::size_t pos) const;
    long long toLLong(std::size_t pos = 0) const;
    int toInt(std::size_t pos = 0) const;
    unsigned long long toULLong(std::size_t pos = 0) const;

    String operator+(const String& other) const;
    String operator+(const char* other) const;
    String operator+(char other) const;
    String operator*(std::size_t n) const;

    // Fills the lowest-numbered placeholder (%N) everywhere it occurs.
    String arg(const String& value) const;
    String arg(const char* value) const { return arg(String(value)); }
    String arg(bool value) const;
    String arg(long long value) const;
    template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                                               !std::is_same_v<T, long long>,
                                           int> = 0>
    String arg(T value) const
    {
        return arg(String(value));
    }

    // Literal patterns (mode 0 plain, 1 whole words; other modes compile the
    // pattern as an ECMAScript regular expression, ignoring case with bit 4).
    SearchResult search(const String& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t indexOf(const String& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    bool contains(const String& pattern, SearchMode mode = Plain) const;
    bool startsWith(const String& pattern, SearchMode mode = Plain) const;
    bool endsWith(const String& pattern, SearchMode mode = Plain) const;
    void replace(const String& pattern, const String& text, std::size_t pos = 0, SearchMode mode = Plain);
    void replaceFirst(const String& pattern, const String& text, SearchMode mode = Plain);
    void replaceAll(const String& pattern, const String& text, SearchMode mode = Plain);
    void removeFirst(const String& pattern);
    void removeAll(const String& pattern);
    void removeLast(const String& pattern);
    List<SearchResult> searchForAll(const String& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    StringList split(const String& separator, SplitMode mode = DropDelim) const;

    // Several literal patterns
    SearchResult searchForOne(const StringList& patterns, std::size_t pos = 0, SearchMode mode = Plain) const;
    SearchResult searchForFirst(const StringList& patterns, std::size_t pos = 0, SearchMode mode = Plain) const;
    List<SearchResult> searchForAll(const StringList& patterns, std::size_t pos = 0, SearchMode mode = Plain) const;
    StringList split(const StringList& separators, SplitMode mode = DropDelim) const;
    std::size_t indexOfOne(const StringList& patterns, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t indexOfFirst(const StringList& patterns, std::size_t pos = 0, SearchMode mode = Plain) const;
    bool containsAny(const StringList& patterns, SearchMode mode = Plain) const;

    // A set of characters (an ECMAScript bracket expression without the
    // brackets; with whole-word mode each character is a pattern of its own).
    SearchResult searchForFirst(const String& characters, std::size_t pos = 0, SearchMode mode = Plain) const;
    SearchResult searchForOne(const String& characters, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t indexOfOne(const String& characters, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t indexOfFirst(const String& characters, std::size_t pos = 0, SearchMode mode = Plain) const;
    bool containsAny(const String& characters, SearchMode mode = Plain) const;

    // Exchanges the texts of each pair in one pass.
    void swap(const std::list<std::pair<String, String>>& pairs, SearchMode mode = Plain);
    // The text between two literal markers.
    String subBetween(const String& start, const String& end, std::size_t pos = 0,
                      const SubBetweenMode& mode = 0) const;

    // Compiled ECMAScript patterns: of the mode only WholeWords counts.
    SearchResult search(const std::regex& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t indexOf(const std::regex& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    bool contains(const std::regex& pattern, SearchMode mode = Plain) const;
    List<SearchResult> searchForAll(const std::regex& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    StringList split(const std::regex& pattern, SearchMode mode = Plain) const;
    void replace(const std::regex& pattern, const String& text, std::size_t pos = 0, SearchMode mode = Plain);
    void replaceFirst(const std::regex& pattern, const String& text, SearchMode mode = Plain);
    void replaceAll(const std::regex& pattern, const String& text, SearchMode mode = Plain);
    void removeFirst(const std::regex& pattern);
    void removeAll(const std::regex& pattern);
    String subBetween(const std::regex& start, const std::regex& end, std::size_t pos = 0,
                      const SubBetweenMode& mode = 0) const;
    bool operator==(const std::regex& pattern) const;
    bool operator!=(const std::regex& pattern) const { return !(*this == pattern); }
    SearchResult rsearch(const std::regex& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    std::size_t rindexOf(const std::regex& pattern, std::size_t pos = 0, SearchMode mode = Plain) const;
    void replaceLast(const std::regex& pattern, const String& text, SearchMode mode = Plain);
    void removeLast(const std::regex& pattern);

    // Several compiled patterns
    SearchResult searchForOne(const std::list<std::regex>& patterns, std::size_t pos = 0,
                              SearchMode mode = Plain) const;
    std::size_t indexOfOne(const std::list<std::regex>& patterns, std::size_t pos = 0,
                           SearchMode mode = Plain) const;
    bool containsAny(const std::list<std::regex>& patterns, SearchMode mode = Plain) const;
    SearchResult searchForFirst(const std::list<std::regex>& patterns, std::size_t pos = 0,
                                SearchMode mode = Plain) const;
    std::size_t indexOfFirst(const std::list<std::regex>& patterns, std::size_t pos = 0,
                             SearchMode mode = Plain) const;
    List<SearchResult> searchForAll(const std::list<std::regex>& patterns, std::size_t pos = 0,
                                    SearchMode mode = Plain) const;
    SearchResult rsearchForOne(const std::list<std::regex>& patterns, std::size_t pos = 0,
                               SearchMode mode = Plain) const;
    std::size_t rindexOfOne(const std::list<std::regex>& patterns, std::size_t pos = 0,
                            SearchMode mode = Plain) const;

private:
    SearchResult miss(std::size_t index, std::size_t length, const String& match) const;
};

// A null left operand counts as empty.
String operator+(const char* left, const String& right);

// printf-style text.
String formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Netlist names in the forms the writers accept.
String newCorrectNameTcl(const String& name);
char* newCorrectNameDot(const char* name); // released with free()
String newCorrectInstanceNameVerilog(const String& name);

#include "SearchResult.h"
#include "StringList.h"
