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
//    command the harness set up;
//  - the program's commands that take file names (Quilda's zkm_read,
//    zkm_addLib, zkm_gen...) are guarded: every word they get must be a
//    plain name, which stays in the scratch folder (the current folder);
//  - after each input, what the input added (commands, namespaces, global
//    variables) is dropped and the global values it changed are set back.
// checkSandbox() tries the ways out at start and stops the harness when one
// of them creates a file, changes the current folder or closes an output.

#include <tcl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

namespace sandbox {

struct State
{
    std::set<std::string> commands;
    std::set<std::string> namespaces;
    std::map<std::string, std::string> scalars;
    std::set<std::string> arrays;
    Tcl_CmdInfo proc{};
    bool taken = false;
};

inline State& state()
{
    static State s;
    return s;
}

// The words of a list result (empty on an error).
inline std::vector<std::string> listOf(Tcl_Interp* interp, std::initializer_list<const char*> words)
{
    std::vector<Tcl_Obj*> objects;
    for (const char* word : words) {
        objects.push_back(Tcl_NewStringObj(word, -1));
        Tcl_IncrRefCount(objects.back());
    }
    std::vector<std::string> out;
    if (Tcl_EvalObjv(interp, int(objects.size()), objects.data(), TCL_EVAL_GLOBAL) == TCL_OK) {
        int count = 0;
        Tcl_Obj** items = nullptr;
        if (Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &count, &items) == TCL_OK)
            for (int i = 0; i < count; ++i)
                out.emplace_back(Tcl_GetString(items[i]));
    }
    for (Tcl_Obj* object : objects)
        Tcl_DecrRefCount(object);
    Tcl_ResetResult(interp);
    return out;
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

inline std::set<std::string> commands(Tcl_Interp* interp, const std::vector<std::string>& spaces)
{
    std::set<std::string> out;
    for (const std::string& space : spaces) {
        const std::string pattern = (space == "::" ? std::string() : space) + "::*";
        for (const std::string& name : listOf(interp, {"info", "commands", pattern.c_str()}))
            out.insert(name.rfind("::", 0) == 0 ? name : "::" + name);
    }
    return out;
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
}

// What stays from input to input: the commands, namespaces and global
// variables as they are now (the harness set up).
inline void snapshotInterpreter(Tcl_Interp* interp)
{
    sandbox::State& s = sandbox::state();
    const std::vector<std::string> spaces = sandbox::namespaces(interp);
    s.namespaces = std::set<std::string>(spaces.begin(), spaces.end());
    s.commands = sandbox::commands(interp, spaces);
    s.scalars.clear();
    s.arrays.clear();
    for (const std::string& name : sandbox::listOf(interp, {"info", "globals"})) {
        if (Tcl_GetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY))
            s.scalars[name] = Tcl_GetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
        else
            s.arrays.insert(name);
    }
    s.taken = true;
}

// Drops what an input added and sets the changed global values back.
inline void resetInterpreter(Tcl_Interp* interp)
{
    const sandbox::State& s = sandbox::state();
    if (!s.taken)
        return;
    clearLimits(interp);
    const std::vector<std::string> spaces = sandbox::namespaces(interp);
    for (auto it = spaces.rbegin(); it != spaces.rend(); ++it)
        if (!s.namespaces.count(*it))
            if (Tcl_Namespace* space = Tcl_FindNamespace(interp, it->c_str(), nullptr, TCL_GLOBAL_ONLY))
                Tcl_DeleteNamespace(space);
    for (const std::string& name : sandbox::commands(interp, sandbox::namespaces(interp)))
        if (!s.commands.count(name))
            Tcl_DeleteCommand(interp, name.c_str());
    for (const std::string& name : sandbox::listOf(interp, {"info", "globals"})) {
        const auto scalar = s.scalars.find(name);
        if (scalar != s.scalars.end()) {
            const char* now = Tcl_GetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
            if (!now || scalar->second != now) {
                Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
                Tcl_SetVar2(interp, name.c_str(), nullptr, scalar->second.c_str(), TCL_GLOBAL_ONLY);
            }
        } else if (!s.arrays.count(name)) {
            Tcl_UnsetVar2(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
        }
    }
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
        "proc info args {open %P w}; info", "rename open o2", "encoding system iso8859-1", "after 1000000"};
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
