#pragma once

#include <tcl.h>

// What stands after a granted `exit` whose program ends only when the
// running evaluation has returned (the event loop ends it then): every
// further command of the interpreter is refused, so nothing more of the
// script or command line that called exit runs, whatever catches it, as
// after Tcl's own exit. A refused command returns as `return` does, with
// no result, so the evaluation ends with no error text. The program's own
// commands pass while a ProgramCommands lives.
void refuseCommandsAfterExit(Tcl_Interp* interp);
bool commandsRefusedAfterExit(Tcl_Interp* interp);
// Commands run again (the exit handler kept the program running).
void endCommandRefusal(Tcl_Interp* interp);

class ProgramCommands
{
public:
    explicit ProgramCommands(Tcl_Interp* interp);
    ~ProgramCommands();
    ProgramCommands(const ProgramCommands&) = delete;
    ProgramCommands& operator=(const ProgramCommands&) = delete;

private:
    Tcl_Interp* interp;
};
