// A command that runs long in the Tcl console: the window goes on handling
// its events, the console shows the running state, Stop and Ctrl+C end the
// command wherever it runs (loops in catch and try, child interpreters,
// waits) and the interpreter takes the next command.
#include "console/LiveTcl.h"
#include "console/qtclconsole.h"
#include "console/tclnotify.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

QStringList lines(QtclConsole* c)
{
    return c->toPlainText().split(QLatin1Char('\n'));
}

// The lines after the last line that starts with ">>> " + `command`.
QStringList outputOf(QtclConsole* c, const QString& command)
{
    const QStringList all = lines(c);
    const int at = all.lastIndexOf(">>> " + command);
    return at < 0 ? QStringList() : all.mid(at + 1);
}

void typeLine(QtclConsole* c, const QString& text)
{
    QTest::keyClicks(c, text);
    QTest::keyClick(c, Qt::Key_Return);
}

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

class TestLiveTcl : public QObject
{
    Q_OBJECT

    QtclConsole* console = nullptr;

    // Types `command`; once the console shows it running, calls `during`
    // (from the event handling inside the run), then, 400 ms later, stops
    // it with `stop`. Counts the fires of a 20 ms timer in those 400 ms.
    struct Watched {
        int ticks = 0;
        bool shown = false;
    };
    Watched runAndStop(const QString& command, const std::function<void()>& during,
                       const std::function<void()>& stop)
    {
        Watched seen;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] {
            if (seen.shown)
                ++seen.ticks;
        });
        tick.start(20);
        QTimer watch;
        QElapsedTimer since;
        bool done = false;
        connect(&watch, &QTimer::timeout, [&] {
            if (done || !console->runningBar()->isVisible())
                return;
            if (!seen.shown) {
                seen.shown = true;
                since.start();
                if (during)
                    during();
                return;
            }
            if (since.elapsed() < 400)
                return;
            done = true;
            stop();
        });
        watch.start(10);
        Watchdog watchdog;
        typeLine(console, command);
        return seen;
    }

    void clickStop() { QTest::mouseClick(console->stopButton(), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        console = QtclConsole::getInstance(nullptr, QtclConsole::defaultWelcomeText());
        Tcl_SetServiceMode(TCL_SERVICE_ALL);
        Qtk_InitNotifier(qApp);
        console->resize(600, 400);
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console));
    }

    void stopEndsTheCommand_data()
    {
        // lively: the window's events are handled every beat; a child
        // interpreter's `after` waits in Tcl's half-second slices.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("lively");
        QTest::newRow("loop") << "while 1 {}" << true;
        QTest::newRow("sleep") << "after 100000" << true;
        QTest::newRow("sleeps in a loop") << "while 1 {after 5000}" << true;
        QTest::newRow("wait") << "vwait ::forever" << true;
        QTest::newRow("catch loop") << "while 1 {catch {while 1 {}}}" << true;
        QTest::newRow("try loop") << "while 1 {try {while 1 {}} on error {} {} finally {}}" << true;
        QTest::newRow("procedure") << "proc spin {} {while 1 {incr ::n}}; spin" << true;
        QTest::newRow("child") << "interp create kid; kid eval {while 1 {catch {while 1 {}}}}" << true;
        QTest::newRow("grandchild in catch")
            << "interp create kid; kid eval {interp create gk}; while 1 {catch {kid eval {gk eval {while 1 {}}}}}"
            << true;
        QTest::newRow("child in a procedure") << "proc nest {} {interp create kid; kid eval {while 1 {}}}; nest"
                                              << true;
        QTest::newRow("child sleeps") << "interp create kid; kid eval {after 100000}" << false;
    }

    void stopEndsTheCommand()
    {
        QFETCH(QString, command);
        QFETCH(bool, lively);
        const Watched seen = runAndStop(command, nullptr, [this] { clickStop(); });
        QVERIFY2(seen.shown, qPrintable(outputOf(console, command).join('|')));
        // The 20 ms timer went on while the command ran.
        QVERIFY2(seen.ticks >= (lively ? 4 : 0), qPrintable(QString::number(seen.ticks)));
        QCOMPARE(outputOf(console, command), QStringList({"[ERROR]: stopped by the user", ">>> "}));
        QVERIFY(!console->runningBar()->isVisible());
        QVERIFY(!LiveTcl::instance()->isRunning());
        // The interpreter and its children take commands again.
        typeLine(console, "expr {6 * 7}");
        QCOMPARE(outputOf(console, "expr {6 * 7}"), QStringList({"42", ">>> "}));
        if (command.contains("kid")) {
            typeLine(console, "kid eval {expr {6 * 7}}");
            QCOMPARE(outputOf(console, "kid eval {expr {6 * 7}}"), QStringList({"42", ">>> "}));
            typeLine(console, "interp delete kid");
        }
    }

    void ctrlCStopsUnlessItCopies()
    {
        bool copied = false;
        runAndStop("while 1 {}",
                   [&] {
                       // With a selection Ctrl+C copies and the command goes on.
                       QTextCursor cursor(console->document());
                       cursor.setPosition(0);
                       cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
                       console->setTextCursor(cursor);
                       QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier);
                       copied = LiveTcl::instance()->isRunning() && !LiveTcl::instance()->isStopping();
                       cursor.clearSelection();
                       console->setTextCursor(cursor);
                   },
                   [this] { QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier); });
        QVERIFY(copied);
        QCOMPARE(outputOf(console, "while 1 {}"), QStringList({"[ERROR]: stopped by the user", ">>> "}));
    }

    void typingWhileACommandRuns()
    {
        // A second command is refused; what is typed meanwhile stays on its
        // own line below the command's output, and follows the new prompt.
        const QString command = "while 1 {puts tick; after 100}";
        runAndStop(command,
                   [this] {
                       typeLine(console, "set ::never 1");
                       QTest::qWait(300);
                       QTest::keyClicks(console, "puts later");
                   },
                   [this] { clickStop(); });
        const QStringList shown = outputOf(console, command);
        QVERIFY(shown.contains("Command cannot be executed!"));
        QCOMPARE(shown.mid(shown.size() - 2), QStringList({"[ERROR]: stopped by the user", ">>> puts later"}));
        // Output went above the typing: no "tick" after the refusal's prompt
        // holds typed text.
        QVERIFY(!shown.contains("puts latertick"));
        QCOMPARE(Tcl_GetVar(console->getInterp(), "::never", TCL_GLOBAL_ONLY), nullptr);
        QTest::keyClick(console, Qt::Key_Return);
        QCOMPARE(outputOf(console, "puts later"), QStringList({"later", ">>> "}));
    }

    void shortCommandShowsNothing()
    {
        bool everShown = false;
        QMetaObject::Connection c = connect(LiveTcl::instance(), &LiveTcl::shown, [&] { everShown = true; });
        typeLine(console, "after 200; set short 1");
        disconnect(c);
        QVERIFY(!everShown);
        QCOMPARE(outputOf(console, "after 200; set short 1"), QStringList({"1", ">>> "}));
    }

    void tclEventsWaitForTheRunsEnd()
    {
        // As in tclsh: a script that computes does not run the interpreter's
        // own timers; they run once it is over.
        const QString command =
            "after 0 {set ::fired 1}; set t [clock milliseconds]; "
            "while {[clock milliseconds] - $t < 700} {}; info exists ::fired";
        typeLine(console, command);
        QCOMPARE(outputOf(console, command), QStringList({"0", ">>> "}));
        QTRY_COMPARE(QString::fromUtf8(Tcl_GetVar(console->getInterp(), "::fired", TCL_GLOBAL_ONLY)), QString("1"));
    }

    void stopThenWaitsForTheEnd()
    {
        // A close or quit asked while a command runs: the command ends first.
        bool wasRunning = true;
        int called = 0;
        runAndStop("while 1 {}", nullptr, [&] {
            QVERIFY(LiveTcl::instance()->stopThen(console, [&] {
                ++called;
                wasRunning = LiveTcl::instance()->isRunning();
            }));
        });
        QTRY_COMPARE(called, 1);
        QVERIFY(!wasRunning);
        QVERIFY(!LiveTcl::instance()->stopThen(console, [] {}));
    }

    void whenFinishedLetsTheCommandEnd()
    {
        // An action asked during a run that would race it waits for its end.
        int called = 0;
        bool asked = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (asked || !console->runningBar()->isVisible())
                return;
            asked = true;
            for (int i = 0; i < 2; ++i)
                LiveTcl::instance()->whenFinished(console, [&] { ++called; });
        });
        watch.start(10);
        const QString command = "after 900; set waited 1";
        typeLine(console, command);
        QVERIFY(asked);
        QCOMPARE(outputOf(console, command), QStringList({"1", ">>> "}));
        QCOMPARE(called, 0);
        QTRY_COMPARE(called, 2);
    }
};

QTEST_MAIN(TestLiveTcl)
#include "tst_liveTcl.moc"
