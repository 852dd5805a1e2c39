#pragma once

#include <cstdint>
#include <cstdio>

// 1 when the file-status query for the path succeeds and the entry is a
// directory / a regular file / anything at all; else 0.
int fileIsDirectory(const char* path);
int fileIsRegular(const char* path);
int fileExists(const char* path);
// 1 when the two names lead to one file: the same existing file, or (for a
// file not made yet) the same name in the same real folder.
int filesAreOne(const char* a, const char* b);

// Size in bytes of an open file; the stream is left at its start. A null
// stream prints an error and gives 0.
std::uint64_t fileSize(FILE* stream);
