// The Tcl notifier on the Qt event loop: timers, idle callbacks, pipes,
// sockets, file handlers driven directly, and waits that do not spin.
#include "console/tclnotify.h"
#include "foundation/commandsHandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {

Tcl_Interp* interp()
{
    return CommandsHandler::getInstance()->tclInterp();
}

// Evaluates `script` and returns its result, or Tcl's message after
// "TCL ERROR: ". A script still running after ten seconds is cancelled.
QString eval(const QString& script)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { Tcl_CancelEval(interp(), nullptr, nullptr, 0); });
    watchdog.start(10000);
    const int code = Tcl_EvalEx(interp(), script.toUtf8().constData(), -1, TCL_EVAL_GLOBAL);
    const QString result = QString::fromUtf8(Tcl_GetStringResult(interp()));
    if (code != TCL_OK)
        return "TCL ERROR: " + result;
    return result;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
         + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Calls {
    QList<int> masks;
};

void recordMask(ClientData data, int mask)
{
    static_cast<Calls*>(data)->masks.append(mask);
}

// Pipe ends closed at scope exit.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { QVERIFY(::pipe(fds) == 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int readEnd() const { return fds[0]; }
    int writeEnd() const { return fds[1]; }
};

}

class TestTclNotify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void afterAndVwait();
    void afterIdleRunsOnce();
    void updateReturns();
    void timersLeftAfterVwaitStillRun();
    void idleWaitCostsNoCpu();
    void pipeFileEvent();
    void handlerClosingItsChannel();
    void loopbackHttp();
    void fileHandlerMasks();
    void secondNotificationQueuesNothing();
    void eventQueuedDuringPartialUpdate();
    void unknownDescriptor();
    void secondInstallationKeepsState();
};

void TestTclNotify::initTestCase()
{
    QVERIFY(interp());
    Tcl_SetServiceMode(TCL_SERVICE_ALL);
    Qtk_InitNotifier(QCoreApplication::instance());
}

void TestTclNotify::afterAndVwait()
{
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(eval("after 200 {set ::x 1}; vwait ::x; set ::x"), QStringLiteral("1"));
    const qint64 ms = clock.elapsed();
    QVERIFY2(ms >= 190 && ms < 2000, qPrintable(QString::number(ms)));

    // A timer set outside any wait fires from the Qt event loop.
    eval("unset -nocomplain ::y; after 50 {set ::y 2}");
    QTRY_COMPARE_WITH_TIMEOUT(eval("info exists ::y"), QStringLiteral("1"), 2000);
}

void TestTclNotify::afterIdleRunsOnce()
{
    eval("set ::idle 0; set ::zero 0; after idle {incr ::idle}; after 0 {incr ::zero}");
    QTRY_COMPARE_WITH_TIMEOUT(eval("list $::idle $::zero"), QStringLiteral("1 1"), 2000);
    QTest::qWait(50);
    QCOMPARE(eval("list $::idle $::zero"), QStringLiteral("1 1"));
}

void TestTclNotify::updateReturns()
{
    // With a Qt timer running and a readable pipe watched, both forms of
    // update still come back once nothing is left to do.
    QTimer ticking;
    ticking.start(5);
    eval("set ::u [open |cat r+]; fconfigure $::u -blocking 0; fileevent $::u readable {}");
    eval("puts $::u x; flush $::u; after 50");
    QCOMPARE(eval("set ::n 0; after idle {incr ::n}; update; set ::n"), QStringLiteral("1"));
    QCOMPARE(eval("after idle {incr ::n}; update idletasks; set ::n"), QStringLiteral("2"));
    eval("close $::u");
}

void TestTclNotify::timersLeftAfterVwaitStillRun()
{
    // The later timer must still fire once the wait for the first has ended
    // and only the Qt event loop runs.
    // The notifier timer fires for the 30 ms timer while vwait still waits.
    eval("unset -nocomplain ::first ::second");
    QCOMPARE(eval("after 30 {set ::early 1}; after 100 {set ::first 1}; after 300 {set ::second 1}\n"
                  "vwait ::first; info exists ::second"),
             QStringLiteral("0"));
    QTRY_COMPARE_WITH_TIMEOUT(eval("info exists ::second"), QStringLiteral("1"), 3000);
}

void TestTclNotify::idleWaitCostsNoCpu()
{
    const double before = cpuSeconds();
    QCOMPARE(eval("after 1000 {set ::d 1}; vwait ::d; set ::d"), QStringLiteral("1"));
    const double spent = cpuSeconds() - before;
    // Spinning would cost about the whole second.
    QVERIFY2(spent < 0.1, qPrintable(QString::number(spent)));
}

void TestTclNotify::pipeFileEvent()
{
    QCOMPARE(eval("set ::f [open |cat r+]\n"
                  "fconfigure $::f -blocking 0 -buffering line\n"
                  "fileevent $::f readable {set ::got [gets $::f]}\n"
                  "after 5000 {set ::got timeout}\n"
                  "puts $::f hello\n"
                  "vwait ::got\n"
                  "close $::f\n"
                  "set ::got"),
             QStringLiteral("hello"));
}

void TestTclNotify::handlerClosingItsChannel()
{
    QCOMPARE(eval("set ::lines {}\n"
                  "set ::g [open {|printf a\\nb\\n}]\n"
                  "fconfigure $::g -blocking 0\n"
                  "fileevent $::g readable {\n"
                  "  if {[gets $::g line] >= 0} { lappend ::lines $line } "
                  "  elseif {[eof $::g]} { close $::g; set ::eof 1 }\n"
                  "}\n"
                  "after 5000 {set ::eof timeout}\n"
                  "vwait ::eof\n"
                  "list $::eof $::lines"),
             QStringLiteral("1 {a b}"));
}

void TestTclNotify::loopbackHttp()
{
    const QString script = R"TCL(
package require http
proc serve {chan addr port} {
    fconfigure $chan -blocking 0 -translation crlf
    fileevent $chan readable [list request $chan]
}
proc request {chan} {
    if {[gets $chan line] < 0} {
        if {[eof $chan]} { close $chan }
        return
    }
    if {$line ne ""} return
    fileevent $chan readable {}
    fconfigure $chan -translation binary
    puts -nonewline $chan "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nok ok"
    close $chan
}
set server [socket -server serve -myaddr 127.0.0.1 0]
set port [lindex [fconfigure $server -sockname] 2]
set token [http::geturl http://127.0.0.1:$port/ -timeout 5000]
set body [http::data $token]
http::cleanup $token
close $server
set body
)TCL";
    QCOMPARE(eval(script), QStringLiteral("ok ok"));
}

void TestTclNotify::fileHandlerMasks()
{
    Pipe pipe;
    Calls calls;
    // Asked for both, only readable: the procedure gets TCL_READABLE alone.
    CreateFileHandler(pipe.readEnd(), TCL_READABLE | TCL_WRITABLE, recordMask, &calls);
    QCOMPARE(::write(pipe.writeEnd(), "x", 1), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!calls.masks.isEmpty(), 2000);
    QCOMPARE(calls.masks.first(), int(TCL_READABLE));
    DeleteFileHandler(pipe.readEnd());

    // A write end is always writable; dropping TCL_WRITABLE stops the calls.
    Calls writes;
    CreateFileHandler(pipe.writeEnd(), TCL_WRITABLE, recordMask, &writes);
    QTRY_VERIFY_WITH_TIMEOUT(!writes.masks.isEmpty(), 2000);
    QCOMPARE(writes.masks.first(), int(TCL_WRITABLE));
    Calls replaced;
    CreateFileHandler(pipe.writeEnd(), TCL_READABLE, recordMask, &replaced);
    writes.masks.clear();
    QTest::qWait(50);
    QVERIFY(writes.masks.isEmpty());
    QVERIFY(replaced.masks.isEmpty());
    DeleteFileHandler(pipe.writeEnd());
}

void TestTclNotify::secondNotificationQueuesNothing()
{
    Pipe pipe;
    Calls calls;
    CreateFileHandler(pipe.readEnd(), TCL_READABLE, recordMask, &calls);
    QCOMPARE(::write(pipe.writeEnd(), "x", 1), 1);
    // With servicing held back the event stays queued while the descriptor
    // stays readable through several passes of the Qt loop.
    const int mode = Tcl_SetServiceMode(TCL_SERVICE_NONE);
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qSleep(5);
    }
    QVERIFY(calls.masks.isEmpty());
    QCOMPARE(Tcl_ServiceEvent(TCL_FILE_EVENTS), 1);
    QCOMPARE(Tcl_ServiceEvent(TCL_FILE_EVENTS), 0);
    QCOMPARE(calls.masks, QList<int>({TCL_READABLE}));
    Tcl_SetServiceMode(mode);
    DeleteFileHandler(pipe.readEnd());
}

void TestTclNotify::eventQueuedDuringPartialUpdate()
{
    // `update idletasks` lets Qt report the descriptor but services idle
    // callbacks only; the file event must still be delivered afterwards.
    Pipe pipe;
    Calls calls;
    CreateFileHandler(pipe.readEnd(), TCL_READABLE, recordMask, &calls);
    QCOMPARE(::write(pipe.writeEnd(), "x", 1), 1);
    QTest::qSleep(10);
    QCOMPARE(eval("update idletasks"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!calls.masks.isEmpty(), 2000);
    DeleteFileHandler(pipe.readEnd());
}

void TestTclNotify::unknownDescriptor()
{
    DeleteFileHandler(12345);
    Pipe pipe;
    Calls calls;
    CreateFileHandler(pipe.readEnd(), TCL_READABLE, recordMask, &calls);
    DeleteFileHandler(pipe.readEnd());
    DeleteFileHandler(pipe.readEnd());
    QCOMPARE(::write(pipe.writeEnd(), "x", 1), 1);
    QTest::qWait(50);
    QVERIFY(calls.masks.isEmpty());
}

void TestTclNotify::secondInstallationKeepsState()
{
    eval("unset -nocomplain ::late; after 100 {set ::late 1}");
    Qtk_InitNotifier(QCoreApplication::instance());
    QTRY_COMPARE_WITH_TIMEOUT(eval("info exists ::late"), QStringLiteral("1"), 2000);
    QCOMPARE(eval("after 20 {set ::z 1}; vwait ::z; set ::z"), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestTclNotify)
#include "tst_tclnotify.moc"
