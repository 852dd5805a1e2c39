// Programs that share a file under its lock (as Terrant and Varlo share the
// settings and the history): each appends its lines many times at once,
// every append a read, a change and a whole save under the lock. Every line
// must be kept, where locks work and where they are refused, with one
// program's clock ahead of the file times and one program's lock calls
// slow (the preload library, tests/support/NoLocksPreload.c, its path in
// NOLOCKS_LIBRARY).
#include "SaveFaultSupport.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QMap>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Program {
    QByteArray tag;
    int count;
    int holdMs;
    QByteArrayList env; // the preload library's settings for this program
};

// Whether locks work, and O_TMPFILE.
struct Mode {
    const char* name;
    bool locks;
    bool tmpfile;
};

// Starts the programs at once and waits for them: their exit codes.
std::vector<int> runAll(const QString& file, const QString& log, const Mode& mode, const std::vector<Program>& programs)
{
    const QByteArray library = qgetenv("NOLOCKS_LIBRARY");
    std::vector<pid_t> pids;
    for (const Program& program : programs) {
        QByteArrayList env;
        for (char** entry = environ; *entry; ++entry) {
            const QByteArray line = *entry;
            if (!line.startsWith("LD_PRELOAD=") && !line.startsWith("PRELOAD_") && !line.startsWith("NO_O_TMPFILE=")
                && !line.startsWith("ASAN_OPTIONS="))
                env << line;
        }
        env << "LD_PRELOAD=" + library << "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
        if (mode.locks)
            env << "PRELOAD_LOCKS=work";
        if (!mode.tmpfile)
            env << "NO_O_TMPFILE=1";
        env << program.env;
        std::vector<char*> envp;
        for (QByteArray& line : env)
            envp.push_back(line.data());
        envp.push_back(nullptr);
        QByteArrayList args = {LOCK_APPENDER, QFile::encodeName(file), QByteArray::number(program.count), program.tag,
                               QByteArray::number(program.holdMs), log.isEmpty() ? "-" : QFile::encodeName(log)};
        std::vector<char*> argv;
        for (QByteArray& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, LOCK_APPENDER, nullptr, nullptr, argv.data(), envp.data()), 0);
        pids.push_back(pid);
    }
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return codes;
}

// How often each line stands in the file.
QMap<QByteArray, int> lineCounts(const QString& file)
{
    QMap<QByteArray, int> counts;
    for (const QByteArray& line : fileBytes(file).split('\n'))
        if (!line.isEmpty())
            ++counts[line];
    return counts;
}

class LockedAppends : public ::testing::TestWithParam<Mode>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("NOLOCKS_LIBRARY")) << "NOLOCKS_LIBRARY names no preload library";
        ASSERT_TRUE(tmp.isValid());
    }
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("user_settings.cfg"));
};

// Three programs × 1500 appends; one's clock is 3 s ahead of the file
// times, one's lock calls take a millisecond.
TEST_P(LockedAppends, ThreeProgramsKeepEveryLine)
{
    const int count = 1500;
    const std::vector<Program> programs = {
        {"ahead", count, 0, {"PRELOAD_CLOCK_SHIFT_S=3"}},
        {"slow", count, 0, {"PRELOAD_LOCK_DELAY_MS=1"}},
        {"plain", count, 0, {}},
    };
    const std::vector<int> codes = runAll(file, QString(), GetParam(), programs);
    EXPECT_EQ(codes, std::vector<int>(programs.size(), 0));
    const QMap<QByteArray, int> counts = lineCounts(file);
    int kept = 0;
    QStringList wrong;
    for (const Program& program : programs) {
        for (int i = 0; i < program.count; ++i) {
            const int times = counts.value(program.tag + ' ' + QByteArray::number(i));
            kept += times == 1;
            if (times != 1 && wrong.size() < 10)
                wrong << QStringLiteral("%1 %2: %3 times").arg(QString::fromLatin1(program.tag)).arg(i).arg(times);
        }
    }
    EXPECT_EQ(kept, 3 * count) << wrong.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(counts.size(), 3 * count);
    EXPECT_EQ(folderEntries(tmp.path()), QStringList{"user_settings.cfg"});
}

// A program whose lock calls take 1.5 s (a slow NFS lock service) beside one
// whose clock is 3 s ahead: never both hold the lock (the log of their
// holds never shows two at once), and every line is kept.
TEST_P(LockedAppends, ASlowLockCallNeverLetsTwoHoldTheLock)
{
    const QString log = tmp.filePath(QStringLiteral("holds.log"));
    const std::vector<Program> programs = {
        {"slow", 3, 50, {"PRELOAD_LOCK_DELAY_MS=1500"}},
        {"ahead", 80, 20, {"PRELOAD_CLOCK_SHIFT_S=3"}},
    };
    const std::vector<int> codes = runAll(file, log, GetParam(), programs);
    EXPECT_EQ(codes, std::vector<int>(programs.size(), 0));
    int holding = 0;
    int most = 0;
    int holds = 0;
    for (const QByteArray& line : fileBytes(log).split('\n')) {
        if (line.startsWith("enter ")) {
            most = qMax(most, ++holding);
            ++holds;
        } else if (line.startsWith("leave ")) {
            --holding;
        }
    }
    EXPECT_EQ(most, 1) << fileBytes(log).toStdString();
    EXPECT_EQ(holds, 83);
    EXPECT_EQ(lineCounts(file).size(), 83);
    QFile::remove(log);
    EXPECT_EQ(folderEntries(tmp.path()), QStringList{"user_settings.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Modes, LockedAppends,
                         ::testing::Values(Mode{"LocksWork", true, true}, Mode{"LocksRefused", false, true},
                                           Mode{"LocksRefusedNoTmpfile", false, false}),
                         [](const ::testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace
