#pragma once

#include <functional>

// Runs a piece of model work and returns once it has finished. A window
// gives one that runs the work on a thread of its own while the window's
// event loop goes on (painting, timers; the user's input waits until the
// work is done); without one the work runs where it is called. The work
// must touch nothing that the window's code reads or changes meanwhile.
class WorkRunner
{
public:
    virtual ~WorkRunner() = default;
    virtual void run(const std::function<void()>& work) = 0;
};

// `work` through `runner`, or right here without one.
inline void runWork(WorkRunner* runner, const std::function<void()>& work)
{
    if (runner)
        runner->run(work);
    else
        work();
}
