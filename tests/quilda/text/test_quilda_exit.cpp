// The fatal-stop seam and the memory-exhaustion stop, in a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

#include "text/CellPort.h"
#include "QuildaTestSupport.h"
#include "text/strUtil.h"

namespace {
// Quilda writes its messages to standard output; the death-test matcher
// reads standard error, so the child sends the one to the other.
void stdoutToStderr()
{
    // Text still in the buffer has to leave by the old descriptor. Flushed after the switch, it
    // would land on standard error ahead of the message and break the patterns anchored with ^.
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}
}

TEST(QuildaExit, HandlerObservesStatusAndMessage)
{
    // While the catcher is in place, quildaExit throws QuildaExitCalled instead of ending the
    // process, so status and message can be examined here.
    QuildaExitCatcher catcher;
    testing::internal::CaptureStdout();
    try {
        quildaExit(1, "Error: Parsing | 3: syntax error in:\nx\n");
        FAIL() << "returned";
    } catch (const QuildaExitCalled& e) {
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.message, "Error: Parsing | 3: syntax error in:\nx\n");
    }
    // The message is also printed, unchanged, before the exception leaves.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Parsing | 3: syntax error in:\nx\n");
}

TEST(QuildaExitDeathTest, MemoryExhaustionExitsWith3)
{
    // The hook answers true for any size, so a request for 16 bytes fails as if memory had run
    // out. If newString returned, the child would run off the end of the block and the test would
    // fail.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            setQuildaAllocFailHook([](std::size_t) { return true; });
            char* s = newString(16);
            std::free(s);
        },
        testing::ExitedWithCode(3), "^\nERROR: newString\\(\\): memory allocation problem\\.\n$");
}

TEST(QuildaExitDeathTest, NewHandlerExitsWith3)
{
    // Calling the installed handler directly tests the stop without using up memory.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            installQuildaNewHandler();
            std::get_new_handler()();
        },
        testing::ExitedWithCode(3), "^\nERROR: newString\\(\\): memory allocation problem\\.\n$");
}

TEST(QuildaExitDeathTest, ImpossibleSizeExitsWith3)
{
    // Converted to size_t, -1 is the largest size there is, which no allocation can meet, so no
    // hook is needed.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            char* s = newString(static_cast<std::size_t>(-1));
            std::free(s);
        },
        testing::ExitedWithCode(3), "memory allocation problem");
}

TEST(QuildaExitDeathTest, PortWithRangeTableButNoCountExitsWith1)
{
    // The port has a dimension table but its count was never set, so the destructor cannot know
    // how many rows to free and stops with status 1.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            auto* port = new CellPort();
            port->arrayDims = static_cast<std::int32_t**>(std::malloc(sizeof(std::int32_t*)));
            port->arrayDims[0] = nullptr;
            delete port;
        },
        testing::ExitedWithCode(1), "Error: Array dimensions size is 0 and can't be removed in a right way\\.");
}
