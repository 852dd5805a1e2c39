// The pin-planner launch starting the real Varlo of this build under Xvfb:
// the program starts with the window's argument list and keeps running
// (its window open) until it is ended here.
#include "SimFixture.h"

#include "simulation/PinPlannerSettingsWindow.h"

#include <QPushButton>
#include <QtTest>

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
        ToolProcess::killProcess(launcher.process);
        QVERIFY(f.waitFor("Pin Planner -- [STOPPED]", 10000));
    }
};

QTEST_MAIN(TestVarloLaunch)
#include "varlo_launch.moc"
