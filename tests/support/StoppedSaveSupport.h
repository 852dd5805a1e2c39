#pragma once
// What a save killed while it wrote a file in place leaves (see
// filesafety/InterruptedWrite.h): beside the file its new content and the
// old one's copy, named after a process that has ended, and the lock of
// the file's repairs it held; the mark on the file (where the file system
// keeps one); and the first half of the new content over the start of the
// old (a longer new content has set the file's size first). No Qt: the
// helper program terrant_killed_saves uses it too.

#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// Whether files in `folder` keep extended attributes of the user's (the
// marks the repairs read and write on files).
inline bool marksKeptIn(const std::string& folder)
{
    const std::string probe = folder + "/.marks-probe";
    FILE* made = std::fopen(probe.c_str(), "wb");
    if (!made)
        return false;
    std::fclose(made);
    const bool kept = ::setxattr(probe.c_str(), "user.terrant.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return kept;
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

// `size` bytes of a pattern of seven characters from `first`: contents
// whose every block differs from another pattern's.
inline std::string pattern(char first, std::size_t size)
{
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = char(first + i % 7);
    return text;
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline bool writeAll(const std::string& path, const std::string& text, const char* mode)
{
    FILE* out = std::fopen(path.c_str(), mode);
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return out && std::fclose(out) == 0 && written;
}

// Reads `file` whole into `*text`; false when it cannot be read.
inline bool readAll(const std::string& file, std::string* text)
{
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return false;
    char chunk[4096];
    std::size_t got;
    text->clear();
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        text->append(chunk, got);
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    return read;
}

// False when `file` cannot be read or the copies cannot be made.
inline bool leave(const std::string& file, const std::string& text)
{
    std::string old;
    if (!readAll(file, &old))
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const std::string path = filesafety::followLinks(file);
        std::string fresh;
        const auto make = [&text](const std::string& name) { return writeAll(name, text, "wbx"); };
        FILE* out = std::fopen(path.c_str(), "r+b");
        // Held until this process ends (_exit): the lock stays behind.
        filesafety::RepairLock lock(path);
        std::string refused;
        if (!out || !lock.take(::fileno(out), &refused)
            || !filesafety::claimOwnName(filesafety::folderOf(path), filesafety::baseNameOf(path), ".new", make, &fresh)
            || !writeAll(fresh.substr(0, fresh.size() - 4) + ".old", old, "wbx"))
            ::_exit(1);
        filesafety::markWriteInPlace(::fileno(out), path, fresh.substr(0, fresh.size() - 4) + ".old");
        const std::size_t half = text.size() / 2 ? text.size() / 2 : 1;
        const bool sized = text.size() <= old.size() || ::ftruncate(::fileno(out), off_t(text.size())) == 0;
        const bool cut = sized && std::fwrite(text.data(), 1, half, out) == half;
        ::_exit(std::fflush(out) == 0 && cut ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What another program writes over a file after a save of it stopped
// while it wrote the file in place.
enum class WrittenSince {
    OldPrefix, // the first three lines, after a save of the first two
    NewPrefix, // the content and `added`, after a save of that and one more line
    Shortened, // the first two lines of the cut file
    // `added` over the content's head, whole, after a save of `added` over
    // its head and its tail in the same size: what the save's kill leaves
    Redone,
};
struct Written {
    std::string before; // the file's content before the save
    std::string third;  // what the other program wrote
    std::string copy;   // the copy the repair keeps beside the file
    bool putBack = false; // `before` goes back into the file, `third` to the copy
};
// Leaves a stopped save of a file of five lines or more, then writes as
// the other program does. False when that cannot be done.
inline bool writeSince(const std::string& file, WrittenSince shape, const std::string& added, Written* out)
{
    std::string before;
    if (!readAll(file, &before))
        return false;
    // The first `count` lines of `text`.
    const auto lines = [](const std::string& text, int count) {
        std::size_t end = 0;
        for (int n = 0; n < count; ++n) {
            const std::size_t next = text.find('\n', end);
            if (next == std::string::npos)
                return text;
            end = next + 1;
        }
        return text.substr(0, end);
    };
    const std::size_t n = before.size(), k = added.size();
    if (shape == WrittenSince::Redone && n < 2 * k + 2)
        return false;
    const std::string fresh = shape == WrittenSince::OldPrefix   ? lines(before, 2)
                              : shape == WrittenSince::NewPrefix ? before + added + "# one more line\n"
                              : shape == WrittenSince::Redone    ? added + before.substr(k, n - 2 * k) + added
                                                                 : added;
    if (!leave(file, fresh))
        return false;
    std::string cut;
    if (!readAll(file, &cut))
        return false;
    out->before = before;
    out->third = shape == WrittenSince::OldPrefix   ? lines(before, 3)
                 : shape == WrittenSince::NewPrefix ? before + added
                 : shape == WrittenSince::Redone    ? added + before.substr(k)
                                                    : lines(cut, 2);
    // A prefix of the new content may be the save's own cut too, and the
    // redone head is one: the old content goes back, what was written is
    // kept.
    out->putBack = shape == WrittenSince::NewPrefix || shape == WrittenSince::Redone;
    out->copy = file + (out->putBack ? ".after-stopped-save" : ".before-stopped-save");
    return writeAll(file, out->third, "wb");
}

} // namespace stoppedsave
