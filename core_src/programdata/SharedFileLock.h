#pragma once

#include <QByteArray>
#include <QString>

// The lock a program holds while it re-reads and rewrites a per-user file
// that other programs or windows share: "<file>.lock" beside it. The lock is
// the file's existence; it names its owner as Qt's QLockFile does (process
// id, program, host, machine id, boot id), so programs of other builds see
// the same lock. Where the file system allows, the owner also holds flock()
// on it; where it refuses locks, the lock works the same without.
class SharedFileLock
{
public:
    // Waits up to `timeoutMs` for the lock. A lock whose owner is gone is
    // taken over: one of this machine whose program has ended (or that was
    // made before the last boot), one nobody holds locked that is older than
    // half a minute, an empty one older than a second (its owner was killed
    // before it wrote itself).
    explicit SharedFileLock(const QString& file, int timeoutMs = 5000);
    // Removes the lock file.
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    bool isLocked() const { return fd >= 0; }
    // Why the lock could not be taken.
    QString errorText() const;

private:
    static constexpr qint64 kEmptyLockStaleMs = 1000;
    static constexpr qint64 kUnheldLockStaleMs = 30000;

    bool create();
    bool removeIfStale() const;

    QByteArray lockPath;
    int fd = -1;
    int error = 0; // why the lock file could not be made; 0 when another holds it
};
