#include "tcltext/TclGuard.h"

#include "tcltext/TclHooks.h"
#include "tcltext/TclInternals.h"
#include "tcltext/TclMatch.h"
#include "tcltext/TclNesting.h"
#include "tcltext/TclPatterns.h"
#include "tcltext/TclSource.h"

#include <climits>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tcltext {

namespace {

// What a command does with a word.
enum class Role {
    Script,     // evaluates it (a list without text runs as its words, unparsed)
    Body,       // parses its text as a script (a body compiled later, a trace's command)
    Condition,  // evaluates it as an expression or a script (if, while, for)
    Text,       // substitutes in it (subst)
    Expression, // evaluates it as an expression
    Regexp,     // compiles it as a regular expression
    Expanded,   // compiles it as a regular expression of the expanded syntax
    Glob,       // matches with it as a glob pattern
    Files,      // matches file names with it (glob's braces and separators)
    Namespace,  // makes the namespace it names
    Interpreter,// makes the interpreter it names
    Package,    // loads the package it names
};

// The value types that show Tcl has parsed a value already: it keeps the
// compiled form in the value.
struct Types {
    const Tcl_ObjType* bytecode = nullptr;
    const Tcl_ObjType* expression = nullptr;
    const Tcl_ObjType* regexp = nullptr;
    const Tcl_ObjType* list = nullptr;
};
Types types;
std::once_flag typesFound;

void findTypes(Tcl_Interp* interp)
{
    types.bytecode = Tcl_GetObjType("bytecode");
    types.regexp = Tcl_GetObjType("regexp");
    types.list = Tcl_GetObjType("list");
    // Compiled expressions have no registered type: one is compiled.
    Tcl_Obj* sum = Tcl_NewStringObj("1+1", -1);
    Tcl_IncrRefCount(sum);
    Tcl_Obj* result = nullptr;
    if (Tcl_ExprObj(interp, sum, &result) == TCL_OK) {
        types.expression = sum->typePtr;
        Tcl_DecrRefCount(result);
    }
    Tcl_DecrRefCount(sum);
}

bool parsedAlready(Tcl_Obj* value, Role role)
{
    const Tcl_ObjType* type = value->typePtr;
    if (!type)
        return false;
    switch (role) {
    case Role::Script:
        return type == types.bytecode || (type == types.list && !value->bytes);
    case Role::Body:
        return type == types.bytecode;
    case Role::Condition:
        return type == types.bytecode || type == types.expression;
    case Role::Expression:
        return type == types.expression;
    case Role::Regexp:
        return type == types.regexp;
    case Role::Expanded:
    case Role::Text:
    case Role::Glob:
    case Role::Files:
        break;
    }
    return false;
}

TclNesting::Text textOf(Role role)
{
    return role == Role::Script || role == Role::Body ? TclNesting::Text::Script : TclNesting::Text::Substitution;
}

// Why a text may not be handed over in `role`; empty when it may.
std::string refusalOf(const char* text, int length, Role role)
{
    switch (role) {
    case Role::Regexp:
    case Role::Expanded:
        return regexpRefusal(text, std::size_t(length), role == Role::Expanded);
    case Role::Glob:
    case Role::Files:
        return globRefusal(text, std::size_t(length), role == Role::Files, !matchersHooked());
    default:
        return tclTooDeepLine(text, std::size_t(length), tclNestingLimit, textOf(role)) ? tclNestingReason()
                                                                                       : std::string();
    }
}

// A word as the command gets it, or the literal text of a compiled one.
struct Value {
    Tcl_Obj* obj = nullptr;
    const char* text = nullptr;
    int length = 0;
};

// The words of a command, as the command gets them when it runs or as the
// compiler sees them (literal words only), and the checks of them.
class Call
{
public:
    virtual ~Call() = default;
    int count() const { return words; }
    // The text of word `i`; false when it is known only when the command runs.
    virtual bool text(int i, const char** bytes, int* length) = 0;
    virtual bool value(int i, Value* value) = 0;
    // The elements of the list `list` holds; false when it is none.
    virtual bool elements(const Value& list, std::vector<Value>* out) = 0;
    // Whether word `i` is an integer.
    virtual bool integer(int i) = 0;
    // Whether the words are the compiler's (literal words only).
    virtual bool compiling() const = 0;

    // Whether word `i` is `option` or an abbreviation of it of at least
    // `shortest` characters.
    bool is(int i, const char* option, int shortest)
    {
        const char* bytes = nullptr;
        int length = 0;
        return i < words && text(i, &bytes, &length) && length >= shortest
               && length <= int(std::strlen(option)) && std::strncmp(bytes, option, std::size_t(length)) == 0;
    }
    // Whether word `i` begins with "-" (an option's word). A word known
    // only when the command runs may be one: the call cannot be judged.
    bool dashed(int i)
    {
        const char* bytes = nullptr;
        int length = 0;
        if (i >= words)
            return false;
        if (!text(i, &bytes, &length)) {
            unknown = true;
            return false;
        }
        return length > 0 && bytes[0] == '-';
    }

    // The checks: false once a word is refused, or is to be checked but
    // known only when the command runs.
    bool pass(int i, Role role)
    {
        Value v;
        if (i >= words)
            return true;
        if (!value(i, &v)) {
            // Tcl's compiler checks what it is given, whatever it is
            // (a word known when the command runs is never made a glob).
            if (regexpChecked(role))
                return true;
            unknown = true;
            return false;
        }
        return pass(v, role);
    }

    bool pass(const Value& v, Role role)
    {
        std::string reason;
        if (regexpChecked(role) || (role == Role::Glob && matchersHooked()))
            return !compiling() || inlineSafe(v, role);
        if (v.obj) {
            if (parsedAlready(v.obj, role))
                return true;
            int length = 0;
            const char* bytes = Tcl_GetStringFromObj(v.obj, &length);
            reason = refusalOf(bytes, length, role);
        } else {
            reason = refusalOf(v.text, v.length, role);
        }
        return refused(reason, role);
    }

    // Words `from` on, joined by blanks into one script or expression.
    bool passJoined(int from, Role role)
    {
        if (from >= words - 1)
            return pass(from, role);
        std::vector<Value> parts;
        bool lists = role == Role::Script;
        for (int i = from; i < words; ++i) {
            Value v;
            if (!value(i, &v)) {
                unknown = true;
                return false;
            }
            lists = lists && v.obj && v.obj->typePtr == types.list && !v.obj->bytes;
            parts.push_back(v);
        }
        // Lists without text are joined into one list, run as its words.
        if (lists)
            return true;
        TclNesting nesting(textOf(role));
        for (const Value& v : parts) {
            int length = v.length;
            const char* bytes = v.obj ? Tcl_GetStringFromObj(v.obj, &length) : v.text;
            nesting.scan(bytes, std::size_t(length));
            nesting.scan(" ", 1);
        }
        return refused(nesting.tooDeepLine() ? tclNestingReason() : std::string(), role);
    }

    // Refuses the call for `reason` (empty: passes).
    bool refused(const std::string& reason, Role role)
    {
        if (reason.empty())
            return true;
        refusal = reason;
        refusedRole = role;
        return false;
    }

    std::string refusal;
    Role refusedRole = Role::Script;
    bool unknown = false;
    Tcl_Interp* interp = nullptr; // the interpreter of a call that runs

protected:
    int words = 0;

private:
    static bool regexpChecked(Role role)
    {
        return (role == Role::Regexp || role == Role::Expanded) && regexpCompilerHooked();
    }

    // Tcl's bytecode matches a glob pattern it was given literally, and a
    // literal regular expression it can read as one ("a.*b" as "*a*b*"),
    // with its own matcher of byte arrays, which backtracks: inline only
    // where that takes time linear in the string (at most one run of "*"
    // before the pattern's last).
    bool inlineSafe(const Value& v, Role role)
    {
        std::string text(v.text, std::size_t(v.length));
        if (role == Role::Regexp || role == Role::Expanded) {
            if (text.empty() || text[0] == '^' || text.find(".*") == std::string::npos)
                return true;
            text = "*" + text;
        }
        while (!text.empty() && text.back() == '*')
            text.pop_back();
        if (globStarRuns(text.data(), text.size()) <= 1)
            return true;
        unknown = true;
        return false;
    }
};

// A command's words as it gets them.
class RunCall : public Call
{
public:
    RunCall(int objc, Tcl_Obj* const objv[], Tcl_Interp* in = nullptr) : objv(objv)
    {
        words = objc;
        interp = in;
    }

    bool text(int i, const char** bytes, int* length) override
    {
        *bytes = Tcl_GetStringFromObj(objv[i], length);
        return true;
    }
    bool value(int i, Value* v) override
    {
        v->obj = objv[i];
        return true;
    }
    bool elements(const Value& list, std::vector<Value>* out) override
    {
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, list.obj, &count, &items) != TCL_OK)
            return false;
        out->clear();
        for (int i = 0; i < count; ++i) {
            Value v;
            v.obj = items[i];
            out->push_back(v);
        }
        return true;
    }
    bool integer(int i) override
    {
        int number = 0;
        return Tcl_GetIntFromObj(nullptr, objv[i], &number) == TCL_OK;
    }
    bool compiling() const override { return false; }

private:
    Tcl_Obj* const* objv;
};

// A command's words as the compiler sees them: a literal word's text; a
// word with substitutions is unknown.
class CompileCall : public Call
{
public:
    explicit CompileCall(const Tcl_Parse* parse)
    {
        const Tcl_Token* token = parse->tokenPtr;
        for (int w = 0; w < parse->numWords; ++w) {
            tokens.push_back(token);
            token += token->numComponents + 1;
        }
        words = parse->numWords;
    }

    bool text(int i, const char** bytes, int* length) override
    {
        const Tcl_Token* token = tokens[std::size_t(i)];
        if (token->type != TCL_TOKEN_SIMPLE_WORD)
            return false;
        *bytes = token[1].start;
        *length = token[1].size;
        return true;
    }
    bool value(int i, Value* v) override { return text(i, &v->text, &v->length); }
    bool elements(const Value& list, std::vector<Value>* out) override
    {
        const std::string copy(list.text, std::size_t(list.length));
        int count = 0;
        const char** items = nullptr;
        if (Tcl_SplitList(nullptr, copy.c_str(), &count, &items) != TCL_OK)
            return false;
        out->clear();
        for (int i = 0; i < count; ++i) {
            held.emplace_back(items[i]);
            Value v;
            v.text = held.back().data();
            v.length = int(held.back().size());
            out->push_back(v);
        }
        Tcl_Free(reinterpret_cast<char*>(items));
        return true;
    }
    bool integer(int i) override
    {
        const char* bytes = nullptr;
        int length = 0;
        int number = 0;
        return text(i, &bytes, &length) && Tcl_GetInt(nullptr, std::string(bytes, std::size_t(length)).c_str(),
                                                       &number) == TCL_OK;
    }
    bool compiling() const override { return true; }

private:
    std::vector<const Tcl_Token*> tokens;
    std::deque<std::string> held;
};

// ---- What each command evaluates, compiles or matches ----

using Rule = bool (*)(Call&);

bool firstScript(Call& c) { return c.pass(1, Role::Script); }
bool joinedScript(Call& c) { return c.passJoined(1, Role::Script); }
bool joinedScriptFrom2(Call& c) { return c.count() < 3 || c.passJoined(2, Role::Script); }
bool joinedExpression(Call& c) { return c.passJoined(1, Role::Expression); }
bool lastScript(Call& c) { return c.count() < 3 || c.pass(c.count() - 1, Role::Script); }
bool lastBody(Call& c) { return c.count() < 2 || c.pass(c.count() - 1, Role::Body); }
bool lastText(Call& c) { return c.count() < 2 || c.pass(c.count() - 1, Role::Text); }
bool thirdGlob(Call& c) { return c.count() != 3 || c.pass(2, Role::Glob); }
bool fourthScript(Call& c) { return c.count() != 4 || c.pass(3, Role::Script); }

bool everyWord(Call& c, Role role)
{
    for (int i = 1; i < c.count(); ++i)
        if (!c.pass(i, role))
            return false;
    return true;
}

bool conditionsAndBodies(Call& c) { return everyWord(c, Role::Condition); }
bool everyScript(Call& c) { return everyWord(c, Role::Script); }

bool everyBodyFrom2(Call& c)
{
    for (int i = 2; i < c.count(); ++i)
        if (!c.pass(i, Role::Body))
            return false;
    return true;
}

// uplevel ?level? arg...: a first word that is a level is none of the script.
bool uplevel(Call& c)
{
    if (c.count() < 2)
        return true;
    const char* bytes = nullptr;
    int length = 0;
    if (!c.text(1, &bytes, &length)) {
        c.unknown = true;
        return false;
    }
    const bool level = (length > 0 && bytes[0] == '#') || c.integer(1);
    return c.passJoined(level ? 2 : 1, Role::Script);
}

bool procBody(Call& c) { return c.count() != 4 || c.pass(3, Role::Body); }

// apply {args body ?namespace?} ?arg...?
bool lambda(Call& c)
{
    Value v;
    std::vector<Value> items;
    if (c.count() < 2)
        return true;
    if (!c.value(1, &v)) {
        c.unknown = true;
        return false;
    }
    // Not a list: Tcl refuses it before it parses anything.
    return !c.elements(v, &items) || items.size() < 2 || c.pass(items[1], Role::Body);
}

// The word after the switches from word 1 on ("--" ends them): a switch
// of `valued` (a name and its shortest abbreviation) takes the next word as
// its value; whether `flag` was among them goes to `*flagged`.
struct Switch {
    const char* name;
    int shortest;
};
int afterSwitches(Call& c, std::initializer_list<Switch> valued, Switch flag, bool* flagged)
{
    int i = 1;
    *flagged = false;
    for (; i < c.count() && c.dashed(i); ++i) {
        if (c.is(i, "--", 2))
            return i + 1;
        bool value = false;
        for (const Switch& v : valued)
            value = value || c.is(i, v.name, v.shortest);
        if (value)
            ++i;
        else
            *flagged = *flagged || c.is(i, flag.name, flag.shortest);
    }
    return i;
}

// The patterns and bodies from word `first` on: its words, or the elements
// of the one list there. False when they are known only when the command
// runs, or that list is none (`*none`: Tcl refuses it before it matches).
bool armsOf(Call& c, int first, std::vector<Value>* arms, bool* none)
{
    *none = false;
    arms->clear();
    if (c.count() - first == 1) {
        Value list;
        if (!c.value(first, &list)) {
            c.unknown = true;
            return false;
        }
        if (c.elements(list, arms))
            return true;
        // Not a list: refused when the command runs; the compiler leaves it to.
        *none = list.obj != nullptr;
        return false;
    }
    for (int w = first; w < c.count(); ++w) {
        Value v;
        if (!c.value(w, &v)) {
            c.unknown = true;
            return false;
        }
        arms->push_back(v);
    }
    return true;
}

// Regular expressions: the switches before the pattern, `-start` with a
// value, `-expanded` the syntax.
bool regexpPattern(Call& c)
{
    bool expanded = false;
    if (c.compiling()) {
        // Tcl compiles `regexp ?switch ...? pattern string` alone: its
        // switches literal, the pattern next to last.
        for (int i = 1; i < c.count() - 2; ++i) {
            if (!c.dashed(i))
                return false;
            expanded = expanded || c.is(i, "-expanded", 2);
        }
        return c.count() < 3 || c.pass(c.count() - 2, expanded ? Role::Expanded : Role::Regexp);
    }
    const int pattern = afterSwitches(c, {{"-start", 2}}, {"-expanded", 2}, &expanded);
    return !c.unknown && c.pass(pattern, expanded ? Role::Expanded : Role::Regexp);
}

// lsearch ?option...? list pattern: a glob pattern unless an option says
// otherwise (-exact, -sorted); -regexp compiles it.
bool lsearchPattern(Call& c)
{
    if (c.count() < 3)
        return true;
    bool regexp = false;
    bool glob = true;
    for (int i = 1; i < c.count() - 2; ++i) {
        regexp = regexp || c.is(i, "-regexp", 4);
        if (c.is(i, "-exact", 2) || c.is(i, "-sorted", 3))
            glob = false;
        else if (c.is(i, "-glob", 2))
            glob = true;
    }
    const int pattern = c.count() - 1;
    return (!regexp || c.pass(pattern, Role::Regexp)) && (!glob || c.pass(pattern, Role::Glob));
}

// switch ?options? string pattern body ?pattern body ...?, or with the
// pairs in one list; a body "-" falls through.
bool switchArms(Call& c)
{
    Role patterns = Role::Glob; // unless exact: nothing to check then
    bool exact = true;
    int i = 1;
    for (; i < c.count() - 2 && c.dashed(i); ++i) {
        if (c.is(i, "--", 2)) {
            ++i;
            break;
        }
        if (c.is(i, "-glob", 2)) {
            patterns = Role::Glob;
            exact = false;
        } else if (c.is(i, "-regexp", 2)) {
            patterns = Role::Regexp;
            exact = false;
        } else if (c.is(i, "-exact", 2)) {
            exact = true;
        } else if (c.is(i, "-matchvar", 2) || c.is(i, "-indexvar", 2)) {
            ++i;
        }
    }
    if (c.unknown)
        return false;
    std::vector<Value> arms;
    bool none = false;
    if (!armsOf(c, i + 1, &arms, &none))
        return none;
    for (std::size_t a = 0; a < arms.size(); ++a) {
        const Value& v = arms[a];
        if (a % 2 == 0) {
            if (!exact && !c.pass(v, patterns))
                return false;
            continue;
        }
        int length = v.length;
        const char* bytes = v.obj ? Tcl_GetStringFromObj(v.obj, &length) : v.text;
        if (!(length == 1 && bytes[0] == '-') && !c.pass(v, Role::Script))
            return false;
    }
    return true;
}

// string match ?-nocase? pattern string
bool matchPattern(Call& c) { return c.count() < 3 || c.pass(c.count() - 2, Role::Glob); }

// array names arrayName ?mode? ?pattern?
bool arrayNames(Call& c)
{
    if (c.count() == 3)
        return c.pass(2, Role::Glob);
    if (c.count() != 4 || c.is(2, "-exact", 2))
        return true;
    return c.pass(3, c.is(2, "-regexp", 2) ? Role::Regexp : Role::Glob);
}

// dict filter dictionary key|value|script ...
bool dictFilter(Call& c)
{
    if (c.count() < 3)
        return true;
    if (c.is(2, "script", 1))
        return c.count() != 5 || c.pass(4, Role::Script);
    for (int i = 3; i < c.count(); ++i)
        if (!c.pass(i, Role::Glob))
            return false;
    return true;
}

// The options of a limit from word `from` on: the value of -command is a
// script run when the limit is reached.
bool limitCommand(Call& c, int from)
{
    for (int i = from; i + 1 < c.count(); i += 2)
        if (c.is(i, "-command", 2) && !c.pass(i + 1, Role::Body))
            return false;
    return true;
}

// interp eval path arg...; interp limit path type ?option value ...?;
// `interp create` is seen to after it ran.
bool interpEval(Call& c)
{
    if (c.is(1, "limit", 1))
        return limitCommand(c, 4);
    return !c.is(1, "eval", 2) || c.passJoined(3, Role::Script);
}
// A child interpreter's own command: eval arg...; limit type ?option value ...?
bool childEval(Call& c)
{
    if (c.is(1, "limit", 1))
        return limitCommand(c, 3);
    return !c.is(1, "eval", 2) || c.passJoined(2, Role::Script);
}

// package ifneeded name version script; package unknown command (a script
// run with a package's name and version appended).
bool packageScripts(Call& c)
{
    if (c.count() == 5 && c.is(1, "ifneeded", 1))
        return c.pass(4, Role::Body);
    return c.count() != 3 || !c.is(1, "unknown", 1) || c.pass(2, Role::Body);
}
bool traceCommand(Call& c) { return c.count() < 5 || c.pass(c.count() - 1, Role::Body); }

// oo::define class self script (`self subcommand ...` runs the subcommand).
bool selfScript(Call& c) { return c.count() != 2 || c.pass(1, Role::Body); }

// socket -server command ?option value ...? port: the command runs as a
// script with a client's channel, address and port appended.
bool socketServer(Call& c)
{
    for (int i = 1; i + 1 < c.count() && c.dashed(i); i += 2) {
        if (c.is(i, "-server", 7))
            return c.pass(i + 1, Role::Body);
        if (c.is(i, "-async", 6))
            --i;
    }
    return !c.unknown;
}

// case string ?in? patList body ?patList body ...?, or the pairs in one
// list: a pattern list is matched as one pattern or as its elements (they
// hold no more runs of "*" than it does).
bool caseArms(Call& c)
{
    if (c.count() < 3)
        return true;
    std::vector<Value> arms;
    bool none = false;
    if (!armsOf(c, c.is(2, "in", 2) ? 3 : 2, &arms, &none))
        return none;
    for (std::size_t a = 0; a < arms.size(); ++a)
        if (!c.pass(arms[a], a % 2 == 1 ? Role::Script : Role::Glob))
            return false;
    return true;
}

// The glob pattern of `info commands ?pattern?` and the like.
bool secondGlob(Call& c) { return c.count() != 2 || c.pass(1, Role::Glob); }
// `namespace export/import/forget`: every word a pattern ("-clear" and
// "-force" hold none).
bool everyGlob(Call& c) { return everyWord(c, Role::Glob); }

// glob ?switches? pattern ?pattern ...?: -directory, -path and -types take
// a value; with -join the patterns are one, joined by "/".
bool globPatterns(Call& c)
{
    bool join = false;
    int i = afterSwitches(c, {{"-directory", 2}, {"-path", 2}, {"-types", 3}}, {"-join", 2}, &join);
    if (c.unknown)
        return false;
    if (!join) {
        for (; i < c.count(); ++i)
            if (!c.pass(i, Role::Files))
                return false;
        return true;
    }
    std::string joined;
    for (; i < c.count(); ++i) {
        const char* bytes = nullptr;
        int length = 0;
        if (!c.text(i, &bytes, &length)) {
            c.unknown = true;
            return false;
        }
        joined.append(bytes, std::size_t(length)).push_back('/');
    }
    Value v;
    v.text = joined.data();
    v.length = int(joined.size());
    return c.pass(v, Role::Files);
}

// How many namespaces deep `name` is (runs of two colons or more part
// its names), read below `current` unless it starts with "::".
int namespaceDepth(Tcl_Namespace* current, const char* name, int length)
{
    auto separator = [&](const char* at) { return at + 1 < name + length && at[0] == ':' && at[1] == ':'; };
    int depth = 0;
    if (separator(name))
        current = nullptr;
    for (Tcl_Namespace* ns = current; ns && ns->parentPtr; ns = ns->parentPtr)
        ++depth;
    for (const char* at = name; at < name + length;) {
        if (separator(at)) {
            while (at < name + length && *at == ':')
                ++at;
            continue;
        }
        ++depth;
        while (at < name + length && !separator(at))
            ++at;
    }
    return depth;
}

// namespace eval name arg...: Tcl makes each namespace of a name it does
// not know, in time that grows with the square of their depth, and deletes
// them by recursion.
bool namespaceEval(Call& c)
{
    const char* name = nullptr;
    int length = 0;
    if (c.count() >= 3 && c.interp && c.text(1, &name, &length)
        && namespaceDepth(Tcl_GetCurrentNamespace(c.interp), name, length) > namespaceNestingLimit)
        return c.refused("namespaces nested more than " + std::to_string(namespaceNestingLimit) + " deep",
                         Role::Namespace);
    return joinedScriptFrom2(c);
}

// load ?-global? ?-lazy? ?--? fileName ?packageName? ?interp?: a package
// that makes interpreters of its own, in threads the guard does not reach
// (Thread), is not loaded. Its name is the one given, or Tcl's from the
// file's (its letters after "lib", up to the version).
bool loadPackage(Call& c)
{
    int i = 1;
    const char* bytes = nullptr;
    int length = 0;
    for (; i < c.count() && c.dashed(i); ++i)
        if (c.is(i, "--", 2)) {
            ++i;
            break;
        }
    if (c.unknown || i >= c.count())
        return !c.unknown;
    std::string package;
    if (i + 1 < c.count() && c.text(i + 1, &bytes, &length) && length > 0) {
        package.assign(bytes, std::size_t(length));
    } else if (c.text(i, &bytes, &length)) {
        std::string file(bytes, std::size_t(length));
        file = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
        if (file.compare(0, 3, "lib") == 0)
            file.erase(0, 3);
        std::size_t letters = 0;
        while (letters < file.size() && (std::isalpha(static_cast<unsigned char>(file[letters])) || file[letters] == '_'))
            ++letters;
        package = file.substr(0, letters);
    }
    // Tcl's package names: the first letter capital, the others not.
    for (std::size_t k = 0; k < package.size(); ++k)
        package[k] = char(k == 0 ? std::toupper(static_cast<unsigned char>(package[k]))
                                 : std::tolower(static_cast<unsigned char>(package[k])));
    if (package == "Thread")
        return c.refused("the package " + package + " makes interpreters in threads that the guard does not reach",
                         Role::Package);
    return true;
}

// Words the command itself checks.
bool ownChecks(Call&) { return true; }

struct Wrapped;
// What a command does in place of its own once its words passed.
using After = int (*)(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);

struct Row {
    const char* command; // the command's full name
    const char* name;    // as a refusal names it (null: the command's own name)
    Rule rule;
    bool compiled;       // its bytecode may evaluate or match a word without invoking it
    After after;
};

int runSource(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);
int runInterp(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);
int runStringMatch(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);

const Row rows[] = {
    {"::catch", "catch", firstScript, true, nullptr},
    {"::eval", "eval", joinedScript, false, nullptr},
    {"::uplevel", "uplevel", uplevel, false, nullptr},
    {"::subst", "subst", lastText, false, nullptr},
    {"::time", "time", firstScript, false, nullptr},
    {"::try", "try", everyScript, true, nullptr},
    {"::if", "if", conditionsAndBodies, false, nullptr},
    {"::while", "while", conditionsAndBodies, false, nullptr},
    {"::for", "for", conditionsAndBodies, true, nullptr},
    {"::foreach", "foreach", lastScript, false, nullptr},
    {"::lmap", "lmap", lastScript, false, nullptr},
    {"::switch", "switch", switchArms, true, nullptr},
    {"::proc", "proc", procBody, false, nullptr},
    {"::apply", "apply", lambda, false, nullptr},
    {"::expr", "expr", joinedExpression, true, nullptr},
    {"::tcl::namespace::eval", "namespace eval", namespaceEval, false, nullptr},
    {"::tcl::namespace::inscope", "namespace inscope", joinedScriptFrom2, false, nullptr},
    {"::tcl::info::complete", "info complete", lastBody, false, nullptr},
    {"::interp", "interp", interpEval, false, runInterp},
    {"::tcl::dict::for", "dict for", lastScript, false, nullptr},
    {"::tcl::dict::map", "dict map", lastScript, false, nullptr},
    {"::tcl::dict::update", "dict update", lastScript, false, nullptr},
    {"::tcl::dict::with", "dict with", lastScript, false, nullptr},
    {"::tcl::dict::filter", "dict filter", dictFilter, false, nullptr},
    {"::tcl::dict::keys", "dict keys", thirdGlob, false, nullptr},
    {"::tcl::dict::values", "dict values", thirdGlob, false, nullptr},
    {"::after", "after", joinedScriptFrom2, false, nullptr},
    {"::trace", "trace", traceCommand, false, nullptr},
    {"::fileevent", "fileevent", fourthScript, false, nullptr},
    {"::tcl::chan::event", "chan event", fourthScript, false, nullptr},
    {"::package", "package", packageScripts, false, nullptr},
    {"::socket", "socket", socketServer, false, nullptr},
    {"::case", "case", caseArms, false, nullptr},
    {"::regexp", "regexp", regexpPattern, true, nullptr},
    {"::regsub", "regsub", regexpPattern, false, nullptr},
    {"::lsearch", "lsearch", lsearchPattern, false, nullptr},
    {"::tcl::string::match", "string match", matchPattern, true, runStringMatch},
    {"::tcl::array::names", "array names", arrayNames, false, nullptr},
    {"::tcl::array::get", "array get", thirdGlob, false, nullptr},
    {"::tcl::array::unset", "array unset", thirdGlob, false, nullptr},
    {"::tcl::info::commands", "info commands", secondGlob, false, nullptr},
    {"::tcl::info::functions", "info functions", secondGlob, false, nullptr},
    {"::tcl::info::globals", "info globals", secondGlob, false, nullptr},
    {"::tcl::info::locals", "info locals", secondGlob, false, nullptr},
    {"::tcl::info::procs", "info procs", secondGlob, false, nullptr},
    {"::tcl::info::vars", "info vars", secondGlob, false, nullptr},
    {"::tcl::namespace::children", "namespace children", thirdGlob, false, nullptr},
    {"::tcl::namespace::export", "namespace export", everyGlob, false, nullptr},
    {"::tcl::namespace::forget", "namespace forget", everyGlob, false, nullptr},
    {"::tcl::namespace::import", "namespace import", everyGlob, false, nullptr},
    {"::tcl::chan::names", "chan names", secondGlob, false, nullptr},
    {"::tcl::file::channels", "file channels", secondGlob, false, nullptr},
    {"::oo::InfoClass::instances", "info class instances", thirdGlob, false, nullptr},
    {"::oo::InfoClass::subclasses", "info class subclasses", thirdGlob, false, nullptr},
    {"::oo::InfoObject::vars", "info object vars", thirdGlob, false, nullptr},
    {"::glob", "glob", globPatterns, false, nullptr},
    {"::oo::define", "oo::define", everyBodyFrom2, false, nullptr},
    {"::oo::objdefine", "oo::objdefine", everyBodyFrom2, false, nullptr},
    {"::oo::define::method", "method", lastBody, false, nullptr},
    {"::oo::define::constructor", "constructor", lastBody, false, nullptr},
    {"::oo::define::destructor", "destructor", lastBody, false, nullptr},
    {"::oo::define::self", "self", selfScript, false, nullptr},
    {"::oo::objdefine::method", "method", lastBody, false, nullptr},
    {"::source", nullptr, ownChecks, false, runSource},
    {"::load", "load", loadPackage, false, nullptr},
};
int runChild(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);
int runAlias(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre);
const Row childRow = {nullptr, "eval", childEval, false, runChild};
// An alias into another interpreter.
const Row aliasRow = {nullptr, "alias", ownChecks, false, runAlias};

// The refusal as the command's error.
void refuse(Tcl_Interp* interp, const char* name, const Call& call)
{
    const char* noun = "script";
    const char* verb = "evaluated";
    switch (call.refusedRole) {
    case Role::Text:
        noun = "text";
        verb = "substituted";
        break;
    case Role::Expression:
        noun = "expression";
        break;
    case Role::Regexp:
    case Role::Expanded:
        noun = "pattern";
        verb = "compiled";
        break;
    case Role::Glob:
    case Role::Files:
        noun = "pattern";
        verb = "matched";
        break;
    case Role::Namespace:
        noun = "namespace";
        verb = "created";
        break;
    case Role::Interpreter:
        noun = "interpreter";
        verb = "created";
        break;
    case Role::Package:
        noun = "package";
        verb = "loaded";
        break;
    default:
        break;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: %s; the %s is not %s", name, call.refusal.c_str(), noun, verb));
    Tcl_SetErrorCode(interp, "TCL", "LIMIT", "NESTING", static_cast<char*>(nullptr));
}

// ---- The guarded commands ----

// A command's own procedures and data, kept when the guard took its place.
struct Wrapped {
    const Row* row;
    Tcl_ObjCmdProc* objProc;
    ClientData clientData;
    Tcl_ObjCmdProc* nreProc;
    CompileProc* compileProc;
    Tcl_CmdDeleteProc* deleteProc;
    ClientData deleteData;
    Tcl_Interp* target = nullptr; // an alias's
};

// The guard of an interpreter. It keeps the records of Tcl's commands it
// took the place of until the interpreter goes (after its commands): code
// that copied a command's procedure and data (Tcl_GetCommandInfo) before it
// deleted the command may still call them, as it may Tcl's own.
struct Guard {
    TclFileReader reader;
    std::vector<std::unique_ptr<Wrapped>> commands;
    // ::tcl::guard::check is the guard's: gated bytecode may call it.
    bool checkIntact = false;
};

const char* const guardKey = "tcltext::guard";

Guard* guardOf(Tcl_Interp* interp)
{
    return static_cast<Guard*>(Tcl_GetAssocData(interp, guardKey, nullptr));
}

bool admitted(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    RunCall call(objc, objv, interp);
    if (w.row->rule(call))
        return true;
    const char* name = w.row->name ? w.row->name : w.row->command + 2;
    // A child's command: its subcommand.
    if (w.row == &childRow && call.is(1, "limit", 1))
        name = "limit";
    refuse(interp, name, call);
    return false;
}

// The command's procedure (`nre`: the one of Tcl's NRE engine) once its
// words passed.
template <bool nre>
int guardedProc(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const Wrapped& w = *static_cast<const Wrapped*>(data);
    if (!admitted(w, interp, objc, objv))
        return TCL_ERROR;
    if (w.row->after)
        return w.row->after(w, interp, objc, objv, nre);
    return (nre ? w.nreProc : w.objProc)(w.clientData, interp, objc, objv);
}

Tcl_ObjCmdProc* const guardedObjProc = guardedProc<false>;
Tcl_ObjCmdProc* const guardedNreProc = guardedProc<true>;

// ---- Compiled with a gate ----
//
// Tcl compiles `catch $s ?result? ?options?` and `expr $e` inline whatever
// their word, and parses its value when the bytecode runs. The guard
// compiles the same instructions with a gate before them: the value is
// handed first to ::tcl::guard::check, which checks it as the command
// would (a value Tcl compiled already is not looked at again, one of fewer
// than gateLength bytes not at all: it nests at most twice as deep, a
// brace counting two levels, within tclNestingLimit); in a procedure the
// value the gate let through last goes on without the call. Only where
// Tcl's own code would be the same: a word that the compile procedure of
// `string cat` compiles alone (it compiles any word so), variables that are
// the procedure's, and no loop whose break would find more on the stack.

constexpr int gateLength = tclNestingLimit / 2;
const char* const checkName = "::tcl::guard::check";

class Code
{
public:
    explicit Code(CompileEnv* env) : env(env) {}

    int offset() const { return int(env->codeNext - env->codeStart); }
    // An instruction with its operand bytes (big-endian, as Tcl's) and
    // what it does to the stack's depth.
    void emit(int opcode, int stack, int operand = 0, int operandBytes = 0)
    {
        while (env->codeNext + 1 + operandBytes > env->codeEnd)
            TclExpandCodeArray(env);
        *env->codeNext++ = static_cast<unsigned char>(opcode);
        for (int b = operandBytes - 1; b >= 0; --b)
            *env->codeNext++ = static_cast<unsigned char>(unsigned(operand) >> (8 * b));
        depth(stack);
    }
    void push(const std::string& literal)
    {
        emit(INST_PUSH4, 1, TclRegisterLiteral(env, const_cast<char*>(literal.data()), int(literal.size()), 0), 4);
    }
    // A jump to be aimed later (at `here`).
    int jump(int opcode, int stack)
    {
        const int at = offset();
        emit(opcode, stack, 0, 4);
        return at;
    }
    void aim(int jumpAt)
    {
        const int distance = offset() - jumpAt;
        unsigned char* operand = env->codeStart + jumpAt + 1;
        for (int b = 0; b < 4; ++b)
            operand[b] = static_cast<unsigned char>(unsigned(distance) >> (8 * (3 - b)));
    }
    void depth(int change)
    {
        env->currStackDepth += change;
        if (env->currStackDepth > env->maxStackDepth)
            env->maxStackDepth = env->currStackDepth;
    }
    int stack() const { return env->currStackDepth; }
    void setStack(int d) { env->currStackDepth = d; }

private:
    CompileEnv* env;
};

// Whether an instruction that evaluates here could meet a break or
// continue of a loop with more than the loop's own on the stack (Tcl then
// wraps it in code of its own, which this does not make): the innermost
// range that takes each is no loop, or the stack is the loop's.
bool atLoopsDepth(const CompileEnv* env)
{
    const int here = int(env->codeNext - env->codeStart);
    for (const bool forContinue : {false, true}) {
        for (int i = env->exceptArrayNext - 1; i >= 0; --i) {
            const ExceptionRange& r = env->exceptArrayPtr[i];
            const ExceptionAux& aux = env->exceptAuxArrayPtr[i];
            if (here < r.codeOffset || (r.numCodeBytes != -1 && here >= r.codeOffset + r.numCodeBytes))
                continue;
            if (forContinue && !aux.supportsContinue)
                continue;
            if (r.type == LOOP_EXCEPTION_RANGE
                && (aux.stackDepth != env->currStackDepth || aux.expandTarget != env->expandCount))
                return false;
            break;
        }
    }
    return true;
}

// A new catch range (Tcl's own function for it is its library's alone).
int catchRange(CompileEnv* env)
{
    const int index = env->exceptArrayNext;
    if (index >= env->exceptArrayEnd) {
        const int elements = 2 * env->exceptArrayEnd;
        auto* ranges = reinterpret_cast<ExceptionRange*>(ckalloc(sizeof(ExceptionRange) * std::size_t(elements)));
        auto* aux = reinterpret_cast<ExceptionAux*>(ckalloc(sizeof(ExceptionAux) * std::size_t(elements)));
        std::memcpy(ranges, env->exceptArrayPtr, sizeof(ExceptionRange) * std::size_t(index));
        std::memcpy(aux, env->exceptAuxArrayPtr, sizeof(ExceptionAux) * std::size_t(index));
        if (env->mallocedExceptArray) {
            ckfree(env->exceptArrayPtr);
            ckfree(env->exceptAuxArrayPtr);
        }
        env->exceptArrayPtr = ranges;
        env->exceptAuxArrayPtr = aux;
        env->mallocedExceptArray = 1;
        env->exceptArrayEnd = elements;
    }
    env->exceptArrayNext++;
    ExceptionRange& r = env->exceptArrayPtr[index];
    r.type = CATCH_EXCEPTION_RANGE;
    r.nestingLevel = env->exceptDepth;
    r.codeOffset = r.numCodeBytes = r.breakOffset = r.continueOffset = r.catchOffset = -1;
    ExceptionAux& aux = env->exceptAuxArrayPtr[index];
    std::memset(&aux, 0, sizeof aux);
    aux.supportsContinue = 1;
    aux.stackDepth = env->currStackDepth;
    aux.expandTarget = env->expandCount;
    aux.expandTargetDepth = -1;
    return index;
}

// A new variable of the procedure's, after its others, as Tcl's compiler
// adds one; its index.
int appendLocal(Proc* proc, const char* name, int length, int flags)
{
    auto* local = reinterpret_cast<CompiledLocal*>(ckalloc(offsetof(CompiledLocal, name) + std::size_t(length) + 1));
    local->nextPtr = nullptr;
    local->nameLength = length;
    local->frameIndex = proc->numCompiledLocals;
    local->flags = flags;
    local->defValuePtr = nullptr;
    local->resolveInfo = nullptr;
    std::memcpy(local->name, name, std::size_t(length));
    local->name[length] = '\0';
    if (proc->firstLocalPtr)
        proc->lastLocalPtr->nextPtr = local;
    else
        proc->firstLocalPtr = local;
    proc->lastLocalPtr = local;
    return proc->numCompiledLocals++;
}

// The procedure's own variable of this name, made when new (as Tcl's
// compiler makes one); -1 outside a procedure or for a name that is no
// scalar of the procedure's (qualified, an array's element).
int localScalar(CompileEnv* env, const char* name, int length)
{
    Proc* proc = env->procPtr;
    const std::string text(name, std::size_t(length));
    if (!proc || text.find("::") != std::string::npos
        || (!text.empty() && text.back() == ')' && text.find('(') != std::string::npos))
        return -1;
    int index = 0;
    for (CompiledLocal* local = proc->firstLocalPtr; local && index < proc->numCompiledLocals;
         local = local->nextPtr, ++index)
        if (!(local->flags & VAR_TEMPORARY) && local->nameLength == length
            && std::memcmp(local->name, name, std::size_t(length)) == 0)
            return index;
    return appendLocal(proc, name, length, 0);
}

// Word `word` of the command, compiled alone by Tcl's compile procedure
// of `string cat` (its value on the stack); false when it does not.
bool compileWord(Tcl_Interp* interp, Tcl_Parse* parse, int word, CompileEnv* env)
{
    Command* catCommand = reinterpret_cast<Command*>(Tcl_FindCommand(interp, "::tcl::string::cat", nullptr, 0));
    if (!catCommand || !catCommand->compileProc)
        return false;
    std::vector<Tcl_Token> tokens;
    Tcl_Token* token = parse->tokenPtr;
    for (int w = 0; w < word; ++w)
        token += token->numComponents + 1;
    const Tcl_Token name[2] = {{TCL_TOKEN_SIMPLE_WORD, "cat", 3, 1}, {TCL_TOKEN_TEXT, "cat", 3, 0}};
    tokens.assign(name, name + 2);
    tokens.insert(tokens.end(), token, token + token->numComponents + 1);
    Tcl_Parse alone = *parse;
    alone.tokenPtr = tokens.data();
    alone.numTokens = int(tokens.size());
    alone.tokensAvailable = int(tokens.size());
    alone.numWords = 2;
    const int before = env->currStackDepth;
    const int at = int(env->codeNext - env->codeStart);
    const int code = catCommand->compileProc(interp, &alone, catCommand, env);
    if (code != TCL_OK || env->currStackDepth != before + 1) {
        env->codeNext = env->codeStart + at;
        env->currStackDepth = before;
        return false;
    }
    return true;
}

// A variable of the procedure's own, without a name (none in a script
// outside procedures: -1).
int anonymousLocal(CompileEnv* env)
{
    Proc* proc = env->procPtr;
    if (!proc)
        return -1;
    return appendLocal(proc, "", 0, VAR_TEMPORARY);
}

// The gate of the value on the stack (see above) for command `name`. In a
// procedure the last value the check let through is kept in a variable of
// the gate's own: the same value (or one of the same text) goes on at
// once. The gate matches no pattern against the value: a match with a
// value of Tcl's string type turns the shared pattern into one too, and
// from then on every match would turn the value matched into a string,
// dropping the bytecode Tcl compiled for it.
void gate(Code& code, const char* name, int judged)
{
    int same = -1;
    if (judged >= 0) {
        code.emit(INST_EXIST_SCALAR, 1, judged, 4);
        const int unjudged = code.jump(INST_JUMP_FALSE4, -1);
        code.emit(INST_DUP, 1);
        code.emit(INST_LOAD_SCALAR4, 1, judged, 4);
        code.emit(INST_STR_EQ, -1);
        same = code.jump(INST_JUMP_TRUE4, -1);
        code.aim(unjudged);
    }
    code.push(checkName);
    code.push(name);
    code.emit(INST_OVER, 1, 2, 4);
    code.emit(INST_INVOKE_STK1, -2, 3, 1);
    code.emit(INST_POP, -1);
    if (judged >= 0) {
        code.emit(INST_DUP, 1);
        code.emit(INST_STORE_SCALAR4, 0, judged, 4);
        code.emit(INST_POP, -1);
        code.aim(same);
    }
}

bool checkIntact(Tcl_Interp* interp);

// `string match ?-nocase? $p s` (the words after the ensemble's): the
// pattern the check judged linear for Tcl's matcher of byte arrays (which
// the bytecode's match uses for a byte array) is kept in a variable of the
// gate's own, and the match compiled as Tcl compiles it; another pattern's
// match is the guarded command's.
bool compileMatchGated(Tcl_Interp* interp, Tcl_Parse* parse, CompileEnv* env)
{
    const int words = parse->numWords;
    if ((words != 3 && words != 4) || !checkIntact(interp))
        return false;
    const Tcl_Token* token = parse->tokenPtr + parse->tokenPtr->numComponents + 1;
    const bool nocase = words == 4;
    if (nocase && !(token->type == TCL_TOKEN_SIMPLE_WORD && token[1].size > 1
                    && std::strncmp(token[1].start, "-nocase", std::size_t(token[1].size)) == 0))
        return false;
    // The string: a literal word or a variable of the procedure's (the
    // compile procedure of `string cat` compiles one word a command: its
    // line records are taken at its start).
    const Tcl_Token* subject = token;
    for (int w = 1; w < words - 1; ++w)
        subject += subject->numComponents + 1;
    int subjectVar = -1;
    if (subject->type != TCL_TOKEN_SIMPLE_WORD) {
        if (subject->numComponents != 2 || subject[1].type != TCL_TOKEN_VARIABLE || subject[1].numComponents != 1
            || (subjectVar = localScalar(env, subject[2].start, subject[2].size)) < 0)
            return false;
    }
    const int judged = anonymousLocal(env);
    if (judged < 0)
        return false;
    Code code(env);
    const int start = code.stack();
    if (!compileWord(interp, parse, words - 2, env))
        return false;
    if (subjectVar >= 0)
        code.emit(INST_LOAD_SCALAR4, 1, subjectVar, 4);
    else
        code.push(std::string(subject[1].start, std::size_t(subject[1].size)));
    code.emit(INST_EXIST_SCALAR, 1, judged, 4);
    const int unjudged = code.jump(INST_JUMP_FALSE4, -1);
    code.emit(INST_OVER, 1, 1, 4);
    code.emit(INST_LOAD_SCALAR4, 1, judged, 4);
    code.emit(INST_STR_EQ, -1);
    const int same = code.jump(INST_JUMP_TRUE4, -1);
    code.aim(unjudged);
    code.push(checkName);
    code.push("string match");
    code.emit(INST_OVER, 1, 3, 4);
    code.emit(INST_INVOKE_STK1, -2, 3, 1);
    const int other = code.jump(INST_JUMP_FALSE4, -1);
    code.emit(INST_OVER, 1, 1, 4);
    code.emit(INST_STORE_SCALAR4, 0, judged, 4);
    code.emit(INST_POP, -1);
    code.aim(same);
    code.emit(INST_STR_MATCH, -1, nocase ? 1 : 0, 1);
    const int done = code.jump(INST_JUMP4, 0);
    code.aim(other);
    code.setStack(start + 2);
    code.push("::tcl::string::match");
    if (nocase)
        code.push("-nocase");
    code.emit(INST_OVER, 1, nocase ? 3 : 2, 4);
    code.emit(INST_OVER, 1, nocase ? 3 : 2, 4);
    code.emit(INST_INVOKE_STK1, nocase ? -3 : -2, nocase ? 4 : 3, 1);
    code.emit(INST_REVERSE, 0, 3, 4);
    code.emit(INST_POP, -1);
    code.emit(INST_POP, -1);
    code.aim(done);
    return true;
}

// `expr $e` and `catch $s ?result? ?options?` with their gate, as Tcl
// compiles them; false (nothing compiled) where Tcl's code would differ.
bool compileGated(Tcl_Interp* interp, Tcl_Parse* parse, const Row& row, CompileEnv* env)
{
    const std::string name = row.name;
    if (name == "string match")
        return matchersHooked() && compileMatchGated(interp, parse, env);
    if ((name != "expr" && name != "catch") || !checkIntact(interp) || !atLoopsDepth(env))
        return false;
    if (name == "expr" ? parse->numWords != 2 : parse->numWords < 2 || parse->numWords > 4)
        return false;
    // The variables of catch: literal scalars of the procedure.
    int vars[2] = {-1, -1};
    const Tcl_Token* token = parse->tokenPtr;
    token += token->numComponents + 1;
    const Tcl_Token* script = token;
    for (int w = 2; w < parse->numWords; ++w) {
        token += token->numComponents + 1;
        if (token->type != TCL_TOKEN_SIMPLE_WORD
            || (vars[w - 2] = localScalar(env, token[1].start, token[1].size)) < 0)
            return false;
    }
    if (script->type == TCL_TOKEN_SIMPLE_WORD)
        return false;
    Code code(env);
    const int start = code.stack();
    if (!compileWord(interp, parse, 1, env))
        return false;
    gate(code, row.name, anonymousLocal(env));
    if (name == "expr") {
        code.emit(INST_EXPR_STK, 0);
        return true;
    }
    const int range = catchRange(env);
    code.emit(INST_BEGIN_CATCH4, 0, range, 4);
    ExceptionRangeStarts(env, range);
    code.emit(INST_DUP, 1);
    code.emit(INST_EVAL_STK, 0);
    code.emit(INST_REVERSE, 0, 2, 4);
    code.emit(INST_POP, -1);
    ExceptionRangeEnds(env, range);
    code.push("0");
    const int done = code.jump(INST_JUMP4, 0);
    // Caught: the stack as at the catch's start, the script on it.
    code.setStack(start + 1);
    ExceptionRangeTarget(env, range, catchOffset);
    code.emit(INST_POP, -1);
    code.emit(INST_PUSH_RESULT, 1);
    code.emit(INST_PUSH_RETURN_CODE, 1);
    code.aim(done);
    if (vars[1] >= 0)
        code.emit(INST_PUSH_RETURN_OPTIONS, 1);
    code.emit(INST_END_CATCH, 0);
    if (vars[1] >= 0) {
        code.emit(INST_STORE_SCALAR4, 0, vars[1], 4);
        code.emit(INST_POP, -1);
    }
    code.emit(INST_REVERSE, 0, 2, 4);
    if (vars[0] >= 0)
        code.emit(INST_STORE_SCALAR4, 0, vars[0], 4);
    code.emit(INST_POP, -1);
    return true;
}

// Compiled into the bytecode only when every word to check is literal and
// passes, or with its gate; otherwise the command is invoked and checks its
// words itself (as it is when its procedure is no longer the guard's).
int guardedCompileProc(Tcl_Interp* interp, Tcl_Parse* parse, Command* command, CompileEnv* env)
{
    if (command->objProc != guardedObjProc)
        return TCL_ERROR;
    const Wrapped& w = *static_cast<const Wrapped*>(command->objClientData);
    CompileCall call(parse);
    if (!w.row->rule(call))
        return call.unknown && compileGated(interp, parse, *w.row, env) ? TCL_OK : TCL_ERROR;
    return w.compileProc(interp, parse, command, env);
}

// A child interpreter's command, which goes before its parent: its record
// goes with it.
void childDeleted(ClientData data)
{
    auto* w = static_cast<Wrapped*>(data);
    if (w->deleteProc)
        w->deleteProc(w->deleteData);
    delete w;
}

// Puts the guard before the command's procedures; its record is kept by
// `owner`, or goes with the command when there is none.
Wrapped* wrap(Command* command, const Row* row, Guard* owner)
{
    if (command->objProc == guardedObjProc)
        return nullptr;
    auto* w = new Wrapped{row,
                          command->objProc,
                          command->objClientData,
                          command->nreProc,
                          command->compileProc,
                          command->deleteProc,
                          command->deleteData};
    if (owner) {
        owner->commands.emplace_back(w);
    } else {
        command->deleteProc = childDeleted;
        command->deleteData = w;
    }
    command->objProc = guardedObjProc;
    command->objClientData = w;
    if (command->nreProc)
        command->nreProc = guardedNreProc;
    if (command->compileProc && row->compiled)
        command->compileProc = guardedCompileProc;
    return w;
}

// ---- The interpreter's guard ----

// `source ?-encoding name? fileName`, read with the guard's reader.
int sourceNR(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 2 && objc != 4) {
        Tcl_WrongNumArgs(interp, 1, objv, "?-encoding name? fileName");
        return TCL_ERROR;
    }
    const char* encoding = nullptr;
    if (objc == 4) {
        static const char* const options[] = {"-encoding", nullptr};
        int index = 0;
        if (Tcl_GetIndexFromObj(interp, objv[1], options, "option", TCL_EXACT, &index) != TCL_OK)
            return TCL_ERROR;
        encoding = Tcl_GetString(objv[2]);
    }
    Tcl_Obj* path = objv[objc - 1];
    if (!Tcl_FSGetNormalizedPath(interp, path))
        return TCL_ERROR;
    const auto* native = static_cast<const char*>(Tcl_FSGetNativePath(path));
    const Guard* guard = guardOf(interp);
    std::string bytes;
    std::string reason;
    bool read = false;
    if (!native)
        reason = "not a file of the native file system";
    else if (!guard || !guard->reader)
        reason = "this interpreter reads no files";
    else
        read = guard->reader(native, &bytes, &reason);
    if (!read) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", Tcl_GetString(path), reason.c_str()));
        return TCL_ERROR;
    }
    std::string text;
    if (!sourceText(interp, bytes.data(), bytes.size(), encoding, &text))
        return TCL_ERROR;
    bytes.clear();
    bytes.shrink_to_fit();
    return evalFileTextNR(interp, path, text);
}

int runSource(const Wrapped&, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre)
{
    return nre ? sourceNR(nullptr, interp, objc, objv) : Tcl_NRCallObjProc(interp, sourceNR, nullptr, objc, objv);
}

// `string match ?-nocase? pattern string`: Tcl matches two byte arrays
// (and, where the program's matchers are not Tcl's, any two values) with
// its own matcher, which backtracks; the guard's answers alike.
int runStringMatch(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre)
{
    static const Tcl_ObjType* const byteArray = Tcl_GetObjType("bytearray");
    auto pureBytes = [](Tcl_Obj* o) { return o->typePtr == byteArray && o->bytes == nullptr; };
    const bool nocase = objc == 4 && RunCall(objc, objv).is(1, "-nocase", 2);
    const bool own = matchersHooked() ? objc == 3 && pureBytes(objv[1]) && pureBytes(objv[2])
                                      : objc == 3 || nocase;
    if (!own)
        return (nre ? w.nreProc : w.objProc)(w.clientData, interp, objc, objv);
    bool match = false;
    if (matchersHooked()) {
        int length = 0;
        int patternLength = 0;
        const unsigned char* pattern = Tcl_GetByteArrayFromObj(objv[1], &patternLength);
        const unsigned char* string = Tcl_GetByteArrayFromObj(objv[2], &length);
        match = globMatchBytes(string, length, pattern, patternLength);
    } else {
        match = globMatchObj(objv[objc - 1], objv[objc - 2], nocase);
    }
    Tcl_SetObjResult(interp, Tcl_NewBooleanObj(match));
    return TCL_OK;
}

// A child made by `interp create`: guarded with its parent's reader, and
// its command in its parent too.
void guardChild(Tcl_Interp* interp, Tcl_Obj* path)
{
    Tcl_Interp* child = Tcl_GetChild(interp, Tcl_GetString(path));
    if (!child)
        return;
    const Guard* guard = guardOf(interp);
    guardInterp(child, guard ? guard->reader : TclFileReader());
    Tcl_Interp* parent = Tcl_GetParent(child);
    int count = 0;
    Tcl_Obj** names = nullptr;
    if (!parent || Tcl_ListObjGetElements(nullptr, path, &count, &names) != TCL_OK || count == 0)
        return;
    if (Tcl_Command token = Tcl_FindCommand(parent, Tcl_GetString(names[count - 1]), nullptr, TCL_GLOBAL_ONLY))
        wrap(reinterpret_cast<Command*>(token), &childRow, nullptr);
}

// How many interpreters `interp` is below the first.
int interpDepth(Tcl_Interp* interp)
{
    int depth = 0;
    for (Tcl_Interp* p = Tcl_GetParent(interp); p; p = Tcl_GetParent(p))
        ++depth;
    return depth;
}

// An evaluation in another interpreter counts the levels of the one that
// started it: Tcl's limit of nested evaluations then holds for the chain
// (each interpreter's own levels would start again from none).
class Deeper
{
public:
    Deeper(Tcl_Interp* from, Tcl_Interp* to) : target(reinterpret_cast<Interp*>(to))
    {
        const int levels = reinterpret_cast<Interp*>(from)->numLevels;
        if (to && to != from && levels > target->numLevels) {
            added = levels - target->numLevels;
            target->numLevels += added;
        }
    }
    ~Deeper()
    {
        if (!added)
            return;
        target->numLevels -= added;
        // Back at its top level: what Tcl does there (a cancel that unwound
        // the evaluation would refuse the next one).
        if (target->numLevels == 0)
            TclResetCancellation(reinterpret_cast<Tcl_Interp*>(target), 0);
    }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;

private:
    Interp* target;
    int added = 0;
};

// The interpreter a path names from `interp` (a list; empty: `interp`).
Tcl_Interp* interpAt(Tcl_Interp* interp, Tcl_Obj* path)
{
    int count = 0;
    if (Tcl_ListObjLength(nullptr, path, &count) != TCL_OK)
        return nullptr;
    return count == 0 ? interp : Tcl_GetChild(interp, Tcl_GetString(path));
}

// An alias just made from `source` to `target`: its calls count the
// levels of its caller in the target's.
void guardAlias(Tcl_Interp* source, Tcl_Obj* name, Tcl_Interp* target)
{
    if (!source || !target || source == target)
        return;
    if (Tcl_Command token = Tcl_FindCommand(source, Tcl_GetString(name), nullptr, TCL_GLOBAL_ONLY))
        if (Wrapped* w = wrap(reinterpret_cast<Command*>(token), &aliasRow, nullptr))
            w->target = target;
}

int runAlias(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool)
{
    Deeper deeper(interp, w.target);
    return w.objProc(w.clientData, interp, objc, objv);
}

// interp create ?-safe? ?--? ?path?: not past interpNestingLimit
// interpreters below the first (each takes about 350 KB and 3 ms, and is
// deleted by recursion with its parent); interp eval and invokehidden
// count the caller's levels in the child; interp alias guards the alias.
int runInterp(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre)
{
    RunCall call(objc, objv, interp);
    auto own = [&] {
        return nre ? w.nreProc(w.clientData, interp, objc, objv) : w.objProc(w.clientData, interp, objc, objv);
    };
    if (objc >= 3 && (call.is(1, "eval", 1) || call.is(1, "invokehidden", 3))) {
        Deeper deeper(interp, interpAt(interp, objv[2]));
        return w.objProc(w.clientData, interp, objc, objv);
    }
    if (objc >= 6 && call.is(1, "alias", 2)) {
        const int code = w.objProc(w.clientData, interp, objc, objv);
        if (code == TCL_OK)
            guardAlias(interpAt(interp, objv[2]), objv[3], interpAt(interp, objv[4]));
        return code;
    }
    if (objc < 2 || !call.is(1, "create", 2))
        return own();
    // The parent the path names.
    int i = 2;
    for (; i < objc && Tcl_GetString(objv[i])[0] == '-'; ++i)
        if (call.is(i, "--", 2)) {
            ++i;
            break;
        }
    Tcl_Interp* parent = interp;
    int count = 0;
    Tcl_Obj** names = nullptr;
    if (i < objc && Tcl_ListObjGetElements(nullptr, objv[i], &count, &names) == TCL_OK && count > 1) {
        Tcl_Obj* above = Tcl_NewListObj(count - 1, names);
        Tcl_IncrRefCount(above);
        parent = Tcl_GetChild(interp, Tcl_GetString(above));
        Tcl_DecrRefCount(above);
    }
    if (parent && interpDepth(parent) + 1 > interpNestingLimit) {
        call.refused("interpreters nested more than " + std::to_string(interpNestingLimit) + " deep",
                     Role::Interpreter);
        refuse(interp, "interp", call);
        return TCL_ERROR;
    }
    const int code = w.objProc(w.clientData, interp, objc, objv);
    if (code != TCL_OK)
        return code;
    Tcl_Obj* path = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(path);
    guardChild(interp, path);
    Tcl_SetObjResult(interp, path);
    Tcl_DecrRefCount(path);
    return code;
}

// A child's own command (its client data is the child): eval and
// invokehidden count the caller's levels in the child; alias guards the
// alias (from the child into its parent).
int runChild(const Wrapped& w, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool nre)
{
    RunCall call(objc, objv, interp);
    auto* child = static_cast<Tcl_Interp*>(w.clientData);
    if (objc >= 2 && (call.is(1, "eval", 1) || call.is(1, "invokehidden", 3))) {
        Deeper deeper(interp, child);
        return w.objProc(w.clientData, interp, objc, objv);
    }
    if (objc >= 4 && call.is(1, "alias", 2)) {
        const int code = w.objProc(w.clientData, interp, objc, objv);
        if (code == TCL_OK)
            guardAlias(child, objv[2], interp);
        return code;
    }
    return nre ? w.nreProc(w.clientData, interp, objc, objv) : w.objProc(w.clientData, interp, objc, objv);
}

// TclOO's own `eval` method of every object: its words, joined, are
// checked as a script before Tcl's method runs (in the object's namespace,
// with the frame and error trace it gives). Tcl's type of the method is
// one for every interpreter, as is TclOO's table of its functions (which
// Tcl exports only so).
const TclOOStubs* oo = nullptr;
const Tcl_MethodType* ownEval = nullptr;
Tcl_MethodType guardedEvalType;
std::once_flag evalFound;

int guardedEval(ClientData data, Tcl_Interp* interp, Tcl_ObjectContext context, int objc, Tcl_Obj* const objv[])
{
    RunCall call(objc, objv);
    const int skip = oo->tcl_ObjectContextSkippedArgs(context);
    if (objc > skip && !call.passJoined(skip, Role::Script)) {
        refuse(interp, "eval", call);
        return TCL_ERROR;
    }
    return ownEval->callProc(data, interp, context, objc, objv);
}

void guardObjectEval(Tcl_Interp* interp)
{
    const TclOOStubs* table = nullptr;
    if (!Tcl_PkgRequireEx(interp, "TclOO", "1.0", 0, &table) || !table) {
        Tcl_ResetResult(interp);
        return;
    }
    Tcl_Obj* name = Tcl_NewStringObj("::oo::object", -1);
    Tcl_IncrRefCount(name);
    Tcl_Object object = table->tcl_GetObjectFromObj(interp, name);
    Tcl_DecrRefCount(name);
    Tcl_ResetResult(interp);
    Tcl_Class root = object ? table->tcl_GetObjectAsClass(object) : nullptr;
    if (!root)
        return;
    Tcl_Obj* method = Tcl_NewStringObj("eval", -1);
    Tcl_IncrRefCount(method);
    Tcl_HashEntry* entry = Tcl_FindHashEntry(&reinterpret_cast<Class*>(root)->classMethods, method);
    Tcl_DecrRefCount(method);
    auto* m = entry ? static_cast<Method*>(Tcl_GetHashValue(entry)) : nullptr;
    if (!m || !m->typePtr || m->typePtr == &guardedEvalType)
        return;
    std::call_once(evalFound, [m, table] {
        oo = table;
        ownEval = m->typePtr;
        guardedEvalType = *ownEval;
        guardedEvalType.callProc = guardedEval;
    });
    if (m->typePtr == ownEval)
        m->typePtr = &guardedEvalType;
}

// ::tcl::guard::check name value: the check of `value` that the guarded
// command `name` (catch, expr) makes of its word, for its compiled form.
int checkValue(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "command value");
        return TCL_ERROR;
    }
    // A glob pattern that Tcl's matcher of byte arrays takes in linear
    // time: at most one run of "*" before its last.
    if (std::strcmp(Tcl_GetString(objv[1]), "string match") == 0) {
        std::string text = Tcl_GetString(objv[2]);
        while (!text.empty() && text.back() == '*')
            text.pop_back();
        Tcl_SetObjResult(interp, Tcl_NewBooleanObj(globStarRuns(text.data(), text.size()) <= 1));
        return TCL_OK;
    }
    // The gate's value, too short to nest too deep.
    const char* const command = Tcl_GetString(objv[1]);
    int length = 0;
    Tcl_GetStringFromObj(objv[2], &length);
    if (length < gateLength && (std::strcmp(command, "catch") == 0 || std::strcmp(command, "expr") == 0))
        return TCL_OK;
    for (const Row& row : rows) {
        if (!row.name || std::strcmp(row.name, Tcl_GetString(objv[1])) != 0)
            continue;
        RunCall call(2, objv + 1, interp);
        if (row.rule(call))
            return TCL_OK;
        refuse(interp, row.name, call);
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("no check of \"%s\"", Tcl_GetString(objv[1])));
    return TCL_ERROR;
}

// The check renamed or deleted (another command may come in its place):
// bytecode compiled with its gate is compiled again, without it.
void checkGone(ClientData data, Tcl_Interp* interp, const char*, const char*, int)
{
    static_cast<Guard*>(data)->checkIntact = false;
    reinterpret_cast<Interp*>(interp)->compileEpoch++;
}

bool checkIntact(Tcl_Interp* interp)
{
    const Guard* guard = guardOf(interp);
    return guard && guard->checkIntact;
}

void deleteGuard(ClientData data, Tcl_Interp*)
{
    delete static_cast<Guard*>(data);
}

} // namespace

void guardInterp(Tcl_Interp* interp, TclFileReader reader)
{
    if (guardOf(interp))
        return;
    std::call_once(typesFound, findTypes, interp);
    startHooks();
    auto* guard = new Guard{std::move(reader), {}};
    Tcl_SetAssocData(interp, guardKey, deleteGuard, guard);
    Tcl_HashTable* hidden = reinterpret_cast<Interp*>(interp)->hiddenCmdTablePtr;
    for (const Row& row : rows) {
        if (Tcl_Command token = Tcl_FindCommand(interp, row.command, nullptr, TCL_GLOBAL_ONLY))
            wrap(reinterpret_cast<Command*>(token), &row, guard);
        // A hidden command (a safe interpreter's `source`) is still invoked
        // by `interp invokehidden`; hidden commands are global.
        const char* tail = row.command + 2;
        if (hidden && !std::strchr(tail, ':'))
            if (Tcl_HashEntry* entry = Tcl_FindHashEntry(hidden, tail))
                wrap(static_cast<Command*>(Tcl_GetHashValue(entry)), &row, guard);
    }
    guardObjectEval(interp);
    if (Tcl_CreateObjCommand(interp, checkName, checkValue, nullptr, nullptr)
        && Tcl_TraceCommand(interp, checkName, TCL_TRACE_RENAME | TCL_TRACE_DELETE, checkGone, guard) == TCL_OK)
        guard->checkIntact = true;
    // Tcl's unsupported commands assemble, disassemble and time bytecode
    // that no command of the guard's looks at (an assembled `evalStk`
    // evaluates any value); the programs need none of them.
    if (Tcl_Namespace* unsupported = Tcl_FindNamespace(interp, "::tcl::unsupported", nullptr, 0))
        Tcl_DeleteNamespace(unsupported);
    // Bytecode compiled before holds the commands' unguarded forms.
    reinterpret_cast<Interp*>(interp)->compileEpoch++;
}

bool isGuarded(Tcl_Interp* interp)
{
    return guardOf(interp) != nullptr;
}

bool isGuardedCommand(const Tcl_CmdInfo& info)
{
    return info.objProc == guardedObjProc;
}

int evalScript(Tcl_Interp* interp, const char* script, std::size_t size, int flags)
{
    if (size > std::size_t(INT_MAX)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("max size for a Tcl value exceeded", -1));
        return TCL_ERROR;
    }
    if (const int deep = tclTooDeepLine(script, size))
        return refuseTooDeep(interp, deep, nullptr, "command");
    return Tcl_EvalEx(interp, script, int(size), flags);
}

} // namespace tcltext
