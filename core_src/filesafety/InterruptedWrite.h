#pragma once
// What a write in place that did not end leaves, and its repair. A file
// written in place (FileReplacer.h) first gets two own files beside it,
// named after the writer (OwnFiles.h), each whole and synced:
//     .<name>.<tag>-<random>.new   the new content
//     .<name>.<tag>-<random>.old   the old content, named last: while it
//                                  stands, the file may be cut
// then the new content goes over the file, and the .old goes before the .new.
// Before a program reads or replaces a file, the pairs beside it whose
// writer is provably gone are resolved: a file cut by that writer (each byte
// the old content's or the new one's, its size between theirs) gets its old
// content back; one that holds the new content whole keeps it; one changed
// by another since keeps its content and the copy stays. A file that
// cannot be proven whole is not read.

#include <cstddef>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace filesafety {

struct InterruptedWrite {
    enum class Outcome {
        PutBack,      // the file was cut; its old content is back
        KeptNew,      // the file held the new content whole
        ChangedSince, // another wrote the file since; the old content's copy stays
    };
    Outcome outcome = Outcome::PutBack;
    std::string target;
    std::string copy; // the old content's copy, where it stays
    bool copiesLeft = false; // the copies could not be removed
};

// What the user is told, in English.
std::string interruptedWriteText(const InterruptedWrite& write);

// Receives what each repair did (from any thread); the programs pass it on
// to the user. Without one it goes to the standard error stream. Gives the
// handler it replaces.
using InterruptedWriteHandler = std::function<void(const InterruptedWrite&)>;
InterruptedWriteHandler setInterruptedWriteHandler(InterruptedWriteHandler handler);

// Resolves what writers that are gone left beside `path` (links already
// followed). False when the file may be cut and stays so: `*problem` says
// why, names the copy and what to do; the file is then not to be read.
bool resolveInterruptedWrites(const std::string& path, std::string* problem);
// The same for a reader that has just read the file's status, `info`.
bool resolveInterruptedWrites(const std::string& path, const struct stat& info, std::string* problem);

// This process saved `path` whole, the new file open as `fd`, its own
// changes of the folder's entries made through changeOwnEntries
// (FileReplacer): the next read of it lists the folder only when that
// changed since.
void noteOwnSave(const std::string& path, int fd);
// How often this process listed a folder for copies (its tests and
// benchmarks count them).
std::size_t markListings();

} // namespace filesafety
