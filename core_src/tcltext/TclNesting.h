#pragma once
// How deep a Tcl text nests, looked at before Tcl parses it. Tcl's parser
// recurses on the C stack for every command substitution ("[") and array
// index ("$a(") inside another, without a bound of its own: 25,000 of them
// in a 25 KB file end the program. Braces count too: what they hold is
// parsed when it is evaluated (a procedure body, a condition, `subst`), so
// their text is scanned as a script as well (quotes, brackets, indices),
// while their end is found by Tcl's own brace rule; Tcl compiles a braced
// body inside the enclosing one, which takes about twice a bracket's stack,
// so a brace counts as two levels. A quoted word may be a script too (a
// literal body of `if` or `while`, compiled inline): its braces count as
// levels as well, though they do not end it. Backslashes escape as in Tcl; comments hide brackets only
// outside braces (a braced text may be handed to `subst`), and never in the
// text of `subst` or of an expression.
// Text that a script builds while it runs is not seen here: the guard
// (TclGuard.h) scans it where a command is about to evaluate it.
//
// No reader of the three programs needs more than a few dozen levels; a
// text deeper than the bound is refused whole, before any of it runs.

#include <cstddef>
#include <string>
#include <vector>

namespace tcltext {

// The deepest nesting a Tcl text may have (brackets and array indices one
// level each, braces two): at the bound Tcl's parser and compiler take
// about 600 KB of stack (1 MB ends them near 1,700 levels), and Tcl's own
// recursion limit stops the evaluation of 1,000 nested brackets anyway.
constexpr int tclNestingLimit = 1000;

// A Tcl text scanned in pieces (a file read in blocks) in one pass.
class TclNesting
{
public:
    // A file's text ends at ^Z, as Tcl's `source` reads it; a script's (a
    // typed command, a string) at its last byte. The text of `subst` and of
    // an expression holds no comments.
    enum class Text { Script, File, Substitution };

    explicit TclNesting(Text text = Text::Script, int limit = tclNestingLimit);

    // Scans the next piece; false once the text nested too deep (or, for a
    // file, ended at ^Z): later pieces need not be given.
    bool scan(const char* bytes, std::size_t size);
    // The line (from 1) on which the nesting first went past the limit; 0
    // while it did not.
    int tooDeepLine() const { return deepLine; }

private:
    friend struct TclNestingByBytes; // the scan one byte at a time, for tests

    enum Kind : unsigned char { Script, Bracket, Brace, Quote, Index, Comment, VarName };
    enum Var : unsigned char { NoVar, Dollar, Name, Colon };
    struct Frame {
        Kind kind;
        bool wordStart;    // at the start of a word (command frames)
        bool commandStart; // at the start of a command (command frames)
        signed char star;  // a brace's text so far: 0 none, 1 "*", -1 other
        int braces;        // a brace's open braces, as Tcl counts them; a quote's, counted as levels
        int brace;         // the innermost brace frame at or below, -1 none
    };

    void step(unsigned char c);
    void push(Kind kind);
    void pop();
    void braceOpened();
    bool braceClosed();
    static bool commandFrame(Kind kind) { return kind == Script || kind == Bracket || kind == Brace; }
    static int levels(Kind kind) { return kind == Brace ? 2 : kind == Bracket || kind == Index ? 1 : 0; }

    std::vector<Frame> frames;
    int limit;
    int depth = 0;
    int line = 1;
    int deepLine = 0;
    bool fileText;
    bool comments;
    bool ended = false;
    bool escaped = false;
    bool afterReturn = false;
    Var var = NoVar;
};

// Why a text is refused: "brackets, braces or array indices nested more
// than 1000 deep (a brace counts twice)".
std::string tclNestingReason();

// The line on which `text` nests deeper than `limit`; 0 when it does not.
int tclTooDeepLine(const char* text, std::size_t size, int limit = tclNestingLimit,
                   TclNesting::Text kind = TclNesting::Text::Script);

} // namespace tcltext
