#pragma once

#include "TclFileRunner.h"

#include <tcl.h>

#include <vector>

class VarloCommandHost;

// Registers Varlo's twelve Tcl commands, with their help texts, in the
// command registry's interpreter; each reaches `host` through its client data.
void registerVarloCommands(VarloCommandHost* host);
// Replaces Tcl's `exit` in that interpreter by one that lets `host` end the
// program (no help line: the command is Tcl's).
void registerVarloExit(VarloCommandHost* host);

// The cell commands registered for `host`, for the chip file runner to call
// on a line's words.
std::vector<TclDirectCommand> varloDirectCommands(VarloCommandHost* host);

namespace varlo {

// The command procedures. Each checks its word count, prints the arity
// message and returns 1 on a mismatch, else calls its host operation.
int cmd_zk_set_param(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_box(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
// The cell commands take their words as Tcl objects.
int cmd_zk_place(ClientData host, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int cmd_zk_place_io(ClientData host, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int cmd_zk_place_macro(ClientData host, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int cmd_zk_place_internal_macro(ClientData host, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
int cmd_zk_inst(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_ip(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_lib_cell(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_lib_ip(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_map_inst(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
int cmd_clear(ClientData host, Tcl_Interp* interp, int argc, const char** argv);
// `exit ?returnCode?`, Tcl's words and errors: the host ends the program
// (what calls it runs no further, ExitRefusal.h) or keeps it running, an
// error then.
int cmd_exit(ClientData host, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

} // namespace varlo
