/*
 * Opens the project file anew for each call, either to hold the open mark on it or to query that
 * mark.
 */
#include "project/ProjectOpenLock.h"

#include "foundation/RegularFile.h"

#include <QFile>

bool ProjectOpenLock::take(const QString& path)
{
    QFile file;
    QString reason;
    if (path.isEmpty() || !openRegularFile(file, path, &reason)) {
        // Drops a mark from an earlier call, so this failure leaves no previous file marked.
        lock.release();
        return false;
    }
    return lock.hold(file.handle());
}

ProjectOpenLock::State ProjectOpenLock::stateOf(const QString& projectFile)
{
    QFile file;
    QString reason;
    if (!openRegularFile(file, projectFile, &reason))
        return NoFile;
    switch (filesafety::openElsewhere(file.handle())) {
    case filesafety::OpenElsewhere::No:
        return NotOpen;
    case filesafety::OpenElsewhere::Yes:
        return OpenElsewhere;
    case filesafety::OpenElsewhere::Unknown:
        // Leaves the switch for the final return, so an undecided check is not reported as
        // NotOpen.
        break;
    }
    return Unknown;
}
