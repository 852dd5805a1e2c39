#pragma once
// The faults a save meets, for the save tables of every file kind: a full
// disk (a file size limit on this process, SIGXFSZ ignored, so a write fails
// with EFBIG), a folder that vanished, a read-only target or folder seen by
// a user whom permission bits stop (as root: this thread's file access runs
// as "nobody"), and what a folder holds afterwards. The tables also run on a
// file system that refuses locks (tests/support/NoLocksPreload.c).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>


#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Writes past `bytes` fail with EFBIG while alive.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        struct rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit previous;
    void (*previousHandler)(int);
};

// While alive, file access of this thread runs as a user that is not root:
// "nobody" when the tests run as root, the user itself otherwise.
class AsOrdinaryUser
{
public:
    static constexpr uid_t kNobody = 65534;

    AsOrdinaryUser()
        : asRoot(geteuid() == 0)
    {
        if (asRoot) {
            setfsgid(kNobody);
            setfsuid(kNobody);
        }
    }
    ~AsOrdinaryUser()
    {
        if (asRoot) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // Gives `path` to the ordinary user with `mode` (its folders on the way
    // stay as they are); false when that fails.
    static bool hand(const QString& path, mode_t mode)
    {
        const QByteArray name = QFile::encodeName(path);
        if (geteuid() == 0 && ::chown(name.constData(), kNobody, kNobody) != 0)
            return false;
        return ::chmod(name.constData(), mode) == 0;
    }

private:
    bool asRoot;
};

// The system's text for an errno value, as the save routine reports it.
inline QString systemText(int errnum)
{
    return QString::fromLocal8Bit(std::strerror(errnum));
}

// Every entry of a folder, hidden ones included, sorted.
inline QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Whether the file system of `folder` refuses locks (flock fails with
// ENOLCK and the like, not because another holds a lock).
inline bool locksRefusedIn(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool refused = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno != EWOULDBLOCK;
    if (fd >= 0)
        ::close(fd);
    return refused;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- The save table of one kind of user file --------------------------------

#include <functional>
#include <sys/wait.h>

// A kind of user file and how the program saves it.
struct SavedFileKind {
    QString path;                       // the file a save replaces
    std::function<bool()> save;         // one save; true when it reported success
    std::function<QString()> lastError; // what the last failed save reported
    // Two saves of one content may differ (a time stamp); compares without it.
    std::function<QByteArray(const QByteArray&)> normalize = [](const QByteArray& b) { return b; };
    bool folderComesBack = false;       // the save makes a vanished folder again
    // The full disk holds this much: room for a lock file, not for the file.
    rlim_t fullDiskBytes = 1;
};

// The faults, each on a fresh copy of the old file: a full disk, a
// read-only file, a read-only folder, a vanished folder, a kill during a
// save. Gives what went wrong, empty when every fault kept the old file,
// left no temporary and named the file and the reason; after a kill, the
// next save removes what the killed one left (its writer is provably gone),
// also where the file system refuses locks.
inline QStringList saveFaultFailures(const SavedFileKind& kind)
{
    QStringList failures;
    const QString folder = QFileInfo(kind.path).absolutePath();
    const QByteArray old = fileBytes(kind.path);
    const QStringList entries = folderEntries(folder);
    auto check = [&](const QString& fault, bool saved, int errnum) {
        if (saved)
            failures << fault + QStringLiteral(": the save reported success");
        if (fileBytes(kind.path) != old)
            failures << fault + QStringLiteral(": the old file changed");
        if (folderEntries(folder) != entries)
            failures << fault + QStringLiteral(": the folder holds ") + folderEntries(folder).join(QLatin1Char(' '));
        const QString error = kind.lastError();
        if (!error.contains(kind.path) || !error.contains(systemText(errnum)))
            failures << fault + QStringLiteral(": the error does not name the file and the reason: ") + error;
    };
    {
        bool saved;
        {
            FileSizeLimit limit(kind.fullDiskBytes);
            saved = kind.save();
        }
        check(QStringLiteral("full disk"), saved, EFBIG);
    }
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat folderInfo;
    ::stat(folderName.constData(), &folderInfo);
    // The ordinary user must reach the folder (temporary folders are 0700).
    for (QString up = QFileInfo(folder).absolutePath(); up.size() > 1; up = QFileInfo(up).absolutePath()) {
        struct stat info;
        const QByteArray name = QFile::encodeName(up);
        if (::stat(name.constData(), &info) == 0 && !(info.st_mode & S_IXOTH))
            ::chmod(name.constData(), (info.st_mode & 07777) | S_IXOTH);
    }
    if (AsOrdinaryUser::hand(folder, 0777) && AsOrdinaryUser::hand(kind.path, 0444)) {
        bool saved;
        {
            AsOrdinaryUser user;
            saved = kind.save();
        }
        check(QStringLiteral("read-only file"), saved, EACCES);
        AsOrdinaryUser::hand(kind.path, 0644);
        AsOrdinaryUser::hand(folder, 0555);
        {
            AsOrdinaryUser user;
            saved = kind.save();
        }
        check(QStringLiteral("read-only folder"), saved, EACCES);
    } else {
        failures << QStringLiteral("read-only cases: the file cannot be handed to an ordinary user");
    }
    ::chown(folderName.constData(), folderInfo.st_uid, folderInfo.st_gid);
    ::chmod(folderName.constData(), folderInfo.st_mode & 07777);
    ::chown(QFile::encodeName(kind.path).constData(), folderInfo.st_uid, folderInfo.st_gid);

    // A kill at any moment leaves the old file or a new one, whole, and no
    // temporary file.
    if (!kind.save())
        failures << QStringLiteral("a plain save failed: ") + kind.lastError();
    const QByteArray saved = kind.normalize(fileBytes(kind.path));
    const QStringList savedEntries = folderEntries(folder);
    for (int delayMs : {0, 3, 20}) {
        int ready[2];
        if (::pipe(ready) != 0)
            break;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            for (bool first = true;; first = false) {
                kind.save();
                if (first && ::write(ready[1], "r", 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(useconds_t(delayMs) * 1000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QString fault = QStringLiteral("kill after %1 ms").arg(delayMs);
        if (!started)
            failures << fault + QStringLiteral(": the child did not save");
        if (kind.normalize(fileBytes(kind.path)) != saved)
            failures << fault + QStringLiteral(": the file is not whole");
        // The next save takes over a lock the killed program held.
        if (!kind.save())
            failures << fault + QStringLiteral(": the next save failed: ") + kind.lastError();
        if (folderEntries(folder) != savedEntries)
            failures << fault + QStringLiteral(": the folder holds ") + folderEntries(folder).join(QLatin1Char(' '));
    }

    // The folder vanished.
    const QByteArray last = fileBytes(kind.path);
    QDir(folder).removeRecursively();
    const bool savedWithoutFolder = kind.save();
    if (kind.folderComesBack) {
        if (!savedWithoutFolder || !QFileInfo(kind.path).isFile())
            failures << QStringLiteral("vanished folder: not made again");
    } else {
        if (savedWithoutFolder)
            failures << QStringLiteral("vanished folder: the save reported success");
        if (QFileInfo::exists(folder))
            failures << QStringLiteral("vanished folder: something was made");
        const QString error = kind.lastError();
        if (!error.contains(kind.path) || !error.contains(systemText(ENOENT)))
            failures << QStringLiteral("vanished folder: the error does not name the file and the reason: ") + error;
    }
    // Left as it was for the caller.
    QDir().mkpath(folder);
    QFile restore(kind.path);
    if (restore.open(QIODevice::WriteOnly | QIODevice::Truncate))
        restore.write(last);
    return failures;
}
