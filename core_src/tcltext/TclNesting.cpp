#include "tcltext/TclNesting.h"

#include <algorithm>
#include <string_view>

namespace tcltext {

namespace {

// Letters, digits and "_" of a variable name; bytes of UTF-8 characters
// count too (only more indices are seen then, never fewer).
constexpr bool nameByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// How a byte may change the scan while no backslash, variable name or
// carriage return is pending. A plain byte (letters, digits, UTF-8,
// punctuation that has no meaning here) only ends the start of a word and
// of a command, a blank only starts a word, in whatever frame.
enum ByteClass : unsigned char { Other, Plain, Blank };
struct ByteClasses {
    ByteClass of[256] = {};
    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = nameByte(static_cast<unsigned char>(c)) ? Plain : Other;
        for (const char c : std::string_view("!%&'*+,-./:<=>?@^`|~("))
            of[static_cast<unsigned char>(c)] = Plain;
        for (const char c : std::string_view(" \t\v\f"))
            of[static_cast<unsigned char>(c)] = Blank;
    }
};
constexpr ByteClasses classes;

} // namespace

TclNesting::TclNesting(Text text, int limit)
    : limit(limit), fileText(text == Text::File), comments(text != Text::Substitution)
{
    frames.reserve(64);
    frames.push_back({Script, true, true, 0, 0, -1});
}

bool TclNesting::scan(const char* bytes, std::size_t size)
{
    std::size_t i = 0;
    while (i < size && !ended && !deepLine) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (classes.of[c] == Other || escaped || afterReturn || var != NoVar) {
            step(c);
            ++i;
            continue;
        }
        // A run of plain bytes and blanks at once.
        std::size_t end = i + 1;
        bool plain = classes.of[c] == Plain;
        ByteClass last = classes.of[c];
        for (ByteClass k; end < size && (k = classes.of[static_cast<unsigned char>(bytes[end])]) != Other; ++end) {
            plain = plain || k == Plain;
            last = k;
        }
        Frame& top = frames.back();
        if (top.kind == Brace && top.star >= 0)
            top.star = top.star == 0 && c == '*' && end == i + 1 ? 1 : -1;
        if (commandFrame(top.kind)) {
            if (plain)
                top.commandStart = false;
            top.wordStart = last == Blank;
        }
        i = end;
    }
    return !ended && !deepLine;
}

void TclNesting::push(Kind kind)
{
    const int below = frames.back().brace;
    frames.push_back({kind, true, true, 0, kind == Brace ? 1 : 0, kind == Brace ? int(frames.size()) : below});
    depth += levels(kind);
    if (depth > limit && !deepLine)
        deepLine = line;
}

void TclNesting::pop()
{
    const Kind kind = frames.back().kind;
    // A quote's braces counted as levels while it was open.
    depth -= levels(kind) + (kind == Quote ? 2 * frames.back().braces : 0);
    frames.pop_back();
    // What follows a closed bracket, quote or index is inside the same word.
    Frame& top = frames.back();
    top.wordStart = top.commandStart = false;
}

// A brace that opens no word of its own: the enclosing braces' count.
void TclNesting::braceOpened()
{
    const int brace = frames.back().brace;
    if (brace >= 0)
        ++frames[brace].braces;
}

// A closing brace: it may end the innermost braces and whatever was open
// inside them (their text was no script). Whether it ended them.
bool TclNesting::braceClosed()
{
    const int brace = frames.back().brace;
    if (brace < 0 || --frames[brace].braces > 0)
        return false;
    const bool expansion = frames[brace].star == 1;
    while (int(frames.size()) > brace)
        pop();
    // "{*}" makes the next text a word of its own.
    frames.back().wordStart = expansion;
    return true;
}

void TclNesting::step(unsigned char c)
{
    // Line ends as Tcl's "auto" translation reads them.
    if (afterReturn) {
        afterReturn = false;
        if (c == '\n')
            return;
    }
    if (c == '\r') {
        afterReturn = true;
        c = '\n';
    }
    if (c == 0x1a && fileText) {
        ended = true;
        return;
    }
    if (c == '\n')
        ++line;
    Frame* top = &frames.back();
    if (top->kind == Brace && top->star >= 0 && (c != '}' || escaped))
        top->star = top->star == 0 && c == '*' && !escaped ? 1 : -1;

    // "${name}" ends at its first "}", escaped or not; the enclosing
    // braces count only the unescaped ones.
    if (top->kind == VarName) {
        if (c == '}') {
            const bool counted = !escaped;
            escaped = false;
            pop();
            if (counted)
                braceClosed();
        } else if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '{') {
            braceOpened();
        }
        return;
    }
    if (escaped) {
        escaped = false;
        if (commandFrame(top->kind)) {
            if (c == '\n')
                top->wordStart = true; // backslash-newline is a blank
            else
                top->wordStart = top->commandStart = false;
        }
        return;
    }
    if (c == '\\') {
        escaped = true;
        var = NoVar;
        return;
    }
    if (top->kind == Comment) {
        if (c == '\n') {
            frames.pop_back();
            frames.back().wordStart = frames.back().commandStart = true;
        }
        return;
    }

    if (var != NoVar) {
        if (nameByte(c)) {
            var = Name;
            return;
        }
        if (c == ':') {
            var = var == Colon ? Name : Colon;
            return;
        }
        const Var was = var;
        var = NoVar;
        if (c == '(' && was != Colon) {
            push(Index);
            return;
        }
        if (c == '{' && was == Dollar) {
            braceOpened();
            push(VarName);
            return;
        }
    }

    switch (top->kind) {
    case Quote:
    case Index:
        if (c == (top->kind == Quote ? '"' : ')')) {
            pop();
        } else if (c == '[') {
            push(Bracket);
        } else if (c == '$') {
            var = Dollar;
        } else if (c == '{') {
            // A quoted word may be a script (`if 1 "if 1 {...}"`), which
            // Tcl compiles inline: its braces nest as a brace's text does.
            if (top->kind == Quote) {
                ++top->braces;
                depth += 2;
                if (depth > limit && !deepLine)
                    deepLine = line;
            }
            braceOpened();
        } else if (c == '}') {
            if (top->kind == Quote && top->braces > 0) {
                --top->braces;
                depth -= 2;
            }
            braceClosed();
        }
        return;
    default:
        break;
    }

    // A command frame: the file's script, a bracket's, a brace's text.
    switch (c) {
    case ' ':
    case '\t':
    case '\v':
    case '\f':
        top->wordStart = true;
        return;
    case '\n':
    case ';':
        top->wordStart = top->commandStart = true;
        return;
    case '#':
        // Outside braces a comment's text is never parsed again.
        if (comments && top->commandStart && top->brace < 0) {
            frames.push_back({Comment, false, false, 0, 0, -1});
            return;
        }
        break;
    case '[':
        top->wordStart = top->commandStart = false;
        push(Bracket);
        return;
    case ']':
        if (top->kind == Bracket) {
            pop();
            return;
        }
        break;
    case '"':
        if (top->wordStart) {
            top->wordStart = top->commandStart = false;
            push(Quote);
            return;
        }
        break;
    case '{':
        if (top->wordStart) {
            top->wordStart = top->commandStart = false;
            push(Brace);
            return;
        }
        braceOpened();
        break;
    case '}':
        if (braceClosed())
            return;
        break;
    case '$':
        var = Dollar;
        break;
    default:
        break;
    }
    top = &frames.back();
    top->wordStart = top->commandStart = false;
}

std::string tclNestingReason()
{
    return "brackets, braces or array indices nested more than " + std::to_string(tclNestingLimit)
           + " deep (a brace counts twice)";
}

int tclTooDeepLine(const char* text, std::size_t size, int limit, TclNesting::Text kind)
{
    // Each level opens at a "[" or "(" (one level) or a "{" (two): a text
    // with too few of them cannot go past the limit.
    std::size_t bound = 0;
    for (std::size_t at = 0; at < size && bound <= std::size_t(limit);) {
        const std::size_t end = std::min(size, at + 4096);
        unsigned opened = 0;
        for (; at < end; ++at) {
            const unsigned char c = static_cast<unsigned char>(text[at]);
            opened += unsigned(c == '[') + unsigned(c == '(') + 2 * unsigned(c == '{');
        }
        bound += opened;
    }
    if (bound <= std::size_t(limit))
        return 0;
    TclNesting nesting(kind, limit);
    nesting.scan(text, size);
    return nesting.tooDeepLine();
}

} // namespace tcltext
