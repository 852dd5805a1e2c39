#pragma once

#include "foundation/WorkRunner.h"

#include <QElapsedTimer>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

// Runs work on a thread of its own, one piece at a time, while the calling
// thread's event loop goes on without the user's input (mouse, keys and
// window closes wait until the work is done; painting, timers and queued
// calls run). A busy cursor shows while a piece takes longer than a moment.
// A piece run from within another one's wait runs where it is called.
class EventLoopWorkRunner : public QObject, public WorkRunner
{
    Q_OBJECT

public:
    EventLoopWorkRunner();
    ~EventLoopWorkRunner() override;
    EventLoopWorkRunner(const EventLoopWorkRunner&) = delete;
    EventLoopWorkRunner& operator=(const EventLoopWorkRunner&) = delete;

    void run(const std::function<void()>& work) override;
    // Whether a piece is being waited for.
    bool busy() const { return waiting; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void serve();

    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> job;
    bool hasJob = false;
    bool done = false;
    bool stopping = false;
    bool waiting = false;
    // Since the event loop last ran while pieces were waited for.
    QElapsedTimer sinceEvents;
    // Started once every other member is made.
    std::thread worker;
};
