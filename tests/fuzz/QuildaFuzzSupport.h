#pragma once
// Quilda's side of the harnesses: a fresh interpreter with Quilda's commands
// for every input, a fatal-exit handler that unwinds instead of ending the
// process, and the mapper object torn down after every input.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <tcl.h>

#include "FuzzSupport.h"
#include "reader/parser.h"
#include "netlist/quilda_api.h"
#include "shell/QuildaCommands.h"
#include "text/QuildaExit.h"
#include "netlist/VerilogValue.h"

namespace fuzz {

struct QuildaStopped : std::runtime_error
{
    int status;
    explicit QuildaStopped(int s) : std::runtime_error("quilda stopped"), status(s) {}
};

namespace detail {

inline int& stopStatus()
{
    static int status = -1;
    return status;
}

// A Quilda command run from Tcl: a fatal stop must not unwind through
// Tcl's frames. It ends the command with an error and ends the whole
// evaluation (a spent command budget is an error no `catch` takes); the
// harness takes it up where Tcl returns (quildaEval).
inline int stopGuard(ClientData data, Tcl_Interp* interp, int argc, const char* argv[])
{
    const Tcl_CmdInfo& original = *static_cast<const Tcl_CmdInfo*>(data);
    try {
        return original.proc(original.clientData, interp, argc, argv);
    } catch (const QuildaStopped& stop) {
        stopStatus() = stop.status;
        Tcl_LimitSetCommands(interp, 0);
        Tcl_LimitTypeSet(interp, TCL_LIMIT_COMMANDS);
        Tcl_SetObjResult(interp, Tcl_NewStringObj("quilda stopped", -1));
        return TCL_ERROR;
    }
}

} // namespace detail

// Evaluates a script in Quilda's interpreter; a fatal stop of one of its
// commands continues as the stop.
inline int quildaEval(Tcl_Interp* interp, const std::string& script)
{
    if (nestsTooDeep(script)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("brackets nested too deeply for the fuzz sandbox", -1));
        return TCL_ERROR;
    }
    const int code = Tcl_EvalEx(interp, script.data(), static_cast<int>(script.size()), TCL_EVAL_GLOBAL);
    if (detail::stopStatus() >= 0)
        throw QuildaStopped(detail::stopStatus());
    return code;
}

// Calls a command procedure directly with these words (the command's name
// first); a fatal stop of a command it evaluates continues as the stop.
inline int quildaCall(Tcl_Interp* interp, Tcl_CmdProc* proc, const std::vector<std::string>& words)
{
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    const int code = proc(&g_api, interp, static_cast<int>(words.size()), argv.data());
    if (detail::stopStatus() >= 0)
        throw QuildaStopped(detail::stopStatus());
    return code;
}

// The settings of the demo's mapping script (demo/quilda/map_sketch.tcl)
// before it loads its library and reads its netlist, warnings hidden.
inline std::string demoSettings()
{
    const std::string script = readFile(std::string(TERRANT_SOURCE_DIR) + "/demo/quilda/map_sketch.tcl");
    std::string settings = "zkm_hideWarnings\n";
    for (std::size_t at = 0; at < script.size();) {
        const std::size_t end = std::min(script.find('\n', at), script.size());
        const std::string line = script.substr(at, end - at);
        at = end + 1;
        if (line.rfind("zkm_addLib", 0) == 0 || line.rfind("zkm_read", 0) == 0)
            break;
        if (line.rfind("zkm_", 0) == 0)
            settings += line + "\n";
    }
    return settings;
}

// An interpreter with Quilda's commands (and Quilda's lasting settings
// anew), made safe (TclSandbox.h): the commands that name files take plain
// names only, which stay in the scratch folder.
// Quilda's commands (tcl_procs).
inline std::vector<std::string> quildaCommands()
{
    std::vector<std::string> names;
    for (const TclProcRow* row = tcl_procs; row->name; ++row)
        names.push_back(row->name);
    return names;
}

inline Tcl_Interp* quildaInterpreter()
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    registerQuildaCommands(interp);
    for (const TclProcRow* row = tcl_procs; row->name; ++row)
        wrapCommand(interp, row->name, detail::stopGuard);
    secureInterpreter(interp, quildaCommands(),
                      {"zkm_read", "zkm_readCDL", "zkm_addLib", "zkm_script", "zkm_genZkFiles", "zkm_genVerilog",
                       "zkm_genDot"});
    boundProductCommands(interp, quildaCommands());
    // Every one is made alike: the commands that `proc` may not replace are
    // those of the first.
    static const bool taken = (snapshotInterpreter(interp), true);
    (void)taken;
    return interp;
}

// Quilda prints its messages on standard output; they are dropped unless
// FUZZ_VERBOSE is set.
inline Tcl_Interp* quildaInit(int* argc, char*** argv)
{
    enterScratch(argc, argv);
    if (!std::getenv("FUZZ_VERBOSE")) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 1);
    }
    Tcl_FindExecutable(nullptr);
    setQuildaExitHandler([](int status, const char*) { throw QuildaStopped(status); });
    Tcl_Interp* interp = quildaInterpreter();
    checkSandbox(interp, scratchDir(), {"zkm_genDot %P", "zkm_genVerilog -o %P", "zkm_genZkFiles -o %P"});
    listOffered(interp, quildaCommands());
    return interp;
}

// Runs `body` in a fresh interpreter (it replaces `interp`): nothing of an
// input reaches the next. A fatal stop is an accepted outcome. Then the
// mapper object and the settings are reset.
template <typename Body>
void quildaRun(Tcl_Interp*& interp, Body body)
{
    detail::stopStatus() = -1;
    Tcl_DeleteInterp(interp);
    interp = quildaInterpreter();
    renewLimits(interp);
    try {
        body();
    } catch (const QuildaStopped&) {
    }
    clearLimits(interp);
    std::fflush(stdout);
    delete g_api;
    g_api = nullptr;
    setDebugMode(false);
    setWarningsHidden(false);
    Tcl_ResetResult(interp);
}

} // namespace fuzz
