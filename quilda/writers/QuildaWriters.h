#pragma once

// The writers behind the shell's generator commands. Each returns 0 on
// success and 1 after printing its own message; 2 (4 for zkm_genZkFiles)
// when every file was written but a folder's sync failed: the files are in
// place, new, but may not survive a power cut (the message says so).

#include "text/String.h"
#include "text/StringList.h"

class QuildaApi;
class SafeOutputFile;

// The Tcl cell library and netlist written into an open output file.
void writeTclLibrary(QuildaApi& api, SafeOutputFile& out);
void writeTclNetlist(QuildaApi& api, SafeOutputFile& out);

// Writes the Tcl cell library (zkm_genZkFiles).
int flowMakeLibrary(QuildaApi& api, const String& file);
// Writes the Tcl netlist (zkm_genZkFiles).
int flowMakeNetlist(QuildaApi& api, const String& file);
// Writes both Tcl files of zkm_genZkFiles to temporary files and renames
// them only when both are complete: 0 when both were written, 1 when the
// library and 2 when the netlist failed (neither target is then changed),
// 3 when the library was replaced and the netlist's rename failed, 4 when
// both were replaced but a folder's sync failed.
int flowMakeZkFiles(QuildaApi& api, const String& libraryFile, const String& netlistFile);
// Writes the Verilog files whose bits are set in api.verilogGenMode
// (zkm_genVerilog), all or none: each goes to a temporary file, and the
// files are renamed only when all are complete. The paths of the files
// written are appended to `written`.
int flowGenVerilog(QuildaApi& api, const String& libraryFile, const String& generatedLibraryFile,
                   const String& netlistFile, const String& testbenchFile, const StringList& verilogLibraries,
                   StringList* written);
// Writes the dot graph (zkm_genDot).
int flowGenDot(QuildaApi& api, const String& file);
