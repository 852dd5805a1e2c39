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
//  - the builtins that alone outrun every limit (a value of 2 GB, a glob of
//    many stars) are bounded (guardCommand);
//  - after each input the interpreter is set back to the state taken after
//    the harness's set-up (snapshotInterpreter, resetInterpreter).
// checkSandbox() tries the ways out at start and stops the harness when one
// of them creates a file, changes the current folder or closes an output.

#include <tcl.h>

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
// make, and the most steps a glob match may take: a single command that
// builds 2 GB or matches `*a*a*a*a*a*a*a*a*a*b` against 50 letters runs
// past every time limit, and Tcl ends the process when a value outgrows
// 2 GB.
constexpr Tcl_WideInt tclValueCap = 16 << 20;
constexpr double tclMatchSteps = 1e8;

namespace sandbox {

struct Variable
{
    bool array = false;
    std::string value;
    std::map<std::string, std::string> elements;
    bool operator==(const Variable& other) const
    {
        return array == other.array && value == other.value && elements == other.elements;
    }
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

// What every input starts from.
struct State
{
    std::map<std::string, CommandKey> commands;
    std::set<std::string> namespaces;
    std::map<std::string, std::string> exports;
    std::map<std::string, Variable> variables; // of every namespace, by full name
    std::map<std::string, Package> packages;
    std::string packageUnknown;
    std::string packagePrefer;
    std::set<std::string> channels;
    std::string script;
    Tcl_CmdInfo proc{};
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

// Every namespace, the global one first.
inline std::vector<std::string> namespaces(Tcl_Interp* interp)
{
    std::vector<std::string> all{"::"};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (const std::string& child : listOf(interp, {"namespace", "children", all[i].c_str()}))
            all.push_back(child);
    return all;
}

inline std::string inside(const std::string& space, const char* pattern)
{
    return (space == "::" ? std::string() : space) + "::" + pattern;
}

// The full names `info commands` or `info vars` gives in the namespaces (a
// variable only declared counts too).
inline std::set<std::string> namesIn(Tcl_Interp* interp, const std::vector<std::string>& spaces, const char* kind)
{
    std::set<std::string> out;
    for (const std::string& space : spaces)
        for (const std::string& name : listOf(interp, {"info", kind, inside(space, "*").c_str()}))
            out.insert(name.rfind("::", 0) == 0 ? name : "::" + name);
    return out;
}

inline std::set<std::string> commands(Tcl_Interp* interp, const std::vector<std::string>& spaces)
{
    return namesIn(interp, spaces, "commands");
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

inline bool readVariable(Tcl_Interp* interp, const std::string& name, Variable* variable)
{
    *variable = Variable();
    if (const char* value = Tcl_GetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY)) {
        variable->value = value;
        return true;
    }
    if (resultOf(interp, {"array", "exists", name}) != "1")
        return false;
    variable->array = true;
    const std::vector<std::string> pairs = splitList(resultOf(interp, {"array", "get", name}));
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        variable->elements[pairs[i]] = pairs[i + 1];
    return true;
}

inline void unsetVariable(Tcl_Interp* interp, const std::string& name)
{
    Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
    // A variable only declared (`variable x`) goes once it had a value.
    Tcl_SetVar2(interp, name.c_str(), nullptr, "", TCL_GLOBAL_ONLY);
    Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
}

inline void writeVariable(Tcl_Interp* interp, const std::string& name, const Variable& variable)
{
    Variable now;
    const bool exists = readVariable(interp, name, &now);
    if (exists && now == variable)
        return;
    if (!variable.array) {
        if (exists && now.array)
            Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
        Tcl_SetVar2(interp, name.c_str(), nullptr, variable.value.c_str(), TCL_GLOBAL_ONLY);
        return;
    }
    if (!exists || !now.array) {
        Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
        resultOf(interp, {"array", "set", name, ""});
    }
    for (const auto& element : now.elements)
        if (!variable.elements.count(element.first))
            Tcl_UnsetVar2(interp, name.c_str(), element.first.c_str(), TCL_GLOBAL_ONLY);
    for (const auto& element : variable.elements) {
        const auto held = now.elements.find(element.first);
        if (held == now.elements.end() || held->second != element.second)
            Tcl_SetVar2(interp, name.c_str(), element.first.c_str(), element.second.c_str(), TCL_GLOBAL_ONLY);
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

inline std::string fullName(Tcl_Interp* interp, Tcl_Command command)
{
    Tcl_Obj* name = Tcl_NewObj();
    Tcl_IncrRefCount(name);
    Tcl_GetCommandFullName(interp, command, name);
    std::string text = Tcl_GetString(name);
    Tcl_DecrRefCount(name);
    return text;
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
};

inline int guardedObjCommand(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const Guarded& guarded = *static_cast<const Guarded*>(data);
    if (const char* reason = guarded.check(interp, objc, objv)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("%s: %s", Tcl_GetString(objv[0]), reason));
        return TCL_ERROR;
    }
    return guarded.original.objProc(guarded.original.objClientData, interp, objc, objv);
}

// Puts a check before the object command `name` (which loses its bytecode
// form, so that compiled uses meet the check too).
inline void guardCommand(Tcl_Interp* interp, const char* name, Check check)
{
    auto* guarded = new Guarded{{}, check};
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
    const struct {
        const char* name;
        sandbox::Check check;
    } bounded[] = {{"::append", sandbox::checkAppend}, {"::lappend", sandbox::checkAppend},
                   {"::tcl::string::repeat", sandbox::checkRepeat}, {"::lrepeat", sandbox::checkLrepeat},
                   {"::tcl::string::cat", sandbox::checkWords}, {"::concat", sandbox::checkWords},
                   {"::list", sandbox::checkWords}, {"::join", sandbox::checkJoin},
                   {"::linsert", sandbox::checkListEdit}, {"::lreplace", sandbox::checkListEdit},
                   {"::format", sandbox::checkFormat}, {"::tcl::binary::format", sandbox::checkBinaryFormat},
                   {"::tcl::string::map", sandbox::checkMap}, {"::regsub", sandbox::checkRegsub},
                   {"::tcl::string::match", sandbox::checkMatch}, {"::lsearch", sandbox::checkLsearch},
                   {"::switch", sandbox::checkSwitch}, {"::upvar", sandbox::checkLink},
                   {"::tcl::namespace::upvar", sandbox::checkLink}};
    for (const auto& command : bounded)
        sandbox::guardCommand(interp, command.name, command.check);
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
    const std::vector<std::string> spaces = sandbox::namespaces(interp);
    s.namespaces = std::set<std::string>(spaces.begin(), spaces.end());
    for (const std::string& name : sandbox::commands(interp, spaces))
        sandbox::commandKey(interp, name, &s.commands[name]);
    for (const std::string& space : spaces)
        s.exports[space] = sandbox::exportsOf(interp, space);
    for (const std::string& name : sandbox::namesIn(interp, spaces, "vars")) {
        sandbox::Variable variable;
        if (sandbox::readVariable(interp, name, &variable))
            s.variables[name] = variable;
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

// What the input added that runs scripts when it goes (channels, whose
// handlers are called; namespaces and commands, with their objects'
// destructors): dropped under fresh bounds, so that no handler outlasts
// them. A handler may make more, hence the rounds.
inline void dropAdded(Tcl_Interp* interp)
{
    const State& s = state();
    for (int round = 0; round < 8; ++round) {
        clearLimits(interp);
        std::vector<std::string> channelsAdded;
        for (const std::string& name : channels(interp))
            if (!s.channels.count(name))
                channelsAdded.push_back(name);
        std::vector<std::string> spacesAdded;
        const std::vector<std::string> spaces = namespaces(interp);
        for (auto it = spaces.rbegin(); it != spaces.rend(); ++it)
            if (!s.namespaces.count(*it))
                spacesAdded.push_back(*it);
        std::vector<std::string> commandsAdded;
        for (const std::string& name : commands(interp, spaces))
            if (!s.commands.count(name))
                commandsAdded.push_back(name);
        if (channelsAdded.empty() && spacesAdded.empty() && commandsAdded.empty())
            return;
        renewLimits(interp, 10000, 100);
        for (const std::string& name : channelsAdded)
            if (Tcl_Channel channel = Tcl_GetChannel(interp, name.c_str(), nullptr))
                Tcl_UnregisterChannel(interp, channel);
        for (const std::string& name : spacesAdded)
            if (Tcl_Namespace* space = Tcl_FindNamespace(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY))
                Tcl_DeleteNamespace(space);
        for (const std::string& name : commandsAdded)
            Tcl_DeleteCommand(interp, name.c_str());
    }
    std::fprintf(stderr, "the fuzz sandbox cannot drop what an input added\n");
    std::abort();
}

} // namespace sandbox

// Sets the interpreter back to the state snapshotInterpreter took.
inline void resetInterpreter(Tcl_Interp* interp)
{
    const sandbox::State& s = sandbox::state();
    if (!s.taken)
        return;
    sandbox::dropAdded(interp);
    clearLimits(interp);
    for (const auto& command : s.commands) {
        sandbox::CommandKey key;
        if (!sandbox::commandKey(interp, command.first, &key) || !(key == command.second)) {
            std::fprintf(stderr, "the fuzz sandbox let an input remove or replace %s\n", command.first.c_str());
            std::abort();
        }
    }
    const std::vector<std::string> spaces(s.namespaces.begin(), s.namespaces.end());
    for (const std::string& name : sandbox::namesIn(interp, spaces, "vars"))
        if (!s.variables.count(name))
            sandbox::unsetVariable(interp, name);
    for (const auto& variable : s.variables)
        sandbox::writeVariable(interp, variable.first, variable.second);
    for (const std::string& space : spaces)
        if (sandbox::exportsOf(interp, space) != s.exports.at(space))
            sandbox::resultOf(interp, {"namespace", "eval", space, "namespace export -clear " + s.exports.at(space)});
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
