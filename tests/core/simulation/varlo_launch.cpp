// The pin-planner launch starting the real Varlo of this build under Xvfb:
// the program starts with the window's argument list and keeps running
// (its window open) until it is ended here; and the pin assignment end to
// end: Run on the demo project starts Varlo, which reads the HDL, places
// every port on an IO cell and writes the inout and macro files (the run
// is made unattended by one added "-batch <folder>"); the files are read
// as a flow script takes them (tclsh), the window offers them for the
// next Run, and that Run reads them back to the same assignment.
#include "SimFixture.h"

#include "simulation/PinPlannerSettingsWindow.h"

#include "project/ProjectData.h"

#include <QComboBox>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "TextFileSupport.h"

namespace {

// Starts what it is asked to and keeps the process.
class KeepingLauncher : public ProcessLauncher
{
public:
    QString asked;
    QPointer<QProcess> process;
    void start(QProcess& p, const QString& program, const QStringList& arguments) override
    {
        asked = program;
        process = &p;
        ProcessLauncher::start(p, program, arguments);
    }
};

// Starts what it is asked to with "-batch <folder>" added.
class BatchLauncher : public KeepingLauncher
{
public:
    QString folder;
    QStringList arguments;
    void start(QProcess& p, const QString& program, const QStringList& args) override
    {
        arguments = args;
        KeepingLauncher::start(p, program, args + QStringList{"-batch", folder});
    }
};

// The demo installation as its install script lays it out, with a link to
// this build's Varlo in its bin folder.
bool layInstallation(const QString& root, const QString& varlo)
{
    QProcess install;
    install.start(QStringLiteral("sh"), {sourcePath("/scripts/install-demo.sh"), root});
    if (!install.waitForFinished(30000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return false;
    // A hard link gives the program this folder (and so this
    // configuration) without a copy; a copy where links cannot be made.
    const QString program = root + "/bin/varlo";
    return ::link(qPrintable(varlo), qPrintable(program)) == 0 || QFile::copy(varlo, program);
}

// The entries of the Tcl list variable `name` after sourcing `file`, one
// line each, as tclsh reads them (the flow's scripts are Tcl).
QStringList tclEntries(const QString& file, const QString& name)
{
    QProcess tclsh;
    tclsh.start(QStringLiteral("tclsh"), QStringList());
    tclsh.write(QStringLiteral("source {%1}\nforeach e $%2 { puts [join $e] }\nputs [info exists zk]\n")
                    .arg(file, name).toUtf8());
    tclsh.closeWriteChannel();
    if (!tclsh.waitForFinished(20000) || tclsh.exitCode() != 0)
        return {"tclsh failed: " + QString::fromUtf8(tclsh.readAllStandardError())};
    QStringList lines = QString::fromUtf8(tclsh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    lines.removeLast();   // "1": the array exists
    return lines;
}

} // namespace

class TestVarloLaunch : public QObject
{
    Q_OBJECT

private slots:
    void realVarloStarts()
    {
        const QString varlo = qEnvironmentVariable("VARLO_PROGRAM");
        QVERIFY2(QFileInfo(varlo).isExecutable(), qPrintable(varlo));
        SimFixture f;
        QVERIFY(f.setUp());
        // The demo configuration's "varlo" tool is this build's, on the PATH.
        qputenv("PATH", QFileInfo(varlo).absolutePath().toLocal8Bit() + ":" + qgetenv("PATH"));
        KeepingLauncher launcher;
        f.data->setProcessLauncher(&launcher);
        PinPlannerSettingsWindow w(f.data.get(), &f.mainWindow);
        QObject::connect(&w, &PinPlannerSettingsWindow::signalMessageSent,
                         [&f](const QString& t) { f.console << t; });
        w.show();
        const QStringList expected = w.argumentsToStringList();
        QCOMPARE(expected.mid(expected.size() - 3), QStringList({"-c", "K1C100", "-pp"}));
        QVERIFY(w.runButton()->isEnabled());
        w.runButton()->click();
        QVERIFY2(!launcher.asked.isEmpty(), qPrintable(f.text()));
        QVERIFY2(f.waitFor("Pin Planner -- [STARTING]", 30000), qPrintable(launcher.asked));
        QVERIFY(f.text().contains("Arguments: \n" + expected.join('\n') + "\n"));
        QCOMPARE(launcher.asked, QFileInfo(varlo).absoluteFilePath());
        QVERIFY(launcher.process);
        QCOMPARE(launcher.process->arguments(), expected);
        // Still running a while later: it did not refuse its command line.
        QTest::qWait(2000);
        QVERIFY2(launcher.process && launcher.process->state() == QProcess::Running, qPrintable(f.text()));
        ToolProcess::stopProcess(launcher.process);
        QVERIFY(f.waitFor("Pin Planner -- [STOPPED]", 10000));
    }

    void pinAssignmentEndToEnd()
    {
        const QString varlo = qEnvironmentVariable("VARLO_PROGRAM");
        SimFixture f;
        QVERIFY(f.setUp());
        QTemporaryDir scratch;
        const QString root = scratch.filePath("inst");
        QVERIFY(layInstallation(root, varlo));
        qputenv("PATH", (root + "/bin:").toLocal8Bit() + qgetenv("PATH"));
        // Varlo's leak report at its end is not this test's concern.
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
        const QString work = f.project()->workingDirectory;
        QVERIFY(QDir().mkpath(work));
        BatchLauncher launcher;
        launcher.folder = work;
        f.data->setProcessLauncher(&launcher);
        PinPlannerSettingsWindow w(f.data.get(), &f.mainWindow);
        QObject::connect(&w, &PinPlannerSettingsWindow::signalMessageSent,
                         [&f](const QString& t) { f.console << t; });

        auto run = [&]() {
            f.console.clear();
            w.show();
            const QStringList expected = w.argumentsToStringList();
            w.runButton()->click();
            QVERIFY2(f.waitFor("Pin Planner -- [OK]", 120000), qPrintable(f.text()));
            QCOMPARE(launcher.arguments, expected);
            QCOMPARE(launcher.asked, QFileInfo(root + "/bin/varlo").absoluteFilePath());
        };
        run();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(launcher.arguments.contains("-pp"));
        QCOMPARE(launcher.arguments.at(launcher.arguments.indexOf("-top") + 1), QString("top"));
        const QString inout = work + "/top.inout.tcl";
        const QString macro = work + "/top.macro.tcl";
        QVERIFY2(f.text().contains("varlo: wrote " + inout), qPrintable(f.text()));

        // Every port of the demo top on its own pad, each with its library
        // cell and pad pin (the ports read by hand from top.v).
        const QStringList pads = tclEntries(inout, "zk(inout)");
        QStringList ports, pins;
        for (const QString& entry : pads) {
            ports << entry.section(' ', 0, 0);
            pins << entry.section(' ', 1);
        }
        ports.sort();
        QCOMPARE(ports, (QStringList{"clk", "count[0]", "count[1]", "count[2]", "count[3]", "en", "odd", "rst"}));
        QCOMPARE(QSet<QString>(pins.begin(), pins.end()).size(), 8);
        for (const QString& pad : pins)
            QVERIFY2(QRegularExpression("^PIN_([1-9]|1[0-6])$").match(pad).hasMatch(), qPrintable(pad));
        // Input ports read their pad through an input buffer, output ports
        // drive it through an output buffer (the buffer's pin on the pad).
        const QStringList types = tclEntries(inout, "zk(inout_type)");
        QCOMPARE(types.size(), 8);
        for (const QString& entry : types) {
            const QString port = entry.section(' ', 0, 0);
            const bool output = port == "odd" || port.startsWith("count[");
            QCOMPARE(entry.section(' ', 1), QString(output ? "OBUF O" : "IBUF I"));
        }
        // The chip's standard libraries and the sources load without a complaint.
        QVERIFY2(!f.text().contains("varlo: Error") && !f.text().contains("varlo: Warning"), qPrintable(f.text()));
        QCOMPARE(tclEntries(macro, "zk(macro)"), QStringList());

        // The window offers both files for the next Run, which passes them
        // to Varlo; Varlo reads them back to the same assignment.
        w.hide();
        w.show();
        QVERIFY(w.inoutBox()->findText(inout) > 0);
        QVERIFY(w.macroBox()->findText(macro) > 0);
        w.inoutBox()->setCurrentText(inout);
        w.macroBox()->setCurrentText(macro);
        const QStringList second = w.argumentsToStringList();
        QVERIFY(second.join(' ').contains("-p " + inout));
        // The user swaps the pads of clk and rst in the file first, so the
        // second assignment can only come from reading it.
        QString text = TextFileSupport::read(inout);
        const QRegularExpression clkPad("\t\\{ clk (PIN_\\d+) \\}"), rstPad("\t\\{ rst (PIN_\\d+) \\}");
        const QString clkAt = clkPad.match(text).captured(1), rstAt = rstPad.match(text).captured(1);
        QVERIFY(!clkAt.isEmpty() && !rstAt.isEmpty());
        text.replace("{ clk " + clkAt + " }", "{ clk " + rstAt + " }").replace("{ rst " + rstAt + " }", "{ rst " + clkAt + " }");
        TextFileSupport::write(inout, text);
        QStringList edited = tclEntries(inout, "zk(inout)");
        edited.sort();
        QDir().mkpath(scratch.filePath("again"));
        launcher.folder = scratch.filePath("again");
        run();
        // The same pads (the file lists them in cell order).
        QStringList again = tclEntries(scratch.filePath("again/top.inout.tcl"), "zk(inout)");
        again.sort();
        QCOMPARE(again, edited);
        QVERIFY(again.contains("clk " + rstAt));
    }
};

QTEST_MAIN(TestVarloLaunch)
#include "varlo_launch.moc"
