#pragma once
// A test that cannot run on this machine (a feature the kernel, the
// container or the installation lacks) is skipped, never passed: its
// program ends with kSkipExitCode and the reasons, and CTest counts it as
// skipped (every test has SKIP_RETURN_CODE 77, cmake/TerrantTesting.cmake).
// Where TERRANT_TESTS_NO_SKIP=1 (.ci/run sets it) the program fails
// instead. GTEST_SKIP and QSKIP come here through the programs' main
// (GtestMain.cpp, QtestSkips.cpp); a program may also end so itself
// (skipProgram). The same in the shell scripts: tests/support/skip.sh.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
// printed when it failed; empty when it ran.
inline std::string refusalOf(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " true 2>&1").c_str(), "r");
    if (!pipe)
        return "the shell could not be started";
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe))
        output += chunk;
    const int status = ::pclose(pipe);
    if (status == 0)
        return {};
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output.empty() ? "`" + command + " true` failed" : output;
}

} // namespace testsupport
