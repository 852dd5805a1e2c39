#pragma once

// A text file written to a temporary file in the folder of its target and
// renamed to the target on commit(), so that a run that stops or fails
// half-way leaves the earlier file (or none) instead of a truncated one.
// The writing is the core's file-safety routine (filesafety/FileReplacer.h),
// the one Quilda shares with Terrant and Varlo: each file is synced before
// its rename and the folder after it, and keeps its mode, owner and group.
// A set of files is renamed whole before its folders are synced: a failed
// folder sync leaves every file of the set in place, new, and is reported
// as such (the files may not survive a power cut), not as a failed write.

#include <cstdio>
#include <functional>

#include <sys/types.h>
#include <string>
#include <vector>

#include "filesafety/FileReplacer.h"
#include "text/String.h"

class SafeOutputFile
{
public:
    // A target that is a symbolic link is written through: the file it
    // leads to is replaced, the link stays. Only a regular file (or a new
    // name) is written: a folder, device, FIFO or socket, also behind a
    // link, is refused, as is one the user may not write; an existing
    // target keeps its mode.
    explicit SafeOutputFile(const String& target);
    // Removes the temporary file unless it was committed.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // The stream to write to; null when the temporary file could not be made.
    FILE* stream() const { return m_stream; }
    // Closes the stream; false when a write or the close failed (the
    // temporary file is removed). Files written as a pair are completed
    // both before either is committed.
    bool complete();
    // Completes the file, renames it to the target and syncs the folder;
    // false when that failed (the temporary file is removed). inPlace()
    // tells whether the target holds the new content all the same (only the
    // folder's sync failed).
    bool commit();
    bool inPlace() const { return m_file.targetReplaced(); }
    // Closes and removes the temporary file.
    void discard();
    // Reports why the target was not written (the system's reason when
    // there is one).
    void reportFailure() const;
    // What became of a set of files.
    enum SetResult {
        Written = 0,   // every file in place and its folder synced
        Failed = 1,    // a file failed: those before it are replaced
        NotSynced = 2, // every file in place, but a folder's sync failed
    };
    // The same for several files written as one set: all are completed
    // before any is renamed, and all renamed before their folders are
    // synced, each folder once. A failure is reported, with the targets
    // already replaced named; a failed folder sync names the folder and its
    // files. `*failedFile` (may be null) gets the index of the file that
    // failed.
    static SetResult commitAll(const std::vector<SafeOutputFile*>& files, std::size_t* failedFile = nullptr);

    // Writes the target through `write`: Written, or NotSynced or Failed
    // after printing `emptyNameMessage` (an empty name) or the failure.
    static SetResult writeFile(const String& target, const char* emptyNameMessage,
                               const std::function<void(SafeOutputFile&)>& write);

private:
    bool commit(filesafety::FileReplacer::FolderSync folderSync);
    // The temporary file's name for the signal handler, once it has one.
    void rememberTemporary();
    void forgetTemporary();
    // The stream's output: each write checked, its errno kept.
    static ssize_t writeStream(void* cookie, const char* data, std::size_t size);
    static int closeStream(void* cookie);

    String m_target;
    std::string m_path;      // the file the target leads to
    std::string m_refusal;
    std::string m_remembered; // the temporary name the signal handler knows
    std::string m_kept;       // a failed write in place: the old content's copy
    std::string m_closedFolder; // the folder this user may not write, when that is why
    filesafety::FileReplacer m_file;
    int m_error = 0; // errno of the failed step
    int m_writeError = 0; // errno of the stream's failed write
    FILE* m_stream = nullptr;
    bool m_closed = false;
};

// Removes the temporary files of unfinished writes on SIGINT, SIGTERM and
// SIGHUP before the signal ends the program, and when a fatal error ends it
// through exit().
void installOutputCleanup();
