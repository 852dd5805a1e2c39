#pragma once
// Helpers for the tests of Quilda's text core.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "QuildaAlloc.h"
#include "QuildaExit.h"

// Thrown by the handler that QuildaExitCatcher installs.
struct QuildaExitCalled : std::runtime_error
{
    int status;
    std::string message;
    QuildaExitCalled(int s, const char* m) : std::runtime_error("quilda exit"), status(s), message(m ? m : "") {}
};

// While alive, quildaExit() throws QuildaExitCalled instead of ending the process.
class QuildaExitCatcher
{
public:
    QuildaExitCatcher()
    {
        previous = setQuildaExitHandler([](int status, const char* message) { throw QuildaExitCalled(status, message); });
    }
    ~QuildaExitCatcher() { setQuildaExitHandler(previous); }

private:
    QuildaExitHandler previous;
};

// While alive, allocations fail from the `skip`+1-th one on (counted from
// construction), `count` of them (0: all further ones).
class AllocationFailure
{
public:
    explicit AllocationFailure(int skip = 0, int count = 0)
    {
        previous = setQuildaAllocFailHook([this, skip, count](std::size_t) {
            ++seen;
            return seen > skip && (count == 0 || seen <= skip + count);
        });
    }
    ~AllocationFailure() { setQuildaAllocFailHook(previous); }
    int seen = 0;

private:
    QuildaAllocFailHook previous;
};
