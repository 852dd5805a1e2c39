// The work runner of the windows: a piece runs on another thread while the
// window's event loop goes on (its timers fire, also between many short
// pieces), a window's close is refused meanwhile, and a piece run from
// within another one's wait runs where it is called.
#include "ui/EventLoopWorkRunner.h"

#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

// Work that takes `ms` milliseconds of the worker's time.
void busyFor(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

class EventLoopWorkRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void workRunsOffThisThreadWhileTimersFire()
    {
        EventLoopWorkRunner runner;
        int ticks = 0;
        bool busySeen = false;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            ++ticks;
            busySeen = busySeen || runner.busy();
        });
        tick.start(10);
        QThread* ranOn = nullptr;
        runner.run([&] {
            ranOn = QThread::currentThread();
            busyFor(400);
        });
        QVERIFY(ranOn && ranOn != QThread::currentThread());
        QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("%1 ticks in 400 ms").arg(ticks)));

        // Many short pieces in a row: the loop goes on between them.
        ticks = 0;
        for (int i = 0; i < 200; ++i)
            runner.run([] { busyFor(2); });
        QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("%1 ticks in 200 short pieces").arg(ticks)));
        QVERIFY(busySeen);
        QVERIFY(!runner.busy());
    }

    void windowsStayWhileWorkRuns()
    {
        EventLoopWorkRunner runner;
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        bool shownAfterClose = false;
        QTimer::singleShot(0, this, [&] {
            edit.close();
            shownAfterClose = edit.isVisible();
        });
        runner.run([] { busyFor(300); });
        QVERIFY(shownAfterClose);
        QVERIFY(edit.isVisible());
        // Once the work is done, a close closes.
        edit.close();
        QVERIFY(!edit.isVisible());
    }

    void pieceWithinAWaitRunsWhereCalled()
    {
        EventLoopWorkRunner runner;
        QThread* inner = nullptr;
        QTimer::singleShot(0, this, [&] { runner.run([&] { inner = QThread::currentThread(); }); });
        runner.run([] { busyFor(200); });
        QTRY_VERIFY(inner);
        QCOMPARE(inner, QThread::currentThread());
    }
};

QTEST_MAIN(EventLoopWorkRunnerTest)
#include "tst_eventLoopWorkRunner.moc"
