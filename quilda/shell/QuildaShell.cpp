#include "QuildaShell.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "QuildaCommands.h"
#include "text/QuildaExit.h"
#include "QuildaHelp.h"
#include "text/QuildaReport.h"
#include "text/fileUtil.h"
#include "writers/SafeOutputFile.h"
#include "netlist/quilda_api.h"
#include "version.h"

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

extern "C" int Tcl_AppInit(Tcl_Interp* interp)
{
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
    // The script is checked as zkm_script checks its file: Tcl would block
    // on a FIFO, stop the program on a file beyond 2 GiB and overflow the
    // stack on one nested too deep.
    if (argc > 1 && (!tclFileAccepted(kProgramName, argv[1]) || !tclScriptAccepted(kProgramName, argv[1]))) {
        std::fflush(stdout);
        return 1;
    }
    std::fflush(stdout);
    Tcl_Main(argc, argv, Tcl_AppInit);
    return 0;
}
