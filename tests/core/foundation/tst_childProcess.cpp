// The programs the windows start: their own temporary folder, gone with
// the run; an end that lets a program clean up (SIGTERM to every process of
// the run, those that left its group or session included) and kills what
// does not end after the grace, the program itself or what it left, before
// the run's end is heard; an owner that lets go of a running program; a
// running program destroyed; a program ended at the program's end or
// killed; a run whose guard is killed; what the guard could not end,
// named, and what it could not see, counted; a guard without pidfds or
// /proc; a guard that does not start; what this program adopts meanwhile
// that is of no run. No process of theirs is left once the tests end.
#include "ProcessTestSupport.h"

#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "foundation/RunGuard.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The process the guard below is refused to kill.
pid_t refusedPid = 0;

int refuseToKill(pid_t pid, int number)
{
    if (pid == refusedPid && number == SIGKILL) {
        errno = EPERM;
        return -1;
    }
    return ::kill(pid, number);
}

// A pidfd_open that a seccomp profile answers.
int refusePidfd(pid_t)
{
    errno = EPERM;
    return -1;
}

// The argument list of a process.
QList<QByteArray> arguments(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    text.chop(1);
    return text.split('\0');
}

// The process id written in `path`, 0 until there is one (system calls
// only: read in a forked child).
pid_t pidIn(const char* path)
{
    char text[32] = {};
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return 0;
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return size > 1 && text[size - 1] == '\n' ? pid_t(std::atol(text)) : 0;
}

// The name a process gave itself (/proc/<pid>/comm).
QByteArray commandName(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fields of /proc/<pid>/stat after the name: state, parent, group.
QStringList statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 1)).simplified().split(QLatin1Char(' '));
}

// Whether the process `pid` has ended (gone, or a zombie), at one look.
bool endedNow(qint64 pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char text[512];
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (size <= 0)
        return true;
    text[size] = '\0';
    const char* close = std::strrchr(text, ')');
    return !close || close[1] == '\0' || close[2] == 'Z' || close[2] == 'X';
}

// When processes end, by a clock outside the code under test: a thread of
// the test looks at them every 10 ms, the event loop of the test running
// or not, from the start of `clock`.
class EndWatch
{
public:
    EndWatch(const QList<qint64>& pids, const QElapsedTimer& clock)
        : watcher([this, pids, &clock] {
              QList<qint64> left = pids;
              for (bool last = false; !left.isEmpty() && !last; QThread::msleep(10)) {
                  // One more look once told to stop: the test may have seen
                  // the end since the last.
                  last = stopping.load();
                  for (int i = left.size() - 1; i >= 0; --i) {
                      if (endedNow(left.at(i))) {
                          ended[left.at(i)] = clock.elapsed();
                          left.removeAt(i);
                      }
                  }
              }
          })
    {
    }
    ~EndWatch() { stop(); }
    // Milliseconds from the clock's start to the first look that found
    // `pid` ended, an upper bound of its end; -1 while it runs.
    qint64 endedAt(qint64 pid)
    {
        stop();
        return ended.value(pid, -1);
    }

private:
    void stop()
    {
        stopping = true;
        if (watcher.joinable())
            watcher.join();
    }
    QHash<qint64, qint64> ended;
    std::atomic<bool> stopping{false};
    std::thread watcher;
};

// The helpers of the runs this program started (argv[0] "terrant-run-…"),
// as `pkill -f terrant-run` finds them, but below this program alone.
QList<qint64> runHelpers()
{
    QList<qint64> found;
    const qint64 self = ::getpid();
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || !arguments(pid).value(0).startsWith("terrant-run"))
            continue;
        qint64 up = statFields(pid).value(1).toLongLong();
        for (int steps = 0; up > 1 && up != self && steps < 64; ++steps)
            up = statFields(up).value(1).toLongLong();
        if (up == self)
            found << pid;
    }
    return found;
}

} // namespace

class ChildProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The process groups the stand-ins ran in, and their children.
    QSet<qint64> groups;
    QSet<qint64> children;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // A stand-in tool: it makes "<its path>.mine", leaves "left" in its
    // TMPDIR, writes its process id to "<its path>.pid" and its TMPDIR, runs `trap` and starts (through `via`, a
    // command that runs the rest) a child that runs `childTrap`, writes its
    // process id and becomes `sleep 300` (or, `writes`, adds a line to
    // "<name>.child.out" every 50 ms); the tool waits for it.
    QString tool(const QString& name, const QString& trap, const QString& childTrap = QString(),
                 const QString& via = QString(), bool writes = false)
    {
        const QString file = path(name);
        QFile::remove(path(name + ".child"));
        QFile script(file);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "touch \"$0.mine\" \"$TMPDIR/left\"\n"
                                    "echo $$ > \"$0.pid\"\n"
                                    "printf '%s\\n' \"$TMPDIR\" > '%1'\n"
                                    "%2\n"
                                    "%5 sh -c '%3 echo $$ > \"$1\"; %6' child '%4' &\n"
                                    "wait\n")
                         .arg(path(name + ".tmpdir"), trap, childTrap, path(name + ".child"), via,
                              writes ? "while :; do echo x >> \"$1.out\"; sleep 0.05; done" : "exec sleep 300")
                         .toUtf8());
        script.close();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return file;
    }

    // The guard of the stand-in's run (this program's child): the parent of
    // the stand-in, the parent of its child.
    qint64 guardOf(const QString& name) const
    {
        const qint64 tool = statFields(read(name + ".child").toLongLong()).value(1).toLongLong();
        return statFields(tool).value(1).toLongLong();
    }

    // The group of the stand-in's child; 0 when it has gone.
    qint64 groupOf(const QString& name) const
    {
        return statFields(read(name + ".child").toLongLong()).value(2).toLongLong();
    }

    // The stand-in's child runs (its trap set); it and its group are
    // remembered.
    bool running(const QString& name)
    {
        if (!QTest::qWaitFor([&] { return !read(name + ".child").isEmpty(); }, 10000))
            return false;
        groups << groupOf(name);
        children << read(name + ".child").toLongLong();
        return true;
    }

private slots:
    // The run's TMPDIR is a new folder in the temporary folder, gone after
    // the run with what the tool left in it; the caller's environment
    // reaches the tool and stays as the caller set it; the tool runs in a
    // group other than this program's, below its guard (this program's
    // child): this program run again as the guard, which keeps no copy of
    // this one's memory.
    void ownTemporaryFolder()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOOL_SETTING", "kept");
        const QString program = tool("plain", "echo \"$TOOL_SETTING\" > '" + path("setting") + "'");
        QStringList folders;
        for (int run = 0; run < 2; ++run) {
            ChildProcess process;
            process.setProcessEnvironment(environment);
            ProcessLauncher().start(process, program, {});
            QVERIFY(running("plain"));
            QVERIFY(groupOf("plain") != qint64(::getpgrp()));
            const qint64 guard = guardOf("plain");
            QCOMPARE(guard, process.processId());
            QTRY_COMPARE(arguments(guard).value(0), QByteArray("terrant-run-guard"));
            QCOMPARE(statFields(guard).value(1).toLongLong(), qint64(::getpid()));
            const QString folder = read("plain.tmpdir");
            QCOMPARE(folder, process.temporaryFolder());
            QCOMPARE(QFileInfo(folder).absolutePath(), QDir::tempPath());
            QVERIFY(QFileInfo::exists(folder + "/left"));
            QCOMPARE(process.processEnvironment(), environment);
            QCOMPARE(read("setting"), QString("kept"));
            ::kill(pid_t(read("plain.child").toInt()), SIGKILL);
            QVERIFY(process.waitForFinished(5000));
            QCOMPARE(process.exitCode(), 0);
            QVERIFY(!QFileInfo::exists(folder));
            QVERIFY(process.temporaryFolder().isEmpty());
            folders << folder;
            QFile::remove(path("plain.child"));
        }
        QVERIFY(folders.at(0) != folders.at(1));

        // A program that may outlive this one keeps the caller's TMPDIR and
        // leads its own group.
        environment.insert("TMPDIR", dir.path());
        ChildProcess outliving;
        outliving.setOutlivesThisProgram(true);
        outliving.setProcessEnvironment(environment);
        ProcessLauncher().start(outliving, program, {});
        QVERIFY(running("plain"));
        QCOMPARE(groupOf("plain"), outliving.processId());
        QCOMPARE(read("plain.tmpdir"), dir.path());
        QVERIFY(outliving.temporaryFolder().isEmpty());
        ChildProcess::endAndWait(&outliving);
        QVERIFY(processGone(read("plain.child").toLongLong()));
    }

    // end() returns at once (what ignores the request still runs). A tool
    // that cleans up on SIGTERM does so, with its child; one that ignores
    // it is killed with its child after the grace; the child that ignores
    // it of a tool that has ended is killed after the grace, also when it
    // left the tool's session or group. The run's end comes once none of
    // its processes is left. By the test's own clock, what ignores the
    // request ends once the grace is over, not before; nothing of a run
    // that ends on the request is killed, and the guard's record of the
    // end lies within what the test saw.
    void endLetsTheToolCleanUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QString>("childTrap");
        QTest::addColumn<QString>("via");
        const QString cleanUp = "trap 'rm -f \"$0.mine\"; exit 0' TERM";
        const QString deaf = "trap \"\" TERM;";
        QTest::newRow("cleans up") << "tidy" << cleanUp << "" << "";
        QTest::newRow("ignores the request") << "deaf" << "trap '' TERM" << "" << "";
        QTest::newRow("its child ignores the request") << "parent" << cleanUp << deaf << "";
        QTest::newRow("its child left the session") << "session" << cleanUp << deaf << "setsid";
        QTest::newRow("its child leads a group") << "leader" << cleanUp << deaf
                                                 << "perl -e \"setpgrp(0, 0); exec @ARGV or die\"";
        QTest::newRow("its child left quietly") << "quiet" << cleanUp << "" << "setsid";
    }
    void endLetsTheToolCleanUp()
    {
        QFETCH(QString, name);
        QFETCH(QString, trap);
        QFETCH(QString, childTrap);
        QFETCH(QString, via);
        const bool cleansUp = trap.contains("exit");
        const QString program = tool(name, trap, childTrap, via);
        QFile mine(program + ".mine");
        ChildProcess process;
        ProcessLauncher().start(process, program, {});
        QVERIFY(running(name));
        const QString folder = process.temporaryFolder();
        const qint64 child = read(name + ".child").toLongLong();
        QCOMPARE(statFields(child).value(2).toLongLong() == child, !via.isEmpty());
        const bool deaf = !childTrap.isEmpty() || !cleansUp;
        const qint64 tool = statFields(child).value(1).toLongLong();
        const qint64 ignoring = childTrap.isEmpty() ? tool : child;
        QElapsedTimer asked;
        asked.start();
        EndWatch watch({tool, child}, asked);
        ChildProcess::end(&process);
        if (deaf)
            QVERIFY(!processGone(ignoring, 0));
        QVERIFY(process.state() != QProcess::NotRunning);
        // The kill after the grace comes without the event loop.
        QVERIFY(process.waitForFinished(ChildProcess::stopGraceMs + run_guard::killBoundMs + 5000));
        QVERIFY(processGone(child, 0));
        const qint64 seen = asked.elapsed();
        // By the clock of this test: what ignores the request ends once the
        // grace is over, not before.
        const qint64 ignoringEnded = watch.endedAt(ignoring);
        QVERIFY(ignoringEnded >= 0);
        if (deaf)
            QVERIFY2(ignoringEnded >= ChildProcess::stopGraceMs,
                     qPrintable(QString("ended %1 ms after the request").arg(ignoringEnded)));

        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(process.notEnded().isEmpty());
        const ChildProcess::Stop stop = process.lastStop();
        QVERIFY(stop.stopped);
        QCOMPARE(stop.killed, deaf);
        // The guard's record of the end lies within what this test saw.
        QVERIFY2(stop.endedAfterMs >= (deaf ? ChildProcess::stopGraceMs : 0) && stop.endedAfterMs <= seen,
                 qPrintable(QString("recorded as ended %1 ms after the request, seen ended after %2 ms")
                                .arg(stop.endedAfterMs)
                                .arg(seen)));
        if (cleansUp) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY(!mine.exists());
        } else {
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
            QVERIFY(mine.exists());
            mine.remove();
        }
    }

    // The run's guard killed (SIGKILL: the OOM killer, a user's kill, or
    // `pkill -9 -f terrant-run`, which reaches every helper of the run)
    // mid-run: this program ends what the guard left, a child that ignores
    // the request and left the tool's session or group too, after the
    // grace, also one whose parent had ended (it had come to the guard),
    // or one in the tool's group that the tool, killed after the guard,
    // left to this program, and the run's end comes once nothing of it is left and nothing
    // writes any more; the run ended by a signal, and its stop names
    // nothing as not ended.
    void killedGuardEndsTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("via");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("toolToo");
        QTest::newRow("its child in a session of its own") << "guard-session" << "setsid" << false << false;
        QTest::newRow("its child leading a group") << "guard-group" << "perl -e \"setpgrp(0, 0); exec @ARGV or die\""
                                                   << false << false;
        QTest::newRow("its child in a session of its own writes") << "guard-writer" << "setsid" << true << false;
        QTest::newRow("its child an orphan in a session of its own writes")
            << "guard-orphan" << "sh -c '(setsid \"$@\" &); exec sleep 300' daemon" << true << false;
        QTest::newRow("the tool killed after it, its child writes") << "guard-tool" << "" << true << true;
    }
    void killedGuardEndsTheRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, via);
        QFETCH(bool, writes);
        QFETCH(bool, toolToo);
        const QString program = tool(name, "trap 'rm -f \"$0.mine\"; exit 0' TERM", "trap \"\" TERM;", via, writes);
        QFile output(path(name + ".child.out"));
        output.remove();
        ChildProcess process;
        ProcessLauncher().start(process, program, {});
        QVERIFY(running(name));
        const QString folder = process.temporaryFolder();
        const qint64 child = read(name + ".child").toLongLong();
        const qint64 standIn = read(name + ".pid").toLongLong();
        const qint64 guard = process.processId();
        QTRY_COMPARE(arguments(guard).value(0), QByteArray("terrant-run-guard"));
        if (writes)
            QTRY_VERIFY(output.size() > 0);
        // An orphan comes to the guard, which names it within a tenth of a
        // second.
        if (via.contains("exec sleep")) {
            QTRY_COMPARE(statFields(child).value(1).toLongLong(), guard);
            QTest::qWait(1000);
        }
        const QList<qint64> helpers = runHelpers();
        QVERIFY(helpers.contains(guard));
        QElapsedTimer killed;
        killed.start();
        EndWatch watch({child}, killed);
        for (const qint64 helper : helpers)
            QCOMPARE(::kill(pid_t(helper), SIGKILL), 0);
        // Without the event loop: the guard's end is not heard before the
        // tool has gone too, leaving its child here.
        if (toolToo) {
            QVERIFY(processGone(guard));
            QCOMPARE(::kill(pid_t(standIn), SIGKILL), 0);
            QVERIFY(processGone(standIn));
            QElapsedTimer adopted;
            adopted.start();
            while (statFields(child).value(1).toLongLong() != ::getpid() && adopted.elapsed() < 5000)
                QThread::msleep(10);
            QCOMPARE(statFields(child).value(1).toLongLong(), qint64(::getpid()));
        }
        QVERIFY(process.waitForFinished(ChildProcess::stopGraceMs + run_guard::killBoundMs + 5000));
        QVERIFY(processGone(child, 0));
        QVERIFY(processGone(standIn, 0));
        QVERIFY(processGone(guard, 0));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGKILL));
        QVERIFY2(process.notEnded().isEmpty(), qPrintable(process.notEnded().join(", ")));
        const ChildProcess::Stop stop = process.lastStop();
        QVERIFY(stop.stopped && stop.killed);
        // By the clock of this test, the child that ignores the request was
        // ended once the grace was over, and the record lies within that.
        const qint64 childEnded = watch.endedAt(child);
        QVERIFY2(childEnded >= ChildProcess::stopGraceMs,
                 qPrintable(QString("the child ended %1 ms after the guard").arg(childEnded)));
        QVERIFY(stop.endedAfterMs >= ChildProcess::stopGraceMs && stop.endedAfterMs <= killed.elapsed());
        QVERIFY(!QFileInfo::exists(folder));
        if (writes) {
            const qint64 written = output.size();
            QTest::qWait(300);
            QCOMPARE(output.size(), written);
        }
        QFile::remove(program + ".mine");
    }

    // A subreaper ends what is below it without the means it prefers: a
    // pidfd refused (seccomp), a /proc it cannot read (its own child is
    // still signalled), processes it cannot see (counted, left), a process
    // it is refused to kill (named, left; the rest, a group of its own
    // included, has ended).
    void endDescendantsWithLessMeans_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("proc");
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<bool>("noPidfd");
        QTest::addColumn<QString>("report");
        const QString deafInASession =
            "setsid sh -c 'trap \"\" TERM; echo $$ > \"$1\"; exec sleep 300' a \"$1\" &\n";
        const QString leader = "perl -e 'setpgrp(0, 0); exec @ARGV or die' sh -c 'echo $$ > \"$1\"; exec sleep 300' b \"$2\" &\n";
        QTest::newRow("refused to kill one") << deafInASession + leader + "wait\n" << "/proc" << true << false
                                             << "1 0\n%1 sleep\n";
        QTest::newRow("no pidfd") << deafInASession + leader + "wait\n" << "/proc" << false << true << "0 0\n";
        QTest::newRow("no /proc") << "trap '' TERM\necho $$ > \"$1\"\necho $$ > \"$2\"\nexec sleep 300\n"
                                  << "none" << false << false << "0 0\n";
        // The script leaves two orphans, which only the list of children shows.
        QTest::newRow("hidden") << "sh -c 'echo $$ > \"$1\"; exec sleep 300' a \"$1\" &\n"
                                   "sh -c 'echo $$ > \"$1\"; exec sleep 300' b \"$2\" &\n"
                                << "hidden" << false << false << "0 2\n";
    }
    void endDescendantsWithLessMeans()
    {
        QFETCH(QString, script);
        QFETCH(QString, proc);
        QFETCH(bool, refuses);
        QFETCH(bool, noPidfd);
        QFETCH(QString, report);
        const QString first = path("first.pid");
        const QString second = path("second.pid");
        QFile::remove(first);
        QFile::remove(second);
        // A /proc that shows the subreaper alone: it links itself there.
        QTemporaryDir hidden;
        const QByteArray procPath = proc == "none" ? QByteArray("/nonexistent/proc")
                                    : proc == "hidden" ? QFile::encodeName(hidden.path())
                                                       : QByteArray("/proc");
        const QByteArray body = script.toLocal8Bit();
        const QByteArray firstFile = QFile::encodeName(first);
        const QByteArray secondFile = QFile::encodeName(second);
        run_guard::SystemCalls calls;
        calls.proc = procPath.constData();
        if (refuses)
            calls.send = refuseToKill;
        if (noPidfd)
            calls.openHandle = refusePidfd;
        const bool ownChild = proc == "none";
        int pipeEnds[2];
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        const pid_t reaper = ::fork();
        if (reaper == 0) {
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
            if (proc == "hidden") {
                char self[64], link[PATH_MAX];
                std::snprintf(self, sizeof self, "/proc/%d", int(::getpid()));
                std::snprintf(link, sizeof link, "%s/%d", procPath.constData(), int(::getpid()));
                ::symlink(self, link);
            }
            const pid_t script = ::fork();
            if (script == 0) {
                ::execl("/bin/sh", "sh", "-c", body.constData(), "sh", firstFile.constData(), secondFile.constData(),
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (int i = 0; i < 1000 && (!pidIn(firstFile) || !pidIn(secondFile)); ++i)
                ::usleep(10000);
            refusedPid = pidIn(firstFile);
            run_guard::NotEnded left;
            run_guard::StopRecord record;
            const bool all = run_guard::endDescendants(200, 300, &left, ownChild ? script : 0, &calls, nullptr,
                                                       &record);
            run_guard::writeReport(pipeEnds[1], record, &left);
            ::_exit(all ? 1 : 0);
        }
        ::close(pipeEnds[1]);
        int status = 0;
        QCOMPARE(::waitpid(reaper, &status, 0), reaper);
        QFile reader;
        QVERIFY(reader.open(pipeEnds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QByteArray text = reader.readAll();
        // Each ignores the request or is not reached by it: killed after
        // the grace, all ended or not.
        const QList<QByteArray> stop = text.left(text.indexOf('\n')).split(' ');
        text = text.mid(text.indexOf('\n') + 1);
        QCOMPARE(stop.value(0), QByteArray("stop"));
        QCOMPARE(stop.value(1), QByteArray("1"));
        if (report.startsWith("0 0"))
            QVERIFY2(stop.value(2).toInt() >= 200, stop.value(2).constData());
        else
            QCOMPARE(stop.value(2), QByteArray("-1"));
        const QList<qint64> started{read("first.pid").toLongLong(), read("second.pid").toLongLong()};
        children << started.at(0) << started.at(1);
        QVERIFY(started.at(0) > 0 && started.at(1) > 0);
        QCOMPARE(QString::fromLatin1(text), report.contains("%1") ? report.arg(started.at(0)) : report);
        const bool all = report.startsWith("0 0");
        QCOMPARE(status, W_EXITCODE(all ? 1 : 0, 0));
        // What it could not end or see runs on, the rest has ended.
        const QList<bool> left{refuses || proc == "hidden", proc == "hidden"};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(!processGone(started.at(i), 0), left.at(i));
            if (left.at(i)) {
                ::kill(pid_t(started.at(i)), SIGKILL);
                QVERIFY(processGone(started.at(i)));
            }
        }
    }

    // A guard that does not start (the program run again fails after its
    // exec, as one started through the loader would): the tool never runs
    // and nothing of the run is left; the run ends with the guard's exit.
    // Later runs keep their guard in the forked child, which a stop ends
    // as the guard run again does.
    void guardThatDoesNotStart()
    {
        const QString program = tool("unguardable", "trap 'rm -f \"$0.mine\"; exit 0' TERM");
        const QString failing = path("failing-guard");
        const QString toolPidFile = path("failing-guard.tool");
        QFile script(failing);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit 127\n").arg(toolPidFile).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        const QByteArray failingPath = QFile::encodeName(failing);
        const char* const before = run_guard::guardProgram();
        const auto restore = qScopeGuard([before] { run_guard::setGuardProgram(before); });
        run_guard::setGuardProgram(failingPath.constData());
        {
            ChildProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the run's guard did not start .* later runs are "
                                                                  "guarded without it"));
            ProcessLauncher().start(process, program, {});
            QVERIFY(process.waitForFinished(20000));
            const qint64 toolPid = read("failing-guard.tool").toLongLong();
            QVERIFY(toolPid > 0);
            QVERIFY(processGone(toolPid));
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), 127);
            QVERIFY(!QFileInfo::exists(program + ".mine"));
            QVERIFY(!QFileInfo::exists(path("unguardable.tmpdir")));
            QVERIFY(run_guard::guardProgram() == nullptr);
        }
        {
            ChildProcess process;
            ProcessLauncher().start(process, program, {});
            QVERIFY(running("unguardable"));
            const qint64 guard = guardOf("unguardable");
            QCOMPARE(guard, process.processId());
            QCOMPARE(commandName(guard), QByteArray("run-guard\n"));
            QVERIFY(arguments(guard).value(0) != "terrant-run-guard");
            const qint64 child = read("unguardable.child").toLongLong();
            ChildProcess::endAndWait(&process);
            QCOMPARE(process.state(), QProcess::NotRunning);
            QVERIFY(processGone(child, 0));
            QVERIFY(!QFileInfo::exists(program + ".mine"));
        }
    }

    // What this program adopts while a run is under way but that is of no
    // run (what a detached start double-forked, as a viewer's) is not ended
    // with a run whose guard is killed, and is reaped once it ends; what
    // this program forked itself, in its own group or leading one of its
    // own, is left for it to wait for.
    void adoptedProcessesOfNoRun()
    {
        const QString program = tool("host", "");
        ChildProcess process;
        ProcessLauncher().start(process, program, {});
        QVERIFY(running("host"));
        pid_t own[2];
        for (int i = 0; i < 2; ++i) {
            own[i] = ::fork();
            if (own[i] == 0) {
                if (i == 1)
                    ::setpgid(0, 0);
                ::_exit(7 + i);
            }
            QVERIFY(own[i] > 0);
        }
        const QString viewerPid = path("viewer.pid");
        const QString viewerEnd = path("viewer.end");
        QFile::remove(viewerPid);
        QFile::remove(viewerEnd);
        qint64 viewer = 0;
        const auto endViewer = qScopeGuard([&] {
            QFile(viewerEnd).open(QIODevice::WriteOnly);
            if (viewer > 0)
                processGone(viewer);
        });
        QVERIFY(QProcess::startDetached(
            "/bin/sh", {"-c", "echo $$ > \"$1\"; while [ ! -e \"$2\" ]; do sleep 0.05; done", "viewer", viewerPid, viewerEnd},
            QString(), &viewer));
        QVERIFY(viewer > 0);
        QTRY_COMPARE(read("viewer.pid").toLongLong(), viewer);
        QTRY_COMPARE(statFields(viewer).value(1).toLongLong(), qint64(::getpid()));

        for (const qint64 helper : runHelpers())
            ::kill(pid_t(helper), SIGKILL);
        QVERIFY(process.waitForFinished(ChildProcess::stopGraceMs + run_guard::killBoundMs + 5000));
        QVERIFY(processGone(read("host.child").toLongLong(), 0));
        QTest::qWait(1200);
        QVERIFY(!processGone(viewer, 0));
        for (int i = 0; i < 2; ++i) {
            int status = -1;
            QCOMPARE(::waitpid(own[i], &status, WNOHANG), own[i]);
            QCOMPARE(status, W_EXITCODE(7 + i, 0));
        }
        QVERIFY(QFile(viewerEnd).open(QIODevice::WriteOnly));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(viewer)), 10000);
    }

    // An owner that goes lets go of its running tool: the tool cleans up and
    // ends, nothing reaches the owner's slots, its folder goes, and the child
    // it left is killed after the grace. A running tool destroyed is ended
    // and waited for, the child it left too.
    void releasedAndDestroyedToolsCleanUp()
    {
        const QString program = tool("owned", "trap 'rm -f \"$0.mine\"; exit 0' TERM", "trap \"\" TERM;");
        QFile mine(program + ".mine");
        auto owner = std::make_unique<QObject>();
        QPointer<ChildProcess> process = new ChildProcess(owner.get());
        bool heard = false;
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), owner.get(),
                [&heard] { heard = true; });
        ProcessLauncher().start(*process, program, {});
        QVERIFY(running("owned"));
        const QString folder = process->temporaryFolder();
        const qint64 child = read("owned.child").toLongLong();
        ChildProcess::release(process);
        owner.reset();
        QVERIFY(process);
        QTRY_VERIFY_WITH_TIMEOUT(!process, ChildProcess::stopGraceMs + 5000);   // deleted once it has ended
        QVERIFY(processGone(child, 0));
        QVERIFY(!heard);
        QVERIFY(!mine.exists());
        QVERIFY(!QFileInfo::exists(folder));

        QFile::remove(path("owned.child"));
        auto destroyed = std::make_unique<ChildProcess>();
        ProcessLauncher().start(*destroyed, program, {});
        QVERIFY(running("owned"));
        const QString second = destroyed->temporaryFolder();
        destroyed.reset();
        QVERIFY(!mine.exists());
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(processGone(read("owned.child").toLongLong()));
    }

    // A tool ended just before the program's end by an owner that lives
    // until then (the main window's), and one whose program is killed: the
    // end still lets it clean up, kills what of the run does not end after
    // the grace, and its folder goes (but for the killed program's).
    void endedAtTheProgramsEnd_data()
    {
        endLetsTheToolCleanUp_data();
        QTest::newRow("the program killed")
            << "killed" << "trap 'rm -f \"$0.mine\"; exit 0' TERM" << "trap \"\" TERM;" << "setsid";
    }
    void endedAtTheProgramsEnd()
    {
        QFETCH(QString, name);
        QFETCH(QString, trap);
        QFETCH(QString, childTrap);
        QFETCH(QString, via);
        const bool killed = QTest::currentDataTag() == QLatin1String("the program killed");
        const bool cleansUp = trap.contains("exit");
        name += "-at-end";
        const QString program = tool(name, trap, childTrap, via);
        QFile mine(program + ".mine");
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{program, path(name + ".child")};
        if (killed)
            arguments << "killed";
        probe.start(QString::fromUtf8(CHILD_PROCESS_EXIT_PROBE), arguments);
        QVERIFY(probe.waitForFinished(20000));
        const qint64 child = read(name + ".child").toLongLong();
        children << child;
        if (killed) {
            QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
            // The run's guard ends once it has ended the run.
            const qint64 guard = probe.readAll().trimmed().toLongLong();
            QVERIFY(guard > 0);
            QVERIFY(processGone(guard, ChildProcess::stopGraceMs + run_guard::killBoundMs + 5000));
        } else {
            QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                     probe.readAll().constData());
            QVERIFY(processGone(child, 0));
        }
        const QString folder = read(name + ".tmpdir");
        QVERIFY(!folder.isEmpty());
        if (const qint64 group = groupOf(name))
            groups << group;
        QVERIFY(processGone(child, ChildProcess::stopGraceMs + run_guard::killBoundMs + 5000));
        QTRY_COMPARE_WITH_TIMEOUT(mine.exists(), !cleansUp, 5000);
        mine.remove();
        if (killed)
            QDir(folder).removeRecursively();
        else
            QVERIFY(!QFileInfo::exists(folder));
    }

    // Nothing the tests started is left: no stand-in or child of one in
    // the stand-ins' groups of this session, no child a stand-in wrote the
    // id of, no child of this program (an unreaped one included). What is
    // found is reported and killed.
    void cleanupTestCase()
    {
        const qint64 self = ::getpid();
        const qint64 session = ::getsid(0);
        QStringList left;
        const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            bool number = false;
            const qint64 pid = entry.toLongLong(&number);
            const QStringList fields = number && pid != self ? statFields(pid) : QStringList();
            if (fields.size() < 4)
                continue;
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
            const QString command = file.open(QIODevice::ReadOnly)
                                        ? QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed()
                                        : QString();
            const bool ended = fields.at(0) == "Z" || fields.at(0) == "X";
            const bool standIn = !ended
                                 && ((fields.at(3).toLongLong() == session && groups.contains(fields.at(2).toLongLong()))
                                     || children.contains(pid))
                                 && (command == "sleep 300" || command.contains(dir.path()));
            if (fields.at(1).toLongLong() == self || standIn) {
                left << QStringLiteral("%1 (%2, group %3): %4").arg(pid).arg(fields.at(0), fields.at(2), command);
                ::kill(pid_t(pid), SIGKILL);
            }
        }
        QVERIFY(!groups.isEmpty());
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    }
};

QTEST_GUILESS_MAIN(ChildProcessTest)
#include "tst_childProcess.moc"
