#pragma once

// Start-up of the mapper: command-line options, the banner and the Tcl shell.

#include <tcl.h>

// The program: option mode when the first argument begins with "-" (prints
// and returns 0), otherwise the banner and the Tcl shell, which ends the
// process itself.
int quildaMain(int argc, char* argv[]);

// Option mode alone: every word from argv[1] on in turn; returns 0.
int processOptions(int argc, const char* const* argv);

void printOptionHelp();
void printVersion();
void printTclVersion(); // the Tcl version linked, "Tcl <major>.<minor>"
void printBanner();
