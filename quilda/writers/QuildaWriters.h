#pragma once

// The writers behind the shell's generator commands. Each returns 0 on
// success and 1 after printing its own message.

#include "String.h"
#include "StringList.h"

class QuildaApi;

// Writes the Tcl cell library (zkm_genZkFiles).
int flowMakeLibrary(QuildaApi& api, const String& file);
// Writes the Tcl netlist (zkm_genZkFiles).
int flowMakeNetlist(QuildaApi& api, const String& file);
// Writes the Verilog files whose bits are set in api.verilogGenMode
// (zkm_genVerilog); the paths of the files written are appended to `written`.
int flowGenVerilog(QuildaApi& api, const String& libraryFile, const String& generatedLibraryFile,
                   const String& netlistFile, const String& testbenchFile, const StringList& verilogLibraries,
                   StringList* written);
// Writes the dot graph (zkm_genDot).
int flowGenDot(QuildaApi& api, const String& file);
