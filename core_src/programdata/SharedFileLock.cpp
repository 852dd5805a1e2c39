#include "programdata/SharedFileLock.h"

#include "foundation/RegularFile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

SharedFileLock::SharedFileLock(const QString& file, int timeoutMs)
    : lock(file + QStringLiteral(".lock"))
    , folder(QFileInfo(file).absolutePath())
{
    const QString lockPath = file + QStringLiteral(".lock");
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = timeoutMs - waited.elapsed();
        locked = lock.tryLock(int(qBound<qint64>(0, left, 100)));
        if (locked || lock.error() != QLockFile::LockFailedError || left <= 0)
            return;
        // A program killed between creating the lock file and writing its
        // owner leaves it empty, which the lock takes for stale only after
        // half a minute.
        const QFileInfo info(lockPath);
        if (info.isFile() && info.size() == 0
            && info.lastModified().msecsTo(QDateTime::currentDateTime()) > kEmptyLockStaleMs)
            QFile::remove(lockPath);
    }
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
