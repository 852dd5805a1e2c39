#include "ExitRefusal.h"

namespace {

const char* const refusalKey = "varlo::exitRefusal";

struct Refusal {
    Tcl_Trace trace = nullptr;
    int passing = 0;
};

int refuse(ClientData data, Tcl_Interp* interp, int, const char*, Tcl_Command, int, Tcl_Obj* const*)
{
    if (static_cast<Refusal*>(data)->passing > 0)
        return TCL_OK;
    Tcl_ResetResult(interp);
    return TCL_RETURN;
}

void dropRefusal(ClientData data)
{
    delete static_cast<Refusal*>(data);
}

Refusal* refusalOf(Tcl_Interp* interp)
{
    return static_cast<Refusal*>(Tcl_GetAssocData(interp, refusalKey, nullptr));
}

} // namespace

void refuseCommandsAfterExit(Tcl_Interp* interp)
{
    if (refusalOf(interp))
        return;
    auto* refusal = new Refusal;
    // A trace that forbids inline compilation: compiled code already
    // running dispatches each further command (Tcl compiles it anew), so
    // the refusal meets it too. The trace owns the record.
    refusal->trace = Tcl_CreateObjTrace(interp, 0, 0, refuse, refusal, dropRefusal);
    Tcl_SetAssocData(interp, refusalKey, nullptr, refusal);
}

bool commandsRefusedAfterExit(Tcl_Interp* interp)
{
    return refusalOf(interp) != nullptr;
}

void endCommandRefusal(Tcl_Interp* interp)
{
    if (Refusal* refusal = refusalOf(interp)) {
        Tcl_DeleteAssocData(interp, refusalKey);
        Tcl_DeleteTrace(interp, refusal->trace);
    }
}

ProgramCommands::ProgramCommands(Tcl_Interp* interp) : interp(interp)
{
    if (Refusal* refusal = refusalOf(interp))
        ++refusal->passing;
}

ProgramCommands::~ProgramCommands()
{
    if (Refusal* refusal = refusalOf(interp))
        --refusal->passing;
}
