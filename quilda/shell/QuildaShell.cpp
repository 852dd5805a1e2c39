#include "QuildaShell.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "QuildaCommands.h"
#include "text/QuildaExit.h"
#include "QuildaHelp.h"
#include "text/QuildaReport.h"
#include "text/fileUtil.h"
#include "writers/SafeOutputFile.h"
#include "netlist/quilda_api.h"
#include "version.h"

#include "tcltext/TclGuard.h"
#include "tcltext/TclNesting.h"
#include "tcltext/TclSource.h"

namespace {
const char* const kProgramName = "Quilda";

bool is(const char* word, const char* longForm, const char* shortForm)
{
    return std::strcmp(word, longForm) == 0 || std::strcmp(word, shortForm) == 0;
}
}

void printOptionHelp()
{
    std::string title = std::string("    ") + kProgramName + " " + QUILDA_VERSION + " help";
    printHelpFrame();
    printHelpLine(0, title.c_str());
    printHelpLine(0, "");
    printHelpFrame();
    printHelpLine(4, "Options list:");
    printHelpLine(0, "");
    printHelpLine(4, "--help      Prints this help.");
    printHelpLine(5, "-h");
    printHelpLine(0, "");
    printHelpLine(4, "--tcl-help  Prints the help for the tcl commands this program can process.");
    printHelpLine(5, "-th");
    printHelpLine(0, "");
    printHelpLine(4, "--version   Prints the version of the program.");
    printHelpLine(5, "-v");
    printHelpLine(0, "");
    printHelpFrame();
}

void printVersion()
{
    report("%s %s\n", kProgramName, QUILDA_VERSION);
}

void printTclVersion()
{
    int major = 0, minor = 0;
    Tcl_GetVersion(&major, &minor, nullptr, nullptr);
    report("Tcl %d.%d\n", major, minor);
}

void printBanner()
{
    report("***********************\n");
    report("    %s v%s             \n", kProgramName, QUILDA_VERSION);
    report("***********************\n");
}

int processOptions(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (is(word, "--help", "-h")) {
            printOptionHelp();
        } else if (is(word, "--tcl-help", "-th")) {
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                const char* words[] = {"zkm_help", argv[++i]};
                tcl_help(2, words);
            } else {
                const char* words[] = {"zkm_help"};
                tcl_help(1, words);
            }
        } else if (is(word, "--version", "-v")) {
            printVersion();
        } else if (is(word, "--tcl-version", "-tv")) {
            printTclVersion();
        } else {
            reportError("Error: Options processing: Icorrect option '%s'. Use '--help' option to find the options "
                        "you need.\n",
                        word);
        }
    }
    std::fflush(stdout);
    return 0;
}

namespace {

// Writes `text` and a line end to the interpreter's standard channel.
void writeLine(int which, Tcl_Obj* text)
{
    if (Tcl_Channel channel = Tcl_GetStdChannel(which)) {
        Tcl_WriteObj(channel, text);
        Tcl_WriteChars(channel, "\n", 1);
    }
}

// The interactive prompt: the script of tcl_prompt1 (tcl_prompt2 within a
// command) when set, else "% " before a command.
void prompt(Tcl_Interp* interp, bool within)
{
    Tcl_Obj* script = Tcl_GetVar2Ex(interp, within ? "tcl_prompt2" : "tcl_prompt1", nullptr, TCL_GLOBAL_ONLY);
    bool written = false;
    if (script) {
        Tcl_IncrRefCount(script);
        int length = 0;
        const char* text = Tcl_GetStringFromObj(script, &length);
        written = tcltext::evalScript(interp, text, std::size_t(length), TCL_EVAL_GLOBAL) == TCL_OK;
        Tcl_DecrRefCount(script);
        if (!written) {
            Tcl_AddErrorInfo(interp, "\n    (script that generates prompt)");
            writeLine(TCL_STDERR, Tcl_GetObjResult(interp));
        }
    }
    Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT);
    if (!written && !within && out)
        Tcl_WriteChars(out, "% ", 2);
    if (out)
        Tcl_Flush(out);
}

// The user's start-up file (tcl_rcFileName) of an interactive shell, when
// there is one.
void sourceStartupFile(Tcl_Interp* interp)
{
    const char* name = Tcl_GetVar2(interp, "tcl_rcFileName", nullptr, TCL_GLOBAL_ONLY);
    Tcl_DString translated;
    Tcl_DStringInit(&translated);
    const char* path = name ? Tcl_TranslateFileName(interp, name, &translated) : nullptr;
    Tcl_ResetResult(interp);
    struct stat st;
    if (path && ::stat(path, &st) == 0 && evalTclScript(kProgramName, path, interp) != TCL_OK
        && *Tcl_GetStringResult(interp))
        writeLine(TCL_STDERR, Tcl_GetObjResult(interp));
    Tcl_DStringFree(&translated);
}

// Commands from the standard input until its end, each once complete; a
// text nested too deep is complete (it is refused, not evaluated). Errors
// go to the standard error; on a terminal, results to the output.
void readCommands(Tcl_Interp* interp)
{
    const bool tty = ::isatty(0) != 0;
    Tcl_Obj* command = Tcl_NewObj();
    Tcl_IncrRefCount(command);
    bool within = false;
    for (Tcl_Channel input = Tcl_GetStdChannel(TCL_STDIN); input && !Tcl_InterpDeleted(interp);) {
        if (tty)
            prompt(interp, within);
        if (Tcl_InterpDeleted(interp) || !(input = Tcl_GetStdChannel(TCL_STDIN)))
            break;
        if (Tcl_GetsObj(input, command) < 0) {
            if (Tcl_InputBlocked(input))
                continue;
            break;
        }
        Tcl_AppendToObj(command, "\n", 1);
        int length = 0;
        const char* text = Tcl_GetStringFromObj(command, &length);
        const int deep = tcltext::tclTooDeepLine(text, std::size_t(length));
        if (!deep && !Tcl_CommandComplete(text)) {
            within = true;
            continue;
        }
        within = false;
        const int code = deep ? tcltext::refuseTooDeep(interp, deep, nullptr, "command")
                              : Tcl_RecordAndEvalObj(interp, command, TCL_EVAL_GLOBAL);
        input = Tcl_GetStdChannel(TCL_STDIN);
        Tcl_DecrRefCount(command);
        command = Tcl_NewObj();
        Tcl_IncrRefCount(command);
        if (code != TCL_OK) {
            writeLine(TCL_STDERR, Tcl_GetObjResult(interp));
        } else if (tty) {
            Tcl_Obj* result = Tcl_GetObjResult(interp);
            int size = 0;
            Tcl_GetStringFromObj(result, &size);
            if (size > 0)
                writeLine(TCL_STDOUT, result);
        }
    }
    Tcl_DecrRefCount(command);
}

// The script's error: its trace on the standard error.
void reportScriptError(Tcl_Interp* interp, int code)
{
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, code);
    Tcl_IncrRefCount(options);
    Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* trace = nullptr;
    Tcl_DictObjGet(nullptr, options, key, &trace);
    writeLine(TCL_STDERR, trace ? trace : Tcl_GetObjResult(interp));
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
}

// What `source` reads in Quilda: a whole regular file of at most
// maxTclFileBytes, read once.
bool readSourced(const std::string& path, std::string* bytes, std::string* reason)
{
    TclFileText text;
    if (!readTclFile(path.c_str(), maxTclFileBytes, &text, reason))
        return false;
    bytes->swap(text.bytes);
    return true;
}

} // namespace

extern "C" int Tcl_AppInit(Tcl_Interp* interp)
{
    // Before anything is evaluated in it (Tcl's library too).
    tcltext::guardInterp(interp, readSourced);
    if (Tcl_Init(interp) == TCL_ERROR)
        return TCL_ERROR;
    registerQuildaCommands(interp);
    Tcl_SetVar2(interp, "tcl_rcFileName", nullptr, ".zkrc", TCL_GLOBAL_ONLY);
    return TCL_OK;
}

int quildaMain(int argc, char* argv[])
{
    // Lines of the commands and of Tcl's own channel must reach a pipe in
    // the order they were written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    installQuildaNewHandler();
    installOutputCleanup();
    reportFileRepairs();
    setDebugMode(false);
    setWarningsHidden(false);
    if (argc > 1 && argv[1][0] == '-')
        return processOptions(argc, argv);
    printBanner();
    std::fflush(stdout);

    // Tcl's shell, with the script named on the command line read as
    // zkm_script reads one (Tcl would block on a FIFO, stop the program on a
    // file beyond 2 GiB and overflow the stack on one nested too deep) and
    // every text it evaluates guarded.
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp* interp = Tcl_CreateInterp();
    const char* script = argc > 1 ? argv[1] : nullptr;
    Tcl_Obj* words = Tcl_NewListObj(0, nullptr);
    for (int i = script ? 2 : 1; i < argc; ++i)
        Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(argv[i], -1));
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(argc - (script ? 2 : 1)), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv", nullptr, words, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(script ? script : argv[0], -1), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "tcl_interactive", nullptr, Tcl_NewIntObj(!script && ::isatty(0)), TCL_GLOBAL_ONLY);
    if (Tcl_AppInit(interp) != TCL_OK) {
        Tcl_Obj* message = Tcl_ObjPrintf("application-specific initialization failed: %s", Tcl_GetStringResult(interp));
        Tcl_IncrRefCount(message);
        writeLine(TCL_STDERR, message);
        Tcl_DecrRefCount(message);
    }
    int status = 0;
    if (script) {
        TclFileText text;
        if (!readTclScript(kProgramName, script, interp, &text)) {
            if (*Tcl_GetStringResult(interp))
                writeLine(TCL_STDERR, Tcl_GetObjResult(interp));
            std::fflush(stdout);
            return 1;
        }
        const int code = tcltext::evalFileText(interp, script, text.bytes.data(), text.bytes.size());
        if (code != TCL_OK) {
            reportScriptError(interp, code);
            status = 1;
        }
    } else {
        sourceStartupFile(interp);
        readCommands(interp);
    }
    std::fflush(stdout);
    // As Tcl's shell ends: through `exit`, whose handlers flush and close.
    if (!Tcl_InterpDeleted(interp)) {
        Tcl_Obj* exit = Tcl_ObjPrintf("exit %d", status);
        Tcl_IncrRefCount(exit);
        Tcl_EvalObjEx(interp, exit, TCL_EVAL_GLOBAL);
        Tcl_DecrRefCount(exit);
    }
    Tcl_Exit(status);
    return status;
}
