#pragma once
// Tests of file access that root's rights would hide, and tests that need
// root (files and locks of other users), for any user who runs them:
//  - WithoutRootsRights: while alive, this thread (and each thread it
//    starts) is refused what the file modes refuse, as a user who is not
//    root is, also by access(2). Root's rights over files go from its
//    effective capabilities and come back at the end; files keep their
//    owner (root, who made them). Nothing changes for another user.
//  - TERRANT_RUN_AS_ROOT(): as the first line of a GoogleTest test, for a
//    user who is not root, runs the test again alone, as root of a user
//    namespace of its own whose other users are the user's subordinate ids
//    (/etc/subuid, /etc/subgid, through unshare and newuidmap), and takes
//    that run's outcome. Where no such namespace can be made the test is
//    skipped with unshare's reason. As root the test runs as it is.
// No Qt: Quilda's tests use it.
#include "SkipSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <linux/capability.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef SECBIT_NO_SETUID_FIXUP
#define SECBIT_NO_SETUID_FIXUP (1 << 2)
#endif

namespace testsupport {

class WithoutRootsRights
{
public:
    WithoutRootsRights()
    {
        if (::geteuid() != 0)
            return;
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (::syscall(SYS_capget, &header, before) != 0) {
            problem = std::string("capget: ") + std::strerror(errno);
            return;
        }
        // access(2) takes the permitted capabilities for root unless told
        // to keep the effective ones.
        bits = ::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
        if (bits < 0 || ::prctl(PR_SET_SECUREBITS, bits | SECBIT_NO_SETUID_FIXUP, 0, 0, 0) != 0) {
            problem = std::string("the secure bits cannot be set: ") + std::strerror(errno);
            return;
        }
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, before, sizeof lowered);
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[capability / 32].effective &= ~(1U << (capability % 32));
        if (::syscall(SYS_capset, &header, lowered) != 0) {
            problem = std::string("capset: ") + std::strerror(errno);
            ::prctl(PR_SET_SECUREBITS, bits, 0, 0, 0);
            return;
        }
        lowered_ = true;
    }
    ~WithoutRootsRights()
    {
        if (!lowered_)
            return;
        ::syscall(SYS_capset, &header, before);
        ::prctl(PR_SET_SECUREBITS, bits, 0, 0, 0);
    }
    WithoutRootsRights(const WithoutRootsRights&) = delete;
    WithoutRootsRights& operator=(const WithoutRootsRights&) = delete;

    // Empty when the thread runs as a user who is not root would.
    const std::string& failure() const { return problem; }

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct before[2]{};
    int bits = 0;
    bool lowered_ = false;
    std::string problem;
};

// The command that runs a program as root of a user namespace with the
// user's subordinate ids, before the program's words.
inline std::vector<std::string> asRootCommand()
{
    return {"unshare", "--user", "--map-user=0", "--map-group=0", "--map-users=auto", "--map-groups=auto",
            "--setgroups=allow", "--"};
}

// See TERRANT_RUN_AS_ROOT.
inline void rerunAsRoot()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // A user namespace at all first (no helper maps it), then one with the
    // user's subordinate ids.
    std::string command;
    for (const std::string& word : asRootCommand())
        command += word + ' ';
    for (const std::string& probe : {std::string("unshare --user -- "), command}) {
        const std::string refused = refusalOf(probe);
        if (!refused.empty())
            GTEST_SKIP() << "this test needs root, and root of a user namespace with the user's subordinate ids "
                            "cannot be made here (`"
                         << probe << "true`): " << refused;
    }
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0) << "/proc/self/exe: " << std::strerror(errno);
    self[length] = '\0';
    std::vector<std::string> words = asRootCommand();
    words.push_back(self);
    words.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(&word[0]);
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the run as root of a user namespace ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kSkipExitCode)
        GTEST_SKIP() << "skipped as root of a user namespace (its reason is above)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as root of a user namespace failed (its output is above)";
}

} // namespace testsupport

#define TERRANT_RUN_AS_ROOT()                                                                                          \
    do {                                                                                                               \
        if (::geteuid() != 0) {                                                                                        \
            testsupport::rerunAsRoot();                                                                                \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)
