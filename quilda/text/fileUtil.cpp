// Large-file interfaces also on 32-bit targets.
#define _FILE_OFFSET_BITS 64

#include "fileUtil.h"

#include <sys/stat.h>

namespace {
bool statOf(const char* path, struct stat& st)
{
    return path && ::stat(path, &st) == 0; // 64-bit sizes on every Linux target we build for
}
}

int fileIsDirectory(const char* path)
{
    struct stat st;
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

int fileIsRegular(const char* path)
{
    struct stat st;
    return statOf(path, st) && S_ISREG(st.st_mode);
}

int fileExists(const char* path)
{
    struct stat st;
    return statOf(path, st);
}

std::uint64_t fileSize(FILE* stream)
{
    if (!stream) {
        std::printf("Error: Cannot calculate size of empty file\n");
        return 0;
    }
    ::fseeko(stream, 0, SEEK_END);
    const off_t size = ::ftello(stream);
    ::fseeko(stream, 0, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
}
