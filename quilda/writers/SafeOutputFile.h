#pragma once

// A text file written under a temporary name in the folder of its target
// and renamed to the target on commit(), so that a run that stops or fails
// half-way leaves the earlier file (or none) instead of a truncated one.

#include <cstdio>
#include <functional>

#include "String.h"

class SafeOutputFile
{
public:
    explicit SafeOutputFile(const String& target);
    // Removes the temporary file unless it was committed.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // The stream to write to; null when the temporary file could not be made.
    FILE* stream() const { return m_stream; }
    // Closes the stream and renames it to the target; false when a write,
    // the close or the rename failed (the temporary file is removed).
    bool commit();
    // Closes and removes the temporary file.
    void discard();

    // Writes the target through `write`: 0 when it was written, 1 after
    // printing `emptyNameMessage` (an empty name) or "Error: Unable to write
    // file: <name>" (it cannot be made or written).
    static int writeFile(const String& target, const char* emptyNameMessage,
                         const std::function<void(SafeOutputFile&)>& write);

private:
    String m_target;
    String m_temporary;
    FILE* m_stream = nullptr;
};
