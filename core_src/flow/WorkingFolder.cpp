#include "flow/WorkingFolder.h"

#include "filesafety/OwnedRemoval.h"
#include "foundation/MadeFiles.h"
#include "foundation/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WorkingFolder {

bool isStrictlyInside(const QString& path, const QString& root)
{
    return pathIsStrictlyInside(path, root);
}

Result prepare(const QString& projectDir, const QString& workingDir, QString* folder, MadeFiles& made,
               const QStringList& keep)
{
    const QString target = QDir::cleanPath(projectDir + QLatin1Char('/') + workingDir);
    *folder = target;
    if (!isStrictlyInside(target, projectDir))
        return Refused;
    if (!QFileInfo(target).isDir()) {
        // The levels this makes are the flow's.
        QStringList missing;
        for (QString level = target; !QFileInfo::exists(level) && level != QDir::cleanPath(projectDir);
             level = QFileInfo(level).path())
            missing.prepend(level);
        if (!QDir().mkpath(target))
            return NotCreated;
        // A link on the way may have put the new folder elsewhere.
        if (!isStrictlyInside(target, projectDir))
            return Refused;
        for (const QString& level : missing)
            made.note(level);
        return Ready;
    }
    filesafety::OwnedEntries owned;
    owned.made = made.entriesBelow(target);
    for (const QString& file : keep) {
        std::string relative;
        if (MadeFiles::relativeTo(target, file, &relative))
            owned.kept.insert(relative);
    }
    // Opened where its links lead (inside, as checked), its last part not
    // followed again.
    const QString real = QFileInfo(target).canonicalFilePath();
    if (!real.isEmpty())
        filesafety::removeOwned(QFile::encodeName(real).toStdString(), owned, false, false);
    // What stays is no longer the flow's: changed since, or the project's.
    made.forgetBelow(target);
    return Ready;
}

} // namespace WorkingFolder
