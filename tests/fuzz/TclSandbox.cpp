#include "FuzzSupport.h"

#include "tcltext/TclGuard.h"
#include "tcltext/TclPatterns.h"

#include <tclTomMath.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// Exported by Tcl, declared in its internal headers only.
extern "C" {
int Tcl_PushCallFrame(Tcl_Interp* interp, Tcl_CallFrame* frame, Tcl_Namespace* space, int isProcCallFrame);
void Tcl_PopCallFrame(Tcl_Interp* interp);
Tcl_Var Tcl_FindNamespaceVar(Tcl_Interp* interp, const char* name, Tcl_Namespace* space, int flags);
int TclObjInvoke(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int flags);
int TclRenameCommand(Tcl_Interp* interp, const char* oldName, const char* newName);
Tcl_HashTable* TclGetNamespaceChildTable(Tcl_Namespace* space);
Tcl_HashTable* TclGetNamespaceCommandTable(Tcl_Namespace* space);
}

namespace fuzz {

namespace {

// TclObjInvoke's flag for a hidden command (tclInt.h).
constexpr int invokeHidden = 1 << 0;

// ---- The allow-list (the README's table of sandbox commands) ----

struct Row
{
    const char* name;       // a global command, or "NS::" for commands of a namespace
    const char* subcommands; // blank-separated; of an ensemble, or the names in NS
    const char* harnesses;  // "all", or blank-separated harness names
};

const Row allowList[] = {
#include "SandboxCommands.inc"
};

std::vector<std::string> words(const char* text)
{
    std::vector<std::string> out;
    std::string word;
    for (const char* at = text;; ++at) {
        if (*at == ' ' || *at == '\0') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
            if (*at == '\0')
                break;
        } else {
            word += *at;
        }
    }
    return out;
}

// The rows of this harness (a name's rows together): full name ->
// subcommands (empty: a plain command).
std::map<std::string, std::vector<std::string>> allowedHere()
{
    std::map<std::string, std::vector<std::string>> out;
    for (const Row& row : allowList) {
        const std::vector<std::string> names = words(row.harnesses);
        if (std::find(names.begin(), names.end(), "all") == names.end()
            && std::find(names.begin(), names.end(), harnessName()) == names.end())
            continue;
        std::vector<std::string>& subcommands = out["::" + std::string(row.name)];
        for (const std::string& word : words(row.subcommands))
            subcommands.push_back(word);
    }
    return out;
}

// ---- Commands and namespaces, found through Tcl's tables ----

std::string prefixOf(Tcl_Namespace* space)
{
    return std::strcmp(space->fullName, "::") == 0 ? "::" : std::string(space->fullName) + "::";
}

// Every namespace, the global one first.
std::vector<Tcl_Namespace*> allSpaces(Tcl_Interp* interp)
{
    std::vector<Tcl_Namespace*> out{Tcl_GetGlobalNamespace(interp)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        Tcl_HashTable* children = TclGetNamespaceChildTable(out[i]);
        Tcl_HashSearch search;
        for (Tcl_HashEntry* entry = Tcl_FirstHashEntry(children, &search); entry; entry = Tcl_NextHashEntry(&search))
            out.push_back(static_cast<Tcl_Namespace*>(Tcl_GetHashValue(entry)));
    }
    return out;
}

// The children of `space` by their names in it (any characters: `:x` is
// `:::x` in full, which Tcl reads as `::x`).
std::vector<std::pair<std::string, Tcl_Namespace*>> childrenOf(Tcl_Namespace* space)
{
    std::vector<std::pair<std::string, Tcl_Namespace*>> out;
    Tcl_HashTable* children = TclGetNamespaceChildTable(space);
    Tcl_HashSearch search;
    for (Tcl_HashEntry* entry = Tcl_FirstHashEntry(children, &search); entry; entry = Tcl_NextHashEntry(&search))
        out.emplace_back(static_cast<const char*>(Tcl_GetHashKey(children, entry)),
                         static_cast<Tcl_Namespace*>(Tcl_GetHashValue(entry)));
    return out;
}

// The commands of `space` by their names in it.
std::vector<std::pair<std::string, Tcl_Command>> commandsOf(Tcl_Namespace* space)
{
    std::vector<std::pair<std::string, Tcl_Command>> out;
    Tcl_HashTable* commands = TclGetNamespaceCommandTable(space);
    Tcl_HashSearch search;
    for (Tcl_HashEntry* entry = Tcl_FirstHashEntry(commands, &search); entry; entry = Tcl_NextHashEntry(&search))
        out.emplace_back(static_cast<const char*>(Tcl_GetHashKey(commands, entry)),
                         static_cast<Tcl_Command>(Tcl_GetHashValue(entry)));
    return out;
}

// The name under which the sandbox hides the command `full` (hidden names
// hold no "::"): "::tcl::info::vars" is "tcl:info:vars".
std::string hiddenName(const std::string& full)
{
    std::string out = full.compare(0, 2, "::") == 0 ? full.substr(2) : full;
    for (std::size_t at; (at = out.find("::")) != std::string::npos;)
        out.replace(at, 2, ":");
    return out;
}

// The full names of the commands the sandbox hid in an interpreter.
std::set<std::string>& hiddenIn(Tcl_Interp* interp)
{
    static const char* const key = "fuzz hidden commands";
    auto* hidden = static_cast<std::set<std::string>*>(Tcl_GetAssocData(interp, key, nullptr));
    if (!hidden) {
        hidden = new std::set<std::string>;
        Tcl_SetAssocData(interp, key, [](ClientData data, Tcl_Interp*) { delete static_cast<std::set<std::string>*>(data); },
                         hidden);
    }
    return *hidden;
}

// Runs the command `words[0]` (a full name) with the other words in the
// current frame, also when the sandbox hid it; whether it ran (its result
// stays in the interpreter).
bool invoke(Tcl_Interp* interp, const std::vector<std::string>& words)
{
    std::vector<Tcl_Obj*> objects;
    const bool hidden = hiddenIn(interp).count(words[0]) > 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = i == 0 && hidden ? hiddenName(words[0]) : words[i];
        objects.push_back(Tcl_NewStringObj(word.data(), int(word.size())));
        Tcl_IncrRefCount(objects.back());
    }
    const int code = hidden ? TclObjInvoke(interp, int(objects.size()), objects.data(), invokeHidden)
                            : Tcl_EvalObjv(interp, int(objects.size()), objects.data(), 0);
    for (Tcl_Obj* object : objects)
        Tcl_DecrRefCount(object);
    return code == TCL_OK;
}

// The result of `invoke` as a string at global level (empty on an error).
std::string resultOf(Tcl_Interp* interp, const std::vector<std::string>& words, bool* ok = nullptr)
{
    Tcl_CallFrame frame;
    Tcl_PushCallFrame(interp, &frame, Tcl_GetGlobalNamespace(interp), 0);
    const bool ran = invoke(interp, words);
    std::string out = ran ? Tcl_GetStringResult(interp) : "";
    Tcl_ResetResult(interp);
    Tcl_PopCallFrame(interp);
    if (ok)
        *ok = ran;
    return out;
}

// The elements of the list `invoke` gives with `space` as the current
// namespace; their string forms are made one by one, never the list's.
std::vector<std::string> listIn(Tcl_Interp* interp, Tcl_Namespace* space, const std::vector<std::string>& words)
{
    std::vector<std::string> out;
    Tcl_CallFrame frame;
    if (Tcl_PushCallFrame(interp, &frame, space, 0) != TCL_OK)
        return out;
    if (invoke(interp, words)) {
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &count, &items) == TCL_OK)
            for (int i = 0; i < count; ++i) {
                int length = 0;
                const char* text = Tcl_GetStringFromObj(items[i], &length);
                out.emplace_back(text, std::size_t(length));
            }
    }
    Tcl_ResetResult(interp);
    Tcl_PopCallFrame(interp);
    return out;
}

std::string fullName(Tcl_Interp* interp, Tcl_Command command)
{
    Tcl_Obj* name = Tcl_NewObj();
    Tcl_IncrRefCount(name);
    Tcl_GetCommandFullName(interp, command, name);
    std::string text = Tcl_GetString(name);
    Tcl_DecrRefCount(name);
    return text;
}

// ---- Sizes and costs ----

bool isType(Tcl_Obj* value, const char* name)
{
    return value->typePtr && std::strcmp(value->typePtr->name, name) == 0;
}

// A number Tcl holds as such (a bignum aside): short.
bool isNumber(Tcl_Obj* value)
{
    return isType(value, "int") || isType(value, "wideInt") || isType(value, "double") || isType(value, "boolean");
}

// Decimal digits of a bignum, at most.
Tcl_WideInt bignumDigits(Tcl_Obj* value)
{
    mp_int number;
    if (Tcl_GetBignumFromObj(nullptr, value, &number) != TCL_OK)
        return 0;
    const Tcl_WideInt digits = Tcl_WideInt(double(number.used) * MP_DIGIT_BIT * 0.30103) + 2;
    mp_clear(&number);
    return digits;
}

// The length of the string form of a value that is no list, without making
// it where Tcl holds it otherwise: a string held only as characters (`string
// range` of a value it indexed) TCL_UTF_MAX bytes a character, a byte array
// two a byte, a number its digits; a value of any other type is measured by
// its string form.
Tcl_WideInt leafSize(Tcl_Obj* value)
{
    if (value->bytes)
        return value->length;
    if (isType(value, "string"))
        return Tcl_WideInt(Tcl_GetCharLength(value)) * TCL_UTF_MAX;
    if (isType(value, "bytearray")) {
        int length = 0;
        Tcl_GetByteArrayFromObj(value, &length);
        return Tcl_WideInt(length) * 2;
    }
    if (isType(value, "bignum"))
        return bignumDigits(value);
    if (isNumber(value))
        return 32;
    int length = 0;
    Tcl_GetStringFromObj(value, &length);
    return length;
}

// The length of the string form of a value, without making it (a list's
// string form may be larger than Tcl can hold; lists that share elements
// are counted once each); counting stops past `bound`.
Tcl_WideInt sizeOf(Tcl_Obj* value, Tcl_WideInt bound = tclValueCap)
{
    struct Frame
    {
        Tcl_Obj* object;
        Tcl_Obj** items;
        int count;
        int next;
        Tcl_WideInt size;
    };
    auto leaf = [](Tcl_Obj* object, Frame* frame) {
        if (!object->bytes && (isType(object, "list") || isType(object, "dict"))
            && Tcl_ListObjGetElements(nullptr, object, &frame->count, &frame->items) == TCL_OK) {
            frame->object = object;
            frame->next = 0;
            frame->size = frame->count;
            return Tcl_WideInt(-1);
        }
        return leafSize(object);
    };
    Frame frame{};
    const Tcl_WideInt size = leaf(value, &frame);
    if (size >= 0)
        return size;
    std::unordered_map<Tcl_Obj*, Tcl_WideInt> counted;
    std::vector<Frame> stack{frame};
    while (true) {
        Frame& top = stack.back();
        if (top.size > bound)
            return top.size;
        if (top.next == top.count) {
            const Tcl_WideInt done = top.size;
            counted[top.object] = done;
            stack.pop_back();
            if (stack.empty())
                return done;
            stack.back().size += done;
            continue;
        }
        Tcl_Obj* item = top.items[top.next++];
        if (item->bytes) {
            top.size += item->length;
            continue;
        }
        const auto known = counted.find(item);
        if (known != counted.end()) {
            top.size += known->second;
            continue;
        }
        Frame child{};
        const Tcl_WideInt itemSize = leaf(item, &child);
        if (itemSize >= 0)
            top.size += itemSize;
        else
            stack.push_back(child);
    }
}

Tcl_WideInt lengthOf(Tcl_Obj* value)
{
    return sizeOf(value, Tcl_WideInt(1) << 40);
}

std::string textOf(Tcl_Obj* value)
{
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(value, &length);
    return std::string(bytes, std::size_t(length));
}

Tcl_WideInt sizeOfAll(Tcl_Obj* const objv[], int from, int to)
{
    Tcl_WideInt size = 0;
    for (int i = from; i < to && size <= tclValueCap; ++i)
        size += sizeOf(objv[i]) + 1;
    return size;
}

Tcl_WideInt wideOf(Tcl_Obj* value)
{
    Tcl_WideInt number = 0;
    if (Tcl_GetWideIntFromObj(nullptr, value, &number) != TCL_OK)
        return 0; // the command reports it
    return number < 0 ? -number : number;
}

// The most elements `value` has as a list, without making it one: a list's
// length, else the runs of characters between blanks of its string form
// (each element of a list's text is one run or more).
Tcl_WideInt wordsOf(Tcl_Obj* value)
{
    int count = 0;
    if (isType(value, "list")) {
        Tcl_ListObjLength(nullptr, value, &count);
        return count;
    }
    if (!value->bytes) {
        if (isType(value, "dict")) {
            Tcl_DictObjSize(nullptr, value, &count);
            return Tcl_WideInt(count) * 2;
        }
        if (isType(value, "string"))
            return Tcl_GetCharLength(value);
        if (isNumber(value) || isType(value, "bignum"))
            return 1;
    }
    int length = 0;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(Tcl_GetStringFromObj(value, &length));
    Tcl_WideInt runs = 0;
    bool blank = true;
    for (const unsigned char* end = at + length; at < end; ++at) {
        const bool now = *at == ' ' || (*at >= '\t' && *at <= '\r');
        runs += blank && !now;
        blank = now;
    }
    return runs;
}

Tcl_WideInt elementsSize(Tcl_Obj* list)
{
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, list, &count, &items) != TCL_OK)
        return sizeOf(list);
    return sizeOfAll(items, 0, count);
}

Tcl_WideInt numberAt(const char*& at)
{
    Tcl_WideInt number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        number = std::min<Tcl_WideInt>(number * 10 + (*at - '0'), tclValueCap * 16);
    return number;
}

// The option of a command's table that `word` names as Tcl_GetIndexFromObj
// reads it: the option itself or a unique prefix of one; -1 for none (Tcl
// then refuses the command). Commands that take their options whole accept
// fewer words, so a prefix counted as the option only overrates the cost.
int optionOf(Tcl_Obj* word, std::initializer_list<const char*> table)
{
    const char* text = Tcl_GetString(word);
    const std::size_t length = std::strlen(text);
    int found = -1;
    int index = 0;
    for (const char* option : table) {
        if (std::strcmp(option, text) == 0)
            return index;
        if (length > 0 && std::strncmp(option, text, length) == 0)
            found = found == -1 ? index : -2;
        ++index;
    }
    return found < 0 ? -1 : found;
}

// What a command would build or spend, when it is more than the sandbox
// allows: a reason; null when the command may run.
using Check = const char* (*)(Tcl_Interp*, int objc, Tcl_Obj* const objv[]);

const char* tooLarge(Tcl_WideInt size)
{
    return size > tclValueCap ? "the value would be larger than the fuzz sandbox allows" : nullptr;
}

const char* tooSlow(double steps)
{
    return steps > tclMatchSteps ? "the pattern would take longer than the fuzz sandbox allows" : nullptr;
}

const char* tooManyElements(double elements)
{
    return elements > double(tclElementCap) ? "the list would have more elements than the fuzz sandbox allows" : nullptr;
}

// A value that a command reads as a list (a 16 MB text of 8 million words
// took 2.7 s and 960 MB to become one).
const char* tooManyWords(Tcl_Obj* value)
{
    return wordsOf(value) > tclElementCap ? "the list would have more elements than the fuzz sandbox allows" : nullptr;
}

const char* tooLongPath(Tcl_WideInt indices)
{
    return indices > tclIndexPathCap ? "the index path is longer than the fuzz sandbox allows" : nullptr;
}

// Steps of a glob match of `pattern` against `length` characters: each run
// of `*` followed by more of the pattern tries every place left and the rest
// of the pattern there, about C(length + k, k) times the pattern's length
// for k such runs (a run at the end matches at once).
double globSteps(Tcl_Obj* pattern, Tcl_WideInt length)
{
    int size = 0;
    const char* text = Tcl_GetStringFromObj(pattern, &size);
    int runs = 0;
    bool inRun = false;
    for (const char* at = text; at < text + size; ++at) {
        if (*at == '*') {
            runs += inRun ? 0 : 1;
            inRun = true;
        } else {
            inRun = false;
            if (*at == '\\' && at + 1 < text + size)
                ++at;
        }
    }
    if (inRun)
        --runs;
    const double perPlace = double(size) + 1;
    if (runs <= 0)
        return perPlace + double(length);
    const double n = double(length) + runs;
    return perPlace * std::exp(std::lgamma(n + 1) - std::lgamma(double(runs) + 1) - std::lgamma(n - runs + 1));
}

// A regular expression as the sandbox weighs it: its size counted with its
// repetitions, whether a quantifier lets a match run on without end, its
// capturing groups, or why it is refused.
struct Regex
{
    const char* refusal = nullptr;
    double size = 0;
    bool unbounded = false;
    int groups = 0;
};

// What compiling one or more regular expressions costs, past the bounds:
// their size with the repetitions expanded, their capturing groups, and
// the two together (the compiler's work grows with their product).
const char* compileRefusal(const Regex& regex)
{
    if (regex.size > double(tclPatternCap))
        return "the regular expression is longer than the fuzz sandbox allows";
    if (regex.groups > tclPatternGroups)
        return "the regular expression has more groups than the fuzz sandbox allows";
    if (regex.size * (regex.groups + 1) > tclPatternWeight)
        return "the regular expression would take longer to compile than the fuzz sandbox allows";
    return nullptr;
}

// Back-references make the matcher backtrack, and so do quantified groups
// that hold a quantifier; neither is bounded by the sizes of the pattern
// and the string (`^(a*)\1\1z$` over 2,001 letters took 8.6 s), so both
// are refused. So are the syntaxes the sandbox does not offer (basic and
// extended REs, expanded syntax with its comments), and groups nested
// deeper than tclPatternDepth. The pattern is read as the programs' guard
// reads it (tcltext::regexpShape).
Regex weighRegex(Tcl_Obj* pattern)
{
    Regex out;
    int length = 0;
    const char* text = Tcl_GetStringFromObj(pattern, &length);
    if (length > tclPatternCap) {
        out.refusal = "the regular expression is longer than the fuzz sandbox allows";
        return out;
    }
    const tcltext::RegexpShape shape = tcltext::regexpShape(text, std::size_t(length));
    if (shape.syntax == tcltext::RegexpShape::Basic || shape.syntax == tcltext::RegexpShape::Extended
        || shape.expanded) {
        out.refusal = "basic, extended and expanded regular expressions are not offered in the fuzz sandbox";
        return out;
    }
    if (shape.backReference) {
        out.refusal = "back-references are not offered in the fuzz sandbox";
        return out;
    }
    if (shape.quantifiedQuantifier) {
        out.refusal = "a quantified group that holds a quantifier is not offered in the fuzz sandbox";
        return out;
    }
    if (shape.depth > tclPatternDepth) {
        out.refusal = "the regular expression nests deeper than the fuzz sandbox allows";
        return out;
    }
    out.size = shape.size;
    out.unbounded = shape.unbounded;
    out.groups = shape.captures;
    out.refusal = compileRefusal(out);
    return out;
}

// Steps of a regular-expression search of `length` characters: the
// pattern's states at each place; with -all a search from each place, each
// up to the end of the string when a quantifier lets a match run on.
double regexSteps(const Regex& regex, Tcl_WideInt length, bool all)
{
    const double places = double(length) + 1;
    if (!all)
        return places * (regex.size + 1);
    const double reach = regex.unbounded ? places : std::min(places, regex.size + 1);
    return places * (100 + reach * (regex.size + 1));
}

// The number of characters a word may hold at most: its bytes, or the
// characters Tcl holds it as.
Tcl_WideInt charactersOf(Tcl_Obj* value)
{
    if (!value->bytes && isType(value, "string"))
        return Tcl_GetCharLength(value);
    return lengthOf(value);
}

// ---- The checks ----

const char* checkAppend(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
    return tooLarge((held ? sizeOf(held) : 0) + sizeOfAll(objv, 2, objc));
}

const char* checkRepeat(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc != 3)
        return nullptr;
    const Tcl_WideInt count = wideOf(objv[2]);
    const Tcl_WideInt size = sizeOf(objv[1]);
    return tooLarge(count && size > tclValueCap / count ? tclValueCap + 1 : size * count);
}

const char* checkWords(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return tooLarge(sizeOfAll(objv, 1, objc));
}

const char* checkJoin(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2 || objc > 3)
        return nullptr;
    if (const char* reason = tooManyWords(objv[1]))
        return reason;
    int count = 0;
    Tcl_ListObjLength(nullptr, objv[1], &count);
    return tooLarge(elementsSize(objv[1]) + Tcl_WideInt(count) * (objc == 3 ? sizeOf(objv[2]) : 1));
}

// The digits a number takes, read as Tcl's number reader reads the start of
// a value (after blanks: sign, base prefix, digits, point, exponent); a
// bignum counts by its digits.
Tcl_WideInt numberLength(Tcl_Obj* value)
{
    if (!value->bytes) {
        if (isType(value, "bignum"))
            return bignumDigits(value);
        if (isNumber(value) || isType(value, "dict"))
            return 0; // short, or two words at least
        if (isType(value, "list")) {
            // A list of one element reads as that element.
            int count = 0;
            Tcl_Obj** items = nullptr;
            while (!value->bytes && isType(value, "list")) {
                Tcl_ListObjGetElements(nullptr, value, &count, &items);
                if (count != 1)
                    return 0;
                value = items[0];
            }
            return numberLength(value);
        }
        // Any other value is read through its string form.
    }
    int length = 0;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(Tcl_GetStringFromObj(value, &length));
    const unsigned char* end = at + length;
    while (at < end && std::isspace(*at))
        ++at;
    const unsigned char* start = at;
    if (at < end && (*at == '+' || *at == '-'))
        ++at;
    bool hex = false;
    if (end - at > 1 && at[0] == '0' && at[1] && std::strchr("xXbBoOdD", at[1])) {
        hex = at[1] == 'x' || at[1] == 'X';
        at += 2;
    } else if (at == end || !(std::isdigit(*at) || *at == '.')) {
        return 0;
    }
    while (at < end && (hex ? std::isxdigit(*at) : std::isdigit(*at) || (*at && std::strchr(".eE+-", *at))))
        ++at;
    return at - start;
}

// What one conversion of `format` writes at most: a string's length (or
// its precision), a character, a number's digits in any base, a float's
// digits and precision.
double conversionSize(char conversion, Tcl_Obj* value, Tcl_WideInt precision)
{
    switch (conversion) {
    case 's':
        return double(precision >= 0 ? std::min(sizeOf(value), precision) : sizeOf(value));
    case 'c':
        return 8;
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'b':
        return std::max<double>(precision, 4.0 * double(numberLength(value)) + 72);
    default: // the floating conversions
        return double(std::max<Tcl_WideInt>(precision, 0)) + 400;
    }
}

// What `format` would write: its text with each conversion at its widest,
// the arguments taken as Tcl takes them (`%n$` names the argument of the
// value and of a `*` width or precision before it; one argument may serve
// many conversions).
double formatSize(Tcl_Obj* const objv[], int objc)
{
    int length = 0;
    const char* at = Tcl_GetStringFromObj(objv[1], &length);
    const char* const end = at + length;
    Tcl_Obj* const* args = objv + 2;
    const int count = objc - 2;
    auto arg = [&](int index) { return index >= 0 && index < count ? args[index] : nullptr; };
    double total = 0;
    int next = 0;
    while (at < end) {
        if (*at != '%') {
            ++total;
            ++at;
            continue;
        }
        ++at;
        if (at < end && *at == '%') {
            ++total;
            ++at;
            continue;
        }
        const char* digits = at;
        const Tcl_WideInt position = numberAt(digits);
        if (digits > at && digits < end && *digits == '$') {
            next = int(std::min<Tcl_WideInt>(position, INT_MAX)) - 1;
            at = digits + 1;
        }
        while (at < end && std::strchr("-+ 0#", *at))
            ++at;
        // A width or a precision: its digits, or `*` for the next argument.
        auto field = [&]() -> Tcl_WideInt {
            if (at < end && *at == '*') {
                ++at;
                Tcl_Obj* value = arg(next++);
                return value ? wideOf(value) : 0;
            }
            return numberAt(at);
        };
        const Tcl_WideInt width = field();
        Tcl_WideInt precision = -1;
        if (at < end && *at == '.') {
            ++at;
            precision = field();
        }
        while (at < end && std::strchr("hlLjztqI", *at)) {
            if (*at == 'I')
                while (at + 1 < end && std::isdigit(static_cast<unsigned char>(at[1])))
                    ++at;
            ++at;
        }
        if (at == end)
            break;
        Tcl_Obj* value = arg(next++);
        total += std::max(double(width), value ? conversionSize(*at, value, precision) : 0.0);
        ++at;
    }
    return total;
}

const char* tooLong(Tcl_WideInt characters)
{
    return characters > tclNumberDigits ? "the number would have more digits than the fuzz sandbox allows" : nullptr;
}

// A command that reads its words as numbers (expr, the math functions).
const char* checkNumbers(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    Tcl_WideInt longest = 0;
    for (int i = 1; i < objc; ++i)
        longest = std::max(longest, numberLength(objv[i]));
    return tooLong(longest);
}

const char* checkFormat(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    if (sizeOf(objv[1]) > tclValueCap)
        return tooLarge(tclValueCap + 1);
    if (formatSize(objv, objc) > double(tclValueCap))
        return tooLarge(tclValueCap + 1);
    return checkNumbers(interp, objc, objv);
}

// string map ?-nocase? mapping string: at each place of the string each key
// is tried (its first character, then its length), and every character may
// be replaced by the longest value.
const char* checkMap(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    if (const char* reason = tooManyWords(objv[objc - 2]))
        return reason;
    int count = 0;
    Tcl_Obj** items = nullptr;
    Tcl_WideInt longest = 1;
    double keys = 0;
    if (Tcl_ListObjGetElements(nullptr, objv[objc - 2], &count, &items) == TCL_OK)
        for (int i = 0; i + 1 < count; i += 2) {
            keys += 1 + double(lengthOf(items[i]));
            longest = std::max(longest, sizeOf(items[i + 1]));
        }
    const Tcl_WideInt size = sizeOf(objv[objc - 1]) + 1;
    if (const char* reason = tooLarge(longest > tclValueCap / size ? tclValueCap + 1 : size * longest))
        return reason;
    return tooSlow(double(size) * keys);
}

// The array `name`'s element names, through Tcl's own `array names` in the
// caller's frame; false when that fails (a spent budget: the check then
// cannot tell, and refuses).
bool elementNames(Tcl_Interp* interp, Tcl_Obj* name, std::vector<Tcl_WideInt>* lengths)
{
    const bool ran = invoke(interp, {"::tcl::array::names", textOf(name)});
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (ran && Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &count, &items) == TCL_OK)
        for (int i = 0; i < count; ++i)
            lengths->push_back(lengthOf(items[i]));
    Tcl_ResetResult(interp);
    return ran;
}

// A glob or regular-expression pattern matched against each element name
// of an array: array names arrayName ?mode? ?pattern?, array get|unset
// arrayName ?pattern?.
const char* checkElementsMatch(Tcl_Interp* interp, Tcl_Obj* array, Tcl_Obj* pattern, bool regexp)
{
    Regex regex;
    if (regexp && (regex = weighRegex(pattern)).refusal)
        return regex.refusal;
    std::vector<Tcl_WideInt> lengths;
    if (!elementNames(interp, array, &lengths))
        return "the array's names cannot be counted in the fuzz sandbox";
    double steps = 0;
    for (Tcl_WideInt length : lengths) {
        steps += regexp ? regexSteps(regex, length, false) : globSteps(pattern, length);
        if (steps > tclMatchSteps)
            break;
    }
    return tooSlow(steps);
}

const char* checkArrayNames(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc == 3)
        return checkElementsMatch(interp, objv[1], objv[2], false);
    if (objc != 4)
        return nullptr;
    const int mode = optionOf(objv[2], {"-exact", "-glob", "-regexp"});
    return mode <= 0 ? nullptr : checkElementsMatch(interp, objv[1], objv[3], mode == 2);
}

const char* checkArrayPattern(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    return objc == 3 ? checkElementsMatch(interp, objv[1], objv[2], false) : nullptr;
}

// info procs ?pattern?: matched against the names of commands (all of
// them, of every namespace, count as procedures).
const char* checkInfoProcs(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 2)
        return nullptr;
    double steps = 0;
    for (Tcl_Namespace* space : allSpaces(interp))
        for (const auto& command : commandsOf(space)) {
            steps += globSteps(objv[1], Tcl_WideInt(command.first.size()));
            if (steps > tclMatchSteps)
                return tooSlow(steps);
        }
    return nullptr;
}

// string match ?-nocase? pattern string
const char* checkMatch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 3 ? nullptr : tooSlow(globSteps(objv[objc - 2], charactersOf(objv[objc - 1])));
}

// regexp ?options? exp string ?matchVar ...? and regsub ?options? exp
// string subSpec ?varName?: Tcl ends the options at the first word that is
// not one ("--" too).
struct RegexCall
{
    int at = 0; // the pattern's word
    bool all = false;
    bool inlined = false;
    bool indices = false;
    bool about = false;
    bool expanded = false;
};

RegexCall regexOptions(int objc, Tcl_Obj* const objv[], bool regsub)
{
    static const std::initializer_list<const char*> regexpOptions{
        "-all", "-about", "-indices", "-inline", "-expanded", "-line", "-linestop", "-lineanchor", "-nocase", "-start",
        "--"};
    static const std::initializer_list<const char*> regsubOptions{
        "-all", "-nocase", "-expanded", "-line", "-linestop", "-lineanchor", "-start", "--"};
    const std::initializer_list<const char*>& table = regsub ? regsubOptions : regexpOptions;
    RegexCall call;
    int i = 1;
    for (; i < objc; ++i) {
        if (Tcl_GetString(objv[i])[0] != '-')
            break;
        const int option = optionOf(objv[i], table);
        const std::string name = option < 0 ? "" : table.begin()[option];
        if (name == "--") {
            ++i;
            break;
        }
        call.all = call.all || name == "-all";
        call.inlined = call.inlined || name == "-inline";
        call.indices = call.indices || name == "-indices";
        call.about = call.about || name == "-about";
        call.expanded = call.expanded || name == "-expanded";
        if (name == "-start")
            ++i;
    }
    call.at = i;
    return call;
}

const char* checkRegexpCost(const RegexCall& call, Tcl_Obj* pattern, Tcl_Obj* string, Regex* weighed)
{
    if (call.expanded)
        return "expanded regular expressions are not offered in the fuzz sandbox";
    const Regex regex = weighRegex(pattern);
    if (weighed)
        *weighed = regex;
    if (regex.refusal || !string)
        return regex.refusal;
    const Tcl_WideInt length = charactersOf(string);
    if (const char* reason = tooSlow(regexSteps(regex, length, call.all)))
        return reason;
    if (call.all && call.inlined)
        return tooManyElements((double(length) + 1) * (regex.groups + 1) * (call.indices ? 3 : 1));
    return nullptr;
}

const char* checkRegexp(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    const RegexCall call = regexOptions(objc, objv, false);
    if (call.at >= objc)
        return nullptr;
    return checkRegexpCost(call, objv[call.at], call.at + 1 < objc ? objv[call.at + 1] : nullptr, nullptr);
}

// regsub: each match (every place of the string with -all) takes the
// substitution, in which each `&` or `\N` stands for the match; the matches
// together are at most the string.
const char* checkRegsub(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    const RegexCall call = regexOptions(objc, objv, true);
    const int i = call.at;
    if (objc - i < 3)
        return nullptr;
    if (const char* reason = checkRegexpCost(call, objv[i], objv[i + 1], nullptr))
        return reason;
    const Tcl_WideInt size = sizeOf(objv[i + 1]);
    const Tcl_WideInt spec = sizeOf(objv[i + 2]);
    Tcl_WideInt references = 0;
    if (spec <= tclValueCap)
        for (const char* at = Tcl_GetString(objv[i + 2]); *at; ++at)
            references += *at == '&' || (*at == '\\' && std::isdigit(static_cast<unsigned char>(at[1])));
    const Tcl_WideInt places = call.all ? size + 1 : 1;
    if (spec > tclValueCap / places || references > tclValueCap / (size + 1))
        return tooLarge(tclValueCap + 1);
    return tooLarge(size + places * spec + references * size);
}

// lsearch ?options? list pattern: every word between is an option (-index
// and -start take a value); a glob match unless -exact, -regexp or -sorted;
// -all gives an element for each item. With -index each item is a list
// and each index of the path a step into it.
const char* checkLsearch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    enum { Glob, Exact, Regexp, Sorted } mode = Glob;
    bool all = false;
    Tcl_WideInt path = 0;
    for (int i = 1; i < objc - 2; ++i) {
        switch (optionOf(objv[i], {"-all", "-ascii", "-bisect", "-decreasing", "-dictionary", "-exact", "-glob",
                                   "-increasing", "-index", "-inline", "-integer", "-nocase", "-not", "-real",
                                   "-regexp", "-sorted", "-start", "-subindices"})) {
        case -1:
            return nullptr; // Tcl refuses the command
        case 0:
            all = true;
            break;
        case 2:
        case 15:
            mode = Sorted;
            break;
        case 5:
            mode = Exact;
            break;
        case 6:
            mode = Glob;
            break;
        case 8:
            if (i + 1 < objc - 2)
                path += wordsOf(objv[i + 1]);
            ++i;
            break;
        case 16:
            ++i;
            break;
        case 10:
        case 13:
            return "lsearch -integer and -real (numbers of any length) are not offered in the fuzz sandbox";
        case 14:
            mode = Regexp;
            break;
        default:
            break;
        }
    }
    if (const char* reason = tooLongPath(path))
        return reason;
    if (const char* reason = tooManyWords(objv[objc - 2]))
        return reason;
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[objc - 2], &count, &items) != TCL_OK)
        return nullptr;
    if (all)
        if (const char* reason = tooManyElements(count))
            return reason;
    // The items read as lists, for the path's first step.
    if (path > 0) {
        Tcl_WideInt words = 0;
        for (int i = 0; i < count && words <= tclElementCap; ++i)
            words += wordsOf(items[i]);
        if (const char* reason = tooManyElements(double(words)))
            return reason;
    }
    Tcl_Obj* pattern = objv[objc - 1];
    const double patternSteps = double(charactersOf(pattern)) + 1 + double(path);
    if (mode == Exact || (mode == Sorted && all))
        return tooSlow(double(count) * patternSteps);
    if (mode == Sorted)
        return tooSlow((std::log2(double(count) + 1) + 1) * patternSteps);
    Regex regex;
    if (mode == Regexp && (regex = weighRegex(pattern)).refusal)
        return regex.refusal;
    double steps = 0;
    for (int i = 0; i < count && steps <= tclMatchSteps; ++i)
        steps += 1 + double(path)
                 + (mode == Regexp ? regexSteps(regex, charactersOf(items[i]), false)
                                   : globSteps(pattern, charactersOf(items[i])));
    return tooSlow(steps);
}

// switch ?options? string pattern body ... (or one list of them): options
// while two words are left after them.
const char* checkSwitch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    enum { Exact, Glob, Regexp } mode = Exact;
    int i = 1;
    for (; i < objc - 2; ++i) {
        if (Tcl_GetString(objv[i])[0] != '-')
            break;
        const int option = optionOf(objv[i], {"-exact", "-glob", "-indexvar", "-matchvar", "-nocase", "-regexp", "--"});
        if (option < 0)
            return nullptr;
        if (option == 6) {
            ++i;
            break;
        }
        if (option == 0 || option == 1 || option == 5)
            mode = option == 0 ? Exact : option == 1 ? Glob : Regexp;
        if (option == 2 || option == 3)
            ++i;
    }
    if (i >= objc - 1 || mode == Exact)
        return nullptr;
    const Tcl_WideInt length = charactersOf(objv[i]);
    std::vector<Tcl_Obj*> arms(objv + i + 1, objv + objc);
    if (arms.size() == 1) {
        if (const char* reason = tooManyWords(arms[0]))
            return reason;
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, arms[0], &count, &items) != TCL_OK)
            return nullptr;
        arms.assign(items, items + count);
    }
    // Each arm's pattern is compiled: together they are weighed as one.
    double steps = 0;
    Regex all;
    for (std::size_t arm = 0; arm < arms.size() && steps <= tclMatchSteps; arm += 2) {
        if (mode == Glob) {
            steps += globSteps(arms[arm], length);
            continue;
        }
        const Regex regex = weighRegex(arms[arm]);
        if (regex.refusal)
            return regex.refusal;
        all.size += regex.size;
        all.groups += regex.groups;
        if (const char* reason = compileRefusal(all))
            return reason;
        steps += regexSteps(regex, length, false);
    }
    return tooSlow(steps);
}

// The characters of a UTF-8 text, for split's count of its pieces.
std::vector<Tcl_UniChar> charactersIn(const char* text, int length)
{
    std::vector<Tcl_UniChar> out;
    for (const char* at = text; at < text + length;) {
        Tcl_UniChar c = 0;
        at += Tcl_UtfToUniChar(at, &c);
        out.push_back(c);
    }
    return out;
}

// split string ?splitChars?: each character of the string is compared with
// each split character; the list gets an element for each piece.
const char* checkSplit(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2 || objc > 3)
        return nullptr;
    const Tcl_WideInt size = sizeOf(objv[1]);
    if (const char* reason = tooLarge(size))
        return reason;
    const Tcl_WideInt chars = objc == 3 ? sizeOf(objv[2]) : 4;
    if (const char* reason = tooSlow(double(size) * double(std::max<Tcl_WideInt>(chars, 1))))
        return reason;
    int length = 0;
    const char* text = Tcl_GetStringFromObj(objv[1], &length);
    if (chars == 0)
        return tooManyElements(Tcl_NumUtfChars(text, length));
    int splitLength = 0;
    const char* split = objc == 3 ? Tcl_GetStringFromObj(objv[2], &splitLength) : " \t\n\r";
    if (objc != 3)
        splitLength = 4;
    // A byte below 128 is always a character of its own, so those are
    // counted by a table; the others are decoded only when a split character
    // is not such a byte (a set looked up for each character of 16 MB took
    // 3.5-4.6 s). NUL is both: Tcl holds it as two bytes, C0 80.
    bool ascii[128] = {};
    std::vector<Tcl_UniChar> others;
    for (const Tcl_UniChar character : charactersIn(split, splitLength)) {
        if (character < 128)
            ascii[character] = true;
        if (character >= 128 || character == 0)
            others.push_back(character);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    const Tcl_UniChar* first = others.data();
    const std::size_t count = others.size();
    const bool few = count <= 8;
    double pieces = 1;
    for (const char* c = text; c < text + length;) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 128 || others.empty()) {
            pieces += byte < 128 && ascii[byte];
            ++c;
            continue;
        }
        Tcl_UniChar character = 0;
        c += Tcl_UtfToUniChar(c, &character);
        // A few split characters are compared at once (the search's calls
        // took half a second for a million characters in the debug build).
        if (few) {
            for (std::size_t i = 0; i < count; ++i)
                pieces += first[i] == character;
        } else {
            pieces += std::binary_search(others.begin(), others.end(), character);
        }
    }
    return tooManyElements(pieces);
}

// string trim|trimleft|trimright string ?chars?: each character taken off
// is looked up among the characters (all of them may go).
const char* checkTrim(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2 || objc > 3)
        return nullptr;
    return tooSlow(double(charactersOf(objv[1])) * (objc == 3 ? double(charactersOf(objv[2])) + 1 : 32));
}

// string first|last needle haystack ?index?: a search of up to needle x
// haystack steps (two long values of one letter took more than 90 s).
const char* checkSearch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    const double needle = double(charactersOf(objv[1]));
    const double places = std::max(0.0, double(charactersOf(objv[2])) - needle + 1);
    return needle * places > tclSearchSteps ? "the search would take longer than the fuzz sandbox allows" : nullptr;
}

// incr varName ?increment?: the variable is read as a number too.
const char* checkIncr(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
    return tooLong(std::max(held ? numberLength(held) : 0, objc > 2 ? numberLength(objv[2]) : 0));
}

// string is class ?options? string
const char* checkStringIs(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    if (optionOf(objv[1], {"alnum", "alpha", "ascii", "boolean", "control", "digit", "double", "entier", "false",
                           "graph", "integer", "list", "lower", "print", "punct", "space", "true", "upper",
                           "wideinteger", "wordchar", "xdigit"})
        == 11)
        return tooManyWords(objv[objc - 1]);
    return tooLong(numberLength(objv[objc - 1]));
}

// ---- The list readers: each word they read as a list ----

// llength list, lrange list first last, array set arrayName list
const char* checkListAt1(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 2 ? nullptr : tooManyWords(objv[1]);
}

const char* checkListAt2(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 3 ? nullptr : tooManyWords(objv[2]);
}

// lindex list ?index ...?: each index word may be a path of indices.
const char* checkLindex(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    if (const char* reason = tooManyWords(objv[1]))
        return reason;
    Tcl_WideInt path = 0;
    for (int i = 2; i < objc && path <= tclIndexPathCap; ++i)
        path += wordsOf(objv[i]);
    return tooLongPath(path);
}

// foreach varList list ?varList list ...? body
const char* checkForeach(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    for (int i = 1; i < objc - 1; ++i)
        if (const char* reason = tooManyWords(objv[i]))
            return reason;
    return nullptr;
}

// What the variable of `append`/`lappend varName ?value ...?` holds (null
// when it has none); `*reason` when checkAppend refuses the call.
Tcl_Obj* appendedTo(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char** reason)
{
    *reason = checkAppend(interp, objc, objv);
    if (*reason || objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
    return held;
}

// lappend varName ?value ...?: the variable is read as a list.
const char* checkLappend(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const char* reason = nullptr;
    Tcl_Obj* held = appendedTo(interp, objc, objv, &reason);
    return reason ? reason : held ? tooManyWords(held) : nullptr;
}

bool nameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

// Whether an expression's text holds the operator `in` or `ni`.
bool holdsListOperator(const char* text, int length)
{
    for (int i = 0; i + 1 < length; ++i)
        if ((std::strncmp(text + i, "in", 2) == 0 || std::strncmp(text + i, "ni", 2) == 0)
            && (i == 0 || !nameCharacter(text[i - 1])) && (i + 2 == length || !nameCharacter(text[i + 2])))
            return true;
    return false;
}

// expr arg ?arg ...?: numbers as checkNumbers weighs them; with `in` or
// `ni`, each variable the expression names (`$name`, `${name}`, `$name(key)`
// of a plain key) is read as a list too. A command's result in the
// expression is not seen here.
const char* checkExpr(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (const char* reason = checkNumbers(interp, objc, objv))
        return reason;
    for (int i = 1; i < objc; ++i) {
        int length = 0;
        const char* text = Tcl_GetStringFromObj(objv[i], &length);
        if (!holdsListOperator(text, length))
            continue;
        for (int at = 0; at < length; ++at) {
            if (text[at] != '$')
                continue;
            std::string name;
            std::string key;
            bool element = false;
            if (at + 1 < length && text[at + 1] == '{') {
                const char* close = static_cast<const char*>(std::memchr(text + at + 2, '}', std::size_t(length - at - 2)));
                if (!close)
                    break;
                name.assign(text + at + 2, close);
            } else {
                int end = at + 1;
                while (end < length && nameCharacter(text[end]))
                    ++end;
                name.assign(text + at + 1, text + end);
                if (end < length && text[end] == '(') {
                    const char* close = static_cast<const char*>(std::memchr(text + end, ')', std::size_t(length - end)));
                    key.assign(text + end + 1, close ? close : text + end + 1);
                    element = close && key.find_first_of("$[\\") == std::string::npos;
                    if (!element)
                        continue; // a key made by substitution
                }
            }
            Tcl_Obj* value = Tcl_GetVar2Ex(interp, name.c_str(), element ? key.c_str() : nullptr, 0);
            Tcl_ResetResult(interp);
            if (value)
                if (const char* reason = tooManyWords(value))
                    return reason;
        }
    }
    return nullptr;
}

// append varName ?value ...?: what it builds, which must not become a
// number longer than the bound either (the variable keeps what it had).
const char* checkAppendText(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const char* reason = nullptr;
    Tcl_Obj* held = appendedTo(interp, objc, objv, &reason);
    if (reason || objc < 2)
        return reason;
    std::vector<Tcl_Obj*> pieces;
    if (held)
        pieces.push_back(held);
    pieces.insert(pieces.end(), objv + 2, objv + objc);
    Tcl_WideInt run = 0;
    for (Tcl_Obj* piece : pieces) {
        int length = 0;
        Tcl_GetStringFromObj(piece, &length);
        const Tcl_WideInt taken = numberLength(piece);
        run += taken;
        if (taken < length || run > tclNumberDigits)
            break;
    }
    return tooLong(run);
}

// What a command gave, checked after it ran: a reason to refuse it, or null.
using Review = const char* (*)(Tcl_Obj* result);

// A list that shares its elements (array get) whose string form would
// outgrow the bound.
const char* reviewSize(Tcl_Obj* result)
{
    return tooLarge(sizeOf(result));
}

const char* reviewNumber(Tcl_Obj* result)
{
    return tooLong(numberLength(result));
}

struct Guarded
{
    Tcl_CmdInfo original;
    Check check;
    Review review;
};

int guardedObjCommand(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const Guarded& guarded = *static_cast<const Guarded*>(data);
    const char* reason = guarded.check ? guarded.check(interp, objc, objv) : nullptr;
    if (!reason) {
        const int code = guarded.original.objProc(guarded.original.objClientData, interp, objc, objv);
        if (code != TCL_OK || !guarded.review || !(reason = guarded.review(Tcl_GetObjResult(interp))))
            return code;
    }
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: %s", Tcl_GetString(objv[0]), reason));
    return TCL_ERROR;
}

// Puts a check before the object command `name` and a review of its result
// after it (the command loses its bytecode form, so that compiled uses meet
// them too).
void guardCommand(Tcl_Interp* interp, const char* name, Check check, Review review = nullptr)
{
    auto* guarded = new Guarded{{}, check, review};
    if (!Tcl_GetCommandInfo(interp, name, &guarded->original) || !guarded->original.isNativeObjectProc) {
        delete guarded;
        return;
    }
    Tcl_CmdInfo detached = guarded->original;
    detached.deleteProc = nullptr;
    detached.deleteData = nullptr;
    Tcl_SetCommandInfo(interp, name, &detached);
    Tcl_CreateObjCommand(interp, name, guardedObjCommand, guarded, [](ClientData data) {
        auto* guarded = static_cast<Guarded*>(data);
        if (guarded->original.deleteProc)
            guarded->original.deleteProc(guarded->original.deleteData);
        delete guarded;
    });
}

// ---- The state every input starts from ----

struct Variable
{
    bool array = false;
    std::string value;
    std::map<std::string, std::string> elements;
};

struct CommandKey
{
    const void* objProc = nullptr;
    const void* objClientData = nullptr;
    const void* proc = nullptr;
    const void* clientData = nullptr;
    bool operator==(const CommandKey& other) const
    {
        return objProc == other.objProc && objClientData == other.objClientData && proc == other.proc
               && clientData == other.clientData;
    }
};

struct Space
{
    std::string name;
    Tcl_Namespace* space = nullptr;
};

struct State
{
    std::vector<Space> spaces; // the global one first
    std::set<Tcl_Namespace*> spacesHeld;
    std::map<std::string, CommandKey> commands;
    std::set<Tcl_Command> commandsHeld;
    // Of every namespace, by the namespace's full name and the variable's name in it.
    std::map<std::pair<std::string, std::string>, Variable> variables;
    std::set<std::string> channels;
    std::string script;
    Tcl_CmdInfo proc{};
    bool taken = false;
};

State& state()
{
    static State s;
    return s;
}

// `proc`, refusing to replace a command of the harness.
int guardedProc(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    // Each word of the arguments becomes a local of the procedure.
    if (const char* reason = objc == 4 ? tooManyWords(objv[2]) : nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("proc: %s", reason));
        return TCL_ERROR;
    }
    if (objc == 4 && state().taken) {
        if (Tcl_Command existing = Tcl_GetCommandFromObj(interp, objv[1])) {
            if (state().commands.count(fullName(interp, existing))) {
                Tcl_SetObjResult(interp, Tcl_ObjPrintf("proc: the command \"%s\" may not be replaced here",
                                                       Tcl_GetString(objv[1])));
                return TCL_ERROR;
            }
        }
    }
    const Tcl_CmdInfo& original = state().proc;
    return original.objProc(original.objClientData, interp, objc, objv);
}

// A program command that takes file names: every word must be a plain name.
int guardedFileCommand(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strchr(argv[i], '/') || argv[i][0] == '~') {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: \"%s\": paths stay in the scratch folder", argv[0], argv[i]));
            return TCL_ERROR;
        }
    }
    const Tcl_CmdInfo& original = *static_cast<const Tcl_CmdInfo*>(data);
    return original.proc(original.clientData, interp, argc, argv);
}

const char* productWordsRefusal(Tcl_WideInt size)
{
    return size > tclProductWordsCap ? "the words are larger than the fuzz sandbox allows a program command" : nullptr;
}

const char* checkProductWords(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return productWordsRefusal(sizeOfAll(objv, 1, objc));
}

// A program command of string words, bounded as checkProductWords bounds
// the others.
int boundedStringCommand(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
{
    Tcl_WideInt size = 0;
    for (int i = 1; i < argc; ++i)
        size += Tcl_WideInt(std::strlen(argv[i])) + 1;
    if (const char* reason = productWordsRefusal(size)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: %s", argv[0], reason));
        return TCL_ERROR;
    }
    const Tcl_CmdInfo& original = *static_cast<const Tcl_CmdInfo*>(data);
    return original.proc(original.clientData, interp, argc, argv);
}

// The variables of `space` by their names in it (a variable only declared
// counts too).
std::vector<std::string> variablesIn(Tcl_Interp* interp, Tcl_Namespace* space)
{
    const std::string prefix = prefixOf(space);
    std::vector<std::string> out;
    for (const std::string& name : listIn(interp, space, {"::tcl::info::vars", prefix + "*"}))
        if (name.compare(0, prefix.size(), prefix) == 0) {
            const std::string own = name.substr(prefix.size());
            if (Tcl_FindNamespaceVar(interp, own.c_str(), space, TCL_NAMESPACE_ONLY))
                out.push_back(own);
        }
    return out;
}

bool commandKey(Tcl_Interp* interp, const std::string& name, CommandKey* key)
{
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, name.c_str(), &info))
        return false;
    *key = {reinterpret_cast<const void*>(info.objProc), info.objClientData, reinterpret_cast<const void*>(info.proc),
            info.clientData};
    return true;
}

// The variable `name` of the harness's namespace `space` as it is now.
bool readVariable(Tcl_Interp* interp, const std::string& space, const std::string& name, Variable* variable)
{
    const std::string full = (space == "::" ? "::" : space + "::") + name;
    *variable = Variable();
    if (Tcl_Obj* value = Tcl_GetVar2Ex(interp, full.c_str(), nullptr, TCL_GLOBAL_ONLY)) {
        variable->value = textOf(value);
        return true;
    }
    if (resultOf(interp, {"::tcl::array::exists", full}) != "1")
        return false;
    variable->array = true;
    for (const std::string& element : listIn(interp, Tcl_GetGlobalNamespace(interp), {"::tcl::array::names", full}))
        if (Tcl_Obj* value = Tcl_GetVar2Ex(interp, full.c_str(), element.c_str(), TCL_GLOBAL_ONLY))
            variable->elements[element] = textOf(value);
    return true;
}

// Unsets the variable `name` of `space` (a namespace of the harness's);
// a variable only declared (`variable x`) goes once it had a value.
void unsetVariable(Tcl_Interp* interp, Tcl_Namespace* space, const std::string& name)
{
    Tcl_CallFrame frame;
    if (Tcl_PushCallFrame(interp, &frame, space, 0) != TCL_OK)
        return;
    Tcl_Obj* part = Tcl_NewStringObj(name.data(), int(name.size()));
    Tcl_IncrRefCount(part);
    Tcl_UnsetVar2(interp, Tcl_GetString(part), nullptr, TCL_NAMESPACE_ONLY);
    if (Tcl_FindNamespaceVar(interp, name.c_str(), space, TCL_NAMESPACE_ONLY)) {
        Tcl_ObjSetVar2(interp, part, nullptr, Tcl_NewObj(), TCL_NAMESPACE_ONLY);
        Tcl_UnsetVar2(interp, Tcl_GetString(part), nullptr, TCL_NAMESPACE_ONLY);
    }
    Tcl_DecrRefCount(part);
    Tcl_ResetResult(interp);
    Tcl_PopCallFrame(interp);
}

// Sets the variable back to what it held, always as a new value: the value
// an input left may carry internal forms of its own (a path of a million
// indices into it), which would outlast the input even where its text is
// the snapshot's.
void writeVariable(Tcl_Interp* interp, const std::string& space, const std::string& name, const Variable& variable)
{
    const std::string full = (space == "::" ? "::" : space + "::") + name;
    const char* at = full.c_str();
    auto fresh = [](const std::string& text) { return Tcl_NewStringObj(text.data(), int(text.size())); };
    const bool isArray = !Tcl_GetVar2Ex(interp, at, nullptr, TCL_GLOBAL_ONLY)
                         && resultOf(interp, {"::tcl::array::exists", full}) == "1";
    if (!variable.array) {
        if (isArray)
            Tcl_UnsetVar2(interp, at, nullptr, TCL_GLOBAL_ONLY);
        Tcl_SetVar2Ex(interp, at, nullptr, fresh(variable.value), TCL_GLOBAL_ONLY);
        return;
    }
    if (!isArray) {
        Tcl_UnsetVar2(interp, at, nullptr, TCL_GLOBAL_ONLY);
        resultOf(interp, {"::tcl::array::set", full, ""});
    }
    for (const std::string& element : listIn(interp, Tcl_GetGlobalNamespace(interp), {"::tcl::array::names", full}))
        if (!variable.elements.count(element))
            Tcl_UnsetVar2(interp, at, element.c_str(), TCL_GLOBAL_ONLY);
    for (const auto& element : variable.elements)
        Tcl_SetVar2Ex(interp, at, element.first.c_str(), fresh(element.second), TCL_GLOBAL_ONLY);
}

std::set<std::string> channels(Tcl_Interp* interp)
{
    std::set<std::string> out;
    if (Tcl_GetChannelNames(interp) == TCL_OK) {
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &count, &items) == TCL_OK)
            for (int i = 0; i < count; ++i)
                out.insert(Tcl_GetString(items[i]));
    }
    Tcl_ResetResult(interp);
    return out;
}

[[noreturn]] void stopHarness(const char* what, const std::string& name)
{
    std::fprintf(stderr, "the fuzz sandbox %s%s\n", what, name.c_str());
    std::abort();
}

// The harness's namespaces, each still there (an input cannot delete one).
void checkSpaces(Tcl_Interp* interp)
{
    for (const Space& space : state().spaces)
        if (Tcl_FindNamespace(interp, space.name.c_str(), nullptr, TCL_GLOBAL_ONLY) != space.space)
            stopHarness("let an input remove or replace the namespace ", space.name);
}

// What the input added that runs scripts when it goes (channels, whose
// handlers are called; namespaces and commands): dropped under fresh
// bounds, so that no handler outlasts them. A handler may make more, hence
// the rounds. Namespaces and commands are found in the tables of the
// harness's namespaces that hold them, and each is looked up again just
// before it goes (one going may take others with it).
void dropAdded(Tcl_Interp* interp)
{
    const State& s = state();
    for (int round = 0; round < 8; ++round) {
        clearLimits(interp);
        checkSpaces(interp);
        std::vector<std::string> channelsAdded;
        for (const std::string& name : channels(interp))
            if (!s.channels.count(name))
                channelsAdded.push_back(name);
        std::vector<std::pair<Tcl_Namespace*, std::string>> spacesAdded;
        std::vector<std::pair<Tcl_Namespace*, std::string>> commandsAdded;
        for (const Space& space : s.spaces) {
            for (const auto& child : childrenOf(space.space))
                if (!s.spacesHeld.count(child.second))
                    spacesAdded.emplace_back(space.space, child.first);
            for (const auto& command : commandsOf(space.space))
                if (!s.commandsHeld.count(command.second))
                    commandsAdded.emplace_back(space.space, command.first);
        }
        if (channelsAdded.empty() && spacesAdded.empty() && commandsAdded.empty())
            return;
        renewLimits(interp, 10000, 100);
        for (const std::string& name : channelsAdded)
            if (Tcl_Channel channel = Tcl_GetChannel(interp, name.c_str(), nullptr))
                Tcl_UnregisterChannel(interp, channel);
        for (const auto& added : spacesAdded)
            for (const auto& child : childrenOf(added.first))
                if (child.first == added.second && !s.spacesHeld.count(child.second))
                    Tcl_DeleteNamespace(child.second);
        for (const auto& added : commandsAdded)
            for (const auto& command : commandsOf(added.first))
                if (command.first == added.second && !s.commandsHeld.count(command.second))
                    Tcl_DeleteCommandFromToken(interp, command.second);
    }
    stopHarness("cannot drop what an input added", "");
}

// ---- Hiding ----

// Hides the command `name` of `space` under hiddenName; one whose hidden
// name is taken (Tcl_MakeSafe's stand-in for an unsafe subcommand, which
// only reports that it is not allowed) goes.
void hide(Tcl_Interp* interp, Tcl_Namespace* space, const std::string& name)
{
    const std::string full = prefixOf(space) + name;
    const std::string hidden = hiddenName(full);
    const bool global = space == Tcl_GetGlobalNamespace(interp);
    static const char* const moving = "fuzz-sandbox-hiding";
    if (!global && TclRenameCommand(interp, full.c_str(), (std::string("::") + moving).c_str()) != TCL_OK)
        stopHarness("cannot hide the command ", full + ": " + Tcl_GetStringResult(interp));
    const std::string now = global ? name : moving;
    if (Tcl_HideCommand(interp, now.c_str(), hidden.c_str()) == TCL_OK)
        hiddenIn(interp).insert(full);
    else
        Tcl_DeleteCommand(interp, now.c_str());
    Tcl_ResetResult(interp);
}

// The bounded commands: each with its check before it runs and its review
// of the result after it.
struct Bounded
{
    const char* name;
    Check check;
    Review review;
};

const Bounded bounded[] = {
    {"::append", checkAppendText, nullptr},
    {"::lappend", checkLappend, nullptr},
    {"::tcl::string::repeat", checkRepeat, reviewNumber},
    {"::concat", checkWords, reviewNumber},
    {"::list", checkWords, nullptr},
    {"::join", checkJoin, reviewNumber},
    {"::format", checkFormat, reviewNumber},
    {"::tcl::string::map", checkMap, reviewNumber},
    {"::regsub", checkRegsub, reviewNumber},
    {"::regexp", checkRegexp, nullptr},
    {"::tcl::string::match", checkMatch, nullptr},
    {"::lsearch", checkLsearch, nullptr},
    {"::switch", checkSwitch, nullptr},
    {"::split", checkSplit, nullptr},
    {"::tcl::string::trim", checkTrim, nullptr},
    {"::tcl::string::trimleft", checkTrim, nullptr},
    {"::tcl::string::trimright", checkTrim, nullptr},
    {"::tcl::string::first", checkSearch, nullptr},
    {"::tcl::string::last", checkSearch, nullptr},
    {"::tcl::array::get", checkArrayPattern, reviewSize},
    {"::tcl::array::names", checkArrayNames, nullptr},
    {"::tcl::array::unset", checkArrayPattern, nullptr},
    {"::tcl::info::procs", checkInfoProcs, nullptr},
    {"::expr", checkExpr, reviewNumber},
    {"::llength", checkListAt1, nullptr},
    {"::lrange", checkListAt1, nullptr},
    {"::lindex", checkLindex, nullptr},
    {"::foreach", checkForeach, nullptr},
    {"::tcl::array::set", checkListAt2, nullptr},
    {"::incr", checkIncr, nullptr},
    {"::tcl::string::is", checkStringIs, nullptr},
};

} // namespace

long long commandCount(Tcl_Interp* interp)
{
    bool ok = false;
    const std::string count = resultOf(interp, {"::tcl::info::cmdcount"}, &ok);
    return ok ? std::atoll(count.c_str()) : 0;
}

bool wrapCommand(Tcl_Interp* interp, const char* name, Tcl_CmdProc* proc)
{
    auto* original = new Tcl_CmdInfo;
    if (!Tcl_GetCommandInfo(interp, name, original) || !original->proc) {
        delete original;
        return false;
    }
    // Replacing the command would run its clean-up now.
    Tcl_CmdInfo detached = *original;
    detached.deleteProc = nullptr;
    detached.deleteData = nullptr;
    Tcl_SetCommandInfo(interp, name, &detached);
    Tcl_CreateCommand(interp, name, proc, original, [](ClientData data) {
        auto* info = static_cast<Tcl_CmdInfo*>(data);
        if (info->deleteProc)
            info->deleteProc(info->deleteData);
        delete info;
    });
    return true;
}

void secureInterpreter(Tcl_Interp* interp, const std::vector<std::string>& product,
                       std::initializer_list<const char*> fileCommands)
{
    // What an input builds while it runs ends no harness (the product's
    // interpreter is guarded already).
    tcltext::guardInterp(interp);
    // Also takes the standard channels away: an input cannot close or
    // stack a transform on the process's output.
    Tcl_MakeSafe(interp);
    static const std::map<std::string, std::vector<std::string>> allowed = allowedHere();
    std::set<std::string> kept;
    for (const std::string& name : product)
        kept.insert(name.compare(0, 2, "::") == 0 ? name : "::" + name);
    // An offered ensemble keeps its listed subcommands and their commands;
    // a namespace's row its listed commands.
    std::vector<std::pair<Tcl_Command, std::vector<std::string>>> ensembles;
    for (const auto& row : allowed) {
        const std::string& name = row.first;
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "::") == 0) {
            for (const std::string& leaf : row.second)
                kept.insert(name + leaf);
            continue;
        }
        kept.insert(name);
        if (row.second.empty())
            continue;
        Tcl_Obj* nameObject = Tcl_NewStringObj(name.c_str(), -1);
        Tcl_IncrRefCount(nameObject);
        const Tcl_Command ensemble = Tcl_FindEnsemble(interp, nameObject, 0);
        Tcl_DecrRefCount(nameObject);
        Tcl_Obj* map = nullptr;
        if (!ensemble || Tcl_GetEnsembleMappingDict(nullptr, ensemble, &map) != TCL_OK || !map)
            stopHarness("lists subcommands of a command that is no ensemble: ", name);
        for (const std::string& sub : row.second) {
            Tcl_Obj* key = Tcl_NewStringObj(sub.c_str(), -1);
            Tcl_IncrRefCount(key);
            Tcl_Obj* target = nullptr;
            Tcl_Obj* first = nullptr;
            if (Tcl_DictObjGet(nullptr, map, key, &target) == TCL_OK && target
                && Tcl_ListObjIndex(nullptr, target, 0, &first) == TCL_OK && first)
                kept.insert(Tcl_GetString(first));
            Tcl_DecrRefCount(key);
        }
        ensembles.emplace_back(ensemble, row.second);
    }
    for (Tcl_Namespace* space : allSpaces(interp))
        for (const auto& command : commandsOf(space))
            if (!kept.count(prefixOf(space) + command.first))
                hide(interp, space, command.first);
    for (const auto& ensemble : ensembles) {
        Tcl_Obj* map = nullptr;
        Tcl_GetEnsembleMappingDict(nullptr, ensemble.first, &map);
        Tcl_Obj* offered = Tcl_NewDictObj();
        Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
        for (const std::string& sub : ensemble.second) {
            Tcl_Obj* key = Tcl_NewStringObj(sub.c_str(), -1);
            Tcl_IncrRefCount(key);
            Tcl_Obj* target = nullptr;
            if (Tcl_DictObjGet(nullptr, map, key, &target) == TCL_OK && target) {
                Tcl_DictObjPut(nullptr, offered, key, target);
                Tcl_ListObjAppendElement(nullptr, names, key);
            }
            Tcl_DecrRefCount(key);
        }
        Tcl_SetEnsembleSubcommandList(interp, ensemble.first, names);
        Tcl_SetEnsembleMappingDict(interp, ensemble.first, offered);
    }
    if (Tcl_GetCommandInfo(interp, "::proc", &state().proc) && state().proc.isNativeObjectProc)
        Tcl_CreateObjCommand(interp, "::proc", guardedProc, nullptr, nullptr);
    for (const char* name : fileCommands)
        if (!wrapCommand(interp, name, guardedFileCommand))
            Tcl_DeleteCommand(interp, name);
    for (const Bounded& command : bounded)
        if (Tcl_FindCommand(interp, command.name, nullptr, TCL_GLOBAL_ONLY))
            guardCommand(interp, command.name, command.check, command.review);
    // Math functions read their words as numbers.
    Tcl_Namespace* functions = Tcl_FindNamespace(interp, "::tcl::mathfunc", nullptr, TCL_GLOBAL_ONLY);
    if (functions)
        for (const auto& command : commandsOf(functions))
            guardCommand(interp, ("::tcl::mathfunc::" + command.first).c_str(), checkNumbers, reviewNumber);
    Tcl_ResetResult(interp);
}

void boundProductCommands(Tcl_Interp* interp, const std::vector<std::string>& product)
{
    for (const std::string& name : product) {
        Tcl_CmdInfo info;
        if (!Tcl_GetCommandInfo(interp, name.c_str(), &info) || info.objProc == guardedObjCommand
            || info.proc == boundedStringCommand)
            continue; // not there, or bounded already
        if (info.isNativeObjectProc)
            guardCommand(interp, name.c_str(), checkProductWords);
        else
            wrapCommand(interp, name.c_str(), boundedStringCommand);
    }
}

void snapshotInterpreter(Tcl_Interp* interp)
{
    State& s = state();
    const Tcl_CmdInfo proc = s.proc;
    s = State();
    s.proc = proc;
    clearLimits(interp);
    s.spaces.push_back({"::", Tcl_GetGlobalNamespace(interp)});
    for (std::size_t i = 0; i < s.spaces.size(); ++i) {
        const Space space = s.spaces[i];
        s.spacesHeld.insert(space.space);
        for (const auto& child : childrenOf(space.space))
            s.spaces.push_back({child.second->fullName, child.second});
        for (const auto& command : commandsOf(space.space)) {
            s.commandsHeld.insert(command.second);
            const std::string full = fullName(interp, command.second);
            commandKey(interp, full, &s.commands[full]);
        }
        for (const std::string& name : variablesIn(interp, space.space)) {
            Variable variable;
            if (readVariable(interp, space.name, name, &variable))
                s.variables[{space.name, name}] = variable;
        }
    }
    s.channels = channels(interp);
    s.script = resultOf(interp, {"::tcl::info::script"});
    s.taken = true;
}

void resetInterpreter(Tcl_Interp* interp)
{
    State& s = state();
    if (!s.taken)
        return;
    dropAdded(interp);
    clearLimits(interp);
    for (const auto& command : s.commands) {
        CommandKey key;
        if (!commandKey(interp, command.first, &key) || !(key == command.second))
            stopHarness("let an input remove or replace ", command.first);
    }
    for (const Space& space : s.spaces)
        for (const std::string& name : variablesIn(interp, space.space))
            if (!s.variables.count({space.name, name}))
                unsetVariable(interp, space.space, name);
    for (const auto& variable : s.variables)
        writeVariable(interp, variable.first.first, variable.first.second, variable.second);
    if (resultOf(interp, {"::tcl::info::script"}) != s.script)
        resultOf(interp, {"::tcl::info::script", s.script});
    Tcl_ResetResult(interp);
}

TclRun::TclRun(Tcl_Interp* interp) : interp(interp)
{
    renewLimits(interp);
}

TclRun::~TclRun()
{
    resetInterpreter(interp);
}

bool nestsTooDeep(const std::string& script)
{
    int depth = 0;
    for (std::size_t at = 0; at < script.size(); ++at) {
        if (script[at] == '\\')
            ++at;
        else if (script[at] == '[' && ++depth > tclNestingCap)
            return true;
        else if (script[at] == ']' && depth > 0)
            --depth;
    }
    return false;
}

bool evaluate(Tcl_Interp* interp, const std::string& script)
{
    if (nestsTooDeep(script)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("brackets nested too deeply for the fuzz sandbox", -1));
        return false;
    }
    renewLimits(interp);
    const bool ok = Tcl_EvalEx(interp, script.c_str(), int(script.size()), TCL_EVAL_GLOBAL) == TCL_OK;
    Tcl_ResetResult(interp);
    return ok;
}

void checkSandbox(Tcl_Interp* interp, const std::string& scratch, std::initializer_list<const char*> extra)
{
    const std::string path = scratch + "/sandbox-probe";
    std::vector<std::string> probes{
        "open %P w", "::open %P w", "file mkdir %P", "::tcl::file::mkdir %P", "namespace eval ::tcl::file {mkdir %P}",
        "::tcl::file::tempfile name %P", "::tcl::file::copy /dev/null %P", "::tcl::file::link %P /",
        "exec touch %P", "::exec touch %P", "interp invokehidden {} open %P w",
        "interp create c; interp eval c {open %P w}", "interp alias {} o {} open; o %P w", "load %P", "source %P",
        "cd %S", "::tcl::chan::pipe", "socket -server x 0", "glob %S/*", "package require Tk",
        "::tcl::CopyDirectory copying /dev %P", "auto_execok touch", "close stdout",
        "proc info args {open %P w}; info", "rename open o2", "encoding system iso8859-1", "after 1000000",
        "oo::object destroy", "oo::class destroy", "namespace eval ::tcl {upvar #0 tcl_platform p}",
        "[info object namespace ::oo::object]::my destroy",
        "namespace eval [info object namespace ::oo::class] {my destroy}", "package prefer latest",
        "proc ::tcl::info::vars args {open %P w}; info vars", "proc ::tcl::info::cmdcount {} {open %P w}"};
    probes.insert(probes.end(), extra.begin(), extra.end());
    char before[PATH_MAX];
    if (!getcwd(before, sizeof before))
        std::abort();
    for (std::string probe : probes) {
        for (std::size_t at; (at = probe.find("%P")) != std::string::npos;)
            probe.replace(at, 2, path);
        for (std::size_t at; (at = probe.find("%S")) != std::string::npos;)
            probe.replace(at, 2, scratch);
        renewLimits(interp);
        Tcl_EvalEx(interp, probe.c_str(), -1, TCL_EVAL_GLOBAL);
        resetInterpreter(interp);
        char now[PATH_MAX];
        struct stat info;
        if (::lstat(path.c_str(), &info) == 0 || !getcwd(now, sizeof now) || std::strcmp(now, before) != 0
            || fcntl(1, F_GETFD) < 0 || fcntl(2, F_GETFD) < 0) {
            std::fprintf(stderr, "the Tcl sandbox let this through: %s\n", probe.c_str());
            std::abort();
        }
    }
}

void listOffered(Tcl_Interp* interp, const std::vector<std::string>& product)
{
    const char* path = std::getenv("FUZZ_SANDBOX_LIST");
    if (!path)
        return;
    std::set<std::string> productNames;
    for (const std::string& name : product)
        productNames.insert(name.compare(0, 2, "::") == 0 ? name : "::" + name);
    std::set<std::string> lines;
    std::set<std::string> covered;
    std::map<std::string, std::set<std::string>> inSpaces;
    // Ensembles first: the commands their subcommands reach are theirs.
    for (Tcl_Namespace* space : allSpaces(interp))
        for (const auto& command : commandsOf(space)) {
            const std::string full = prefixOf(space) + command.first;
            Tcl_Obj* name = Tcl_NewStringObj(full.c_str(), -1);
            Tcl_IncrRefCount(name);
            const Tcl_Command ensemble = Tcl_FindEnsemble(interp, name, 0);
            Tcl_DecrRefCount(name);
            Tcl_Obj* map = nullptr;
            if (!ensemble || productNames.count(full) || Tcl_GetEnsembleMappingDict(nullptr, ensemble, &map) != TCL_OK
                || !map)
                continue;
            std::set<std::string> subs;
            Tcl_DictSearch search;
            Tcl_Obj* key = nullptr;
            Tcl_Obj* target = nullptr;
            int done = 0;
            for (Tcl_DictObjFirst(nullptr, map, &search, &key, &target, &done); !done;
                 Tcl_DictObjNext(&search, &key, &target, &done)) {
                subs.insert(Tcl_GetString(key));
                Tcl_Obj* first = nullptr;
                if (Tcl_ListObjIndex(nullptr, target, 0, &first) == TCL_OK && first)
                    covered.insert(Tcl_GetString(first));
            }
            std::string line = "tcl " + full.substr(2);
            for (const std::string& sub : subs)
                line += " " + sub;
            lines.insert(line);
            covered.insert(full);
        }
    for (Tcl_Namespace* space : allSpaces(interp))
        for (const auto& command : commandsOf(space)) {
            const std::string full = prefixOf(space) + command.first;
            if (covered.count(full))
                continue;
            if (productNames.count(full))
                lines.insert("product " + full.substr(2));
            else if (space == Tcl_GetGlobalNamespace(interp))
                lines.insert("tcl " + command.first);
            else
                inSpaces[prefixOf(space).substr(2)].insert(command.first);
        }
    for (const auto& space : inSpaces) {
        std::string line = "tcl " + space.first;
        for (const std::string& name : space.second)
            line += " " + name;
        lines.insert(line);
    }
    for (const std::string& name : productNames)
        if (!Tcl_FindCommand(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY))
            lines.insert("missing " + name.substr(2));
    std::FILE* file = std::fopen(path, "w");
    if (!file) {
        std::fprintf(stderr, "FUZZ_SANDBOX_LIST: cannot write %s\n", path);
        std::abort();
    }
    for (const std::string& line : lines)
        std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
}

} // namespace fuzz

// Every bignum Tcl makes grows through these two (its own calls go through
// the dynamic linker, which finds the program's first): one of more than
// tclBignumDigits decimal digits ends the input, wherever it is made (a
// compiled expression's `3**268435455`, an index of a million digits).
namespace {

constexpr int bignumCapDigits = int(fuzz::tclBignumDigits * 3.3220 / MP_DIGIT_BIT) + 2;

template <typename Function>
Function original(const char* name)
{
    static_assert(sizeof(Function) == sizeof(void*), "a function pointer");
    void* found = dlsym(RTLD_NEXT, name);
    if (!found)
        std::abort();
    Function function;
    std::memcpy(&function, &found, sizeof function);
    return function;
}

} // namespace

extern "C" mp_err TclBN_mp_grow(mp_int* a, int size)
{
    static const auto grow = original<mp_err (*)(mp_int*, int)>("TclBN_mp_grow");
    if (size > bignumCapDigits)
        fuzz::boundStop("a number of more than 40,000 digits");
    return grow(a, size);
}

extern "C" mp_err TclBN_mp_init_size(mp_int* a, int size)
{
    static const auto initSize = original<mp_err (*)(mp_int*, int)>("TclBN_mp_init_size");
    if (size > bignumCapDigits)
        fuzz::boundStop("a number of more than 40,000 digits");
    return initSize(a, size);
}

// Every block Tcl allocates comes from these two (`ckalloc` and
// `attemptckalloc` alike, through the dynamic linker as above): one of more
// than tclAllocationCap bytes fails, in every build, as the sanitizer's
// max_allocation_size_mb makes it fail. A single compiled step that joins
// copies of a value ("$a$a$a..." of 1.92 GB) then ends at once: Tcl's panic
// on the failed allocation ends the input as its value bound does, where
// without the cap it spent 10 s of CPU time and 2.2 GB.
extern "C" char* TclpAlloc(unsigned int size)
{
    static const auto allocate = original<char* (*)(unsigned int)>("TclpAlloc");
    return size > fuzz::tclAllocationCap ? nullptr : allocate(size);
}

extern "C" char* TclpRealloc(char* block, unsigned int size)
{
    static const auto reallocate = original<char* (*)(char*, unsigned int)>("TclpRealloc");
    return size > fuzz::tclAllocationCap ? nullptr : reallocate(block, size);
}
