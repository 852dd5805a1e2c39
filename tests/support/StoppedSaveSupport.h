#pragma once
// What a save killed while it wrote a file in place leaves (see
// filesafety/InterruptedWrite.h): beside the file its new content and the
// old one's copy, named after a process that has ended, and the first half
// of the new content over the start of the old (a longer new content has
// set the file's size first). No Qt: the helper program
// terrant_killed_saves uses it too.

#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace stoppedsave {

// A folder of the test's own below /tmp, removed with what it holds.
struct TempFolder {
    std::string path;
    TempFolder()
    {
        char name[] = "/tmp/stopped-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// The names in `folder`.
inline std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.insert(entry->d_name);
        ::closedir(dir);
    }
    names.erase(".");
    names.erase("..");
    return names;
}

// Records what the repairs tell, while it stands.
struct ToldRepairs {
    std::vector<filesafety::InterruptedWrite> told;
    filesafety::InterruptedWriteHandler previous;
    ToldRepairs()
    {
        previous = filesafety::setInterruptedWriteHandler(
            [this](const filesafety::InterruptedWrite& write) { told.push_back(write); });
    }
    ~ToldRepairs() { filesafety::setInterruptedWriteHandler(previous); }
    ToldRepairs(const ToldRepairs&) = delete;
    ToldRepairs& operator=(const ToldRepairs&) = delete;
};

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
        const bool sized = out && (text.size() <= old.size() || ::ftruncate(::fileno(out), off_t(text.size())) == 0);
        const bool cut = sized && std::fwrite(text.data(), 1, half, out) == half;
        ::_exit(out && std::fclose(out) == 0 && cut ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace stoppedsave
