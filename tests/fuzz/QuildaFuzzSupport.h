#pragma once
// Quilda's side of the harnesses: an interpreter with Quilda's commands, a
// fatal-exit handler that unwinds instead of ending the process, and the
// mapper object torn down after every input.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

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
    Tcl_Interp* interp = Tcl_CreateInterp();
    registerQuildaCommands(interp);
    tameInterpreter(interp);
    setQuildaExitHandler([](int status, const char*) { throw QuildaStopped(status); });
    return interp;
}

// Runs `body`; a fatal stop is an accepted outcome. Then the mapper object
// and the settings are reset.
template <typename Body>
void quildaRun(Tcl_Interp* interp, Body body)
{
    renewCommandLimit(interp);
    try {
        body();
    } catch (const QuildaStopped&) {
    }
    std::fflush(stdout);
    delete g_api;
    g_api = nullptr;
    log_mode = 0;
    xValue = zValue = 0;
    readerState() = ReaderState();
    Tcl_ResetResult(interp);
}

} // namespace fuzz
