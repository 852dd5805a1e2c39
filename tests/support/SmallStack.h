#pragma once
// Runs work on a thread of a small stack (1 MB, the smallest a thread of
// these programs gets: `ulimit -s 1024`): a walk whose recursion grows with
// its input's depth overflows it long before the depths the tests use.

#include <QThread>

#include <functional>

inline void onSmallStack(const std::function<void()>& work, uint bytes = 1024 * 1024)
{
    QThread* thread = QThread::create(work);
    thread->setStackSize(bytes);
    thread->start();
    thread->wait();
    delete thread;
}
