#pragma once

// The shell commands of the mapper. Every procedure takes the string
// interface of the Tcl shell (client data, interpreter, word count with the
// command word, words), prints its result lines to standard output, sets no
// result text itself (the registration sets the message of a failed
// command) and returns TCL_OK (0) or TCL_ERROR (1).

#include <tcl.h>

#include "text/fileUtil.h"

#include <vector>

#include "text/String.h"

class QuildaApi;

// One row of the command table.
struct TclProcRow
{
    const char* name;
    Tcl_CmdProc* proc;
    ClientData clientData;
    Tcl_CmdDeleteProc* deleteProc;
};

// The 58 commands in registration order, ended by a row with a null name.
extern const TclProcRow tcl_procs[];

// Registers every command of tcl_procs in the interpreter; the settings that
// zkm_destroy hands on start from their defaults. After each command
// standard output is flushed, so that the command's lines and the lines that
// Tcl's own channel writes keep their order, and a command that fails
// leaves its message as the Tcl result.
void registerQuildaCommands(Tcl_Interp* interp);

// A command's client data is the slot of the mapper object (quilda_api.h).
// The object in the slot, null when there is none.
QuildaApi* mapperOf(ClientData clientData);
// The object in the slot, created on the interpreter when there is none yet.
QuildaApi* ensureApi(ClientData clientData, Tcl_Interp* interp);

// Whether a netlist was read; else the command's error.
bool netlistWasRead(const char* command, const QuildaApi* api);
bool netlistWasRead(const char* command, const QuildaApi& api);
// Tcl files larger than this are not evaluated: Tcl reads a file whole and
// stops the program on files beyond 2 GiB.
constexpr long long maxTclFileBytes = 256LL << 20;
// Whether a Tcl file may be evaluated: a missing one is left to the read's
// message; a folder, device or FIFO (which would block), a file over
// maxTclFileBytes and one a stopped save left cut are the command's error.
bool tclFileAccepted(const char* command, const char* path);
// Reads a Tcl file to evaluate (fileUtil.h's readTclFile); one that cannot
// be read leaves the message Tcl's `source` gives ("couldn't read file
// "<path>": <reason>") as the result.
bool readTclFileFor(Tcl_Interp* interp, const char* path, TclFileText* text);
// A script that may go to Tcl, read: tclFileAccepted, then read; one nested
// too deep for Tcl's parser is the command's error, naming the line (none of
// it runs). False when it is not evaluated: the error was printed, or is the
// result for a file that cannot be read.
bool readTclScript(const char* command, const char* path, Tcl_Interp* interp, TclFileText* text);
// readTclScript, then the text evaluated as a sourced file (tcltext's
// evalFileText); the completion code.
int evalTclScript(const char* command, const char* path, Tcl_Interp* interp);

// An output file of a generator and what it holds ("netlist", "library").
struct NamedOutput
{
    const char* role;
    const String* path;
};
// Whether no two outputs lead to one file (the real files compared); else
// the command's error, naming the first pair that does.
bool outputsAreDistinct(const char* command, const std::vector<NamedOutput>& outputs);
// Whether no output names the netlist that was read; else the command's
// error.
bool outputsSpareTheNetlist(const char* command, const QuildaApi& api, const std::vector<NamedOutput>& outputs);

// The default name of a generated file: the folder of the netlist read, the
// module name (characters that cannot stand in a file name replaced by "_")
// and the ending.
String defaultOutputName(const QuildaApi& api, const char* ending);

#define QUILDA_COMMAND(name) int name(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])

QUILDA_COMMAND(zkm_cmd_activateDebugMode);
QUILDA_COMMAND(zkm_cmd_hideWarnings);
QUILDA_COMMAND(zkm_cmd_setLibraryMode);
QUILDA_COMMAND(zkm_cmd_setBlackBoxMode);
QUILDA_COMMAND(zkm_cmd_readCDL);
QUILDA_COMMAND(zkm_cmd_setWorkingMode);
QUILDA_COMMAND(zkm_cmd_setJoinMode);
QUILDA_COMMAND(zkm_cmd_setMaxLutInputs);
QUILDA_COMMAND(zkm_cmd_setMaxLEGlobalWires);
QUILDA_COMMAND(zkm_cmd_setMaxLEGlobalWireConnections);
QUILDA_COMMAND(zkm_cmd_setMaxClocksNumber);
QUILDA_COMMAND(zkm_cmd_setAsClock);
QUILDA_COMMAND(zkm_cmd_addBuffers);
QUILDA_COMMAND(zkm_cmd_script);
QUILDA_COMMAND(zkm_cmd_destroy);
QUILDA_COMMAND(zkm_cmd_read);
QUILDA_COMMAND(zkm_cmd_genZkFiles);
QUILDA_COMMAND(zkm_cmd_genVerilog);
QUILDA_COMMAND(zkm_cmd_addLib);
QUILDA_COMMAND(zkm_cmd_setTableFlagTemplate);
QUILDA_COMMAND(zkm_cmd_setCells);
QUILDA_COMMAND(zkm_cmd_setLutTemplate);
QUILDA_COMMAND(zkm_cmd_setDffTemplate);
QUILDA_COMMAND(zkm_cmd_addIoTemplate);
QUILDA_COMMAND(zkm_cmd_addIoControlTemplate);
QUILDA_COMMAND(zkm_cmd_addIoControl);
QUILDA_COMMAND(zkm_cmd_addBuffer);
QUILDA_COMMAND(zkm_cmd_bindIoToPorts);
QUILDA_COMMAND(zkm_cmd_setPinsWithSupplyNet);
QUILDA_COMMAND(zkm_cmd_setPinsWithoutSupplyNet);
QUILDA_COMMAND(zkm_cmd_setPinRole);
QUILDA_COMMAND(zkm_cmd_addToClockList);
QUILDA_COMMAND(zkm_cmd_setSecondaryOutput);
QUILDA_COMMAND(zkm_cmd_nbSetResynthesisEnabled);
QUILDA_COMMAND(zkm_cmd_setMappingMode);
QUILDA_COMMAND(zkm_cmd_setInoutTypeData);
QUILDA_COMMAND(zkm_cmd_setInoutData);
QUILDA_COMMAND(zkm_cmd_setGlobalToLogicEnabled);
QUILDA_COMMAND(zkm_cmd_setFeedbacksEnabled);
QUILDA_COMMAND(zkm_cmd_joinWithClockDriverDisabled);
QUILDA_COMMAND(zkm_cmd_passZAsGnd);
QUILDA_COMMAND(zkm_cmd_passZAsVdd);
QUILDA_COMMAND(zkm_cmd_passXAsGnd);
QUILDA_COMMAND(zkm_cmd_passXAsVdd);
QUILDA_COMMAND(zkm_cmd_setIoProcUsingMode);
QUILDA_COMMAND(zkm_cmd_setLocalClockPorts);
QUILDA_COMMAND(zkm_cmd_lib_cell);
QUILDA_COMMAND(zkm_cmd_lib_ip);
QUILDA_COMMAND(zkm_cmd_genDot);
QUILDA_COMMAND(zkm_cmd_prototype);
QUILDA_COMMAND(zkm_cmd_setLibPinsFormat);
QUILDA_COMMAND(zkm_cmd_setLibValuesFormat);
QUILDA_COMMAND(zkm_cmd_setLibSkipZeroFlags);

#undef QUILDA_COMMAND
