// The programs' main body on its large stack: the body gets the stack (it
// can recurse through tens of megabytes, far past `ulimit -s`), its status
// becomes the process's, and a signal sent to the process reaches the
// body's thread, as it reached main's before.
#include "tcltext/LargeStack.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace {

// Recursion through about `bytes` of stack; each frame keeps its buffer.
int descend(std::size_t bytes)
{
    volatile char frame[4096];
    std::memset(const_cast<char*>(frame), int(bytes & 0x7f), sizeof frame);
    if (bytes <= sizeof frame)
        return frame[0];
    return descend(bytes - sizeof frame) + frame[100];
}

volatile sig_atomic_t caughtOnBody = 0;
pthread_t bodyThread;

void caught(int)
{
    caughtOnBody = pthread_equal(pthread_self(), bodyThread) ? 1 : 2;
}

int body(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "word") != 0)
        return 1;
    if (tcltext::currentStackBytes() < tcltext::largeStackBytes)
        return 2;
    // 64 MB of frames: eight times the usual `ulimit -s`.
    descend(std::size_t(64) << 20);
    bodyThread = pthread_self();
    std::signal(SIGUSR1, caught);
    ::kill(::getpid(), SIGUSR1);
    for (int i = 0; i < 1000 && !caughtOnBody; ++i)
        ::usleep(1000);
    return caughtOnBody == 1 ? 42 : 3;
}

TEST(LargeStack, BodyRunsOnItAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char program[] = "program";
    char word[] = "word";
    char* argv[] = {program, word, nullptr};
    EXPECT_EXIT(tcltext::runOnLargeStack(body, 2, argv), testing::ExitedWithCode(42), "");
}

} // namespace
