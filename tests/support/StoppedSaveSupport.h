#pragma once
// What a save killed while it wrote a file in place leaves (see
// filesafety/InterruptedWrite.h): beside the file its new content and the
// old one's copy, named after a process that has ended, and the first half
// of the new content over the start of the old. No Qt: the helper program
// terrant_killed_saves uses it too.

#include "filesafety/FileReplacer.h"
#include "filesafety/OwnFiles.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace stoppedsave {

inline bool writeAll(const std::string& path, const std::string& text, const char* mode)
{
    FILE* out = std::fopen(path.c_str(), mode);
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out && std::fclose(out) == 0 && written;
}

// False when `file` cannot be read or the copies cannot be made.
inline bool leave(const std::string& file, const std::string& text)
{
    std::string old;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return false;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        old.append(chunk, got);
    std::fclose(in);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const std::string path = filesafety::followLinks(file);
        std::string fresh;
        const auto make = [&text](const std::string& name) { return writeAll(name, text, "wbx"); };
        if (!filesafety::claimOwnName(filesafety::folderOf(path), filesafety::baseNameOf(path), ".new", make, &fresh)
            || !writeAll(fresh.substr(0, fresh.size() - 4) + ".old", old, "wbx"))
            ::_exit(1);
        FILE* out = std::fopen(path.c_str(), "r+b");
        const std::size_t half = text.size() / 2 ? text.size() / 2 : 1;
        const bool cut = out && std::fwrite(text.data(), 1, half, out) == half;
        ::_exit(out && std::fclose(out) == 0 && cut ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace stoppedsave
