#pragma once

// A text file written under a temporary name in the folder of its target
// and renamed to the target on commit(), so that a run that stops or fails
// half-way leaves the earlier file (or none) instead of a truncated one.

#include <cstdio>
#include <functional>
#include <string>

#include "text/String.h"

class SafeOutputFile
{
public:
    // A target that is a symbolic link is written through; an existing
    // target keeps its mode, and one the user may not write is refused.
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
    // Completes the file and renames it to the target; false when that
    // failed (the temporary file is removed).
    bool commit();
    // Closes and removes the temporary file.
    void discard();
    // Prints why the target was not written.
    void reportFailure() const;

    // Writes the target through `write`: 0 when it was written, 1 after
    // printing `emptyNameMessage` (an empty name) or the failure.
    static int writeFile(const String& target, const char* emptyNameMessage,
                         const std::function<void(SafeOutputFile&)>& write);

private:
    String m_target;
    std::string m_path;      // the file the target leads to
    std::string m_temporary;
    std::string m_refusal;
    FILE* m_stream = nullptr;
    bool m_closed = false;
};

// Removes the temporary files of unfinished writes on SIGINT, SIGTERM and
// SIGHUP before the signal ends the program.
void installOutputCleanup();
