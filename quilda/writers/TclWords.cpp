/*
 * Quotes texts so that the Tcl parser reads them back as one word or element. Tcl's own list
 * quoting, called in tclWord, does the hard cases; the other quoting functions first look for a
 * cheaper way, copying plain text or putting it between braces, and fall back on tclWord when the
 * characters do not allow that. Comment text is changed instead of quoted, since a comment knows
 * no quoting.
 */
#include "TclWords.h"

#include <tcl.h>

String tclWord(const String& text)
{
    int flags = 0;
    const int length = static_cast<int>(text.size());
    // The scan gives an upper bound of the quoted length and sets the flags the conversion needs,
    // so both calls must see the same text. The extra byte takes the terminating null, which the
    // resize cuts off again with the room left over.
    const int room = Tcl_ScanCountedElement(text.data(), length, &flags);
    std::string word(static_cast<std::size_t>(room) + 1, '\0');
    const int written = Tcl_ConvertCountedElement(text.data(), length, &word[0], flags);
    word.resize(static_cast<std::size_t>(written));
    return String(std::move(word));
}

void appendTclWord(String& out, const String& text)
{
    // Letters, digits and the plain punctuation of names need no quoting.
    bool plain = !text.empty() && text[0] != '#';
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '.' || c == ':' || c == '/' || c == '-' || c == '+' || c == '=' || c == ',';
    }
    if (plain)
        out += text;
    else
        out += tclWord(text);
}

namespace {

// Whether the text holds a brace or a backslash: three memchr scans, which
// beat find_first_of's test of each character on long lists.
bool holdsBraceOrBackslash(std::string_view text)
{
    return text.find('{') != std::string_view::npos || text.find('}') != std::string_view::npos ||
           text.find('\\') != std::string_view::npos;
}

} // namespace

void appendTclBraced(String& out, std::string_view text)
{
    if (!holdsBraceOrBackslash(text)) {
        out += '{';
        out.append(text);
        out += '}';
        return;
    }
    out += tclBraced(String(std::string(text)));
}

String tclBraced(const String& text)
{
    // Without braces and backslashes, braces always keep the text as it is.
    if (!holdsBraceOrBackslash(text)) {
        String braced;
        braced.reserve(text.size() + 2);
        braced += '{';
        braced += text;
        braced += '}';
        return braced;
    }
    // An unbalanced brace, as in "a}", cannot stand inside braces; the quoted word then carries a
    // backslash and is returned as it is.
    const String word = tclWord(text);
    if (word == text || word == "{" + text + "}")
        return "{" + text + "}";
    return word;
}

void appendTclListItem(String& out, std::string_view text)
{
    if (text.empty()) {
        out += "{}";
        return;
    }
    for (char c : text) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\v':
        case '\f':
        case '{':
        case '}':
        case '"':
        case '\\':
            out += tclWord(String(std::string(text)));
            return;
        default:
            break;
        }
    }
    out.append(text);
}

String tclListItem(const String& text)
{
    String out;
    appendTclListItem(out, text);
    return out;
}

String tclCommentText(const String& text)
{
    String out = text;
    for (char& c : out) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    // Counted after line ends have become spaces. An odd count, such as one trailing backslash,
    // would escape the line end that follows the comment; pairs are left alone.
    std::size_t backslashes = 0;
    while (backslashes < out.size() && out[out.size() - 1 - backslashes] == '\\')
        ++backslashes;
    if (backslashes % 2 == 1)
        out += ' ';
    return out;
}
