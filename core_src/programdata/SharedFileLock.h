#pragma once

#include <QLockFile>
#include <QString>

// The lock a program holds while it re-reads and rewrites a per-user file
// that other programs or windows share: "<file>.lock" beside it.
class SharedFileLock
{
public:
    // Waits up to `timeoutMs` for the lock; a lock left by a dead program is
    // taken over.
    explicit SharedFileLock(const QString& file, int timeoutMs = 5000);

    bool isLocked() const { return locked; }
    // Why the lock could not be taken.
    QString errorText() const;

private:
    static constexpr qint64 kEmptyLockStaleMs = 1000;

    QLockFile lock;
    QString folder;
    bool locked = false;
};
