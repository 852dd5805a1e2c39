#pragma once

#include "filesafety/LockFile.h"

#include <QString>

#include <functional>

class Locale;

// The lock a program holds while it re-reads and rewrites a per-user file
// that other programs or windows share: "<file>.lock" beside it, the
// file-safety routine's lock (filesafety/LockFile.h). Its text names its
// owner as Qt's QLockFile does, so programs of other builds see the same
// lock. A lock whose owner is provably gone is taken over at once; one whose
// owner nothing can tell (another machine's) once it has stood unchanged
// longer than any save takes, with a warning (takeOverText).
class SharedFileLock
{
public:
    // Short: the saves wait on the window's thread. Programs hold the lock
    // for the few milliseconds of one save.
    static constexpr int kWaitMs = 1000;

    explicit SharedFileLock(const QString& file, int timeoutMs = kWaitMs,
                            qint64 unprovenStaleMs = filesafety::LockFile::kUnprovenStaleMs);
    // Removes the lock file.
    ~SharedFileLock() = default;
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    bool isLocked() const { return lock.held(); }
    QString lockPath() const;
    // Why the lock could not be taken: the lock file and the program and
    // host that hold it, why the lock file cannot be made, or what stands
    // in its place that is no lock file (and what to do about it).
    QString errorText(const Locale& texts) const;
    // Empty unless a lock that could not be proven abandoned was taken over:
    // then a warning naming the lock file and its program and host.
    QString takeOverText(const Locale& texts) const;

private:
    filesafety::LockFile lock;
};

// Who holds or held a lock: its program, process and host ("another
// program" when the lock named no one), a process of another PID namespace
// named so.
QString lockHolderText(const Locale& texts, const filesafety::ProcessOwner& owner);

// One save of a shared per-user file: `save` runs while the file's lock is
// held. A lock that cannot be taken goes to `problem` as "Unable to save the
// file" with why, and `save` does not run; a lock taken over goes to
// `warning` once the lock is released (while a box is open, other programs
// save).
void lockedSave(const QString& file, const Locale& texts, const std::function<void()>& save,
                const std::function<void(const QString&)>& problem,
                const std::function<void(const QString&)>& warning);
