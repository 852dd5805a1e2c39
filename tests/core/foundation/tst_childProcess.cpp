// The programs the windows start: their own temporary folder, gone with
// the run; an end that lets a program clean up (SIGTERM to its group) and
// kills one that does not end after the grace; an owner that lets go of a
// running program; a running program destroyed; a program ended at the
// program's end.
#include "ProcessTestSupport.h"

#include "foundation/ChildProcess.h"
#include "foundation/ProcessLauncher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

class ChildProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // A stand-in tool: it makes "<its path>.mine", leaves "left" in its
    // TMPDIR, writes its TMPDIR and its child's process id, runs `trap` and
    // waits for its child.
    QString tool(const QString& name, const QString& trap)
    {
        const QString file = path(name);
        QFile script(file);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "touch \"$0.mine\" \"$TMPDIR/left\"\n"
                                    "printf '%s\\n' \"$TMPDIR\" > '%1'\n"
                                    "%2\n"
                                    "sleep 30 &\n"
                                    "echo $! > '%3'\n"
                                    "wait\n")
                         .arg(path(name + ".tmpdir"), trap, path(name + ".child"))
                         .toUtf8());
        script.close();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
        return file;
    }

    // The stand-in has started its child.
    bool running(const QString& name)
    {
        return QTest::qWaitFor([&] { return !read(name + ".child").isEmpty(); }, 10000);
    }

private slots:
    // The run's TMPDIR is a new folder in the temporary folder, gone after
    // the run with what the tool left in it; the caller's environment
    // reaches the tool and stays as the caller set it.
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

        // A program that may outlive this one keeps the caller's TMPDIR.
        environment.insert("TMPDIR", dir.path());
        ChildProcess outliving;
        outliving.setOwnTemporaryFolder(false);
        outliving.setProcessEnvironment(environment);
        ProcessLauncher().start(outliving, program, {});
        QVERIFY(running("plain"));
        QCOMPARE(read("plain.tmpdir"), dir.path());
        QVERIFY(outliving.temporaryFolder().isEmpty());
        ChildProcess::endAndWait(&outliving);
        QVERIFY(processGone(read("plain.child").toLongLong()));
    }

    // end() returns at once. A tool that cleans up on SIGTERM does so, with
    // its child, well within the grace; one that ignores it is killed with
    // its child after the grace.
    void endLetsTheToolCleanUp_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<bool>("cleansUp");
        QTest::newRow("cleans up") << "trap 'rm -f \"$0.mine\"; exit 0' TERM" << true;
        QTest::newRow("ignores the request") << "trap '' TERM" << false;
    }
    void endLetsTheToolCleanUp()
    {
        QFETCH(QString, trap);
        QFETCH(bool, cleansUp);
        const QString name = cleansUp ? "tidy" : "deaf";
        const QString program = tool(name, trap);
        QFile mine(program + ".mine");
        ChildProcess process;
        ProcessLauncher().start(process, program, {});
        QVERIFY(running(name));
        const QString folder = process.temporaryFolder();
        QElapsedTimer clock;
        clock.start();
        ChildProcess::end(&process);
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(process.state() != QProcess::NotRunning);
        // The kill after the grace comes from the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, ChildProcess::stopGraceMs + 5000);
        const qint64 took = clock.elapsed();

        QVERIFY(processGone(read(name + ".child").toLongLong()));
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
    }

    // An owner that goes lets go of its running tool: the tool cleans up and
    // ends, nothing reaches the owner's slots, its folder goes. A running
    // tool destroyed is ended and waited for.
    void releasedAndDestroyedToolsCleanUp()
    {
        const QString program = tool("owned", "trap 'rm -f \"$0.mine\"; exit 0' TERM");
        QFile mine(program + ".mine");
        auto owner = std::make_unique<QObject>();
        QPointer<ChildProcess> process = new ChildProcess(owner.get());
        bool heard = false;
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), owner.get(),
                [&heard] { heard = true; });
        ProcessLauncher().start(*process, program, {});
        QVERIFY(running("owned"));
        const QString folder = process->temporaryFolder();
        ChildProcess::release(process);
        owner.reset();
        QVERIFY(process);
        QTRY_VERIFY(!process);   // deleted once it has ended
        QVERIFY(!heard);
        QVERIFY(!mine.exists());
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(processGone(read("owned.child").toLongLong()));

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
    // it after the grace when it does not end, and its folder goes.
    void endedAtTheProgramsEnd_data() { endLetsTheToolCleanUp_data(); }
    void endedAtTheProgramsEnd()
    {
        QFETCH(QString, trap);
        QFETCH(bool, cleansUp);
        const QString name = cleansUp ? "tidy-at-end" : "deaf-at-end";
        const QString program = tool(name, trap);
        QFile mine(program + ".mine");
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QString::fromUtf8(CHILD_PROCESS_EXIT_PROBE), {program, path(name + ".child")});
        QVERIFY(probe.waitForFinished(20000));
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, probe.readAll().constData());
        const QString folder = read(name + ".tmpdir");
        QVERIFY(!folder.isEmpty());
        QVERIFY(processGone(read(name + ".child").toLongLong()));
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(mine.exists(), !cleansUp);
        mine.remove();
    }
};

QTEST_GUILESS_MAIN(ChildProcessTest)
#include "tst_childProcess.moc"
