// The lock file beside a shared file or a file's repairs, as new processes
// meet it: a lock whose owner cannot be told is taken over once it has
// stood unchanged for its bound by the file system's stamps, which every
// process measures alike, whatever its modification time says.
#include "filesafety/FileReplacer.h"
#include "filesafety/LockFile.h"

#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A new process tries for the lock for `waitMs`; what it met: "took" (and
// whether without proof), "held", or "failed".
std::string tryInNewProcess(const std::string& path, int waitMs, long long staleMs)
{
    int out[2];
    if (::pipe(out) != 0)
        return "failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        filesafety::LockFile lock(path);
        const std::string met = !lock.acquire(waitMs, staleMs) ? "held"
                                : lock.tookOver()              ? "took over"
                                                               : "took";
        lock.release();
        const bool told = ::write(out[1], met.data(), met.size()) == ssize_t(met.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(out[1]);
    std::string met;
    char buffer[64];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        met.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? met : "failed";
}

// A lock whose owner record says nothing (cut, or not readable by this
// user), its modification time a day ahead: short-lived processes, each
// waiting less than the bound, take it over once it has stood that long,
// not before.
TEST(LockFile, LockOfNoOwnerDatedAheadIsTakenOverByANewProcessWithinItsBound)
{
    constexpr long long kBoundMs = 2000;
    constexpr int kWaitMs = 300;
    for (const mode_t mode : {mode_t(0644), mode_t(0)}) {
        SCOPED_TRACE(mode == 0 ? "not readable" : "no whole owner text");
        stoppedsave::TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string path = folder.path + "/.top.v.repair.lock";
        std::ofstream(path) << "12";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        times[0].tv_sec += 86400;
        times[1] = times[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        const Clock::time_point placed = Clock::now();
        // Held for now: whose it is, though it names no process.
        {
            filesafety::LockFile probe(path);
            EXPECT_FALSE(probe.acquire(0, kBoundMs));
            EXPECT_EQ(probe.holder().pid, 0);
            EXPECT_EQ(probe.holderUid(), ::geteuid());
            EXPECT_EQ(probe.holderUnreadable(), mode == 0 && ::geteuid() != 0);
        }
        std::string met;
        while (Clock::now() - placed < std::chrono::milliseconds(kBoundMs + 8000)) {
            met = tryInNewProcess(path, kWaitMs, kBoundMs);
            if (met != "held")
                break;
        }
        const long long stood =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - placed).count();
        EXPECT_EQ(met, "took over");
        EXPECT_GE(stood, kBoundMs - 50) << "taken over before its bound";
        EXPECT_EQ(stoppedsave::entries(folder.path), std::set<std::string>{}) << "released, nothing left";
    }
}

// Three programs saving one shared file at once, each again and again (a
// read, then a whole save, under the lock for a save's milliseconds), each
// waiting as the programs' saves wait (1 s): every save gets the lock,
// none is refused.
TEST(LockFile, EverySaveOfThreeProgramsSavingAtOnceGetsTheLock)
{
    constexpr int kPrograms = 3;
    constexpr int kSaves = 300;
    stoppedsave::TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string file = folder.path + "/user_settings.cfg";
    std::vector<pid_t> programs;
    for (int program = 0; program < kPrograms; ++program) {
        const pid_t child = ::fork();
        if (child == 0) {
            int refused = 0;
            for (int save = 0; save < kSaves; ++save) {
                filesafety::LockFile lock(file + ".lock");
                if (!lock.acquire(1000)) {
                    ++refused;
                    continue;
                }
                std::string text;
                stoppedsave::readAll(file, &text);
                text += std::to_string(program) + " " + std::to_string(save) + "\n";
                // A save's milliseconds under the lock (unsynced: no disk
                // stalls it on a busy machine).
                ::usleep(3000);
                filesafety::FileReplacer replacer;
                filesafety::FileReplacer::Options unsynced;
                unsynced.sync = false;
                if (!replacer.open(file, unsynced)
                    || !replacer.write(text.data(), text.size()) || !replacer.commit())
                    ::_exit(200);
            }
            ::_exit(std::min(refused, 199));
        }
        programs.push_back(child);
    }
    for (const pid_t program : programs) {
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 200) << "a save failed";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves refused the lock after the wait";
    }
    std::string text;
    ASSERT_TRUE(stoppedsave::readAll(file, &text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kPrograms * kSaves) << "lines lost";
}

} // namespace
