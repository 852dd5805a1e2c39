#include "tcltext/TclPatterns.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tcltext {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool digit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The count of a bound ("{3,5}"), read at `at`; past any count Tcl takes.
int countAt(const char*& at, const char* end)
{
    int count = 0;
    while (at < end && digit(*at)) {
        count = std::min(count * 10 + (*at - '0'), 1000000);
        ++at;
    }
    return count;
}

// What building a bracket's or an escape's set of characters costs Tcl's
// compiler (its instructions, measured): the named classes that hold most
// of Unicode make hundreds of colors.
double classWeight(const char* name, std::size_t length)
{
    static const struct {
        const char* name;
        double weight;
    } weights[] = {{"print", 1.3e6}, {"graph", 1.3e6}, {"alpha", 1.0e6}, {"alnum", 1.0e6}, {"lower", 1.8e5},
                   {"upper", 1.4e5}, {"punct", 8e4},   {"digit", 5e4},   {"cntrl", 5e4}};
    for (const auto& w : weights)
        if (length == std::strlen(w.name) && std::strncmp(name, w.name, length) == 0)
            return w.weight;
    return 0;
}

double escapeWeight(char c)
{
    switch (c) {
    case 'w':
    case 'W':
        return classWeight("alnum", 5);
    case 'd':
    case 'D':
        return classWeight("digit", 5);
    default:
        return 0;
    }
}

} // namespace

// ---- Reading a regular expression as Tcl's lexer reads it ----

RegexpLexer::RegexpLexer(const char* pattern, std::size_t size, bool expandedSyntax, bool nocaseMatch,
                         Syntax base)
    : at(pattern), end(pattern + size), syntax(base), expanded(expandedSyntax), nocase(nocaseMatch)
{
    // Directors and embedded options only in advanced syntax.
    if (base == Literal)
        expanded = false;
    if (base != Advanced)
        return;
    if (size >= 4 && std::strncmp(at, "***=", 4) == 0) {
        syntax = Literal;
        at += 4;
        return;
    }
    if (size >= 4 && std::strncmp(at, "***:", 4) == 0)
        at += 4;
    // Embedded options, at the start only.
    if (end - at >= 2 && at[0] == '(' && at[1] == '?') {
        const char* flags = at + 2;
        while (flags < end && std::isalpha(static_cast<unsigned char>(*flags)))
            ++flags;
        if (flags < end && *flags == ')') {
            bool quoted = false;
            for (const char* f = at + 2; f < flags; ++f) {
                switch (*f) {
                case 'b':
                    syntax = Basic;
                    break;
                case 'e':
                    syntax = Extended;
                    break;
                case 'x':
                    expanded = true;
                    break;
                case 't':
                    expanded = false;
                    break;
                case 'i':
                    nocase = true;
                    break;
                case 'c':
                    nocase = false;
                    break;
                case 'q':
                    quoted = true;
                    break;
                default:
                    break;
                }
            }
            // "q" makes the rest letters, whatever else is said.
            if (quoted)
                syntax = Literal;
            at = flags + 1;
        }
    }
    if (syntax == Literal)
        expanded = false;
}

double RegexpLexer::letter(char c)
{
    // Without case each letter is a set of two, and each one splits the
    // colors of the arcs made for the same letter before.
    if (!nocase || !std::isalpha(static_cast<unsigned char>(c)))
        return 0;
    foldedPairs += letters[std::tolower(static_cast<unsigned char>(c)) - 'a']++;
    return 4.4e4;
}

RegexpToken RegexpLexer::next()
{
    RegexpToken t;
    const bool basic = syntax == Basic;
    const bool advanced = syntax == Advanced;
    while (at < end && expanded) {
        if (blank(*at)) {
            ++at;
        } else if (*at == '#') {
            while (at < end && *at != '\n')
                ++at;
        } else {
            break;
        }
    }
    const char* const start = at;
    auto done = [&](RegexpToken::Kind kind) {
        t.kind = kind;
        t.length = std::size_t(at - start);
        return t;
    };
    if (at >= end)
        return done(RegexpToken::End);
    const char c = *at;
    if (syntax == Literal) {
        ++at;
        t.weight = letter(c);
        return done(RegexpToken::Atom);
    }
    if (c == '\\') {
        const char next = at + 1 < end ? at[1] : '\0';
        at = std::min(at + 2, end);
        if (basic && next == '(') {
            t.group = RegexpToken::Capture;
            return done(RegexpToken::Open);
        }
        if (basic && next == ')')
            return done(RegexpToken::Close);
        if (basic && next == '{') {
            bound(&t);
            return done(RegexpToken::Quantifier);
        }
        if (next >= '1' && next <= '9') {
            t.number = next - '0';
            if (advanced)
                while (at < end && digit(*at) && t.number < 1000)
                    t.number = t.number * 10 + (*at++ - '0');
            return done(RegexpToken::BackReference);
        }
        if (advanced && next != '\0' && std::strchr("mMyYAZ", next)) {
            t.weight = next == 'y' || next == 'Y' ? 2 : next == 'm' || next == 'M' ? 1 : 0;
            return done(RegexpToken::Constraint);
        }
        if (advanced && next != '\0' && std::strchr("wWdDsS", next)) {
            t.weight = escapeWeight(next);
            return done(RegexpToken::Class);
        }
        // Other escapes are one character (of a few more for codes).
        if (advanced && (next == 'x' || next == 'u' || next == 'U'))
            while (at < end && std::isxdigit(static_cast<unsigned char>(*at)) && at - start < 10)
                ++at;
        t.weight = letter(next);
        return done(RegexpToken::Atom);
    }
    if (c == '[') {
        const char* last = at + 1;
        if (last < end && *last == '^')
            ++last;
        if (last < end && *last == ']')
            ++last;
        double weight = 0;
        int members = 0;
        while (last < end && *last != ']') {
            if (*last == '[' && last + 1 < end && std::strchr(":=.", last[1])) {
                const char kind = last[1];
                const char* name = last + 2;
                last += 2;
                while (last + 1 < end && !(last[0] == kind && last[1] == ']'))
                    ++last;
                if (kind == ':')
                    weight += classWeight(name, std::size_t(last - name));
                last = std::min(last + 2, end);
            } else if (*last == '\\' && advanced) {
                if (last + 1 < end)
                    weight += escapeWeight(last[1]);
                last = std::min(last + 2, end);
            } else {
                ++last;
            }
            ++members;
        }
        at = last < end ? last + 1 : end;
        t.weight = weight + 1e3 * members + (nocase ? 1.5e4 : 0);
        t.bracket = true;
        return done(RegexpToken::Class);
    }
    if (c == '(' && !basic) {
        ++at;
        t.group = RegexpToken::Capture;
        if (at < end && *at == '?' && advanced) {
            const char kind = at + 1 < end ? at[1] : '\0';
            if (kind == '#') {
                // A comment: no token.
                while (at < end && *at != ')')
                    ++at;
                at = std::min(at + 1, end);
                return next();
            }
            t.group = kind == '=' || kind == '!' ? RegexpToken::Lookahead : RegexpToken::Plain;
            at += kind == ':' || kind == '=' || kind == '!' ? 2 : 1;
        }
        return done(RegexpToken::Open);
    }
    if (c == ')' && !basic) {
        ++at;
        return done(RegexpToken::Close);
    }
    if (c == '|' && !basic) {
        ++at;
        return done(RegexpToken::Bar);
    }
    if (c == '^' || c == '$') {
        ++at;
        return done(RegexpToken::Constraint);
    }
    if (c == '*' || (!basic && (c == '+' || c == '?'))) {
        ++at;
        t.min = c == '+' ? 1 : 0;
        t.max = c == '?' ? 1 : -1;
        if (advanced && at < end && *at == '?') {
            ++at;
            t.greedy = false;
        }
        return done(RegexpToken::Quantifier);
    }
    if (c == '{' && !basic && at + 1 < end && digit(at[1])) {
        ++at;
        bound(&t);
        if (advanced && at < end && *at == '?') {
            ++at;
            t.greedy = false;
        }
        return done(RegexpToken::Quantifier);
    }
    ++at;
    t.weight = letter(c);
    return done(RegexpToken::Atom);
}

// A bound's counts from `at` (past its "{"), to its "}" (basic: "\}").
void RegexpLexer::bound(RegexpToken* t)
{
    t->min = countAt(at, end);
    t->max = t->min;
    if (at < end && *at == ',') {
        ++at;
        t->max = at < end && digit(*at) ? countAt(at, end) : -1;
    }
    if (syntax == Basic && at + 1 < end && at[0] == '\\' && at[1] == '}')
        at += 2;
    else if (syntax != Basic && at < end && *at == '}')
        ++at;
}

// ---- The shape the fuzz sandbox weighs ----

RegexpShape regexpShape(const char* pattern, std::size_t length, bool expanded)
{
    RegexpShape out;
    RegexpLexer lexer(pattern, length, expanded);
    out.syntax = RegexpShape::Syntax(lexer.syntaxRead());
    out.expanded = lexer.expandedRead();

    struct Level {
        double size = 0;
        bool quantified = false;
    };
    std::vector<Level> levels(1);
    // The atom just read, which a quantifier repeats.
    double atomSize = 0;
    bool atomHoldsQuantifier = false;
    bool atom = false;
    auto take = [&](double size, bool holdsQuantifier) {
        levels.back().size += size;
        atomSize = size;
        atomHoldsQuantifier = holdsQuantifier;
        atom = true;
    };
    for (RegexpToken t = lexer.next(); t.kind != RegexpToken::End; t = lexer.next()) {
        switch (t.kind) {
        case RegexpToken::Open:
            if (t.group == RegexpToken::Capture)
                ++out.captures;
            levels.emplace_back();
            out.depth = std::max(out.depth, int(levels.size()) - 1);
            atom = false;
            break;
        case RegexpToken::Close:
            if (levels.size() > 1) {
                const Level inner = levels.back();
                levels.pop_back();
                levels.back().quantified = levels.back().quantified || inner.quantified;
                take(inner.size + 2, inner.quantified);
            } else {
                take(1, false);
            }
            break;
        case RegexpToken::Quantifier:
            if (!atom)
                break;
            if (atomHoldsQuantifier)
                out.quantifiedQuantifier = true;
            levels.back().quantified = true;
            levels.back().size += atomSize * std::max(0, std::max(t.min, t.max) - 1);
            out.unbounded = out.unbounded || t.max < 0;
            atom = false;
            break;
        case RegexpToken::BackReference:
            out.backReference = true;
            take(1, false);
            break;
        case RegexpToken::Bar:
            levels.back().size += 1;
            atom = false;
            break;
        default:
            take(double(t.bracket ? t.length : 1), false);
            break;
        }
    }
    for (const Level& level : levels)
        out.size += level.size;
    return out;
}

// ---- What compiling costs ----

namespace {

// A piece of the NFA Tcl's compiler builds, as its costs see it (the
// entry is the piece before's exit). Removing empty arcs copies, to each
// state that an arc other than an empty one enters (a real state), the
// arcs of the states its empty arcs reach; states that empty arcs alone
// enter go (cheaply). So a piece holds: its states; the arcs copied to
// its real states but the entry and the exit; the arcs the entry reaches;
// how many of those real states reach the exit by empty arcs; whether the
// entry does, whether the exit is real; and its longest path (the depth of
// the compiler's recursive walks).
struct Piece {
    double states = 0;
    double copies = 0;
    double entryArcs = 0;
    double toExit = 0;
    bool nullable = true;
    bool realExit = false;
    double path = 0;
};

constexpr double huge = 1e30;

double capped(double n)
{
    return std::min(n, huge);
}

Piece atomPiece()
{
    Piece p;
    p.states = p.entryArcs = p.path = 1;
    p.nullable = false;
    p.realExit = true;
    return p;
}

Piece emptyArc()
{
    Piece p;
    p.states = p.path = 1;
    return p;
}

// f then g.
Piece then(const Piece& f, const Piece& g)
{
    if (g.states == 0)
        return f;
    if (f.states == 0)
        return g;
    Piece p;
    const double middle = f.realExit ? 1 : 0;
    p.states = capped(f.states + g.states);
    p.copies = capped(f.copies + g.copies + (f.toExit + middle) * g.entryArcs);
    p.entryArcs = capped(f.entryArcs + (f.nullable ? g.entryArcs : 0));
    p.toExit = capped(g.toExit + (g.nullable ? f.toExit + middle : 0));
    p.nullable = f.nullable && g.nullable;
    p.realExit = g.realExit;
    p.path = capped(f.path + g.path);
    return p;
}

// f or g, between the same two states.
Piece either(const Piece& f, const Piece& g)
{
    Piece p;
    p.states = capped(f.states + g.states - 1);
    p.copies = capped(f.copies + g.copies);
    p.entryArcs = capped(f.entryArcs + g.entryArcs);
    p.toExit = capped(f.toExit + g.toExit);
    p.nullable = f.nullable || g.nullable;
    p.realExit = f.realExit || g.realExit;
    p.path = std::max(f.path, g.path);
    return p;
}

// x looped: "x*" (a state the loop goes round, empty arcs in and out) and
// "x+" (two, and an empty arc back).
Piece loop(const Piece& x, bool once)
{
    const double round = x.realExit ? 1 : 0; // the state the loop comes back to
    Piece p;
    p.states = capped(x.states + (once ? 2 : 1));
    p.copies = capped(x.copies + (x.toExit + round) * x.entryArcs);
    p.entryArcs = x.entryArcs;
    p.toExit = capped(x.toExit + round);
    p.nullable = once ? x.nullable : true;
    p.realExit = false;
    p.path = capped(x.path + 2);
    return p;
}

// x{1,n} as Tcl builds it: ((x{1,n-1})|) x.
Piece oneTo(const Piece& x, int n)
{
    Piece p = x;
    for (int k = 2; k <= n; ++k)
        p = then(either(p, emptyArc()), x);
    return p;
}

// x{m,n} (n < 0: no upper bound).
Piece repeated(const Piece& x, int m, int n)
{
    if (n == 0)
        return emptyArc();
    if (m == 0) {
        if (n < 0)
            return loop(x, false);
        return either(n == 1 ? x : oneTo(x, n), emptyArc());
    }
    Piece p = n < 0 ? loop(x, true) : oneTo(x, n - m + 1);
    for (int k = 1; k < m; ++k)
        p = then(p, x);
    return p;
}

// Instructions per state and per arc copied for empty arcs, and the rate
// they run at (measured on Tcl 8.6.13).
constexpr double perState = 1.1e3;
constexpr double perCopy = 1.1e3;
// Word constraints in a row are pulled past each other in pairs; "\\y",
// either of two, in every combination, until Tcl's limit on the
// compiler's memory ends it (in well under a second).
constexpr double perConstraintPair = 2e3;
constexpr double perBoundaryChoice = 1e4;
constexpr double boundaryChoices = 5e8;
constexpr double perFoldedPair = 200;
constexpr double instructionsPerSecond = 1e9;

// What compiling a piece of the NFA once costs: it is copied, its empty
// arcs removed and its arcs compacted.
double compiled(const Piece& p)
{
    return capped(perState * p.states + perCopy * (p.copies + p.entryArcs));
}

// Stack (bytes) of the compiler's recursions: each group it parses, each
// group of captures after another in a branch (its parse recurses on the
// rest of the branch), each state of the longest path.
constexpr double stackBase = 8 << 10;
constexpr double stackPerGroup = 290;
constexpr double stackPerCapture = 450;
constexpr double stackPerState = 64;
constexpr double stackPerBranch = 32;
constexpr double pathLimit = 15000;

// An item of a branch: what it adds to the NFA, whether it is messy (it
// holds captures or back-references, so Tcl builds a tree of NFAs over the
// branch), and the cost of the NFAs of its own tree.
struct Item {
    Piece piece;
    bool messy = false;
    double tree = 0;
    bool backReference = false;
};

struct Frame {
    RegexpToken::Group group = RegexpToken::Plain;
    std::size_t number = 0;        // of a capture
    bool lookahead = false;        // in a lookahead (whose groups capture nothing)
    std::vector<Item> items;       // the branch being read
    int messyItems = 0;            // of them, the messy ones
    int prefer = 0;                // the branch's quantifiers: 1 greedy, 2 lazy
    bool atom = false;             // the last item may take a quantifier
    // The branches read so far: the alternatives, each between empty arcs.
    Piece alternatives;
    int branches = 0;
    bool messy = false;
    bool backReference = false;
    double tree = 0;
    double stack = 0;              // stack when the group was opened
    double nested = 0;             // of it, the groups it is inside
};

// The branch's items in a row, and the cost of the tree Tcl builds over
// it when one of them is messy: a node from each messy item to the
// branch's end and one from the item after it, each compiled.
void endBranch(Frame& f, double* constraints)
{
    Piece whole;
    bool messy = false;
    double tree = 0;
    std::vector<Piece> suffix(f.items.size() + 1);
    for (std::size_t i = f.items.size(); i-- > 0;) {
        suffix[i] = then(f.items[i].piece, suffix[i + 1]);
        messy = messy || f.items[i].messy;
        tree = capped(tree + f.items[i].tree);
        f.backReference = f.backReference || f.items[i].backReference;
    }
    whole = suffix[0];
    if (messy) {
        tree = capped(tree + compiled(suffix[0]));
        for (std::size_t i = 0; i < f.items.size(); ++i)
            if (f.items[i].messy)
                tree = capped(tree + compiled(suffix[i]) + compiled(suffix[i + 1]));
    }
    (void)constraints;
    const Piece branch = then(then(emptyArc(), whole), emptyArc());
    f.alternatives = f.branches == 0 ? branch : either(f.alternatives, branch);
    ++f.branches;
    f.messy = f.messy || messy;
    f.tree = capped(f.tree + tree);
    f.items.clear();
    f.messyItems = 0;
    f.prefer = 0;
    f.atom = false;
}

} // namespace

RegexpEstimate regexpEstimate(const char* pattern, std::size_t size, bool expanded, bool nocase,
                              RegexpLexer::Syntax syntax)
{
    RegexpLexer lexer(pattern, size, expanded, nocase, syntax);
    RegexpEstimate out;
    std::vector<Frame> frames(1);
    std::vector<Piece> captures(1); // by number; 0 unused
    double weights = 0;             // of classes and letters, built once each
    double lookaheads = 0;          // their own NFAs
    double constraints = 0;         // runs of constraints, pulled past each other
    double run = 0;                 // the word constraints in a row just read
    double choices = 0;             // of them, those of either kind
    double deepest = stackBase;
    int widest = 0;

    auto stackNow = [&]() {
        const Frame& f = frames.back();
        return f.stack + stackPerCapture * f.messyItems;
    };
    auto add = [&](Item item) {
        Frame& f = frames.back();
        f.messyItems += item.messy ? 1 : 0;
        f.items.push_back(item);
        f.atom = true;
    };
    // The copies of bounds made so far: past these, the NFA is past what a
    // second compiles anyway.
    double copies = 0;
    auto endRun = [&]() {
        constraints = capped(constraints + perConstraintPair * run * run);
        if (choices > 0)
            constraints = capped(constraints + std::min(boundaryChoices, perBoundaryChoice * std::exp2(std::min(choices, 60.0))));
        run = choices = 0;
    };

    bool failed = false;   // Tcl stops at an error of the pattern's syntax
    double read = 0;       // the items read
    for (RegexpToken t = lexer.next(); t.kind != RegexpToken::End && !failed; t = lexer.next()) {
        ++read;
        if (t.kind != RegexpToken::Constraint && t.kind != RegexpToken::Quantifier)
            endRun();
        switch (t.kind) {
        case RegexpToken::Atom:
        case RegexpToken::Class: {
            weights = capped(weights + t.weight);
            Item item;
            item.piece = atomPiece();
            add(item);
            break;
        }
        case RegexpToken::Constraint: {
            run += t.weight > 0 ? 1 : 0;
            choices += t.weight > 1 ? 1 : 0;
            Item item;
            item.piece = atomPiece();
            add(item);
            frames.back().atom = false;
            break;
        }
        case RegexpToken::BackReference: {
            Item item;
            item.piece = t.number < int(captures.size()) ? captures[std::size_t(t.number)] : atomPiece();
            item.messy = true;
            item.backReference = true;
            add(item);
            break;
        }
        case RegexpToken::Open: {
            const double below = stackNow();
            const bool lookahead = frames.back().lookahead || t.group == RegexpToken::Lookahead;
            const RegexpToken::Group group =
                t.group == RegexpToken::Capture && frames.back().lookahead ? RegexpToken::Plain : t.group;
            frames.emplace_back();
            Frame& f = frames.back();
            f.group = group;
            f.lookahead = lookahead;
            const double level = group == RegexpToken::Capture ? stackPerCapture : stackPerGroup;
            f.stack = below + level;
            f.nested = frames[frames.size() - 2].nested + level;
            deepest = std::max(deepest, f.stack);
            out.nesting = std::max(out.nesting, f.nested);
            if (group == RegexpToken::Capture) {
                f.number = captures.size();
                captures.emplace_back();
            }
            break;
        }
        case RegexpToken::Bar:
            endBranch(frames.back(), &constraints);
            break;
        case RegexpToken::Close: {
            if (frames.size() == 1) {
                // An unmatched ")": Tcl's error.
                Item item;
                item.piece = atomPiece();
                add(item);
                break;
            }
            Frame& f = frames.back();
            endBranch(f, &constraints);
            widest = std::max(widest, f.branches);
            const Piece content = f.alternatives;
            double tree = f.tree;
            if (f.messy && f.branches > 1)
                tree = capped(tree + f.branches * compiled(content));
            Item item;
            item.backReference = f.backReference;
            switch (f.group) {
            case RegexpToken::Capture: {
                item.piece = then(then(then(emptyArc(), emptyArc()), content), then(emptyArc(), emptyArc()));
                item.messy = true;
                item.tree = capped(tree + compiled(content));
                captures[f.number] = item.piece;
                break;
            }
            case RegexpToken::Plain:
                item.piece = then(then(emptyArc(), content), emptyArc());
                item.messy = f.messy;
                item.tree = f.messy ? tree : 0;
                break;
            case RegexpToken::Lookahead:
                item.piece = atomPiece();
                lookaheads = capped(lookaheads + compiled(content) + tree);
                break;
            }
            const bool lookahead = f.group == RegexpToken::Lookahead;
            frames.pop_back();
            add(item);
            if (lookahead)
                frames.back().atom = false;
            break;
        }
        case RegexpToken::Quantifier: {
            Frame& f = frames.back();
            // Nothing to repeat (a constraint, another quantifier, the start
            // of a branch), or a bound Tcl does not take: its error, soon.
            if (((!f.atom || f.items.empty()) && lexer.syntaxRead() != RegexpLexer::Basic)
                || (t.max >= 0 && t.min > t.max) || t.min > 255 || t.max > 255) {
                failed = true;
                break;
            }
            if (!f.atom || f.items.empty())
                break;
            Item& item = f.items.back();
            const int prefer = t.greedy ? 1 : 2;
            // Greedy and lazy quantifiers in one branch make it messy.
            const bool mixed = (f.prefer | prefer) == 3;
            f.prefer |= prefer;
            copies += std::max(t.min, t.max);
            if (copies > 4e6) {
                out.seconds = huge;
                out.stack = deepest;
                return out;
            }
            const Piece once = item.piece;
            item.piece = repeated(once, t.min, t.max);
            if (!item.messy && mixed)
                ++f.messyItems;
            if (item.messy || mixed) {
                if (!(t.min == 1 && t.max == 1)) {
                    item.tree = capped(item.tree + compiled(item.piece));
                    if (t.min > 0 && !item.backReference)
                        item.tree = capped(item.tree + compiled(repeated(once, t.min - 1, t.max < 0 ? -1 : t.max - 1)));
                }
                item.messy = true;
            }
            f.atom = false;
            break;
        }
        case RegexpToken::End:
            break;
        }
        deepest = std::max(deepest, stackNow());
    }
    if (failed) {
        out.seconds = (weights + perState * read) / instructionsPerSecond;
        out.stack = deepest;
        return out;
    }
    endRun();
    // Groups left open: Tcl's error, after it parsed them.
    while (frames.size() > 1) {
        endBranch(frames.back(), &constraints);
        frames.pop_back();
    }
    Frame& top = frames.back();
    endBranch(top, &constraints);
    widest = std::max(widest, top.branches);
    const Piece whole = top.alternatives;
    double tree = top.tree;
    if (top.messy && top.branches > 1)
        tree = capped(tree + top.branches * compiled(whole));
    if (!top.messy)
        tree = compiled(whole);
    const double instructions =
        capped(compiled(whole) + tree + lookaheads + constraints + weights + perFoldedPair * lexer.pairsWithoutCase());
    out.seconds = instructions / instructionsPerSecond;
    // Tcl's limit on the compiler's memory ends a path of more states
    // before its walks go deeper.
    out.stack = capped(deepest + stackPerState * std::min(whole.path, pathLimit) + stackPerBranch * widest);
    return out;
}

std::string regexpRefusal(const char* pattern, std::size_t size, bool expanded, bool nocase,
                          RegexpLexer::Syntax syntax)
{
    const RegexpEstimate cost = regexpEstimate(pattern, size, expanded, nocase, syntax);
    if (cost.stack > regexpStackLimit)
        return "the regular expression would take Tcl's compiler more than " + std::to_string(regexpStackLimit >> 20)
               + " MB of stack ("
               + (cost.nesting > cost.stack / 2 ? "its groups nest too deep" : "too long a chain of groups and states")
               + ")";
    if (cost.seconds > regexpSecondsLimit) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.3g", cost.seconds);
        return "the regular expression would take Tcl's compiler more than a second ("
               + (cost.seconds < 1e6 ? "about " + std::string(seconds) + " s" : std::string("far longer")) + ")";
    }
    return {};
}

// ---- Glob patterns ----

int globStarRuns(const char* pattern, std::size_t size)
{
    int runs = 0;
    for (std::size_t i = 0; i < size; ++i)
        runs += pattern[i] == '*' && (i == 0 || pattern[i - 1] != '*');
    return runs;
}

std::string globRefusal(const char* pattern, std::size_t size, bool files, bool stars)
{
    if (stars && globStarRuns(pattern, size) > globStarLimit)
        return globStarReason();
    if (!files)
        return {};
    // The patterns the braces expand into: a run of text and groups makes
    // the product of its groups', a group the sum of its alternatives'.
    struct Group {
        double alternatives = 0; // of the alternatives before this one
        double run = 1;          // of this alternative so far
    };
    std::vector<Group> groups(1);
    auto capped = [](double n) { return std::min(n, globExpansionLimit + 1); };
    int nesting = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '/' || c == '{') {
            ++nesting;
            if (c == '{')
                groups.emplace_back();
        } else if (c == ',' && groups.size() > 1) {
            groups.back().alternatives = capped(groups.back().alternatives + groups.back().run);
            groups.back().run = 1;
        } else if (c == '}' && groups.size() > 1) {
            const double all = capped(groups.back().alternatives + groups.back().run);
            groups.pop_back();
            groups.back().run = capped(groups.back().run * all);
        }
    }
    while (groups.size() > 1) {
        const double all = capped(groups.back().alternatives + groups.back().run);
        groups.pop_back();
        groups.back().run = capped(groups.back().run * all);
    }
    if (nesting > globNestingLimit)
        return "the pattern holds more than " + std::to_string(globNestingLimit)
               + " brace groups and directory separators";
    if (groups.back().run > globExpansionLimit)
        return "the pattern's braces expand into more than " + std::to_string(long(globExpansionLimit)) + " patterns";
    return {};
}

std::string globStarReason()
{
    return "the pattern holds more than " + std::to_string(globStarLimit) + " runs of \"*\"";
}

} // namespace tcltext
