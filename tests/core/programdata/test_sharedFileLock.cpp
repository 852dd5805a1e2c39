// The lock of the shared per-user files: which lock files it takes over and
// which it waits for, with locks on the file system and (run under the
// tests' preload library) without them or with a clock ahead of the file
// times. Lock files are made as QLockFile makes them, by QLockFile itself
// where a program holds one.
#include "programdata/SharedFileLock.h"

#include "locale/Locale.h"

#include "QtPrinters.h"
#include "SaveFaultSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

class SharedLock : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("user_settings.cfg"));
    const QString lockPath = file + QStringLiteral(".lock");
    pid_t holder = -1; // a child that holds a QLockFile until killed

    void TearDown() override { endHolder(); }

    void endHolder()
    {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        holder = -1;
    }

    // A child process takes the lock with QLockFile; `stays` keeps it
    // running, else it ends without releasing the lock.
    void lockInChild(bool stays)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            QLockFile lock(lockPath);
            if (!lock.tryLock(0) || ::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            if (stays)
                ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        holder = child;
        if (!stays)
            endHolder();
    }

    void writeLock(const QByteArray& text, qint64 ageSeconds)
    {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(text);
        lock.flush();
        lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
};

QByteArray ownerLines(qint64 pid, const QByteArray& program, const QByteArray& host, const QByteArray& machine,
                      const QByteArray& boot)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' + boot + '\n';
}

// This process's start, as the lock's sixth line gives it.
QByteArray ownStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(19);
}

const Locale english;

QString holderOf(const QString& program, qint64 pid, const QString& host)
{
    return english.messages.LockHolder123.arg(program, QString::number(pid), host);
}

TEST_F(SharedLock, TakesOverOnlyLocksWhoseOwnerIsGone)
{
    const bool refused = locksRefusedIn(tmp.path());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName().toUtf8();
    const QByteArray mine = ownerLines(::getpid(), program, host, machine, boot);
    ASSERT_FALSE(ownStart().isEmpty());
    const qint64 twoHours = 2 * 3600;
    struct Case {
        const char* name;
        std::function<void()> make;
        bool takenOver;
        bool warned; // taken over without proof that its owner is gone
    };
    const QList<Case> cases = {
        {"QLockFile of an ended program", [this] { lockInChild(false); }, true, false},
        {"QLockFile of a running program", [this] { lockInChild(true); }, false, false},
        // Nobody holds the file locked: a live owner would, where locks work.
        {"lock of a running program without a start, old", [&] { writeLock(mine, 60); }, !refused, true},
        {"this program's own lock, old", [&] { writeLock(mine + ownStart() + '\n', 60); }, false, false},
        {"its process id now a process of another start",
         [&] { writeLock(mine + QByteArray::number(ownStart().toULongLong() + 1) + '\n', 0); }, true, false},
        {"made before the machine started",
         [&] { writeLock(ownerLines(::getpid(), program, host, machine, "0f0e0d0c-0000-4000-8000-000000000000"), 0); },
         true, false},
        {"its process id now another program's",
         [&] { writeLock(ownerLines(::getpid(), "no-such-program", host, machine, boot), 0); }, true, false},
        {"another machine's", [&] { writeLock(ownerLines(1, "varlo", "elsewhere", "0123456789abcdef", boot), 0); },
         false, false},
        {"another machine's, two hours old",
         [&] { writeLock(ownerLines(1, "varlo", "elsewhere", "0123456789abcdef", boot), twoHours); }, true, true},
        {"empty, fresh", [this] { writeLock(QByteArray(), 0); }, false, false},
        // QLockFile writes its text after it made the file.
        {"empty, two seconds old", [this] { writeLock(QByteArray(), 2); }, false, false},
        {"empty, a minute old", [this] { writeLock(QByteArray(), 60); }, true, true},
        {"garbage, fresh", [this] { writeLock("\x01\xff not a lock\n", 0); }, false, false},
        {"garbage, a minute old", [this] { writeLock("\x01\xff not a lock\n", 60); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = fileBytes(lockPath);
        {
            SharedFileLock lock(file, 300);
            EXPECT_EQ(lock.isLocked(), c.takenOver);
            if (c.takenOver) {
                EXPECT_EQ(lock.errorText(english), QString());
                EXPECT_TRUE(fileBytes(lockPath).startsWith(QByteArray::number(::getpid()) + '\n'));
                const QString warning = lock.takeOverText(english);
                EXPECT_EQ(warning.isEmpty(), !c.warned) << warning.toStdString();
                if (c.warned)
                    EXPECT_TRUE(warning.contains(lockPath)) << warning.toStdString();
            } else {
                EXPECT_TRUE(lock.errorText(english).startsWith(QStringLiteral("The file is locked by ")))
                    << lock.errorText(english).toStdString();
                EXPECT_TRUE(lock.errorText(english).contains(lockPath));
                EXPECT_EQ(fileBytes(lockPath), before);
            }
        }
        EXPECT_EQ(QFileInfo::exists(lockPath), !c.takenOver);
        endHolder();
        QFile::remove(lockPath);
    }
    EXPECT_EQ(folderEntries(tmp.path()), QStringList());
}

// A lock of another machine (an NFS home shared by two): the message names
// the lock file, the program and the host; the wait is short; a lock that
// stands unchanged longer than any save takes is taken over with a warning,
// as this process saw it stand. Run also where locks are refused.
TEST_F(SharedLock, LockOfAnotherMachine)
{
    const QByteArray boot = QSysInfo::bootUniqueId();
    writeLock(ownerLines(4242, "varlo", "elsewhere", "0123456789abcdef", boot), 0);
    QElapsedTimer waited;
    waited.start();
    {
        SharedFileLock lock(file);
        EXPECT_FALSE(lock.isLocked());
        EXPECT_EQ(lock.errorText(english),
                  english.messages.FileLockedBy12.arg(holderOf("varlo", 4242, "elsewhere"), lockPath));
        EXPECT_EQ(lock.errorText(english),
                  QStringLiteral("The file is locked by the program varlo (process 4242) on the host elsewhere. "
                                 "Its lock file: <b>%1</b>").arg(lockPath));
    }
    EXPECT_GE(waited.elapsed(), SharedFileLock::kWaitMs - 50);
    EXPECT_LT(waited.elapsed(), 3 * SharedFileLock::kWaitMs) << "the window waits no longer";

    // Seen unchanged for longer than the stale time: taken over. (Written
    // anew: this process saw the one above stand for a second already.)
    const qint64 staleMs = 1000;
    writeLock(ownerLines(4242, "varlo", "elsewhere", "0123456789abcdef", boot), 0);
    EXPECT_FALSE(SharedFileLock(file, 100, staleMs).isLocked());
    ::usleep(useconds_t(staleMs + 100) * 1000);
    {
        SharedFileLock lock(file, 100, staleMs);
        ASSERT_TRUE(lock.isLocked());
        const QString warning = lock.takeOverText(english);
        EXPECT_TRUE(warning.contains(lockPath) && warning.contains(QStringLiteral("elsewhere"))
                    && warning.contains(QStringLiteral("varlo")))
            << warning.toStdString();
    }
    // A lock that changes meanwhile has not stood: it stays.
    writeLock(ownerLines(4242, "varlo", "elsewhere", "0123456789abcdef", boot), 0);
    EXPECT_FALSE(SharedFileLock(file, 100, staleMs).isLocked());
    ::usleep(useconds_t(staleMs + 100) * 1000);
    writeLock(ownerLines(4243, "varlo", "elsewhere", "0123456789abcdef", boot), 0);
    EXPECT_FALSE(SharedFileLock(file, 100, staleMs).isLocked());

    // A process of this machine in another PID namespace (a sandbox or a
    // container): its pid is that namespace's, and the message says so.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    writeLock(ownerLines(4, "quilda", host, QSysInfo::machineUniqueId(), boot) + "1\n12345\n", 0);
    EXPECT_EQ(SharedFileLock(file, 100).errorText(english),
              QStringLiteral("The file is locked by the program quilda (process 4 of another PID namespace: a sandbox "
                             "or container) on the host %1. Its lock file: <b>%2</b>")
                  .arg(QString::fromUtf8(host), lockPath));
    QFile::remove(lockPath);
}

// A lock placed after a long wait carries the time it was placed, as the
// file system stamps it: judges on other machines tell its age by that
// stamp, and one as old as the wait would be taken over at once.
TEST_F(SharedLock, LockPlacedAfterALongWaitIsStampedFresh)
{
    const qint64 staleMs = 1000;
    writeLock(ownerLines(4242, "varlo", "elsewhere", "0123456789abcdef", QSysInfo::bootUniqueId()), 0);
    SharedFileLock lock(file, 5000, staleMs);
    ASSERT_TRUE(lock.isLocked()) << "taken over once it stood a second";
    const QString probe = tmp.filePath(QStringLiteral("probe"));
    QFile written(probe);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly) && written.write("now") == 3);
    written.close();
    struct stat placed, now;
    ASSERT_EQ(::stat(QFile::encodeName(lockPath).constData(), &placed), 0);
    ASSERT_EQ(::stat(QFile::encodeName(probe).constData(), &now), 0);
    const qint64 ageMs = (qint64(now.st_mtim.tv_sec) - qint64(placed.st_mtim.tv_sec)) * 1000
                         + (qint64(now.st_mtim.tv_nsec) - qint64(placed.st_mtim.tv_nsec)) / 1000000;
    EXPECT_LT(ageMs, staleMs / 2);
    QFile::remove(probe);
}

// A clock far ahead of the file times (an NFS client whose clock runs ahead
// of its server): fresh locks are still fresh. Needs the preload library.
TEST_F(SharedLock, ClockAheadOfTheFileTimesUnderPreload)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("LD_PRELOAD")) << "the clock is moved by the preload library";
    ::setenv("PRELOAD_CLOCK_SHIFT_S", "7200", 1);
    const qint64 ahead = QDateTime::currentSecsSinceEpoch() - QFileInfo(tmp.path()).lastModified().toSecsSinceEpoch();
    const QByteArray boot = QSysInfo::bootUniqueId();
    for (const QByteArray& text :
         {QByteArray(), QByteArray("garbage\n"), ownerLines(4242, "varlo", "elsewhere", "0123456789abcdef", boot)}) {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(text);
        lock.close();
        EXPECT_FALSE(SharedFileLock(file, 200).isLocked()) << text.toStdString();
        EXPECT_EQ(fileBytes(lockPath), text);
        QFile::remove(lockPath);
    }
    ::unsetenv("PRELOAD_CLOCK_SHIFT_S");
    EXPECT_GE(ahead, 7000) << "the clock was not moved";
}

// The lock names its owner as QLockFile does: another program's QLockFile
// reads it, does not take it while it is held and takes it once released.
TEST_F(SharedLock, QLockFileSeesTheLock)
{
    {
        SharedFileLock lock(file, 0);
        ASSERT_TRUE(lock.isLocked());
        SharedFileLock second(file, 100);
        EXPECT_FALSE(second.isLocked());
        EXPECT_EQ(second.errorText(english),
                  english.messages.FileLockedBy12.arg(
                      holderOf(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName(), ::getpid(),
                               QSysInfo::machineHostName()),
                      lockPath));
        QLockFile other(lockPath);
        qint64 pid = 0;
        QString host, program;
        ASSERT_TRUE(other.getLockInfo(&pid, &host, &program));
        EXPECT_EQ(pid, qint64(::getpid()));
        EXPECT_EQ(host, QSysInfo::machineHostName());
        EXPECT_FALSE(program.isEmpty());
        EXPECT_FALSE(other.tryLock(100));
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath));
    QLockFile other(lockPath);
    EXPECT_TRUE(other.tryLock(0));
}

// Something that is no lock file where the lock belongs: the save fails at
// once saying what stands there and what to do, and leaves it as it was.
TEST_F(SharedLock, NoLockFileInItsPlace)
{
    const QString other = tmp.filePath(QStringLiteral("theirs.txt"));
    QFile theirs(other);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly) && theirs.write("theirs\n") == 7);
    theirs.close();
    const QByteArray lock = QFile::encodeName(lockPath);
    struct Case {
        const char* name;
        std::function<bool()> make;
        QString kind;
    };
    const QList<Case> cases = {
        {"a folder", [&] { return QDir().mkpath(lockPath + QStringLiteral("/inside")); },
         english.messages.LockPlaceTakenFolder},
        {"a FIFO", [&] { return ::mkfifo(lock.constData(), 0600) == 0; }, english.messages.LockPlaceTakenFifo},
        {"a link to a file", [&] { return ::symlink("theirs.txt", lock.constData()) == 0; },
         english.messages.LockPlaceTakenLink},
        {"a dangling link", [&] { return ::symlink("missing.txt", lock.constData()) == 0; },
         english.messages.LockPlaceTakenDanglingLink},
    };
    // What stands at the lock's path, as text.
    const auto standing = [&] {
        struct stat info;
        if (::lstat(lock.constData(), &info) != 0)
            return QStringLiteral("nothing");
        return QStringLiteral("%1 %2 %3 %4")
            .arg(info.st_mode, 0, 8)
            .arg(info.st_ino)
            .arg(QFile::symLinkTarget(lockPath), folderEntries(lockPath).join(QLatin1Char(',')));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        const QString before = standing();
        QElapsedTimer waited;
        waited.start();
        {
            SharedFileLock held(file);
            EXPECT_FALSE(held.isLocked());
            EXPECT_EQ(held.errorText(english), english.messages.LockPlaceTaken12.arg(c.kind, lockPath));
        }
        EXPECT_LT(waited.elapsed(), SharedFileLock::kWaitMs / 2) << "no wait for what never goes by itself";
        EXPECT_EQ(standing(), before);
        EXPECT_EQ(fileBytes(other), QByteArray("theirs\n"));
        EXPECT_EQ(folderEntries(tmp.path()),
                  (QStringList{QStringLiteral("theirs.txt"), QStringLiteral("user_settings.cfg.lock")}));
        if (QFileInfo(lockPath).isDir() && !QFileInfo(lockPath).isSymLink())
            QDir(lockPath).removeRecursively();
        else
            QFile::remove(lockPath);
    }
    ASSERT_TRUE(cases.first().make());
    EXPECT_EQ(SharedFileLock(file, 0).errorText(english),
              QStringLiteral("In place of the lock file stands a folder, not a lock file: <b>%1</b><br>The file can't "
                             "be saved while it is there. Remove or rename it.")
                  .arg(lockPath));
    QDir(lockPath).removeRecursively();
}

TEST_F(SharedLock, FolderThatCannotHoldTheLock)
{
    const QString gone = tmp.filePath(QStringLiteral("gone/user_settings.cfg"));
    SharedFileLock lock(gone, 100);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.errorText(english),
              QStringLiteral("The lock file can't be created: <b>%1.lock</b><br>%2").arg(gone, systemText(ENOENT)));
}

} // namespace
