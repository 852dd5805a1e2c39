/*
 * Implements Quilda's Tcl commands and the helpers that they share. The table tcl_procs pairs
 * command names with procedures, and registerQuildaCommands enters its rows into Tcl through one
 * wrapper, runAndFlush, which calls the row's procedure and turns its reported errors into the Tcl
 * result. The shared state is the slot g_api with the one mapper object: set-up commands reach it
 * through ensureApi, which makes the object on first use, while reading, generating and destroying
 * go through mapperOf and deal with an empty slot themselves. Generators run only after a netlist
 * was read: they parse options, check the output paths, run a flow function and translate its
 * result code. After zkm_destroy the next object is a new one that takes over only the working
 * mode family and the treatment of unknown bits.
 */
#include "QuildaCommands.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "text/QuildaExit.h"
#include "passes/QuildaFlow.h"
#include "QuildaGenOptions.h"
#include "QuildaHelp.h"
#include "text/QuildaReport.h"
#include "writers/QuildaWriters.h"
#include "netlist/VerilogValue.h"
#include "text/fileUtil.h"
#include "netlist/quilda_api.h"
#include "netlist/truthTable.h"
#include "text/strUtil.h"

#include "tcltext/TclSource.h"

namespace {

// Exact, case-sensitive comparison. Only the first argument may be null, which gives false; the
// second must be a real string.
bool is(const char* a, const char* b)
{
    return a && std::strcmp(a, b) == 0;
}

// A decimal number: an optional sign and digits (blanks around them
// allowed), within 18 digits. Anything else is the command's error.
bool readNumber(const char* command, const char* text, long long& value)
{
    // A null text is read as an empty one, which has no digits and so ends in the error below.
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    const char* end = p;
    while (*p == ' ' || *p == '\t')
        ++p;
    // Eighteen digits reach at most 999999999999999999, which is below the long long maximum of
    // about 9.2e18, so strtoll cannot overflow. Leading zeros count towards the 18, the sign does
    // not. The last test refuses whatever is left over: "12a" stops at the 'a' and "4 2" stops at
    // the '2'.
    if (end == digits || end - digits > 18 || *p) {
        reportError("Error: %s: '%s' is not a decimal number.\n", command, text ? text : "");
        return false;
    }
    // The conversion begins at the sign, so "-5" gives -5, and it stops by itself at trailing
    // blanks. The output is written only on success; after an error the caller's variable keeps
    // its earlier value.
    value = std::strtoll(start, nullptr, 10);
    return true;
}

// Switch commands: no argument means "1", more than one draws the warning
// and the first counts, anything but "0" and "1" is refused.
struct Switch
{
    const char* warning;
    const char* error;
    // A plain function pointer, so the lambda that fills it cannot capture anything; a switch
    // reaches its state through the mapper object or through global functions.
    void (*apply)(QuildaApi& api, bool on);
};

// The common run of the switch commands. The mapper object is made before the argument is looked
// at, so a refused value still leaves an object behind. With the words "0 1" the warning is
// printed and 0 is applied; words such as "true" or "01" match neither string and are refused.
int runSwitch(const Switch& s, ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    if (argc > 2)
        report("%s\n", s.warning);
    const char* arg = argc >= 2 ? argv[1] : "1";
    if (is(arg, "1"))
        s.apply(*api, true);
    else if (is(arg, "0"))
        s.apply(*api, false);
    else {
        reportError("%s\n", s.error);
        return TCL_ERROR;
    }
    return TCL_OK;
}

// Defines a whole command procedure. The body is pasted into a lambda, where it can use the names
// api and on; the cast to void keeps bodies that touch only global state, such as
// setDebugMode(on), from drawing an unused-parameter warning. A comma in the body must stand
// inside parentheses, or the preprocessor takes it for a further macro argument.
#define SWITCH_COMMAND(proc, warningText, errorText, body)                                                    \
    int proc(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])                         \
    {                                                                                                         \
        static const Switch s = {warningText, errorText, [](QuildaApi & api, bool on) { (void)api; body; }}; \
        return runSwitch(s, clientData, interp, argc, argv);                                                  \
    }

// Count commands: a missing argument is 0, a negative one is refused before
// the mapper object is made.
int runCount(const char* command, ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[], std::uint32_t QuildaApi::*field,
             int QuildaApi::*intField)
{
    // Callers pass exactly one of the two member pointers and null for the other. The one that is
    // set decides both the upper limit and the member that is written; with both null the write at
    // the end would go through a null member pointer.
    if (argc > 2)
        report("Warning: %s: Too much arguments.\n", command);
    long long value = 0;
    if (argc >= 2 && !readNumber(command, argv[1], value))
        return TCL_ERROR;
    if (value < 0) {
        reportError("Error: %s: Value can't be negative.\n", command);
        return TCL_ERROR;
    }
    // Both limits are brought to unsigned int by the conditional before they widen to long long,
    // and each keeps its value: 4294967295 for an unsigned field, 2147483647 for an int field. So
    // 3000000000 is accepted for the first kind and refused for the second, and the casts below
    // cannot lose bits.
    const long long highest = field ? UINT32_MAX : INT_MAX;
    if (value > highest) {
        reportError("Error: %s: Value can't be more than %lld.\n", command, highest);
        return TCL_ERROR;
    }
    QuildaApi* api = ensureApi(clientData, interp);
    if (field)
        api->*field = static_cast<std::uint32_t>(value);
    else
        api->*intField = static_cast<int>(value);
    return TCL_OK;
}

// The message of a library file whose evaluation failed, with the file and
// the line of its command that failed (Tcl's message alone names neither):
// printed, and left as the Tcl result.
void locateLibraryError(const char* command, const char* path, Tcl_Interp* interp)
{
    // The message is copied because the string belongs to the interpreter, whose result is
    // replaced at the end of this function.
    std::string message = Tcl_GetStringResult(interp);
    // Quilda's own messages begin "Error: "; the location goes before that.
    if (message.rfind("Error: ", 0) == 0)
        message.erase(0, 7);
    const String text = formatText("Error: %s: '%s', line %d: %s", command, path, Tcl_GetErrorLine(interp),
                                   message.c_str());
    reportError("%s\n", text.c_str());
    // A result that is not empty is left alone by runAndFlush, so the text with the location is
    // what the calling script sees.
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.c_str(), static_cast<int>(text.size())));
}

// Evaluates a cell-library file (zkm_addLib, zkm_readCDL). A file with a NUL
// byte is no library text and is not evaluated, nor is one nested too deep
// for Tcl's parser; an error of the evaluation names the file and the line
// of the command that failed.
int evalLibraryFile(const char* command, bool nameInResult, ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 2) {
        reportError("Error: %s: Wrong arguments list.\n", command);
        return TCL_ERROR;
    }
    // The object is made before the file is looked at, so it exists afterwards even when the file
    // is refused. Only a wrong argument count returns without making one.
    ensureApi(clientData, interp);
    const char* path = argv[1];
    // Starts as a failure, so each path that does not reach the evaluation ends in the [FAILED]
    // line and in TCL_ERROR without setting the code itself.
    int code = TCL_ERROR;
    TclFileText text;
    // The two steps report differently: tclFileAccepted prints its own error, while readTclFileFor
    // prints nothing and leaves its reason as the Tcl result. The checks that follow use line
    // numbers in which 0 means that nothing was found.
    if (tclFileAccepted(command, path) && readTclFileFor(interp, path, &text)) {
        if (text.nulLine > 0) {
            reportError("Error: %s: '%s', line %d: the line holds a NUL byte (the file is binary or damaged); the "
                        "library is not read.\n",
                        command, path, text.nulLine);
        } else if (text.tooDeepLine > 0) {
            reportError("Error: %s: '%s', line %d: %s; the library is not read.\n", command, path, text.tooDeepLine,
                        tooDeepTclReason().c_str());
        } else {
            // The bytes that were just checked are the ones evaluated; the path goes along with
            // them, and the file is not read a second time here, so a change on disk after the
            // checks has no effect on what runs.
            code = tcltext::evalFileText(interp, path, text.bytes.data(), text.bytes.size());
            if (code == TCL_ERROR)
                locateLibraryError(command, path, interp);
        }
    }
    const char* status = code == TCL_OK ? "[OK]" : "[FAILED]";
    if (nameInResult)
        report("  TCL Lib ---> %s : %s\n", status, path);
    else
        report("  TCL Lib ---> %s\n", status);
    // Tcl has further codes, such as those of break and continue. If one arrives here it counts as
    // a failure too, although locateLibraryError is called only for TCL_ERROR.
    return code == TCL_OK ? TCL_OK : TCL_ERROR;
}

// Forwarding commands: the word count is checked, then the operation runs
// and its result is the command's.
int forward(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[], int minWords, const char* message,
            int (QuildaApi::*operation)(int, const char* const*))
{
    // The count includes the command's own name, so a minimum of 2 asks for one argument and a
    // minimum of 3 for two. The check stands before ensureApi, so a call with too few words makes
    // no mapper object.
    if (argc < minWords) {
        reportErrorText(message);
        return TCL_ERROR;
    }
    QuildaApi* api = ensureApi(clientData, interp);
    // The operation receives the unchanged word list, with the command name at index 0. Its
    // convention is 0 for success, and any other value becomes TCL_ERROR.
    return (api->*operation)(argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

// Library format of the generated Tcl library.
struct FormatWord
{
    // Either spelling selects the row. The value is an enumerator kept as an int, so that one
    // table type serves several enums; the store function of the command casts it back.
    const char* shortWord;
    const char* longWord;
    int value;
};

// Looks the word up and hands the row's value to store. The table has no end mark, so count must
// equal its number of rows: too small a count hides the last words, too large a one reads past the
// array. Words match exactly, so "Hex" is not "hex". On an error the setting keeps its old value.
int setFormat(const char* command, const FormatWord* words, int count, ClientData clientData, Tcl_Interp* interp, int argc,
              const char* argv[], void (*store)(QuildaApi&, int))
{
    QuildaApi* api = ensureApi(clientData, interp);
    if (argc != 2) {
        reportError("Error: %s: Wrong arguments list. Should be 2. Call 'zkm_help %s' for additional information.\n",
                    command, command);
        return TCL_ERROR;
    }
    for (int i = 0; i < count; ++i) {
        if (is(argv[1], words[i].shortWord) || is(argv[1], words[i].longWord)) {
            store(*api, words[i].value);
            return TCL_OK;
        }
    }
    reportError("Error: %s: Unknown format '%s'. Call 'zkm_help %s' for additional information.\n", command, argv[1],
                command);
    return TCL_ERROR;
}

// Runs a command procedure and flushes standard output after it. A command
// that fails leaves its message as the Tcl result: what it reported, unless
// it set a result itself (a failed file evaluation keeps Tcl's message).
int runAndFlush(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // The client data that Tcl hands over is the table row, not the mapper slot. The slot stands
    // in the row and is what the procedure gets, so procedures must be entered into Tcl through
    // this wrapper and not directly.
    const TclProcRow* row = static_cast<const TclProcRow*>(clientData);
    // Must exist before the procedure runs, since its message is afterwards taken as what the
    // command reported. The reset after it clears the result of an earlier command, which would
    // otherwise look like a result set by this one.
    CommandReport reported;
    Tcl_ResetResult(interp);
    int code = row->proc(row->clientData, interp, argc, argv);
    std::fflush(stdout);
    // Only a failure without a result is filled in; a successful command keeps what it left, even
    // when that is empty. If nothing was reported either, the script still gets a text, for
    // example "zkm_setLeCells: failed".
    if (code == TCL_ERROR && !*Tcl_GetStringResult(interp)) {
        std::string message = reported.message();
        if (message.empty())
            message = std::string(row->name) + ": failed";
        Tcl_SetObjResult(interp, Tcl_NewStringObj(message.data(), static_cast<int>(message.size())));
    }
    return code;
}

} // namespace

namespace {

// What zkm_destroy leaves for the next mapper object: the working mode whose
// variants the passes run, and what x and z bits become.
struct LastingSettings
{
    int modeFamily = SKETCH;
    // The Vdd and Gnd commands for x write one field with opposite senses, and so do the two for
    // z, so the last call wins: "zkm_passXAsGnd 0" sets x to 1, just as "zkm_passXAsVdd 1" does.
    UnknownBits unknownBits;
};

// One instance for the whole process, made at the first call and shared by whatever interpreters
// the commands are registered in.
LastingSettings& lastingSettings()
{
    static LastingSettings settings;
    return settings;
}

} // namespace

// The client data of every command: the slot of the one mapper object.
static const ClientData mapperSlot = &g_api;

// Each row gives the Tcl name, the procedure, the procedure's client data and a delete procedure;
// the row with the null name ends the loop in registerQuildaCommands and must stay last. The four
// set...Cells commands share one procedure that tells them apart by the word they were called
// with, and "help" is a second name for zkm_help. A command becomes known to Tcl only through a
// row here.
const TclProcRow tcl_procs[] = {
    {"zkm_activateDebugMode", zkm_cmd_activateDebugMode, mapperSlot, nullptr},
    {"zkm_hideWarnings", zkm_cmd_hideWarnings, mapperSlot, nullptr},
    {"zkm_setLibraryMode", zkm_cmd_setLibraryMode, mapperSlot, nullptr},
    {"zkm_setBlackBoxMode", zkm_cmd_setBlackBoxMode, mapperSlot, nullptr},
    {"zkm_readCDL", zkm_cmd_readCDL, mapperSlot, nullptr},
    {"zkm_setWorkingMode", zkm_cmd_setWorkingMode, mapperSlot, nullptr},
    {"zkm_setJoinMode", zkm_cmd_setJoinMode, mapperSlot, nullptr},
    {"zkm_setMaxLutInputs", zkm_cmd_setMaxLutInputs, mapperSlot, nullptr},
    {"zkm_setMaxLEGlobalWires", zkm_cmd_setMaxLEGlobalWires, mapperSlot, nullptr},
    {"zkm_setMaxLEGlobalWireConnections", zkm_cmd_setMaxLEGlobalWireConnections, mapperSlot, nullptr},
    {"zkm_setMaxClocksNumber", zkm_cmd_setMaxClocksNumber, mapperSlot, nullptr},
    {"zkm_setAsClock", zkm_cmd_setAsClock, mapperSlot, nullptr},
    {"zkm_addBuffers", zkm_cmd_addBuffers, mapperSlot, nullptr},
    {"zkm_script", zkm_cmd_script, mapperSlot, nullptr},
    {"zkm_destroy", zkm_cmd_destroy, mapperSlot, nullptr},
    {"zkm_read", zkm_cmd_read, mapperSlot, nullptr},
    {"zkm_genZkFiles", zkm_cmd_genZkFiles, mapperSlot, nullptr},
    {"zkm_genVerilog", zkm_cmd_genVerilog, mapperSlot, nullptr},
    {"zkm_addLib", zkm_cmd_addLib, mapperSlot, nullptr},
    {"zkm_setTableFlagTemplate", zkm_cmd_setTableFlagTemplate, mapperSlot, nullptr},
    {"zkm_setIoCells", zkm_cmd_setCells, mapperSlot, nullptr},
    {"zkm_setLeCells", zkm_cmd_setCells, mapperSlot, nullptr},
    {"zkm_setMacroCells", zkm_cmd_setCells, mapperSlot, nullptr},
    {"zkm_setControlCells", zkm_cmd_setCells, mapperSlot, nullptr},
    {"zkm_setLutTemplate", zkm_cmd_setLutTemplate, mapperSlot, nullptr},
    {"zkm_setDffTemplate", zkm_cmd_setDffTemplate, mapperSlot, nullptr},
    {"zkm_addIoTemplate", zkm_cmd_addIoTemplate, mapperSlot, nullptr},
    {"zkm_addIoControlTemplate", zkm_cmd_addIoControlTemplate, mapperSlot, nullptr},
    {"zkm_addIoControl", zkm_cmd_addIoControl, mapperSlot, nullptr},
    {"zkm_addBuffer", zkm_cmd_addBuffer, mapperSlot, nullptr},
    {"zkm_bindIoToPorts", zkm_cmd_bindIoToPorts, mapperSlot, nullptr},
    {"zkm_setPinsWithSupplyNet", zkm_cmd_setPinsWithSupplyNet, mapperSlot, nullptr},
    {"zkm_setPinsWithoutSupplyNet", zkm_cmd_setPinsWithoutSupplyNet, mapperSlot, nullptr},
    {"zkm_setPinRole", zkm_cmd_setPinRole, mapperSlot, nullptr},
    {"zkm_addToClockList", zkm_cmd_addToClockList, mapperSlot, nullptr},
    {"zkm_setSecondaryOutput", zkm_cmd_setSecondaryOutput, mapperSlot, nullptr},
    {"zkm_nbSetResynthesisEnabled", zkm_cmd_nbSetResynthesisEnabled, mapperSlot, nullptr},
    {"zkm_setMappingMode", zkm_cmd_setMappingMode, mapperSlot, nullptr},
    {"zkm_setInoutTypeData", zkm_cmd_setInoutTypeData, mapperSlot, nullptr},
    {"zkm_setInoutData", zkm_cmd_setInoutData, mapperSlot, nullptr},
    {"zkm_setGlobalToLogicEnabled", zkm_cmd_setGlobalToLogicEnabled, mapperSlot, nullptr},
    {"zkm_setFeedbacksEnabled", zkm_cmd_setFeedbacksEnabled, mapperSlot, nullptr},
    {"zkm_joinWithClockDriverDisabled", zkm_cmd_joinWithClockDriverDisabled, mapperSlot, nullptr},
    {"zkm_passZAsGnd", zkm_cmd_passZAsGnd, mapperSlot, nullptr},
    {"zkm_passZAsVdd", zkm_cmd_passZAsVdd, mapperSlot, nullptr},
    {"zkm_passXAsGnd", zkm_cmd_passXAsGnd, mapperSlot, nullptr},
    {"zkm_passXAsVdd", zkm_cmd_passXAsVdd, mapperSlot, nullptr},
    {"zkm_setIoProcUsingMode", zkm_cmd_setIoProcUsingMode, mapperSlot, nullptr},
    {"zkm_setLocalClockPorts", zkm_cmd_setLocalClockPorts, mapperSlot, nullptr},
    {"zk_lib_cell", zkm_cmd_lib_cell, mapperSlot, nullptr},
    {"zk_lib_ip", zkm_cmd_lib_ip, mapperSlot, nullptr},
    {"zkm_genDot", zkm_cmd_genDot, mapperSlot, nullptr},
    {"zkm_prototype", zkm_cmd_prototype, mapperSlot, nullptr},
    {"zkm_setLibPinsFormat", zkm_cmd_setLibPinsFormat, mapperSlot, nullptr},
    {"zkm_setLibValuesFormat", zkm_cmd_setLibValuesFormat, mapperSlot, nullptr},
    {"zkm_setLibSkipZeroFlags", zkm_cmd_setLibSkipZeroFlags, mapperSlot, nullptr},
    {"zkm_help", zkm_help, mapperSlot, nullptr},
    {"help", zkm_help, mapperSlot, nullptr},
    {nullptr, nullptr, mapperSlot, nullptr},
};

// Enters the table's commands into the interpreter and puts the lasting settings back to their
// defaults, so a mode kept by an earlier zkm_destroy does not survive a new registration. Tcl
// keeps the row pointers, which is sound because the table has static storage. The const_cast is
// needed only because ClientData is a plain void pointer. Tcl would also pass the row, not the
// slot, to a delete procedure; the rows name none, so deleting a command does not free the mapper
// object.
void registerQuildaCommands(Tcl_Interp* interp)
{
    lastingSettings() = LastingSettings();
    for (const TclProcRow* row = tcl_procs; row->name; ++row)
        Tcl_CreateCommand(interp, row->name, runAndFlush, const_cast<TclProcRow*>(row), row->deleteProc);
}

// Gives the mapper object without making one. The result is null before the first set-up command
// and after zkm_destroy, so the caller must check it before use.
QuildaApi* mapperOf(ClientData clientData)
{
    return *static_cast<QuildaApi**>(clientData);
}


// Gives the mapper object and makes it if the slot is empty, so the result is never null. The
// interpreter matters only for the call that makes the object; later calls ignore theirs. The
// pointer must not be kept past a zkm_destroy, which frees the object and empties the slot.
QuildaApi* ensureApi(ClientData clientData, Tcl_Interp* interp)
{
    // A reference to the slot itself, so that the new object is stored where the other commands
    // look for it and not in a local copy.
    QuildaApi*& slot = *static_cast<QuildaApi**>(clientData);
    if (!slot) {
        slot = new QuildaApi(interp);
        // The kept settings are applied after construction, over what the constructor set, so the
        // first command after a zkm_destroy already works with them.
        slot->modeFamily = lastingSettings().modeFamily;
        slot->unknownBits = lastingSettings().unknownBits;
    }
    return slot;
}

// The form for commands that take the object from mapperOf. A true result also proves that the
// pointer is not null, so the caller may dereference it afterwards.
bool netlistWasRead(const char* command, const QuildaApi* api)
{
    if (!api) {
        reportError("Error: %s: No netlist has been read (zkm_read).\n", command);
        return false;
    }
    return netlistWasRead(command, *api);
}

// The mark of a netlist having been read is a netlistFile that is not empty. The functions below
// that derive or compare paths rely on that name, so they belong after this check.
bool netlistWasRead(const char* command, const QuildaApi& api)
{
    if (!api.netlistFile.empty())
        return true;
    reportError("Error: %s: No netlist has been read (zkm_read).\n", command);
    return false;
}

// Checks a path before a Tcl file is read from it, and prints the error itself when it refuses.
// Acceptance does not promise that the file can be opened; that shows only in the read that
// follows.
bool tclFileAccepted(const char* command, const char* path)
{
    struct stat st;
    // A path that cannot be examined is let through on purpose: the read then fails and gives the
    // system's reason, so a missing file is reported in one place.
    if (stat(path, &st) != 0)
        return true;
    // stat follows symbolic links, so a link to a regular file passes. Directories, devices and
    // pipes are refused before anything is read; reading a pipe without a writer could wait
    // forever.
    if (!S_ISREG(st.st_mode)) {
        reportError("Error: %s: '%s' is not a regular file.\n", command, path);
        return false;
    }
    // A file of exactly the limit is accepted. The reader gets the same limit again, which matters
    // when the file grows between this check and the read.
    if (st.st_size > maxTclFileBytes) {
        reportError("Error: %s: '%s' holds %lld bytes; Quilda evaluates Tcl files of up to %lld bytes.\n", command,
                    path, static_cast<long long>(st.st_size), maxTclFileBytes);
        return false;
    }
    return fileIsWhole(command, path) != 0;
}

// Reads the file and, on failure, prints nothing but leaves a message in the wording of Tcl's own
// source command as the result. The caller must therefore not reset the result before it returns
// its error.
bool readTclFileFor(Tcl_Interp* interp, const char* path, TclFileText* text)
{
    std::string reason;
    if (readTclFile(path, maxTclFileBytes, text, &reason))
        return true;
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", path, reason.c_str()));
    return false;
}

// The result is cleared first, so after a failure it holds either the read error or nothing; when
// it is empty, runAndFlush fills in the error that was printed. The path check runs before the
// read. A tooDeepLine of 0 means that the nesting is acceptable, otherwise it is the line to name
// in the message.
bool readTclScript(const char* command, const char* path, Tcl_Interp* interp, TclFileText* text)
{
    Tcl_ResetResult(interp);
    if (!tclFileAccepted(command, path) || !readTclFileFor(interp, path, text))
        return false;
    if (text->tooDeepLine == 0)
        return true;
    reportError("Error: %s: '%s', line %d: %s; the script is not evaluated.\n", command, path, text->tooDeepLine,
                tooDeepTclReason().c_str());
    return false;
}

// Passes on the code of the evaluation unchanged, so the caller has to compare with TCL_OK and not
// only with TCL_ERROR.
int evalTclScript(const char* command, const char* path, Tcl_Interp* interp)
{
    TclFileText text;
    if (!readTclScript(command, path, interp, &text))
        return TCL_ERROR;
    return tcltext::evalFileText(interp, path, text.bytes.data(), text.bytes.size());
}

// Compares each pair once, since the inner index starts after the outer one, and stops at the
// first pair that is one file. Without this check the second output would replace the first. A
// list of one or no entries passes.
bool outputsAreDistinct(const char* command, const std::vector<NamedOutput>& outputs)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (filesAreOne(outputs[i].path->c_str(), outputs[j].path->c_str())) {
                reportError("Error: %s: The %s and the %s name one file: %s\n", command, outputs[i].role,
                            outputs[j].role, outputs[i].path->c_str());
                return false;
            }
        }
    }
    return true;
}

// Keeps a generator from writing over its own input. It needs the path of the netlist that was
// read, so callers run it after netlistWasRead and before the flow function that writes.
bool outputsSpareTheNetlist(const char* command, const QuildaApi& api, const std::vector<NamedOutput>& outputs)
{
    for (const NamedOutput& output : outputs) {
        if (filesAreOne(output.path->c_str(), api.netlistFile.c_str())) {
            reportError("Error: %s: %s is the netlist that was read; it is not overwritten.\n", command,
                        output.path->c_str());
            return false;
        }
    }
    return true;
}

// Builds a file name beside the netlist from the module name. With the netlist "work/top.v", the
// module "a/b" and the ending ".quilda.gv" the last separator is at index 4, the folder is the
// first 5 characters, "work/", and the result is "work/a_b.quilda.gv".
String defaultOutputName(const QuildaApi& api, const char* ending)
{
    String folder;
    int slash = strLastIndexOf(api.netlistFile.c_str(), "/", 0);
    int backslash = strLastIndexOf(api.netlistFile.c_str(), "\\", 0);
    // Both kinds of separator are looked for and the later one counts, so a path that mixes them,
    // such as "a\b/top.v", is cut after "a\b/".
    int cut = slash > backslash ? slash : backslash;
    if (cut > 0)
        folder = api.netlistFile.sub(0, static_cast<std::size_t>(cut) + 1);
    String stem = api.moduleName;
    for (char& c : stem) {
        // An escaped Verilog name may hold nearly any printable character. Replacing the
        // separators keeps such a name from pointing into another folder. The cast matters where
        // char is signed: bytes from 0x80 up would be negative there, hence below 0x20, and
        // non-ASCII letters would be lost.
        if (std::strchr("/\\:*?\"<>|", c) || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return folder + stem + ending;
}

// Switch commands.

SWITCH_COMMAND(zkm_cmd_activateDebugMode, "Warning: zkm_activateDebugMode: Too much arguments. Should be 1 or 0.",
               "Error: zkm_activateDebugMode: Incorrect value. Should be '0', '1' or empty.",
               setDebugMode(on))
SWITCH_COMMAND(zkm_cmd_hideWarnings, "Warning: zkm_hideWarnings: Too much arguments. Should be 1 or 0.",
               "Error: zkm_hideWarnings: Incorrect value. Should be '0', '1' or empty.",
               setWarningsHidden(on))
SWITCH_COMMAND(zkm_cmd_setBlackBoxMode, "Warning: zkm_setBlackBoxMode: Too much arguments.",
               "Error: zkm_setBlackBoxMode: Incorrect value. Should be '0', '1' or empty.", api.blackBoxMode = on)
SWITCH_COMMAND(zkm_cmd_addBuffers, "Warning: zkm_addBuffers: Too much arguments.",
               "Error: zkm_addBuffers: Incorrect value. Should be '0', '1' or empty.", api.addBuffers = on)
SWITCH_COMMAND(zkm_cmd_prototype, "Warning: zkm_prototype: Too much arguments. Should be 1 or 0.",
               "Error: zkm_prototype: Incorrect argument. Should be '0', '1' or empty.", api.prototypeMode = on)
SWITCH_COMMAND(zkm_cmd_setIoProcUsingMode, "Warning: zkm_setIoProcUsingMode: Too much arguments. Should be 1 or 0.",
               "Error: zkm_setIoProcUsingMode: Incorrect argument. Should be '0', '1' or empty.",
               api.ioProcMode = on ? 1 : 0)
SWITCH_COMMAND(zkm_cmd_passXAsVdd, "Warning: zkm_passXAsVdd: Too much arguments. Should be 1 or 0.",
               "Error: zkm_passXAsVdd: Incorrect argument. Should be '0', '1' or empty.", api.unknownBits.x = on ? 1 : 0)
SWITCH_COMMAND(zkm_cmd_passXAsGnd, "Warning: zkm_passXAsGnd: Too much arguments. Should be 1 or 0.",
               "Error: zkm_passXAsGnd: Incorrect argument. Should be '0', '1' or empty.", api.unknownBits.x = on ? 0 : 1)
SWITCH_COMMAND(zkm_cmd_passZAsVdd, "Warning: zkm_passZAsVdd: Too much arguments. Should be 1 or 0.",
               "Error: zkm_passZAsVdd: Incorrect argument. Should be '0', '1' or empty.", api.unknownBits.z = on ? 1 : 0)
SWITCH_COMMAND(zkm_cmd_passZAsGnd, "Warning: zkm_passZAsGnd: Too much arguments. Should be 1 or 0.",
               "Error: zkm_passZAsGnd: Incorrect argument. Should be '0', '1' or empty.", api.unknownBits.z = on ? 0 : 1)
SWITCH_COMMAND(zkm_cmd_joinWithClockDriverDisabled,
               "Warning: zkm_joinWithClockDriverDisabled: Too much arguments. Should be 1 or 0.",
               "Error: zkm_joinWithClockDriverDisabled: Incorrect argument. Should be '0', '1' or empty.",
               api.clockDriverJoin = !on)
SWITCH_COMMAND(zkm_cmd_setFeedbacksEnabled, "Warning: zkm_setFeedbacksEnabled: Too much arguments. Should be 1 or 0.",
               "Error: zkm_setFeedbacksEnabled: Incorrect argument. Should be '0', '1' or empty.",
               api.feedbacksEnabled = on)
SWITCH_COMMAND(zkm_cmd_setGlobalToLogicEnabled,
               "Warning: zkm_setGlobalToLogicEnabled: Too much arguments. Should be 1 or 0.",
               "Error: zkm_setGlobalToLogicEnabled: Incorrect argument. Should be '0', '1' or empty.",
               api.globalToLogicEnabled = on)
SWITCH_COMMAND(zkm_cmd_nbSetResynthesisEnabled,
               "Warning: zkm_nbSetResynthesisEnabled: Too much arguments. Should be 1 or 0.",
               "Error: zkm_nbSetResynthesisEnabled: Incorrect argument. Should be '0', '1' or empty.",
               api.nbResynthesisEnabled = on)
SWITCH_COMMAND(zkm_cmd_setLibSkipZeroFlags, "Warning: zkm_cmd_setLibSkipZeroFlags: Too much arguments. Should be 1 or 0.",
               "Error: zkm_cmd_setLibSkipZeroFlags: Incorrect argument. Should be '0', '1' or empty.",
               api.skipZeroFlags = on ? 1 : 0)

// Count commands.

int zkm_cmd_setMaxClocksNumber(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // maxClocks is an int, so it goes into the last parameter and its limit is INT_MAX. The two
    // global-wire limits below are unsigned fields and use the parameter before it.
    return runCount("zkm_setMaxClocksNumber", clientData, interp, argc, argv, nullptr, &QuildaApi::maxClocks);
}

int zkm_cmd_setMaxLEGlobalWires(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return runCount("zkm_setMaxLEGlobalWires", clientData, interp, argc, argv, &QuildaApi::maxLeGlobalWires, nullptr);
}

int zkm_cmd_setMaxLEGlobalWireConnections(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return runCount("zkm_setMaxLEGlobalWireConnections", clientData, interp, argc, argv, &QuildaApi::maxLeGlobalWireConnections,
                    nullptr);
}

int zkm_cmd_setMaxLutInputs(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc > 2)
        report("Warning: zkm_setMaxLutInputs: Too much arguments.\n");
    if (argc < 2) {
        // A missing argument stores 0, the automatic choice, directly in the field; a number goes
        // through set_maxLutInputs instead. Typing 0 does not select the automatic choice, because
        // the range check below refuses values under 2.
        ensureApi(clientData, interp)->maxLutInputs = 0;
        report(" Set inps ---> [AUTO]\n");
        return TCL_OK;
    }
    long long count = 0;
    if (!readNumber("zkm_setMaxLutInputs", argv[1], count)) {
        report(" Set inps ---> [FAILED]\n");
        return TCL_ERROR;
    }
    if (count < 0) {
        reportError("Error: zkm_setMaxLutInputs: Value can't be negative.\n");
        return TCL_ERROR;
    }
    // Negative values were answered above with a message of their own, so only 0 and 1 get here.
    if (count < 2) {
        reportError("Error: zkm_setMaxLutInputs: Value can't be less than 2.\n");
        report(" Set inps ---> [FAILED]\n");
        return TCL_ERROR;
    }
    if (count > static_cast<long long>(maxLutInputsLimit)) {
        reportError("Error: zkm_setMaxLutInputs: Value can't be more than %u (the widest LUT table Quilda holds).\n",
                    maxLutInputsLimit);
        report(" Set inps ---> [FAILED]\n");
        return TCL_ERROR;
    }
    // The object is touched only after the range checks, so a refused number leaves the earlier
    // limit in force. The cast is exact because the value now lies between 2 and
    // maxLutInputsLimit.
    ensureApi(clientData, interp)->set_maxLutInputs(static_cast<unsigned>(count));
    report(" Set inps ---> [OK] : %s\n", argv[1]);
    return TCL_OK;
}

int zkm_cmd_setJoinMode(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // Stays 0 when no argument is given, so the bare command clears the bits of the join mode.
    // With more than one argument the warning is printed and 0 is stored as well; the first word
    // is not used.
    unsigned bits = 0;
    if (argc > 2) {
        report("Warning: zkm_setJoinMode: too much arguments.\n");
    } else if (argc == 2) {
        long long value = 0;
        if (!readNumber("zkm_setJoinMode", argv[1], value)) {
            report(" Set inps ---> [FAILED]\n");
            return TCL_ERROR;
        }
        if (value < 0 || value >= 64) {
            reportError("Error: zkm_setJoinMode: Flag value can't be more than 31 or less then 0.\n");
            report(" Set inps ---> [FAILED]\n");
            return TCL_ERROR;
        }
        bits = static_cast<unsigned>(value);
    }
    ensureApi(clientData, interp)->set_joinMode(bits);
    return TCL_OK;
}

int zkm_cmd_setWorkingMode(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    static const struct
    {
        const char* word;
        WorkingMode mode;
    } modes[] = {{"nb", NB}, {"zk", ZK}, {"nf", NF}, {"nj5", NJ5}, {"nb2", NB2}, {"k47", K47}, {"wq", WQ}};
    // The mode that a call without an argument selects. A call with too many arguments warns and
    // selects it too, without looking at the words.
    WorkingMode mode = SKETCH;
    if (argc > 2) {
        report("Warning: zkm_setWorkingMode: Too much arguments.\n");
    } else if (argc == 2) {
        bool found = false;
        for (const auto& m : modes) {
            if (strEqualToString(argv[1], m.word, 0)) {
                mode = m.mode;
                found = true;
                break;
            }
        }
        // An unknown mode goes to quildaExit rather than back to the script as TCL_ERROR, unlike
        // the refused values of the neighbouring commands.
        if (!found) {
            String message = String("Error: zkm_setWorkingMode: Can't find mode '") + argv[1] + "'.\n";
            quildaExit(1, message.c_str());
        }
    }
    ensureApi(clientData, interp)->set_workingMode(mode);
    return TCL_OK;
}

int zkm_cmd_setMappingMode(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 2) {
        reportError("Error: zkm_setMappingMode: Incorrect number of arguments. Should be 1.\n");
        return TCL_ERROR;
    }
    // Here -1 stands for a word that is none of the three. It is tested before the cast to
    // unsigned, which would turn it into a huge mode number. The words match as text, so "01" is
    // refused although it is the number 1.
    int mode = is(argv[1], "0") ? 0 : is(argv[1], "1") ? 1 : is(argv[1], "2") ? 2 : -1;
    if (mode < 0) {
        reportError("Error: zkm_setMappingMode: Incorrect argument. Should be: '0' - without mapping, '1' - map if "
                    "possible, '2' - for only library elements (error if not possible).\n");
        return TCL_ERROR;
    }
    ensureApi(clientData, interp)->mappingMode = static_cast<unsigned>(mode);
    return TCL_OK;
}

int zkm_cmd_setLibraryMode(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc > 2)
        report("Warning: zkm_setLibraryMode: Too much arguments.\n");
    QuildaApi* api = ensureApi(clientData, interp);
    long long mode = 0;
    if (argc >= 2 && !readNumber("zkm_setLibraryMode", argv[1], mode))
        return TCL_ERROR;
    // Values outside int are clamped instead of cut off, so that set_libraryMode judges a number
    // that is still far out. With 32-bit ints a cut-off 4294967296 would arrive as 0 and look like
    // an ordinary mode; clamped, it arrives as 2147483647.
    const int stored = mode < INT_MIN ? INT_MIN : mode > INT_MAX ? INT_MAX : static_cast<int>(mode);
    return api->set_libraryMode(stored) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_setLibPinsFormat(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // The row count given to setFormat below is written by hand and must change together with this
    // table.
    static const FormatWord words[] = {{"p", "pin", PIN}, {"b", "bus", BUS}};
    return setFormat("zkm_setLibPinsFormat", words, 2, clientData, interp, argc, argv,
                     [](QuildaApi& api, int v) { api.pinsFormat = static_cast<PinsFormat>(v); });
}

int zkm_cmd_setLibValuesFormat(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // Five rows, matching the 5 passed below. A new format needs its row here and the higher count
    // there.
    static const FormatWord words[] = {
        {"n", "no_format", NO_FORMAT}, {"b", "bin", BIN}, {"o", "oct", OCT}, {"h", "hex", HEX}, {"d", "dec", DEC}};
    return setFormat("zkm_setLibValuesFormat", words, 5, clientData, interp, argc, argv,
                     [](QuildaApi& api, int v) { api.valueFormat = static_cast<ValueFormat>(v); });
}

// List commands.

int zkm_cmd_setCells(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 2) {
        reportError("Error: zkm_setCells: not enough arguments. Should be 1 or more names.\n");
        return TCL_ERROR;
    }
    QuildaApi* api = ensureApi(clientData, interp);
    int result = 0;
    // The procedure serves four table rows and chooses by the name that it was called with. A
    // further name sharing it needs a branch here as well: a name that matches none sets nothing,
    // and result stays 0, which reads as success.
    if (is(argv[0], "zkm_setIoCells"))
        result = api->setIoCells(argc, argv);
    else if (is(argv[0], "zkm_setLeCells"))
        result = api->setLeCells(argc, argv);
    else if (is(argv[0], "zkm_setMacroCells"))
        result = api->setMacroCells(argc, argv);
    else if (is(argv[0], "zkm_setControlCells"))
        result = api->setControlCells(argc, argv);
    return result == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_setAsClock(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    // Takes any number of names, none included, and skips empty words, so a list with gaps adds no
    // clock without a name. The names are added one at a time to those that were given before.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && *argv[i])
            api->add_clock_input(String(argv[i]));
    }
    return TCL_OK;
}

int zkm_cmd_setLocalClockPorts(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    if (argc < 2) {
        reportError("Error: zkm_setLocalClockPorts: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    return api->setLocalClockPorts(argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_addToClockList(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 2) {
        reportError("Error: zkm_addToClockList: Not enough arguments. Should be 1.\n");
        return TCL_ERROR;
    }
    return ensureApi(clientData, interp)->addToClockList(argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

// Data commands.

int zkm_cmd_setInoutTypeData(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    // The counts include the command name, so two or three arguments are allowed.
    if (argc != 3 && argc != 4) {
        reportError("Error: zkm_setInoutTypeData: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    // An omitted third argument is passed as null and not as an empty string, so setInoutTypeData
    // can tell "not given" from "given but empty".
    return api->setInoutTypeData(argv[1], argv[2], argc == 4 ? argv[3] : nullptr) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_setInoutData(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    if (argc != 3) {
        reportError("Error: zkm_setInoutData: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    return api->setInoutData(argv[1], argv[2]) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_setSecondaryOutput(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc > 2) {
        reportError("Error: zkm_setSecondaryOutput: Too much arguments. Should be 1.\n");
        return TCL_ERROR;
    }
    // Without an argument an empty name is passed on, so the bare command is valid and differs
    // from the neighbours that insist on a word.
    ensureApi(clientData, interp)->setSecondaryOutput(String(argc == 2 ? argv[1] : ""));
    return TCL_OK;
}

int zkm_cmd_setTableFlagTemplate(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 2) {
        reportError("Error: zkm_setTableFlagTemplate: Not enough arguments. Should be 1.\n");
        return TCL_ERROR;
    }
    ensureApi(clientData, interp)->setTableFlagTemplate(String(argv[1]));
    return TCL_OK;
}

// Forwarding commands.

int zkm_cmd_setLutTemplate(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_setLutTemplate: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::setLutTemplate);
}

int zkm_cmd_setDffTemplate(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_setDffTemplate: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::setDffTemplate);
}

int zkm_cmd_addIoTemplate(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_addIoTemplate: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::addIoTemplate);
}

int zkm_cmd_addIoControlTemplate(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_addIoControlTemplate: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::addIoControlTemplate);
}

int zkm_cmd_addIoControl(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_addIoControl: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::addIoControl);
}

int zkm_cmd_bindIoToPorts(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 5, "Error: zkm_bindIoToPorts: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::bindIoToPorts);
}

int zkm_cmd_addBuffer(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc < 3) {
        reportErrorText("Error: zkm_addBuffer: Not enough arguments. Should be at least 3.\n");
        return TCL_ERROR;
    }
    // Calls a flow function instead of going through forward, which accepts only member functions
    // of QuildaApi. The result convention is the same: 0 is success.
    return flowAddBuffer(*ensureApi(clientData, interp), argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_setPinRole(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 2, "Error: zkm_setPinRole: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::setPinRole);
}

int zkm_cmd_setPinsWithSupplyNet(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // The minimum of 3 words is the command name and two arguments; the same holds for
    // zkm_setPinsWithoutSupplyNet below.
    return forward(clientData, interp, argc, argv, 3,
                   "Error: zkm_setPinsWithSupplyNet: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::setPinsWithSupplyNet);
}

int zkm_cmd_setPinsWithoutSupplyNet(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return forward(clientData, interp, argc, argv, 3,
                   "Error: zkm_setPinsWithoutSupplyNet: Not enough arguments. Should be 2 or more.\n",
                   &QuildaApi::setPinsWithoutSupplyNet);
}

int zkm_cmd_lib_cell(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    // Four or five arguments after the name; zk_lib_ip below takes exactly four. Both operations
    // get the interpreter too, which is why these commands do not use forward, whose operations
    // take only the words.
    if (argc != 5 && argc != 6) {
        reportError("Error: zk_lib_cell: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    return api->add_lib_item(interp, argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_lib_ip(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    QuildaApi* api = ensureApi(clientData, interp);
    if (argc != 5) {
        reportError("Error: zk_lib_ip: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    return api->add_ip_item(interp, argc, argv) == 0 ? TCL_OK : TCL_ERROR;
}

// File commands.

int zkm_cmd_script(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    report("\tScript\n");
    if (argc != 2)
        reportFailure("Error: zkm_script: Wrong arguments list.");
    // The count is tested again first, so argv[1] is not read when it is missing. Any code other
    // than TCL_OK fails the command. The client data is not used: commands inside the script reach
    // the mapper slot through their own table rows.
    if (argc != 2 || evalTclScript("zkm_script", argv[1], interp) != TCL_OK) {
        report("   Script ---> [FAILED]\n");
        return TCL_ERROR;
    }
    // C's stdout and Tcl's stdout channel buffer separately. Flushing here brings out the text
    // waiting in C's buffer before the blank line that Tcl writes next. That puts call also
    // replaces the script's result with an empty one.
    std::fflush(stdout);
    Tcl_Eval(interp, "puts {}");
    report("   Script ---> [OK]\n");
    return TCL_OK;
}

int zkm_cmd_addLib(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return evalLibraryFile("zkm_addLib", true, clientData, interp, argc, argv);
}

int zkm_cmd_readCDL(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    return evalLibraryFile("zkm_readCDL", false, clientData, interp, argc, argv);
}

int zkm_cmd_read(ClientData clientData, Tcl_Interp*, int argc, const char* argv[])
{
    // Taken without making an object, because a netlist can be read only into a mapper that
    // already knows the target's cells and templates. An empty slot gets a message that names the
    // commands to call first.
    QuildaApi* api = mapperOf(clientData);
    if (argc < 2) {
        reportError("Error: zkm_read: Not enough arguments.\n");
        return TCL_ERROR;
    }
    if (!api) {
        reportError("Error: zkm_read: Nothing is set up: give the target's cells and templates (zkm_setIoCells, "
                    "zkm_setLeCells, zkm_setLutTemplate, zkm_setDffTemplate, zkm_addIoTemplate) before zkm_read.\n");
        return TCL_ERROR;
    }
    if (flowReadData(*api, String(argv[1])) == 0) {
        report("  Parsing ---> [OK] : %s\n", argv[1]);
        return TCL_OK;
    }
    report("  Parsing ---> [FAILED]\n");
    return TCL_ERROR;
}

// Generator commands.

int zkm_cmd_genZkFiles(ClientData clientData, Tcl_Interp*, int argc, const char* argv[])
{
    QuildaApi* api = mapperOf(clientData);
    // Must come first: the options parser and the path checks below dereference the pointer, which
    // is null until a set-up command has run.
    if (!netlistWasRead("zkm_genZkFiles", api))
        return TCL_ERROR;
    ZkFilesOptions options = parseGenZkFilesOptions(*api, argc, argv);
    // The list holds pointers to the strings inside options, so options has to outlive it and its
    // paths must not be exchanged in between.
    const std::vector<NamedOutput> outputs = {{"library", &options.library}, {"netlist", &options.netlist}};
    if (!outputsAreDistinct("zkm_genZkFiles", outputs) || !outputsSpareTheNetlist("zkm_genZkFiles", *api, outputs))
        return TCL_ERROR;
    // The result tells how far the writing got: 0 is complete, 1 means the library failed, 2 that
    // the netlist failed and neither file was replaced, 3 that the library is in place without the
    // netlist, and 4 that both are written but not synced. Each code other than 0 has its branch
    // below; a new code needs one too, or it falls through to the [OK] lines.
    const int failed = flowMakeZkFiles(*api, options.library, options.netlist);
    if (failed == 1) {
        report("  Library ---> [FAILED]\n");
        return TCL_ERROR;
    }
    if (failed == 2) {
        report("  Netlist ---> [FAILED] : neither file was replaced\n");
        return TCL_ERROR;
    }
    if (failed == 3) {
        report("  Library ---> [OK] : %s\n", options.library.c_str());
        report("  Netlist ---> [FAILED]\n");
        return TCL_ERROR;
    }
    // Both files are in place, but their folder's entries may not be on the
    // disk: the command fails, so that a script does not go on as if they
    // were safe.
    if (failed == 4) {
        report("  Library ---> [WRITTEN, NOT SYNCED] : %s\n", options.library.c_str());
        report("  Netlist ---> [WRITTEN, NOT SYNCED] : %s\n", options.netlist.c_str());
        return TCL_ERROR;
    }
    report("  Library ---> [OK] : %s\n", options.library.c_str());
    report("  Netlist ---> [OK] : %s\n", options.netlist.c_str());
    return TCL_OK;
}

int zkm_cmd_genVerilog(ClientData clientData, Tcl_Interp*, int argc, const char* argv[])
{
    QuildaApi* api = mapperOf(clientData);
    if (!api) {
        reportError("Error: zkm_genVerilog: No data to export.\n");
        return TCL_ERROR;
    }
    if (!netlistWasRead("zkm_genVerilog", *api))
        return TCL_ERROR;
    VerilogOptions options = parseGenVerilogOptions(*api, argc, argv);
    // Only the low four bits choose outputs, and they follow the order of the files array: bit 0
    // is the netlist, bit 1 the library, bit 2 the generated library, bit 3 the testbench. Mode 5,
    // binary 0101, therefore checks the netlist and the generated library.
    const unsigned mode = static_cast<unsigned>(options.mode) & 0xF;
    std::vector<NamedOutput> outputs;
    const NamedOutput files[] = {{"netlist", &options.netlist},
                                 {"library", &options.library},
                                 {"generated library", &options.generatedLibrary},
                                 {"testbench", &options.testbench}};
    for (unsigned i = 0; i < 4; ++i) {
        // Paths that are not selected are left out of the checks, so a name that will not be
        // written cannot cause a refusal.
        if (mode & (1u << i))
            outputs.push_back(files[i]);
    }
    if (!outputsAreDistinct("zkm_genVerilog", outputs) || !outputsSpareTheNetlist("zkm_genVerilog", *api, outputs))
        return TCL_ERROR;
    // The call below passes all four paths but not the selection, so the masked mode has to be
    // stored in the mapper object before it.
    api->verilogGenMode = mode;
    StringList written;
    const int result = flowGenVerilog(*api, options.library, options.generatedLibrary, options.netlist,
                                      options.testbench, options.verilogLibraries, &written);
    if (result == 1) {
        report("  Verilog ---> [FAILED]\n");
        return TCL_ERROR;
    }
    // Result 1 has returned already, so a value other than 0 means here that the files were
    // written but not synced. The list is still printed, yet the command fails, so that a script
    // does not go on as if the files were sure to be on the disk.
    report(result == 0 ? "  Verilog ---> [OK] : " : "  Verilog ---> [WRITTEN, NOT SYNCED] : ");
    for (const String& file : written)
        report("%s ", file.c_str());
    report("\n");
    return result == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_genDot(ClientData clientData, Tcl_Interp*, int argc, const char* argv[])
{
    QuildaApi* api = mapperOf(clientData);
    if (!api) {
        reportError("Error: zkm_genDot: There is no data to export.\n");
        return TCL_ERROR;
    }
    if (argc > 2) {
        reportError("Error: zkm_genDot: Wrong arguments list.\n");
        return TCL_ERROR;
    }
    if (!netlistWasRead("zkm_genDot", *api))
        return TCL_ERROR;
    String file = argc == 2 ? String(argv[1]) : String();
    // An empty argument counts like a missing one. The default name is built from the netlist's
    // path and the module name, so it can be formed only after the check above; for "work/top.v"
    // with the module top it is "work/top.quilda.gv".
    if (file.empty())
        file = defaultOutputName(*api, ".quilda.gv");
    // One output cannot collide with another, so only the comparison with the netlist is needed.
    // It covers a default name as well as a given one.
    if (!outputsSpareTheNetlist("zkm_genDot", *api, {{"graph", &file}}))
        return TCL_ERROR;
    const int result = flowGenDot(*api, file);
    // The codes are those of zkm_genVerilog: 1 is a failure, 0 is success, and another value means
    // written but not synced, which still returns TCL_ERROR.
    if (result == 1) {
        report("  Dot ---> [FAILED]\n");
        return TCL_ERROR;
    }
    report(result == 0 ? "  Dot     ---> [OK] : %s\n" : "  Dot     ---> [WRITTEN, NOT SYNCED] : %s\n", file.c_str());
    return result == 0 ? TCL_OK : TCL_ERROR;
}

int zkm_cmd_destroy(ClientData clientData, Tcl_Interp*, int, const char*[])
{
    QuildaApi* api = mapperOf(clientData);
    // Destroying nothing succeeds, so a script may call this at its start. The lasting settings
    // are not touched in that case, and a second call in a row keeps what the first one saved.
    if (!api) {
        report("  Destroy ---> [OK] : nothing to destroy\n");
        return TCL_OK;
    }
    *static_cast<QuildaApi**>(clientData) = nullptr;
    // Has to stand before destroyMapper, since the values are read from the object that it frees.
    // The slot was emptied just before, so a lookup during the destruction finds no object rather
    // than one that is half gone. The next ensureApi copies these two settings into the new
    // object.
    lastingSettings() = {api->modeFamily, api->unknownBits};
    destroyMapper(api);
    report("  Destroy ---> [OK]\n");
    return TCL_OK;
}
