#pragma once
// A test that cannot run on this machine, because the kernel or the
// container refuses a feature it needs (namespaces), ends its program with
// kSkipExitCode and the reason: CTest counts it as skipped
// (terrant_kernel_feature_tests gives it SKIP_RETURN_CODE), never as
// passed. Where TERRANT_TESTS_NO_SKIP=1 (.ci/run sets it) the test fails
// instead. The same in the shell scripts: tests/support/skip.sh.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

constexpr int kSkipExitCode = 77;

[[noreturn]] inline void skipProgram(const std::string& reason)
{
    const char* noSkip = std::getenv("TERRANT_TESTS_NO_SKIP");
    const bool fail = noSkip && std::strcmp(noSkip, "1") == 0;
    std::printf("%s: %s\n", fail ? "cannot run here, and TERRANT_TESTS_NO_SKIP=1 allows no skip" : "skipped",
                reason.c_str());
    std::fflush(nullptr);
    std::_Exit(fail ? 1 : kSkipExitCode);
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
