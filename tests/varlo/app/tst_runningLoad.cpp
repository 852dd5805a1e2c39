// A netlist that runs long, and a command that runs long in the console:
// the window answers while they run, the loading dialog's Stop (or Escape)
// ends the load with the circuit as it was, a quit waits for the console's
// command to end before it asks, and a chip change is refused meanwhile.
// Boxes are answered through the dialog seam; the demo installation
// provides K1C100.
#include "app/MovieWidget.h"
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "config/KelProjectChip.h"
#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "model/CircuitRegistry.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QDockWidget>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "DialogTestSupport.h"
#include "TextFileSupport.h"

namespace {

// Stops a command still running 20 s later, while it lives (a test's
// command that never ends fails the test instead of holding it).
struct Watchdog {
    QTimer timer;
    Watchdog()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] { LiveTcl::instance()->stop(); });
        timer.start(20000);
    }
};

} // namespace

class RunningLoadTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    QTemporaryDir dir;
    QList<int> exits;

    QString consoleText() const { return window->tclConsole()->toPlainText(); }

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }

    // Calls `during` once `shown` holds (from the window's event handling
    // inside the run), and again every 20 ms with the count of its calls
    // until it returns true.
    struct Watch {
        int ticks = 0;
        bool seen = false;
        bool done = false;
    };
    void watch(QTimer& timer, Watch& w, const std::function<bool()>& shown, const std::function<bool(int)>& during)
    {
        connect(&timer, &QTimer::timeout, [&w, shown, during] {
            if (w.done || (!w.seen && !shown()))
                return;
            w.seen = true;
            w.done = during(++w.ticks);
        });
        timer.start(20);
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([this](int code) { exits << code; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWorkMode(0);
        ScriptedDialogs dialogs;
        dialogs.answerAll("Load data from standard chip libraries?", 1); // No
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QVERIFY(window->view()->chipLoaded());
        window->consoleDock()->show();
    }

    void stoppedNetlistLeavesNoCircuit_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Stop") << false;
        QTest::newRow("Escape") << true;
    }

    void stoppedNetlistLeavesNoCircuit()
    {
        QFETCH(bool, escape);
        // Instances, then a loop that never ends.
        const QString netlist =
            write("spin.quilda.tcl", "zk_inst u1 LUT {A=n1 Y=n2}\nzk_inst u2 LUT {A=n2 Y=n3}\nwhile 1 {}\n");
        MovieWidget* loading = window->loadingDialog();
        QTimer timer;
        Watch w;
        bool running = false;
        watch(timer, w, [loading] { return loading->isVisible(); }, [&](int ticks) {
            // The window's events go on while the file runs.
            if (ticks < 10)
                return false;
            running = LiveTcl::instance()->isRunning();
            if (escape)
                QTest::keyClick(loading, Qt::Key_Escape);
            else
                QTest::mouseClick(loading->stopButton(), Qt::LeftButton);
            return true;
        });
        Watchdog watchdog;
        // No box: the console tells.
        ScriptedDialogs dialogs;
        window->loadTclFile(netlist, TCL_FILE_NETLIST);
        QVERIFY(running);
        QVERIFY(dialogs.requests.isEmpty());
        const QString shown = consoleText();
        QVERIFY2(shown.contains("Error: stopped by the user"), qPrintable(shown.right(600)));
        QVERIFY2(shown.contains("Error: " + netlist + " was not loaded; the circuit is as it was before"),
                 qPrintable(shown.right(600)));
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QVERIFY(!loading->isVisible());
        QVERIFY(window->isEnabled());
        QVERIFY(!LiveTcl::instance()->isRunning());
        // The interpreter takes the next command.
        QString result;
        QCOMPARE(window->tclConsole()->execCommand("expr {6 * 7}", true, true, &result), 0);
    }

    void chipChangeWaitsForTheConsoleCommand()
    {
        KelProjectChip* chip = window->chip();
        QVERIFY(chip);
        QVERIFY(!window->actions()->chipActions.isEmpty());
        ScriptedDialogs dialogs;
        dialogs.answerAll("A Tcl command is running", 0);
        QtclConsole* console = window->tclConsole();
        QTimer timer;
        Watch w;
        watch(timer, w, [console] { return console->runningBar()->isVisible(); }, [&](int) {
            window->actions()->chipActions.first()->trigger();
            QTest::mouseClick(console->stopButton(), Qt::LeftButton);
            return true;
        });
        Watchdog watchdog;
        console->setFocus();
        QTest::keyClicks(console, "while 1 {}");
        QTest::keyClick(console, Qt::Key_Return);
        QCOMPARE(dialogs.messageTexts(),
                 QStringList({"A Tcl command is running in the console. Stop it first: the console's Stop button, "
                              "or Ctrl+C in the console."}));
        QCOMPARE(window->chip(), chip);
        QVERIFY(window->view()->chipLoaded());
        // The Chip menu still marks the chip loaded.
        for (QAction* action : window->actions()->chipActions)
            QCOMPARE(action->isChecked(), action->text() == chip->chip_name);
    }

    void messagesDuringACommandKeepTheTyping()
    {
        // The warnings a running command makes go above the line the user
        // types on: no prompt shows before the command is over, and the
        // typed text follows the next prompt.
        QtclConsole* console = window->tclConsole();
        const QString command = "while 1 {zk_map_inst ghost le_3; after 50}";
        const QString warning = "Warning: Instance ghost not found!";
        int warningsWhenTyped = 0;
        QTimer timer;
        Watch w;
        watch(timer, w, [console] { return console->runningBar()->isVisible(); }, [&](int ticks) {
            if (ticks == 1) {
                QTest::keyClicks(console, "puts later");
                warningsWhenTyped = consoleText().count(warning);
                return false;
            }
            if (consoleText().count(warning) < warningsWhenTyped + 3)
                return false;
            QTest::mouseClick(console->stopButton(), Qt::LeftButton);
            return true;
        });
        Watchdog watchdog;
        console->setFocus();
        QTest::keyClicks(console, command);
        QTest::keyClick(console, Qt::Key_Return);
        const QStringList lines = consoleText().split(QLatin1Char('\n'));
        const int at = lines.lastIndexOf(">>> " + command);
        QVERIFY(at >= 0);
        const QStringList shown = lines.mid(at + 1);
        QVERIFY2(shown.size() > 2, qPrintable(shown.join('|')));
        QCOMPARE(shown.mid(shown.size() - 2).join('|'), QString("[ERROR]: stopped by the user|>>> puts later"));
        for (const QString& line : shown.mid(0, shown.size() - 2))
            QCOMPARE(line, warning);
        QTest::keyClick(console, Qt::Key_Return);
        QCOMPARE(consoleText().split(QLatin1Char('\n')).mid(lines.size() - 1).join('|'),
                 QString(">>> puts later|later|>>> "));
    }

    void quitWaitsForTheConsoleCommand_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("File > Quit") << false;
        QTest::newRow("window closed") << true;
    }

    void quitWaitsForTheConsoleCommand()
    {
        QFETCH(bool, close);
        QtclConsole* console = window->tclConsole();
        exits.clear();
        int exitsWhileRunning = -1;
        QMetaObject::Connection ended =
            connect(LiveTcl::instance(), &LiveTcl::finished, [&] { exitsWhileRunning = exits.size(); });
        QTimer timer;
        Watch w;
        watch(timer, w, [console] { return console->runningBar()->isVisible(); }, [&](int) {
            if (close)
                window->close();
            else
                window->actions()->quit->trigger();
            return true;
        });
        Watchdog watchdog;
        console->setFocus();
        QTest::keyClicks(console, "catch {interp delete k}; interp create k; k eval {while 1 {catch {while 1 {}}}}");
        QTest::keyClick(console, Qt::Key_Return);
        disconnect(ended);
        // Quit stopped the command, then went on (nothing unsaved: no question).
        QCOMPARE(exitsWhileRunning, 0);
        QVERIFY2(consoleText().contains("[ERROR]: stopped by the user"), qPrintable(consoleText().right(400)));
        QTRY_COMPARE(exits, QList<int>({0}));
        window->show();
    }

    void cleanupTestCase()
    {
        delete window;
    }
};

QTEST_MAIN(RunningLoadTest)
#include "tst_runningLoad.moc"
