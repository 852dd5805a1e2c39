#pragma once
// A test that cannot run on this machine (a feature the kernel, the
// container or the installation lacks) is skipped, never passed: its
// program ends with kSkipExitCode and the reasons, and CTest counts it as
// skipped (every test has SKIP_RETURN_CODE 77, cmake/TerrantTesting.cmake).
// Where TERRANT_TESTS_NO_SKIP=1 (.ci/run sets it) the program fails
// instead. GTEST_SKIP and QSKIP come here through the programs' main
// (GtestMain.cpp, QtestSkips.cpp); a program may also end so itself
// (skipProgram). The same in the shell scripts: tests/support/skip.sh.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

constexpr int kSkipExitCode = 77;

inline bool skipsAllowed()
{
    const char* noSkip = std::getenv("TERRANT_TESTS_NO_SKIP");
    return !(noSkip && std::strcmp(noSkip, "1") == 0);
}

// Prints each reason and gives the program's exit status: kSkipExitCode,
// or 1 where no skip is allowed.
inline int skippedStatus(const std::vector<std::string>& reasons)
{
    const bool allowed = skipsAllowed();
    for (const std::string& reason : reasons)
        std::printf("%s: %s\n", allowed ? "skipped" : "cannot run here, and TERRANT_TESTS_NO_SKIP=1 allows no skip",
                    reason.c_str());
    std::fflush(nullptr);
    return allowed ? kSkipExitCode : 1;
}

// Ends the program at once as skipped for `reason`.
[[noreturn]] inline void skipProgram(const std::string& reason)
{
    std::_Exit(skippedStatus({reason}));
}

// Runs `command` (through the shell, with "true" after it) and gives what it
// printed when it failed; empty when it ran. The command runs in a process
// group of its own with its output in a memory file, and is waited for,
// not its output's end: a helper it leaves holding that output (unshare's
// for --map-users=auto, where the namespace is refused) cannot hold up the
// probe, and whatever of the group is left when the command has ended, or
// after `limitSeconds`, is killed.
inline std::string refusalOf(const std::string& command, int limitSeconds = 20)
{
    const std::string line = command + " true";
    const int output = ::memfd_create("probe-output", MFD_CLOEXEC);
    if (output < 0)
        return "no memory file for the output of `" + line + "`: " + std::strerror(errno);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(output);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        ::setpgid(0, 0);
        const int none = ::open("/dev/null", O_RDONLY);
        if (none < 0 || ::dup2(none, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0)
            ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(child, child);
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < limitSeconds * 100; ++waited) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            ended = done == child;
            break;
        }
        ::usleep(10000);
    }
    ::kill(-child, SIGKILL);
    if (!ended)
        ::waitpid(child, &status, 0);
    std::string text;
    char chunk[256];
    for (off_t at = 0;;) {
        const ssize_t size = ::pread(output, chunk, sizeof chunk, at);
        if (size <= 0)
            break;
        text.append(chunk, std::size_t(size));
        at += size;
    }
    ::close(output);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!ended)
        return "`" + line + "` did not end within " + std::to_string(limitSeconds) + " s"
               + (text.empty() ? std::string() : ": " + text);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return text.empty() ? "`" + line + "` failed" : text;
}

} // namespace testsupport
