#pragma once
// Replaces a file whole: the one routine behind every save of the programs.
// The content goes to a temporary file in the target's folder (an unnamed
// one where the system has them, else an own file, see OwnFiles.h); every
// write is checked; the file is synced, renamed over the target and the
// folder synced. The new file keeps the old one's mode, owner and group;
// where it cannot (another user's file the user may write, a group the user
// is no member of), and where the file has other links, the target is
// written in place instead: the new content whole in the temporary first,
// the old kept in a copy beside it until the new is written and synced, and
// put back when that fails (or by the next reader or writer, when the
// writer stopped: InterruptedWrite.h). On any failure the target keeps its
// content and error() gives the errno.

#include <string>

#include <sys/types.h>

namespace filesafety {

// The process's umask now (where /proc tells it, else as the program
// started), read without changing it.
mode_t currentUmask();

class FileReplacer
{
public:
    struct Options {
        bool sync = true;          // false: no syncs (copies made by the thousand)
        bool replaceEntry = false; // whatever is at the path is replaced: never
                                   // followed, written in place or given its owner
        bool modeGiven = false;    // the new file takes `mode`
        mode_t mode = 0;
    };

    FileReplacer() = default;
    ~FileReplacer() { cancel(); }
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // `target` with its links already followed (unless replaceEntry). An
    // existing target that is no regular file fails (EISDIR for a folder,
    // EINVAL otherwise); callers that give a reason of their own check first.
    bool open(const std::string& target, const Options& options);
    bool write(const char* data, std::size_t size);
    // Everything but the rename: the file synced, closed and named. Files
    // written as a set are finished each before any is committed.
    bool finish();
    // Whether commit syncs the target's folder after the rename. A set of
    // files is renamed whole first (Later), then each folder synced once
    // (syncFolder in OwnFiles.h).
    enum class FolderSync { Now, Later };
    // Finishes the file and puts it in the target's place; false leaves the
    // target as it was, except when only the folder's sync after the rename
    // failed: then targetReplaced() tells that the file is in place.
    bool commit(FolderSync folderSync = FolderSync::Now);
    // The target holds the new content (after a commit, also a failed one).
    bool targetReplaced() const { return inPlace; }
    // Drops the temporary file; the target is untouched.
    void cancel();

    int error() const { return errnum; }
    // When writing in place failed and the old content could not be put
    // back: the copy that holds it.
    const std::string& keptCopy() const { return kept; }
    // Why the target is not replaced where the errno tells too little (a
    // file a stopped save left cut that could not be put back, another
    // program's repair or write in place holding the file's repair lock);
    // else empty.
    const std::string& problem() const { return refusal; }
    // The temporary file's name while it has one (empty for an unnamed one).
    const std::string& temporaryName() const { return temporary; }

private:
    bool fail(int error);
    // Names the temporary file (links the unnamed one, renames a named
    // one) with an own name ending in `suffix`; false with errno.
    bool nameTemporary(const char* suffix);
    // Names the unnamed temporary ".tmp" as this process's own change.
    bool nameOwnTemporary();
    bool linkAsTarget();
    bool replaceInPlace();
    // The target is replaced: the temporary file goes and the folder is
    // swept; `error` (of a step after the replacement) still fails the save.
    bool replaced(int error);

    std::string target;
    std::string folder;
    std::string baseName;
    std::string temporary; // the temporary file's name, once it has one
    std::string kept;
    std::string refusal;
    Options options;
    int fd = -1;        // the temporary file, for writing
    int hold = -1;      // keeps the temporary file past fd's checked close
    int errnum = 0;
    bool unnamed = false;
    bool replacing = false;     // the target exists
    bool targetMissing = false; // nothing was at the target's path on open
    bool writeInPlace = false;
    bool finished = false;
    bool failed = false;
    bool sweep = false;         // leftovers may have come since the last sweep
    bool inPlace = false;       // the target holds the new content
    off_t size = 0;             // bytes written
};

} // namespace filesafety
