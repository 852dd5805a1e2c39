#include "programdata/SharedFileLock.h"

SharedFileLock::SharedFileLock(const QString& file, int timeoutMs)
    : lock(file + QStringLiteral(".lock"))
{
    locked = lock.tryLock(timeoutMs);
}

QString SharedFileLock::errorText() const
{
    switch (lock.error()) {
    case QLockFile::NoError:
        return QString();
    case QLockFile::LockFailedError:
        return QStringLiteral("The file is locked by another program.");
    case QLockFile::PermissionError:
        return QStringLiteral("The lock file cannot be created.");
    default:
        return QStringLiteral("The lock file cannot be used.");
    }
}
