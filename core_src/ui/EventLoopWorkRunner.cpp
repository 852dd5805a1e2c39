/*
 * Runs work on a second thread while the calling thread waits for it in 20 ms slices and lets its
 * event loop run between them. run() fills the single job slot under the lock and wakes serve(),
 * which runs the job and sets done; both sides wait on the same condition variable. The waiting
 * flag is not locked: run() and eventFilter() use it on the object's own thread.
 */
#include "ui/EventLoopWorkRunner.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <chrono>

EventLoopWorkRunner::EventLoopWorkRunner()
{
    worker = std::thread([this] { serve(); });
}

EventLoopWorkRunner::~EventLoopWorkRunner()
{
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void EventLoopWorkRunner::serve()
{
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        wake.wait(held, [this] { return hasJob || stopping; });
        // A job already handed over still runs when stopping is set; the thread ends at the next
        // pass with an empty slot.
        if (!hasJob)
            return;
        const std::function<void()> work = job;
        // The lock is free during the work, so run() can wake from its timed waits.
        held.unlock();
        work();
        held.lock();
        hasJob = false;
        job = nullptr;
        done = true;
        held.unlock();
        wake.notify_all();
        held.lock();
    }
}

void EventLoopWorkRunner::run(const std::function<void()>& work)
{
    // There is one job slot, so a nested call, made by an event handled below, must not fill it
    // again.
    if (waiting || !qApp || QThread::currentThread() != thread()) {
        work();
        return;
    }
    {
        std::lock_guard<std::mutex> held(lock);
        job = work;
        hasJob = true;
        done = false;
    }
    wake.notify_all();
    waiting = true;
    qApp->installEventFilter(this);
    if (!sinceEvents.isValid())
        sinceEvents.start();
    QElapsedTimer waited;
    waited.start();
    bool cursor = false;
    for (bool finished = false; !finished;) {
        {
            std::unique_lock<std::mutex> held(lock);
            finished = wake.wait_for(held, std::chrono::milliseconds(20), [this] { return done; });
        }
        if (!finished && !cursor && waited.elapsed() > 200 && qobject_cast<QApplication*>(qApp)) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            cursor = true;
        }
        // Many short pieces one after another keep the window going too.
        if (sinceEvents.elapsed() >= 20) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
            sinceEvents.restart();
        }
    }
    if (cursor)
        QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    waiting = false;
}

bool EventLoopWorkRunner::eventFilter(QObject* watched, QEvent* event)
{
    // A window closed now would go while the work still runs for it.
    if (waiting && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
