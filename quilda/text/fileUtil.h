#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// 1 when the file-status query for the path succeeds and the entry is a
// directory / a regular file / anything at all; else 0.
int fileIsDirectory(const char* path);
int fileIsRegular(const char* path);
int fileExists(const char* path);
// 1 when the two names lead to one file: the same existing file, or (for a
// file not made yet) the same name in the same real folder, symbolic links
// followed (also a dangling one: a write through it makes the file).
int filesAreOne(const char* a, const char* b);
// 1 when the file may be read: one that a save which stopped left cut
// beside its copies is put back whole first (filesafety/InterruptedWrite.h);
// 0 after printing why it is not read.
int fileIsWhole(const char* command, const char* path);
// The same without printing: why the file is not read; empty when it may be.
// `fd`, when not -1, is the reader's descriptor of it: judged and put back
// through that file, and a writer in place waited for.
std::string fileWholeProblem(const char* path, int fd = -1);
// What such repairs did is printed as a warning (not hidden).
void reportFileRepairs();

// The one way Quilda opens a file it reads: asks fileIsWhole first, then
// opens `path` for reading when it is a regular file (a FIFO, a device or a
// folder is refused before and after the open, without waiting for a
// writer). Null on failure; `*refused` tells that fileIsWhole refused it
// (and said why), else errno holds the open's error.
FILE* openWholeFile(const char* command, const char* path, bool* refused);

// A Tcl file Quilda evaluates, read once as openWholeFile reads it (of at
// most `maxBytes` bytes), for Tcl to evaluate the text read: its bytes, the
// line (from 1) of its first NUL byte and the line where it nests deeper
// than Tcl's parser takes (tcltext/TclNesting.h, up to ^Z as Tcl reads a
// file); 0 for none. False, with why in `*reason` (Tcl's words for a
// system error: "no such file or directory"), when it is not read.
struct TclFileText
{
    std::string bytes;
    int nulLine = 0;
    int tooDeepLine = 0;
};
bool readTclFile(const char* path, long long maxBytes, TclFileText* text, std::string* reason);
// Why a text nested that deep is refused: "brackets, braces or array
// indices nested more than 1000 deep (a brace counts twice)".
std::string tooDeepTclReason();

// Size in bytes of an open file; the stream is left at its start. A null
// stream prints an error and gives 0.
std::uint64_t fileSize(FILE* stream);
