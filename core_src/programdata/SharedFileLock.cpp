/*
 * Guards the rewriting of a shared file with a lock file beside it and words the result for the
 * user. The SharedFileLock constructor tries to take the lock at once but reports nothing itself;
 * callers ask isLocked, then errorText or takeOverText. lockedSave runs that sequence around one
 * save. obstacleText and lockHolderText supply the parts of these messages that tell what is in
 * the way or who holds the lock.
 */
#include "programdata/SharedFileLock.h"

#include "foundation/RegularFile.h"
#include "locale/Locale.h"

#include <QFile>

QString lockHolderText(const Locale& texts, const filesafety::ProcessOwner& owner)
{
    // Without a process id no holder is known, so program and host are not looked at.
    if (owner.pid <= 0)
        return texts.messages.LockHolderUnknown;
    const QString program = owner.program.empty() ? QStringLiteral("?") : QString::fromStdString(owner.program);
    const QString host = owner.host.empty() ? QStringLiteral("?") : QString::fromStdString(owner.host);
    const QString& text = filesafety::ofAnotherPidSpace(owner) ? texts.messages.LockHolderOtherSpace123
                                                               : texts.messages.LockHolder123;
    return text.arg(program.toHtmlEscaped(), QString::number(owner.pid), host.toHtmlEscaped());
}

namespace {

QString obstacleText(const Locale& texts, filesafety::LockFile::Obstacle obstacle)
{
    using Obstacle = filesafety::LockFile::Obstacle;
    switch (obstacle) {
    case Obstacle::Folder:
        return texts.messages.LockPlaceTakenFolder;
    case Obstacle::Fifo:
        return texts.messages.LockPlaceTakenFifo;
    case Obstacle::Link:
        return texts.messages.LockPlaceTakenLink;
    case Obstacle::DanglingLink:
        return texts.messages.LockPlaceTakenDanglingLink;
    case Obstacle::Device:
        return texts.messages.LockPlaceTakenDevice;
    case Obstacle::Socket:
        return texts.messages.LockPlaceTakenSocket;
    // None does not arrive here from errorText, which tests for it first.
    case Obstacle::None:
    case Obstacle::Other:
        break;
    }
    return texts.messages.LockPlaceTakenOther;
}

} // namespace

SharedFileLock::SharedFileLock(const QString& file, int timeoutMs, qint64 unprovenStaleMs)
    : lock(QFile::encodeName(file + QStringLiteral(".lock")).toStdString())
{
    lock.acquire(timeoutMs, unprovenStaleMs);
}

QString SharedFileLock::lockPath() const
{
    return QFile::decodeName(lock.path().c_str());
}

QString SharedFileLock::errorText(const Locale& texts) const
{
    // The order matters: something standing in the lock's place comes before a system error, and
    // another holder is named only when neither explains the failure.
    if (isLocked())
        return QString();
    if (lock.obstacle() != filesafety::LockFile::Obstacle::None)
        return texts.messages.LockPlaceTaken12.arg(obstacleText(texts, lock.obstacle()), lockPath().toHtmlEscaped());
    if (lock.error() != 0)
        return texts.messages.LockFileCannotBeCreated12.arg(lockPath().toHtmlEscaped(), systemErrorText(lock.error()));
    return texts.messages.FileLockedBy12.arg(lockHolderText(texts, lock.holder()), lockPath().toHtmlEscaped());
}

QString SharedFileLock::takeOverText(const Locale& texts) const
{
    if (!isLocked() || !lock.tookOver())
        return QString();
    // Whole seconds, rounded down: 90500 ms is shown as 90.
    return texts.messages.LockTakenOver123.arg(lockPath().toHtmlEscaped(), lockHolderText(texts, lock.previousOwner()),
                                              QString::number(lock.previousStandingMs() / 1000));
}

void lockedSave(const QString& file, const Locale& texts, const std::function<void()>& save,
                const std::function<void(const QString&)>& problem,
                const std::function<void(const QString&)>& warning)
{
    QString takenOver;
    {
        // The inner block bounds the lock's life: it is released at the closing brace, after save
        // and before warning.
        SharedFileLock lock(file);
        if (!lock.isLocked()) {
            problem(texts.messages.FileCannotBeSaved12.arg(file, lock.errorText(texts)));
            return;
        }
        takenOver = lock.takeOverText(texts);
        save();
    }
    if (!takenOver.isEmpty())
        warning(takenOver);
}
