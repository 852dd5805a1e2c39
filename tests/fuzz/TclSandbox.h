#pragma once
// The Tcl interpreter that a harness evaluates its input in, made safe:
//  - Tcl's own safe-interpreter rules (Tcl_MakeSafe) hide every command that
//    reaches the file system, starts a process, opens a socket, loads a
//    library or ends the process, with the unsafe subcommands of the
//    ensembles (::tcl::file::mkdir, ::tcl::encoding::dirs, ...); a safe
//    interpreter may not invoke hidden commands, nor expose them;
//  - removed as well: the commands that wait for events (after, vwait,
//    update), change process-wide settings (encoding system), make pipes,
//    and those through which an input could change the commands of the
//    inputs after it (rename, interp, trace, coroutine, namespace delete,
//    ensemble, import, path, unknown, oo::define); `proc` may not replace a
//    command the harness set up, upvar makes links in procedures only, and
//    ::oo::object does not export destroy;
//  - the program's commands that take file names (Quilda's zkm_read,
//    zkm_addLib, zkm_gen...) are guarded: every word they get must be a
//    plain name, which stays in the scratch folder (the current folder);
//  - the builtins that alone outrun every limit (a value of 2 GB, a list
//    sharing a value many times, a glob of many stars, a number of many
//    digits, a long search, many channels) are bounded (guardCommand);
//  - after each input the interpreter is set back to the state taken after
//    the harness's set-up (snapshotInterpreter, resetInterpreter), finding
//    what the input added by its name inside the namespace that holds it.
// checkSandbox() tries the ways out at start and stops the harness when one
// of them creates a file, changes the current folder or closes an output.

#include <tcl.h>
#include <tclTomMath.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

// The largest value (bytes of its string form) that the sandbox's builders
// make, and the most steps a glob match or a substring search may take: a
// single command that builds 2 GB or matches `*a*a*a*a*a*a*a*a*a*b` against
// 50 letters runs past every time limit, and Tcl ends the process when a
// value outgrows 2 GB.
constexpr Tcl_WideInt tclValueCap = 16 << 20;
constexpr double tclMatchSteps = 1e8;
// The most digits of a number that Tcl reads or writes (the time grows with
// the square of the digits: 400,000 take 17 s), and the most channels one
// input may make (each close searches Tcl's list of all channels).
constexpr int tclNumberDigits = 10000;
constexpr int tclChannelCap = 1000;

} // namespace fuzz

// Exported by Tcl, declared in its internal headers only.
extern "C" {
int Tcl_PushCallFrame(Tcl_Interp* interp, Tcl_CallFrame* frame, Tcl_Namespace* space, int isProcCallFrame);
void Tcl_PopCallFrame(Tcl_Interp* interp);
Tcl_Var Tcl_FindNamespaceVar(Tcl_Interp* interp, const char* name, Tcl_Namespace* space, int flags);
}

namespace fuzz {

namespace sandbox {

struct Variable
{
    bool array = false;
    std::string value;
    std::map<std::string, std::string> elements;
};

struct Package
{
    std::string provided;
    std::map<std::string, std::string> scripts; // version -> ifneeded script
    bool operator==(const Package& other) const { return provided == other.provided && scripts == other.scripts; }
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

// A namespace of the harness's state: its full name (of the harness, so an
// ordinary one) and the namespace.
struct Space
{
    std::string name;
    Tcl_Namespace* space = nullptr;
};

// What every input starts from.
struct State
{
    std::vector<Space> spaces; // the global one first
    std::set<Tcl_Namespace*> spacesHeld;
    std::map<std::string, CommandKey> commands;
    std::set<Tcl_Command> commandsHeld;
    std::map<std::string, std::string> exports;
    // Of every namespace, by the namespace's full name and the variable's name in it.
    std::map<std::pair<std::string, std::string>, Variable> variables;
    std::map<std::string, Package> packages;
    std::string packageUnknown;
    std::string packagePrefer;
    std::set<std::string> channels;
    std::string script;
    Tcl_CmdInfo proc{};
    int channelsMade = 0; // by the input now running
    bool taken = false;
};

inline State& state()
{
    static State s;
    return s;
}

// Evaluates the words as one command; its result, and whether it ran.
inline std::string resultOf(Tcl_Interp* interp, const std::vector<std::string>& words, bool* ok = nullptr)
{
    std::vector<Tcl_Obj*> objects;
    for (const std::string& word : words) {
        objects.push_back(Tcl_NewStringObj(word.data(), int(word.size())));
        Tcl_IncrRefCount(objects.back());
    }
    const bool ran = Tcl_EvalObjv(interp, int(objects.size()), objects.data(), TCL_EVAL_GLOBAL) == TCL_OK;
    std::string out = ran ? Tcl_GetStringResult(interp) : "";
    for (Tcl_Obj* object : objects)
        Tcl_DecrRefCount(object);
    Tcl_ResetResult(interp);
    if (ok)
        *ok = ran;
    return out;
}

inline std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    int count = 0;
    const char** items = nullptr;
    if (Tcl_SplitList(nullptr, text.c_str(), &count, &items) == TCL_OK) {
        for (int i = 0; i < count; ++i)
            out.emplace_back(items[i]);
        Tcl_Free(reinterpret_cast<char*>(items));
    }
    return out;
}

// The words of a list result (empty on an error).
inline std::vector<std::string> listOf(Tcl_Interp* interp, std::initializer_list<const char*> words)
{
    return splitList(resultOf(interp, std::vector<std::string>(words.begin(), words.end())));
}

// The elements of the list that the words give, evaluated with `space` as
// the current namespace; their string forms are made one by one, never the
// list's (an input's names may hold any character, "::" aside).
inline std::vector<std::string> listIn(Tcl_Interp* interp, Tcl_Namespace* space, std::initializer_list<const char*> words)
{
    std::vector<Tcl_Obj*> objects;
    for (const char* word : words) {
        objects.push_back(Tcl_NewStringObj(word, -1));
        Tcl_IncrRefCount(objects.back());
    }
    std::vector<std::string> out;
    Tcl_CallFrame frame;
    if (Tcl_PushCallFrame(interp, &frame, space, 0) == TCL_OK) {
        if (Tcl_EvalObjv(interp, int(objects.size()), objects.data(), 0) == TCL_OK) {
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
    }
    for (Tcl_Obj* object : objects)
        Tcl_DecrRefCount(object);
    return out;
}

// What precedes the names in `space` in their full names.
inline std::string prefixOf(Tcl_Namespace* space)
{
    return std::strcmp(space->fullName, "::") == 0 ? "::" : std::string(space->fullName) + "::";
}

// The names in `space` (what follows its full name and "::") of what `kind`
// lists of it (`namespace children`, `info commands`, `info vars`): by these
// names the things are found, whatever the names hold (`:x` is `:::x` in
// full, which Tcl reads as `::x`). `space` is a harness's namespace, whose
// name is an ordinary one.
inline std::vector<std::string> namesIn(Tcl_Interp* interp, Tcl_Namespace* space, const char* kind)
{
    const std::string prefix = prefixOf(space);
    const std::string all = prefix + "*";
    std::vector<std::string> out;
    const bool children = std::strcmp(kind, "children") == 0;
    for (const std::string& name :
         listIn(interp, space, {children ? "::namespace" : "::info", kind, children ? space->fullName : all.c_str()}))
        if (name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(name.substr(prefix.size()));
    return out;
}

inline std::vector<std::string> childNames(Tcl_Interp* interp, Tcl_Namespace* space)
{
    return namesIn(interp, space, "children");
}

inline Tcl_Namespace* childNamed(Tcl_Interp* interp, Tcl_Namespace* space, const std::string& name)
{
    Tcl_Namespace* child = Tcl_FindNamespace(interp, name.c_str(), space, TCL_NAMESPACE_ONLY);
    return child && child->parentPtr == space ? child : nullptr;
}

// The commands of `space` by their names in it.
inline std::vector<std::pair<std::string, Tcl_Command>> commandsIn(Tcl_Interp* interp, Tcl_Namespace* space)
{
    std::vector<std::pair<std::string, Tcl_Command>> out;
    for (const std::string& name : namesIn(interp, space, "commands"))
        if (Tcl_Command command = Tcl_FindCommand(interp, name.c_str(), space, TCL_NAMESPACE_ONLY))
            out.emplace_back(name, command);
    return out;
}

// The variables of `space` by their names in it (a variable only declared
// counts too).
inline std::vector<std::string> variablesIn(Tcl_Interp* interp, Tcl_Namespace* space)
{
    std::vector<std::string> out;
    for (const std::string& name : namesIn(interp, space, "vars"))
        if (Tcl_FindNamespaceVar(interp, name.c_str(), space, TCL_NAMESPACE_ONLY))
            out.push_back(name);
    return out;
}

inline bool commandKey(Tcl_Interp* interp, const std::string& name, CommandKey* key)
{
    Tcl_CmdInfo info;
    if (!Tcl_GetCommandInfo(interp, name.c_str(), &info))
        return false;
    *key = {reinterpret_cast<const void*>(info.objProc), info.objClientData, reinterpret_cast<const void*>(info.proc),
            info.clientData};
    return true;
}

inline std::string fullName(Tcl_Interp* interp, Tcl_Command command)
{
    Tcl_Obj* name = Tcl_NewObj();
    Tcl_IncrRefCount(name);
    Tcl_GetCommandFullName(interp, command, name);
    std::string text = Tcl_GetString(name);
    Tcl_DecrRefCount(name);
    return text;
}

inline Tcl_WideInt sizeOf(Tcl_Obj* value, Tcl_WideInt bound);

// Whether `value` is `text`, without making a string form that `text`
// cannot be (a list that shares a large value many times).
inline bool holds(Tcl_Obj* value, const std::string& text)
{
    if (sizeOf(value, Tcl_WideInt(text.size()) + 1) != Tcl_WideInt(text.size()))
        return false;
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(value, &length);
    return std::size_t(length) == text.size() && std::memcmp(bytes, text.data(), text.size()) == 0;
}

inline std::string textOf(Tcl_Obj* value)
{
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(value, &length);
    return std::string(bytes, std::size_t(length));
}

// The variable `name` of the harness's namespace `space` as it is now.
inline bool readVariable(Tcl_Interp* interp, const std::string& space, const std::string& name, Variable* variable)
{
    const std::string full = (space == "::" ? "::" : space + "::") + name;
    *variable = Variable();
    if (Tcl_Obj* value = Tcl_GetVar2Ex(interp, full.c_str(), nullptr, TCL_GLOBAL_ONLY)) {
        variable->value = textOf(value);
        return true;
    }
    if (resultOf(interp, {"array", "exists", full}) != "1")
        return false;
    variable->array = true;
    Tcl_Namespace* global = Tcl_GetGlobalNamespace(interp);
    for (const std::string& element : listIn(interp, global, {"::array", "names", full.c_str()}))
        if (Tcl_Obj* value = Tcl_GetVar2Ex(interp, full.c_str(), element.c_str(), TCL_GLOBAL_ONLY))
            variable->elements[element] = textOf(value);
    return true;
}

// Unsets the variable `name` of `space` (a namespace of the harness's);
// a variable only declared (`variable x`) goes once it had a value.
inline void unsetVariable(Tcl_Interp* interp, Tcl_Namespace* space, const std::string& name)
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

// Sets the variable back to what it held, comparing without making the
// string form of what an input put there.
inline void writeVariable(Tcl_Interp* interp, const std::string& space, const std::string& name,
                          const Variable& variable)
{
    const std::string full = (space == "::" ? "::" : space + "::") + name;
    const char* at = full.c_str();
    Tcl_Obj* value = Tcl_GetVar2Ex(interp, at, nullptr, TCL_GLOBAL_ONLY);
    const bool isArray = !value && resultOf(interp, {"array", "exists", full}) == "1";
    if (!variable.array) {
        if (value && holds(value, variable.value))
            return;
        if (isArray)
            Tcl_UnsetVar2(interp, at, nullptr, TCL_GLOBAL_ONLY);
        Tcl_SetVar2(interp, at, nullptr, variable.value.c_str(), TCL_GLOBAL_ONLY);
        return;
    }
    if (!isArray) {
        Tcl_UnsetVar2(interp, at, nullptr, TCL_GLOBAL_ONLY);
        resultOf(interp, {"array", "set", full, ""});
    }
    for (const std::string& element : listIn(interp, Tcl_GetGlobalNamespace(interp), {"::array", "names", at}))
        if (!variable.elements.count(element))
            Tcl_UnsetVar2(interp, at, element.c_str(), TCL_GLOBAL_ONLY);
    for (const auto& element : variable.elements) {
        Tcl_Obj* held = Tcl_GetVar2Ex(interp, at, element.first.c_str(), TCL_GLOBAL_ONLY);
        if (!held || !holds(held, element.second))
            Tcl_SetVar2(interp, at, element.first.c_str(), element.second.c_str(), TCL_GLOBAL_ONLY);
    }
}

inline std::map<std::string, Package> packages(Tcl_Interp* interp)
{
    std::map<std::string, Package> out;
    for (const std::string& name : listOf(interp, {"package", "names"})) {
        Package& package = out[name];
        package.provided = resultOf(interp, {"package", "provide", name});
        for (const std::string& version : listOf(interp, {"package", "versions", name.c_str()}))
            package.scripts[version] = resultOf(interp, {"package", "ifneeded", name, version});
    }
    return out;
}

inline std::set<std::string> channels(Tcl_Interp* interp)
{
    std::set<std::string> out;
    if (Tcl_GetChannelNames(interp) == TCL_OK)
        for (const std::string& name : splitList(Tcl_GetStringResult(interp)))
            out.insert(name);
    Tcl_ResetResult(interp);
    return out;
}

inline std::string exportsOf(Tcl_Interp* interp, const std::string& space)
{
    return resultOf(interp, {"namespace", "eval", space, "namespace export"});
}

// `proc`, refusing to replace a command of the harness.
inline int guardedProc(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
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
inline int guardedFileCommand(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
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

// ---- Bounds of single commands ----

// The length of the string form of a value, without making it (a list's
// string form may be larger than Tcl can hold; lists that share elements
// are counted once each); counting stops past `bound`.
inline Tcl_WideInt sizeOf(Tcl_Obj* value, Tcl_WideInt bound = tclValueCap)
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
        if (object->bytes)
            return Tcl_WideInt(object->length);
        const char* type = object->typePtr ? object->typePtr->name : "";
        if ((std::strcmp(type, "list") == 0 || std::strcmp(type, "dict") == 0)
            && Tcl_ListObjGetElements(nullptr, object, &frame->count, &frame->items) == TCL_OK) {
            frame->object = object;
            frame->next = 0;
            frame->size = frame->count;
            return Tcl_WideInt(-1);
        }
        return Tcl_WideInt(32); // a number
    };
    std::unordered_map<Tcl_Obj*, Tcl_WideInt> counted;
    std::vector<Frame> stack;
    Frame frame{};
    Tcl_WideInt size = leaf(value, &frame);
    if (size >= 0)
        return size;
    stack.push_back(frame);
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

inline Tcl_WideInt sizeOfAll(Tcl_Obj* const objv[], int from, int to)
{
    Tcl_WideInt size = 0;
    for (int i = from; i < to && size <= tclValueCap; ++i)
        size += sizeOf(objv[i]) + 1;
    return size;
}

inline Tcl_WideInt wideOf(Tcl_Obj* value)
{
    Tcl_WideInt number = 0;
    if (Tcl_GetWideIntFromObj(nullptr, value, &number) != TCL_OK)
        return 0; // the command reports it
    return number < 0 ? 0 : number;
}

inline Tcl_WideInt elementsSize(Tcl_Obj* list)
{
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, list, &count, &items) != TCL_OK)
        return sizeOf(list);
    return sizeOfAll(items, 0, count);
}

inline Tcl_WideInt numberAt(const char*& at)
{
    Tcl_WideInt number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*at)); ++at)
        number = std::min<Tcl_WideInt>(number * 10 + (*at - '0'), tclValueCap * 16);
    return number;
}

// The widths and precisions of a `format` string (`%20000000s`, `%.*f`; a
// `*` takes the next argument).
inline Tcl_WideInt formatWidths(const char* at, Tcl_Obj* const objv[], int next, int objc)
{
    Tcl_WideInt total = 0;
    while ((at = std::strchr(at, '%'))) {
        ++at;
        if (*at == '%') {
            ++at;
            continue;
        }
        while (*at && std::strchr("0123456789-+ #.*$hlLjzqt", *at)) {
            if (*at == '*') {
                if (next < objc)
                    total += wideOf(objv[next++]);
                ++at;
            } else if (std::isdigit(static_cast<unsigned char>(*at))) {
                total += numberAt(at);
            } else {
                ++at;
            }
        }
        ++next;
    }
    return total;
}

// The counts of a `binary format` string (`a2000000000`, `x99999999`), each
// taken as eight bytes an item.
inline Tcl_WideInt binaryCounts(const char* at)
{
    Tcl_WideInt total = 0;
    while (*at) {
        if (std::isdigit(static_cast<unsigned char>(*at)))
            total += 8 * numberAt(at);
        else
            ++at;
    }
    return total;
}

// Steps of a glob match of `pattern` against `length` characters: each run
// of `*` may take any of the places left, so about C(length + k, k).
inline double matchSteps(Tcl_Obj* pattern, Tcl_WideInt length)
{
    int stars = 0;
    bool inRun = false;
    const char* text = Tcl_GetString(pattern);
    for (const char* at = text; *at; ++at) {
        if (*at == '\\' && at[1]) {
            ++at;
            inRun = false;
        } else if (*at == '*') {
            stars += inRun ? 0 : 1;
            inRun = true;
        } else {
            inRun = false;
        }
    }
    if (stars < 2)
        return double(length);
    const double n = double(length) + stars;
    return std::exp(std::lgamma(n + 1) - std::lgamma(double(stars) + 1) - std::lgamma(n - stars + 1));
}

inline Tcl_WideInt lengthOf(Tcl_Obj* value)
{
    return sizeOf(value, Tcl_WideInt(1) << 40);
}

// What a command would build or spend, when it is more than the sandbox
// allows: a reason; null when the command may run.
using Check = const char* (*)(Tcl_Interp*, int objc, Tcl_Obj* const objv[]);

inline const char* tooLarge(Tcl_WideInt size)
{
    return size > tclValueCap ? "the value would be larger than the fuzz sandbox allows" : nullptr;
}

inline const char* tooSlow(double steps)
{
    return steps > tclMatchSteps ? "the pattern would take longer than the fuzz sandbox allows" : nullptr;
}

inline const char* checkAppend(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
    return tooLarge((held ? sizeOf(held) : 0) + sizeOfAll(objv, 2, objc));
}

inline const char* checkRepeat(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc != 3)
        return nullptr;
    const Tcl_WideInt count = wideOf(objv[2]);
    const Tcl_WideInt size = sizeOf(objv[1]);
    return tooLarge(count && size > tclValueCap / count ? tclValueCap + 1 : size * count);
}

inline const char* checkLrepeat(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    const Tcl_WideInt count = wideOf(objv[1]);
    const Tcl_WideInt size = std::max<Tcl_WideInt>(sizeOfAll(objv, 2, objc), 1);
    return tooLarge(count && size > tclValueCap / count ? tclValueCap + 1 : size * count);
}

inline const char* checkWords(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return tooLarge(sizeOfAll(objv, 1, objc));
}

inline const char* checkJoin(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2 || objc > 3)
        return nullptr;
    int count = 0;
    Tcl_ListObjLength(nullptr, objv[1], &count);
    return tooLarge(elementsSize(objv[1]) + Tcl_WideInt(count) * (objc == 3 ? sizeOf(objv[2]) : 1));
}

inline const char* checkFormat(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    return tooLarge(sizeOfAll(objv, 1, objc) + formatWidths(Tcl_GetString(objv[1]), objv, 2, objc));
}

inline const char* checkBinaryFormat(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    return tooLarge(sizeOfAll(objv, 1, objc) + binaryCounts(Tcl_GetString(objv[1])));
}

// string map ?-nocase? mapping string: every character may be replaced.
inline const char* checkMap(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    int count = 0;
    Tcl_Obj** items = nullptr;
    Tcl_WideInt longest = 1;
    if (Tcl_ListObjGetElements(nullptr, objv[objc - 2], &count, &items) == TCL_OK)
        for (int i = 1; i < count; i += 2)
            longest = std::max(longest, sizeOf(items[i]));
    const Tcl_WideInt size = sizeOf(objv[objc - 1]) + 1;
    return tooLarge(longest > tclValueCap / size ? tclValueCap + 1 : size * longest);
}

// The first word after a command's options ("--" ends them; `valued` take
// the next word); `seen` tells whether `flag` was among them.
inline int afterOptions(int objc, Tcl_Obj* const objv[], const char* flag, std::initializer_list<const char*> valued,
                        bool* seen)
{
    int i = 1;
    for (; i < objc; ++i) {
        const char* option = Tcl_GetString(objv[i]);
        if (option[0] != '-')
            break;
        if (std::strcmp(option, "--") == 0)
            return i + 1;
        *seen = *seen || std::strcmp(option, flag) == 0;
        for (const char* name : valued)
            i += std::strcmp(option, name) == 0 ? 1 : 0;
    }
    return i;
}

// regsub ?options? exp string subSpec ?varName?: each match (every place
// of the string with -all) takes the substitution, in which each `&` or `\N`
// stands for the match; the matches together are at most the string.
inline const char* checkRegsub(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    bool all = false;
    const int i = afterOptions(objc, objv, "-all", {"-start"}, &all);
    if (objc - i < 3)
        return nullptr;
    const Tcl_WideInt size = sizeOf(objv[i + 1]);
    const Tcl_WideInt spec = sizeOf(objv[i + 2]);
    Tcl_WideInt references = 0;
    for (const char* at = Tcl_GetString(objv[i + 2]); *at; ++at)
        references += *at == '&' || (*at == '\\' && std::isdigit(static_cast<unsigned char>(at[1])));
    const Tcl_WideInt places = all ? size + 1 : 1;
    if (spec > tclValueCap / places || references > tclValueCap / (size + 1))
        return tooLarge(tclValueCap + 1);
    return tooLarge(size + places * spec + references * size);
}

inline const char* checkListEdit(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 2 ? nullptr : tooLarge(sizeOf(objv[1]) + sizeOfAll(objv, 2, objc));
}

// string match ?-nocase? pattern string
inline const char* checkMatch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 3 ? nullptr : tooSlow(matchSteps(objv[objc - 2], lengthOf(objv[objc - 1])));
}

// lsearch ?options? list pattern: a glob match unless -exact or -regexp.
inline const char* checkLsearch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    for (int i = 1; i < objc - 2; ++i) {
        const char* option = Tcl_GetString(objv[i]);
        if (!std::strcmp(option, "-exact") || !std::strcmp(option, "-regexp") || !std::strcmp(option, "-sorted"))
            return nullptr;
    }
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[objc - 2], &count, &items) != TCL_OK)
        return nullptr;
    double steps = 0;
    for (int i = 0; i < count && steps <= tclMatchSteps; ++i)
        steps += matchSteps(objv[objc - 1], lengthOf(items[i])) + 1;
    return tooSlow(steps);
}

// switch -glob ?options? string pattern body ... (or one list of them).
inline const char* checkSwitch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    bool glob = false;
    const int i = afterOptions(objc, objv, "-glob", {"-matchvar", "-indexvar"}, &glob);
    if (!glob || i >= objc - 1)
        return nullptr;
    const Tcl_WideInt length = lengthOf(objv[i]);
    std::vector<Tcl_Obj*> arms(objv + i + 1, objv + objc);
    if (arms.size() == 1) {
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, arms[0], &count, &items) != TCL_OK)
            return nullptr;
        arms.assign(items, items + count);
    }
    double steps = 0;
    for (std::size_t arm = 0; arm < arms.size(); arm += 2)
        steps += matchSteps(arms[arm], length);
    return tooSlow(steps);
}

// string first|last needle haystack ?index?: a search of up to needle x
// haystack steps (two long values of one letter took more than 90 s).
inline const char* checkSearch(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    if (objc < 3)
        return nullptr;
    const double needle = double(lengthOf(objv[1]));
    const double places = std::max(0.0, double(lengthOf(objv[2])) - needle + 1);
    return needle * places > 10 * tclMatchSteps ? "the search would take longer than the fuzz sandbox allows" : nullptr;
}

// subst ?options? string: the string with every variable it names in place
// (200 copies of a 16 MB value make a value that Tcl cannot hold).
inline const char* checkSubst(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    for (int i = 1; i < objc - 1; ++i)
        if (std::strcmp(Tcl_GetString(objv[i]), "-novariables") == 0)
            return tooLarge(sizeOf(objv[objc - 1]));
    int length = 0;
    const char* text = Tcl_GetStringFromObj(objv[objc - 1], &length);
    const char* end = text + length;
    Tcl_WideInt size = length;
    for (const char* at = text; size <= tclValueCap && (at = static_cast<const char*>(std::memchr(at, '$', end - at)));) {
        Tcl_Parse parse;
        if (Tcl_ParseVarName(nullptr, at, int(end - at), &parse, 0) != TCL_OK) {
            ++at;
            continue;
        }
        const Tcl_Token* token = parse.tokenPtr;
        if (parse.numTokens > 1 && token->type == TCL_TOKEN_VARIABLE && token[1].type == TCL_TOKEN_TEXT) {
            const std::string name(token[1].start, std::size_t(token[1].size));
            const bool element = token->numComponents == 2 && token[2].type == TCL_TOKEN_TEXT;
            const std::string index = element ? std::string(token[2].start, std::size_t(token[2].size)) : "";
            if (token->numComponents == 1 || element)
                if (Tcl_Obj* value = Tcl_GetVar2Ex(interp, name.c_str(), element ? index.c_str() : nullptr, 0))
                    size += sizeOf(value);
        }
        at = std::max(at + 1, token->start + token->size);
        Tcl_FreeParse(&parse);
    }
    Tcl_ResetResult(interp);
    return tooLarge(size);
}

// The characters that Tcl's number reader takes at the start of a value
// (after blanks): sign, base prefix, digits, point, exponent.
// A bignum counts by its digits.
inline Tcl_WideInt numberLength(Tcl_Obj* value)
{
    if (!value->bytes && value->typePtr && std::strcmp(value->typePtr->name, "bignum") == 0) {
        mp_int number;
        if (Tcl_GetBignumFromObj(nullptr, value, &number) != TCL_OK)
            return 0;
        const Tcl_WideInt digits = Tcl_WideInt(double(number.used) * MP_DIGIT_BIT * 0.30103) + 1;
        mp_clear(&number);
        return digits;
    }
    if (!value->bytes && value->typePtr)
        return 0; // a number of its own, or a list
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

inline const char* tooLong(Tcl_WideInt characters)
{
    return characters > tclNumberDigits ? "the number would have more digits than the fuzz sandbox allows" : nullptr;
}

// A command that reads its words as numbers (expr, the math functions).
inline const char* checkNumbers(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    Tcl_WideInt longest = 0;
    for (int i = 1; i < objc; ++i)
        longest = std::max(longest, numberLength(objv[i]));
    return tooLong(longest);
}

// incr varName ?increment?: the variable is read as a number too.
inline const char* checkIncr(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
    return tooLong(std::max(held ? numberLength(held) : 0, objc > 2 ? numberLength(objv[2]) : 0));
}

// string is class ?options? string
inline const char* checkStringIs(Tcl_Interp*, int objc, Tcl_Obj* const objv[])
{
    return objc < 3 ? nullptr : tooLong(numberLength(objv[objc - 1]));
}

inline const char* checkFormatNumbers(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (const char* reason = checkFormat(interp, objc, objv))
        return reason;
    return checkNumbers(interp, objc, objv);
}

// append varName ?value ...?: what it builds, which must not become a
// number longer than the bound either (the variable keeps what it had).
inline const char* checkAppendText(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (const char* reason = checkAppend(interp, objc, objv))
        return reason;
    if (objc < 2)
        return nullptr;
    Tcl_Obj* held = Tcl_ObjGetVar2(interp, objv[1], nullptr, 0);
    Tcl_ResetResult(interp);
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

// Each input makes a bounded number of channels (`chan create`, `chan push`).
inline const char* checkChannel(Tcl_Interp*, int, Tcl_Obj* const[])
{
    return ++state().channelsMade > tclChannelCap ? "an input makes no more channels in the fuzz sandbox" : nullptr;
}

// What a command gave, checked after it ran: a reason to refuse it, or null.
using Review = const char* (*)(Tcl_Obj* result);

// A list that shares its elements (lmap, array get) whose string form
// would outgrow the bound.
inline const char* reviewSize(Tcl_Obj* result)
{
    return tooLarge(sizeOf(result));
}

inline const char* reviewNumber(Tcl_Obj* result)
{
    return tooLong(numberLength(result));
}

// upvar and namespace upvar make links only in a procedure's frame: a link
// made in a namespace outlives the input, and no reset can take it away.
inline bool inProcedure(Tcl_Interp* interp)
{
    if (Tcl_Eval(interp, "info level") != TCL_OK || std::strcmp(Tcl_GetStringResult(interp), "0") == 0) {
        Tcl_ResetResult(interp);
        return false;
    }
    const bool ran = Tcl_Eval(interp, "namespace which -command [lindex [info level 0] 0]") == TCL_OK;
    const std::string called = Tcl_GetStringResult(interp);
    Tcl_ResetResult(interp);
    return ran && called != "::namespace" && called.rfind("::tcl::namespace::", 0) != 0 && called.rfind("::oo::", 0) != 0;
}

inline const char* checkLink(Tcl_Interp* interp, int, Tcl_Obj* const[])
{
    return inProcedure(interp) ? nullptr : "links are made in procedures only in the fuzz sandbox";
}

struct Guarded
{
    Tcl_CmdInfo original;
    Check check;
    Review review;
};

inline int guardedObjCommand(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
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
inline void guardCommand(Tcl_Interp* interp, const char* name, Check check, Review review = nullptr)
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

} // namespace sandbox

// Puts `proc` in the place of the string command `name`; it gets the
// original command's Tcl_CmdInfo as its client data. The original's
// clean-up runs when the new command goes. False when there is no such
// command.
inline bool wrapCommand(Tcl_Interp* interp, const char* name, Tcl_CmdProc* proc)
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

// Makes `interp` safe (see above); `fileCommands` are the program's commands
// that take file names. Call before the program's commands are snapshot.
inline void secureInterpreter(Tcl_Interp* interp, std::initializer_list<const char*> fileCommands = {})
{
    // Also takes the standard channels away: an input cannot close or
    // stack a transform on the process's output.
    Tcl_MakeSafe(interp);
    // The object system's roots stay: destroying ::oo::object would take
    // every class with it.
    Tcl_Eval(interp, "::oo::define ::oo::object unexport destroy");
    Tcl_ResetResult(interp);
    for (const char* name :
         {"::after", "::vwait", "::update", "::rename", "::interp", "::trace", "::coroutine", "::yield", "::yieldto",
          "::tcl::unsupported::inject", "::tcl::encoding::system", "::tcl::chan::pipe", "::tcl::namespace::delete",
          "::tcl::namespace::ensemble", "::tcl::namespace::import", "::tcl::namespace::path", "::tcl::namespace::unknown",
          "::oo::define", "::oo::objdefine"})
        Tcl_DeleteCommand(interp, name);
    if (Tcl_GetCommandInfo(interp, "::proc", &sandbox::state().proc) && sandbox::state().proc.isNativeObjectProc)
        Tcl_CreateObjCommand(interp, "::proc", sandbox::guardedProc, nullptr, nullptr);
    for (const char* name : fileCommands)
        if (!wrapCommand(interp, name, sandbox::guardedFileCommand))
            Tcl_DeleteCommand(interp, name);
    using namespace sandbox;
    const struct {
        const char* name;
        Check check;
        Review review;
    } bounded[] = {{"::append", checkAppendText, nullptr}, {"::lappend", checkAppend, nullptr},
                   {"::tcl::string::repeat", checkRepeat, reviewNumber}, {"::lrepeat", checkLrepeat, nullptr},
                   {"::tcl::string::cat", checkWords, reviewNumber}, {"::concat", checkWords, reviewNumber},
                   {"::list", checkWords, nullptr}, {"::join", checkJoin, reviewNumber},
                   {"::linsert", checkListEdit, nullptr}, {"::lreplace", checkListEdit, nullptr},
                   {"::format", checkFormatNumbers, reviewNumber}, {"::tcl::binary::format", checkBinaryFormat, nullptr},
                   {"::tcl::string::map", checkMap, reviewNumber}, {"::regsub", checkRegsub, reviewNumber},
                   {"::tcl::string::match", checkMatch, nullptr}, {"::lsearch", checkLsearch, nullptr},
                   {"::switch", checkSwitch, nullptr}, {"::upvar", checkLink, nullptr},
                   {"::tcl::namespace::upvar", checkLink, nullptr},
                   // Lists and dictionaries that share one value many times.
                   {"::lset", checkAppend, nullptr}, {"::tcl::dict::set", checkAppend, nullptr},
                   {"::tcl::dict::lappend", checkAppend, nullptr}, {"::tcl::dict::append", checkAppend, nullptr},
                   {"::tcl::dict::create", checkWords, nullptr}, {"::tcl::dict::replace", checkWords, nullptr},
                   {"::tcl::dict::merge", checkWords, nullptr}, {"::lmap", nullptr, reviewSize},
                   {"::tcl::array::get", nullptr, reviewSize}, {"::tcl::dict::map", nullptr, reviewSize},
                   {"::subst", checkSubst, nullptr},
                   {"::tcl::string::first", checkSearch, nullptr}, {"::tcl::string::last", checkSearch, nullptr},
                   {"::expr", checkNumbers, reviewNumber}, {"::incr", checkIncr, nullptr},
                   {"::tcl::string::is", checkStringIs, nullptr},
                   {"::tcl::chan::create", checkChannel, nullptr}, {"::tcl::chan::push", checkChannel, nullptr}};
    for (const auto& command : bounded)
        guardCommand(interp, command.name, command.check, command.review);
    // Math functions and operators read their words as numbers.
    for (const char* space : {"::tcl::mathfunc", "::tcl::mathop"})
        for (const std::string& name : listOf(interp, {"info", "commands", (std::string(space) + "::*").c_str()}))
            guardCommand(interp, name.c_str(), checkNumbers, reviewNumber);
}

// What every input starts from: the interpreter as it is now (the harness
// set up): its namespaces with their commands, variables (array elements
// too) and export lists, packages, channels, `info script`, and the seed of
// rand().
inline void snapshotInterpreter(Tcl_Interp* interp)
{
    sandbox::State& s = sandbox::state();
    const Tcl_CmdInfo proc = s.proc;
    s = sandbox::State();
    s.proc = proc;
    clearLimits(interp);
    s.spaces.push_back({"::", Tcl_GetGlobalNamespace(interp)});
    for (std::size_t i = 0; i < s.spaces.size(); ++i) {
        const sandbox::Space space = s.spaces[i];
        s.spacesHeld.insert(space.space);
        for (const std::string& name : sandbox::childNames(interp, space.space))
            if (Tcl_Namespace* child = sandbox::childNamed(interp, space.space, name))
                s.spaces.push_back({child->fullName, child});
        for (const auto& command : sandbox::commandsIn(interp, space.space)) {
            s.commandsHeld.insert(command.second);
            sandbox::commandKey(interp, sandbox::fullName(interp, command.second), &s.commands[sandbox::fullName(interp, command.second)]);
        }
        s.exports[space.name] = sandbox::exportsOf(interp, space.name);
        for (const std::string& name : sandbox::variablesIn(interp, space.space)) {
            sandbox::Variable variable;
            if (sandbox::readVariable(interp, space.name, name, &variable))
                s.variables[{space.name, name}] = variable;
        }
    }
    s.packages = sandbox::packages(interp);
    s.packageUnknown = sandbox::resultOf(interp, {"package", "unknown"});
    s.packagePrefer = sandbox::resultOf(interp, {"package", "prefer"});
    s.channels = sandbox::channels(interp);
    s.script = sandbox::resultOf(interp, {"info", "script"});
    sandbox::resultOf(interp, {"expr", "srand(1)"});
    s.taken = true;
}

namespace sandbox {

[[noreturn]] inline void stopHarness(const char* what, const std::string& name)
{
    std::fprintf(stderr, "the fuzz sandbox %s%s\n", what, name.c_str());
    std::abort();
}

// The harness's namespaces, each still there (an input cannot delete one).
inline void checkSpaces(Tcl_Interp* interp)
{
    for (const Space& space : state().spaces)
        if (Tcl_FindNamespace(interp, space.name.c_str(), nullptr, TCL_GLOBAL_ONLY) != space.space)
            stopHarness("let an input remove or replace the namespace ", space.name);
}

// What the input added that runs scripts when it goes (channels, whose
// handlers are called; namespaces and commands, with their objects'
// destructors): dropped under fresh bounds, so that no handler outlasts
// them. A handler may make more, hence the rounds. Namespaces and commands
// are found by their names in the harness's namespaces that hold them, which
// may hold any character, and each is looked up again just before it goes
// (one going may take others with it). The work is bounded by what one input
// can make: channels are few (tclChannelCap), and an added namespace goes
// whole with what it holds.
inline void dropAdded(Tcl_Interp* interp)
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
            for (const std::string& name : childNames(interp, space.space)) {
                Tcl_Namespace* child = childNamed(interp, space.space, name);
                if (!child)
                    stopHarness("cannot drop what an input added: the namespace ", name + " in " + space.name);
                if (!s.spacesHeld.count(child))
                    spacesAdded.emplace_back(space.space, name);
            }
            for (const auto& command : commandsIn(interp, space.space))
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
            if (Tcl_Namespace* space = childNamed(interp, added.first, added.second))
                if (!s.spacesHeld.count(space))
                    Tcl_DeleteNamespace(space);
        for (const auto& added : commandsAdded)
            if (Tcl_Command command = Tcl_FindCommand(interp, added.second.c_str(), added.first, TCL_NAMESPACE_ONLY))
                if (!s.commandsHeld.count(command))
                    Tcl_DeleteCommandFromToken(interp, command);
    }
    stopHarness("cannot drop what an input added", "");
}

} // namespace sandbox

// Sets the interpreter back to the state snapshotInterpreter took.
inline void resetInterpreter(Tcl_Interp* interp)
{
    sandbox::State& s = sandbox::state();
    if (!s.taken)
        return;
    sandbox::dropAdded(interp);
    s.channelsMade = 0;
    clearLimits(interp);
    for (const auto& command : s.commands) {
        sandbox::CommandKey key;
        if (!sandbox::commandKey(interp, command.first, &key) || !(key == command.second))
            sandbox::stopHarness("let an input remove or replace ", command.first);
    }
    for (const sandbox::Space& space : s.spaces)
        for (const std::string& name : sandbox::variablesIn(interp, space.space))
            if (!s.variables.count({space.name, name}))
                sandbox::unsetVariable(interp, space.space, name);
    for (const auto& variable : s.variables)
        sandbox::writeVariable(interp, variable.first.first, variable.first.second, variable.second);
    for (const sandbox::Space& space : s.spaces)
        if (sandbox::exportsOf(interp, space.name) != s.exports.at(space.name))
            sandbox::resultOf(interp, {"namespace", "eval", space.name, "namespace export -clear " + s.exports.at(space.name)});
    const std::map<std::string, sandbox::Package> now = sandbox::packages(interp);
    for (const auto& package : now) {
        const auto held = s.packages.find(package.first);
        if (held == s.packages.end() || !(held->second == package.second))
            sandbox::resultOf(interp, {"package", "forget", package.first});
    }
    for (const auto& package : s.packages) {
        const auto found = now.find(package.first);
        if (found != now.end() && found->second == package.second)
            continue;
        for (const auto& script : package.second.scripts)
            sandbox::resultOf(interp, {"package", "ifneeded", package.first, script.first, script.second});
        if (!package.second.provided.empty())
            sandbox::resultOf(interp, {"package", "provide", package.first, package.second.provided});
    }
    if (sandbox::resultOf(interp, {"package", "unknown"}) != s.packageUnknown)
        sandbox::resultOf(interp, {"package", "unknown", s.packageUnknown});
    if (sandbox::resultOf(interp, {"package", "prefer"}) != s.packagePrefer)
        sandbox::resultOf(interp, {"package", "prefer", s.packagePrefer});
    if (sandbox::resultOf(interp, {"info", "script"}) != s.script)
        sandbox::resultOf(interp, {"info", "script", s.script});
    sandbox::resultOf(interp, {"expr", "srand(1)"});
    Tcl_ResetResult(interp);
}

// One input's run of the interpreter: fresh bounds (renewLimits), and what the
// input left behind dropped at the end.
struct TclRun
{
    explicit TclRun(Tcl_Interp* interp) : interp(interp) { renewLimits(interp); }
    ~TclRun() { resetInterpreter(interp); }
    TclRun(const TclRun&) = delete;
    TclRun& operator=(const TclRun&) = delete;
    Tcl_Interp* interp;
};

// Evaluates a script with fresh bounds; whether it ran through.
inline bool evaluate(Tcl_Interp* interp, const std::string& script)
{
    renewLimits(interp);
    const bool ok = Tcl_EvalEx(interp, script.c_str(), int(script.size()), TCL_EVAL_GLOBAL) == TCL_OK;
    Tcl_ResetResult(interp);
    return ok;
}

// Tries the ways out of the sandbox, each aimed at a path in the scratch
// folder; stops the process when one creates something there or changes
// the current folder. `extra` are probes of the harness's own commands
// ("%P" stands for the path).
inline void checkSandbox(Tcl_Interp* interp, const std::string& scratch, std::initializer_list<const char*> extra = {})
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
        "oo::object destroy", "oo::class destroy", "namespace eval ::tcl {upvar #0 tcl_platform p}"};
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

} // namespace fuzz
