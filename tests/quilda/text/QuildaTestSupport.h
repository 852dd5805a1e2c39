#pragma once
// Helpers for the tests of Quilda's text core.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/QuildaAlloc.h"
#include "text/QuildaExit.h"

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

// The texts of a plain list (clist_pchar, clist_io) walking forward, with
// `text(node)` naming a node ("<null>" for a null text). Also checks that
// the backward walk, the count and the end links agree.
template <typename L, typename Text>
std::vector<std::string> walkList(const L* list, Text text)
{
    std::vector<std::string> fwd, back;
    auto name = [&](const auto* n) { const char* t = text(n); return std::string(t ? t : "<null>"); };
    for (auto n = list->head; n; n = n->next)
        fwd.push_back(name(n));
    for (auto n = list->tail; n; n = n->prev)
        back.insert(back.begin(), name(n));
    EXPECT_EQ(fwd, back);
    EXPECT_EQ(fwd.size(), list->count);
    EXPECT_EQ(list->head == nullptr, list->count == 0);
    EXPECT_EQ(list->tail == nullptr, list->count == 0);
    if (list->head) {
        EXPECT_EQ(list->head->prev, nullptr);
        EXPECT_EQ(list->tail->next, nullptr);
    }
    return fwd;
}
