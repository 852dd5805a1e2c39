#include "programdata/SharedFileLock.h"

#include "foundation/OwnFiles.h"
#include "foundation/RegularFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLockSize = 4096;

QByteArray processName(pid_t pid)
{
    char buffer[PATH_MAX];
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(exe.constData(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return QByteArray();
    QByteArray path(buffer, int(length));
    if (path.endsWith(" (deleted)"))
        path.chop(10);
    return path.mid(path.lastIndexOf('/') + 1);
}

// The lock file's text, as QLockFile writes it.
QByteArray ownerText()
{
    const pid_t pid = ::getpid();
    return QByteArray::number(pid) + '\n' + processName(pid) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
           + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// Whether the owner a lock file names is provably gone: of this machine,
// and its process ended, or another program runs under its id, or the
// machine was started since.
bool ownerGone(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > INT_MAX)
        return false;
    const QByteArray machine = lines.value(3);
    if (machine.isEmpty() ? lines.value(2) != QSysInfo::machineHostName().toUtf8()
                          : machine != QSysInfo::machineUniqueId())
        return false;
    const QByteArray boot = lines.value(4);
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return true;
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    const QByteArray running = processName(pid_t(pid));
    return !running.isEmpty() && !lines.value(1).isEmpty() && running != lines.value(1);
}

qint64 ageMs(const struct stat& info)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - qint64(info.st_mtim.tv_sec)) * 1000
           + (qint64(now.tv_nsec) - qint64(info.st_mtim.tv_nsec)) / 1000000;
}

} // namespace

SharedFileLock::SharedFileLock(const QString& file, int timeoutMs)
    : lockPath(QFile::encodeName(file + QStringLiteral(".lock")))
{
    QElapsedTimer waited;
    waited.start();
    while (!create() && error == 0) {
        if (removeIfStale())
            continue;
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return;
        ::usleep(useconds_t(qMin<qint64>(left, 10)) * 1000);
    }
}

SharedFileLock::~SharedFileLock()
{
    if (fd >= 0) {
        unlinkOpenFile(lockPath, fd);
        ::close(fd);
    }
}

// Makes the lock file (true) or finds it taken (false, error 0); false with
// `error` when it cannot be made.
bool SharedFileLock::create()
{
    int made;
    do {
        made = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (made < 0 && errno == EINTR);
    if (made < 0) {
        error = errno == EEXIST ? 0 : errno;
        return false;
    }
    // Held where the file system allows; a sweeper that met the new file
    // first lets go of it at once.
    for (int tries = 0; tries < 100 && ::flock(made, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++tries)
        ::usleep(1000);
    const QByteArray text = ownerText();
    ssize_t written;
    do {
        written = ::write(made, text.constData(), size_t(text.size()));
    } while (written < 0 && errno == EINTR);
    if (written != text.size()) {
        error = written < 0 ? errno : ENOSPC;
        unlinkOpenFile(lockPath, made);
        ::close(made);
        return false;
    }
    fd = made;
    return true;
}

// Removes the lock file when its owner is gone; where the file system has
// locks, under the file's lock, so two programs never both take it over.
bool SharedFileLock::removeIfStale() const
{
    const int held = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held < 0)
        return errno == ENOENT; // gone meanwhile: try again at once
    bool removed = false;
    struct stat info;
    if (::fstat(held, &info) == 0 && S_ISREG(info.st_mode)) {
        const bool unheld = ::flock(held, LOCK_EX | LOCK_NB) == 0;
        if (unheld || locksRefused(errno)) {
            QByteArray text(kMaxLockSize, '\0');
            const ssize_t length = ::pread(held, text.data(), size_t(text.size()), 0);
            text.resize(int(qMax<ssize_t>(length, 0)));
            const qint64 age = ageMs(info);
            const bool stale = length == 0 ? age > kEmptyLockStaleMs
                                           : ownerGone(text) || (unheld && age > kUnheldLockStaleMs);
            removed = stale && unlinkOpenFile(lockPath, held);
        }
    }
    ::close(held);
    return removed;
}

QString SharedFileLock::errorText() const
{
    if (isLocked())
        return QString();
    if (error != 0)
        return QStringLiteral("The lock file cannot be created: %1").arg(systemErrorText(error));
    return QStringLiteral("The file is locked by another program.");
}
