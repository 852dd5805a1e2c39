// The lock of the shared per-user files: which lock files it takes over and
// which it waits for, with locks on the file system and (run under the
// tests' preload library) without them. Lock files are made as QLockFile
// makes them, by QLockFile itself where a program holds one.
#include "programdata/SharedFileLock.h"

#include "QtPrinters.h"
#include "SaveFaultSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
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

TEST_F(SharedLock, TakesOverOnlyLocksWhoseOwnerIsGone)
{
    const bool refused = locksRefusedIn(tmp.path());
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const QByteArray program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName().toUtf8();
    struct Case {
        const char* name;
        std::function<void()> make;
        bool takenOver;
    };
    const QList<Case> cases = {
        {"QLockFile of an ended program", [this] { lockInChild(false); }, true},
        {"QLockFile of a running program", [this] { lockInChild(true); }, false},
        {"lock of a running program, old", [&] { writeLock(ownerLines(::getpid(), program, host, machine, boot), 60); },
         // Nobody holds the file locked: a live owner would, where locks work.
         !refused},
        {"made before the machine started",
         [&] { writeLock(ownerLines(::getpid(), program, host, machine, "0f0e0d0c-0000-4000-8000-000000000000"), 0); },
         true},
        {"its process id now another program's",
         [&] { writeLock(ownerLines(::getpid(), "no-such-program", host, machine, boot), 0); }, true},
        {"another machine's", [&] { writeLock(ownerLines(1, "varlo", "elsewhere", "0123456789abcdef", boot), 0); },
         false},
        {"another machine's, old", [&] { writeLock(ownerLines(1, "varlo", "elsewhere", "0123456789abcdef", boot), 60); },
         !refused},
        {"empty, fresh", [this] { writeLock(QByteArray(), 0); }, false},
        {"empty, of a program killed before it wrote", [this] { writeLock(QByteArray(), 2); }, true},
        {"garbage, fresh", [this] { writeLock("\x01\xff not a lock\n", 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const QByteArray before = fileBytes(lockPath);
        {
            SharedFileLock lock(file, 300);
            EXPECT_EQ(lock.isLocked(), c.takenOver);
            if (c.takenOver) {
                EXPECT_EQ(lock.errorText(), QString());
                EXPECT_TRUE(fileBytes(lockPath).startsWith(QByteArray::number(::getpid()) + '\n'));
            } else {
                EXPECT_EQ(lock.errorText(), QStringLiteral("The file is locked by another program."));
                EXPECT_EQ(fileBytes(lockPath), before);
            }
        }
        EXPECT_EQ(QFileInfo::exists(lockPath), !c.takenOver);
        endHolder();
        QFile::remove(lockPath);
    }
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

TEST_F(SharedLock, FolderThatCannotHoldTheLock)
{
    const QString gone = tmp.filePath(QStringLiteral("gone/user_settings.cfg"));
    SharedFileLock lock(gone, 100);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.errorText(), QStringLiteral("The lock file cannot be created: ") + systemText(ENOENT));
}

} // namespace
