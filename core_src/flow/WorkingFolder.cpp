#include "flow/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WorkingFolder {

namespace {

bool strictlyBelow(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

} // namespace

bool isStrictlyInside(const QString& path, const QString& root)
{
    const QString cleanPath = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    const QString cleanRoot = QDir::cleanPath(QDir(root).absolutePath());
    if (!strictlyBelow(cleanPath, cleanRoot))
        return false;
    const QFileInfo info(cleanPath);
    if (!info.exists() && !info.isSymLink())
        return true;
    return strictlyBelow(info.canonicalFilePath(), QFileInfo(cleanRoot).canonicalFilePath());
}

Result prepare(const QString& projectDir, const QString& workingDir, QString* folder)
{
    const QString target = QDir::cleanPath(projectDir + QLatin1Char('/') + workingDir);
    *folder = target;
    if (!isStrictlyInside(target, projectDir))
        return Refused;
    QDir dir(target);
    if (!QFileInfo(target).isDir()) {
        if (!QDir().mkpath(target))
            return NotCreated;
        // A link on the way may have put the new folder elsewhere.
        return isStrictlyInside(target, projectDir) ? Ready : Refused;
    }
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return Ready;
}

} // namespace WorkingFolder
