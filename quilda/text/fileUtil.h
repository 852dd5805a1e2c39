#pragma once

#include <cstdint>
#include <cstdio>

// 1 when the file-status query for the path succeeds and the entry is a
// directory / a regular file / anything at all; else 0.
int fileIsDirectory(const char* path);
int fileIsRegular(const char* path);
int fileExists(const char* path);

// Size in bytes of an open file; the stream is left at its start. A null
// stream prints an error and gives 0.
std::uint64_t fileSize(FILE* stream);
