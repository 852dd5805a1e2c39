#pragma once

// Help of the shell commands: the command list and one entry per command,
// printed to standard output in 80-column framed blocks.

#include <tcl.h>

// argv[0] is the command word and is not used. With argc 1 prints the command
// list, closed by the mapping passes of zkm_read with their help, otherwise
// the entry of the command or pass named by argv[1] (or a warning and a
// frame line when it has none).
void tcl_help(int argc, const char* const* argv);

// The procedure of the shell commands zkm_help and help; returns 0.
int zkm_help(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[]);

// Help-line helpers shared with the option help of the program.
void printHelpFrame();                             // 80 asterisks and an empty line
void printHelpLine(int indent, const char* text);  // indented, padded with blanks to 80
