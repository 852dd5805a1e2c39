#include "programdata/SharedFileLock.h"

#include "foundation/RegularFile.h"

#include <QFileInfo>

#include <cerrno>

SharedFileLock::SharedFileLock(const QString& file, int timeoutMs)
    : lock(file + QStringLiteral(".lock"))
    , folder(QFileInfo(file).absolutePath())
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
        return QStringLiteral("The lock file cannot be created: %1").arg(systemErrorText(EACCES));
    default:
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("The lock file cannot be created: %1").arg(systemErrorText(ENOENT));
        return QStringLiteral("The lock file cannot be used.");
    }
}
