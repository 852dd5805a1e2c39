// The programs the windows start: their own temporary folder, gone with
// the run; an end that lets a program clean up (SIGTERM to its group) and
// kills what of the group does not end after the grace, the program itself
// or what it left; an owner that lets go of a running program; a running
// program destroyed; a program ended at the program's end. No process of
// theirs is left once the tests end.
#include "ProcessTestSupport.h"

#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// Fields of /proc/<pid>/stat after the name: state, parent, group.
QStringList statFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return QString::fromLatin1(text.mid(text.lastIndexOf(')') + 1)).simplified().split(QLatin1Char(' '));
}

} // namespace

class ChildProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // The process groups the stand-ins ran in.
    QSet<qint64> groups;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // A stand-in tool: it makes "<its path>.mine", leaves "left" in its
    // TMPDIR, writes its TMPDIR, runs `trap` and starts a child that runs
    // `childTrap`, writes its process id and becomes `sleep 300`; the tool
    // waits for it.
    QString tool(const QString& name, const QString& trap, const QString& childTrap = QString())
    {
        const QString file = path(name);
        QFile::remove(path(name + ".child"));
        QFile script(file);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "touch \"$0.mine\" \"$TMPDIR/left\"\n"
                                    "printf '%s\\n' \"$TMPDIR\" > '%1'\n"
                                    "%2\n"
                                    "sh -c '%3 echo $$ > \"$1\"; exec sleep 300' child '%4' &\n"
                                    "wait\n")
                         .arg(path(name + ".tmpdir"), trap, childTrap, path(name + ".child"))
                         .toUtf8());
        script.close();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return file;
    }

    // The group of the stand-in's child; 0 when it has gone.
    qint64 groupOf(const QString& name) const
    {
        return statFields(read(name + ".child").toLongLong()).value(2).toLongLong();
    }

    // The stand-in's child runs (its trap set); its group is remembered.
    bool running(const QString& name)
    {
        if (!QTest::qWaitFor([&] { return !read(name + ".child").isEmpty(); }, 10000))
            return false;
        groups << groupOf(name);
        return true;
    }

private slots:
    // The run's TMPDIR is a new folder in the temporary folder, gone after
    // the run with what the tool left in it; the caller's environment
    // reaches the tool and stays as the caller set it; the tool runs in a
    // group other than this program's.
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

    // end() returns at once. A tool that cleans up on SIGTERM does so, with
    // its child, well within the grace; one that ignores it is killed with
    // its child after the grace; the child that ignores it of a tool that
    // has ended is killed after the grace.
    void endLetsTheToolCleanUp_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trap");
        QTest::addColumn<QString>("childTrap");
        const QString cleanUp = "trap 'rm -f \"$0.mine\"; exit 0' TERM";
        QTest::newRow("cleans up") << "tidy" << cleanUp << "";
        QTest::newRow("ignores the request") << "deaf" << "trap '' TERM" << "";
        QTest::newRow("its child ignores the request") << "parent" << cleanUp << "trap \"\" TERM;";
    }
    void endLetsTheToolCleanUp()
    {
        QFETCH(QString, name);
        QFETCH(QString, trap);
        QFETCH(QString, childTrap);
        const bool cleansUp = trap.contains("exit");
        const QString program = tool(name, trap, childTrap);
        QFile mine(program + ".mine");
        ChildProcess process;
        ProcessLauncher().start(process, program, {});
        QVERIFY(running(name));
        const QString folder = process.temporaryFolder();
        const qint64 child = read(name + ".child").toLongLong();
        QElapsedTimer clock;
        clock.start();
        ChildProcess::end(&process);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(process.state() != QProcess::NotRunning);
        // The kill after the grace comes from the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, ChildProcess::stopGraceMs + 5000);
        const qint64 took = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child, 0), ChildProcess::stopGraceMs + 5000);
        const qint64 childTook = clock.elapsed();

        QVERIFY(!QFileInfo::exists(folder));
        if (cleansUp) {
            QVERIFY(took < ChildProcess::stopGraceMs);
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY(!mine.exists());
        } else {
            QVERIFY(took >= ChildProcess::stopGraceMs - 100);
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
            QVERIFY(mine.exists());
            mine.remove();
        }
        QCOMPARE(childTook >= ChildProcess::stopGraceMs - 100, !childTrap.isEmpty() || !cleansUp);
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
        QTRY_VERIFY(!process);   // deleted once it has ended
        QVERIFY(!heard);
        QVERIFY(!mine.exists());
        QVERIFY(!QFileInfo::exists(folder));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child, 0), ChildProcess::stopGraceMs + 5000);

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
    // until then (the main window's): the end still lets it clean up, kills
    // what of its group does not end after the grace, and its folder goes.
    void endedAtTheProgramsEnd_data() { endLetsTheToolCleanUp_data(); }
    void endedAtTheProgramsEnd()
    {
        QFETCH(QString, name);
        QFETCH(QString, trap);
        QFETCH(QString, childTrap);
        const bool cleansUp = trap.contains("exit");
        name += "-at-end";
        const QString program = tool(name, trap, childTrap);
        QFile mine(program + ".mine");
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QString::fromUtf8(CHILD_PROCESS_EXIT_PROBE), {program, path(name + ".child")});
        QVERIFY(probe.waitForFinished(20000));
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, probe.readAll().constData());
        const QString folder = read(name + ".tmpdir");
        QVERIFY(!folder.isEmpty());
        if (const qint64 group = groupOf(name))
            groups << group;
        QVERIFY(processGone(read(name + ".child").toLongLong()));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(mine.exists(), !cleansUp);
        mine.remove();
    }

    // Nothing the tests started is left: no stand-in or child of one in
    // the stand-ins' groups of this session, no child of this program (an
    // unreaped one included). What is found is reported and killed.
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
            const bool standIn = !ended && fields.at(3).toLongLong() == session
                                 && groups.contains(fields.at(2).toLongLong())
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
