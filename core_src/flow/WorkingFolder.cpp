#include "flow/WorkingFolder.h"

#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WorkingFolder {

bool isStrictlyInside(const QString& path, const QString& root)
{
    return pathIsStrictlyInside(path, root);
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
