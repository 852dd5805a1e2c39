// The two Tcl files of zkm_genZkFiles as files: written as a pair, modes
// and links kept, write-protected files refused, long names, and no
// temporary file left after a failure or a signal.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "../passes/MapTestSupport.h"
#include "writers/SafeOutputFile.h"

namespace {

std::vector<std::string> hiddenFiles(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 2 && name[0] == '.')
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

using OutputFiles = MapTest;

// Whether the file system of `dir` refuses locks, as the tests' preload
// library makes it.
bool locksRefusedIn(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool refused = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno != EWOULDBLOCK;
    if (fd >= 0)
        close(fd);
    return refused;
}

// A child process writing `target`, waiting with its temporary file
// written until it is killed.
pid_t startWriter(const std::string& target)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        SafeOutputFile file{String(target)};
        std::fputs("half", file.stream());
        std::fflush(file.stream());
        if (::write(ready[1], "r", 1) != 1)
            _exit(1);
        pause();
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    return child;
}

void killWriter(pid_t child)
{
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

bool writeOnce(const std::string& target, const char* text)
{
    SafeOutputFile file{String(target)};
    if (file.stream())
        std::fputs(text, file.stream());
    return file.commit();
}

} // namespace

TEST_F(OutputFiles, PairIsReplacedOnlyWhenBothAreWritten)
{
    map(readText(demoFile("cnt.gate.v")));
    write("out.lib.tcl", "old library\n");
    write("out.tcl", "old netlist\n");
    std::string out;
    EXPECT_EQ(eval("zkm_genZkFiles -l {" + path("out.lib.tcl") + "} -n {" + path("no/dir/out.tcl") + "}", &out),
              TCL_ERROR);
    EXPECT_EQ(out, "Error: Unable to write file: " + path("no/dir/out.tcl") +
                       " (No such file or directory)\n  Netlist ---> [FAILED] : neither file was replaced\n");
    EXPECT_EQ(readText(path("out.lib.tcl")), "old library\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});

    EXPECT_EQ(eval("zkm_genZkFiles -l {" + path("out.lib.tcl") + "} -n {" + path("out.tcl") + "}", &out), TCL_OK) << out;
    EXPECT_NE(readText(path("out.lib.tcl")), "old library\n");
    EXPECT_NE(readText(path("out.tcl")), "old netlist\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

TEST_F(OutputFiles, ModesLinksProtectionAndLongNames)
{
    map(readText(demoFile("cnt.gate.v")));
    auto gen = [&](const std::string& library, const std::string& netlist, std::string* out) {
        return eval("zkm_genZkFiles -l {" + library + "} -n {" + netlist + "}", out);
    };
    std::string out;
    // An existing file keeps its mode.
    write("kept.lib.tcl", "old\n");
    chmod(path("kept.lib.tcl").c_str(), 0640);
    ASSERT_EQ(gen(path("kept.lib.tcl"), path("kept.tcl"), &out), TCL_OK) << out;
    EXPECT_EQ(modeOf(path("kept.lib.tcl")), 0640u);
    EXPECT_NE(readText(path("kept.lib.tcl")), "old\n");

    // A write-protected file is refused and left as it is.
    write("ro.tcl", "read only\n");
    chmod(path("ro.tcl").c_str(), 0444);
    EXPECT_EQ(gen(path("ro.lib.tcl"), path("ro.tcl"), &out), TCL_ERROR);
    EXPECT_EQ(out, "Error: " + path("ro.tcl") + " is write-protected; it is not replaced.\n"
                   "  Netlist ---> [FAILED] : neither file was replaced\n");
    EXPECT_EQ(readText(path("ro.tcl")), "read only\n");
    EXPECT_EQ(access(path("ro.lib.tcl").c_str(), F_OK), -1);

    // A symbolic link is written through and stays a link.
    write("real.tcl", "old\n");
    ASSERT_EQ(symlink("real.tcl", path("link.tcl").c_str()), 0);
    ASSERT_EQ(gen(path("link.lib.tcl"), path("link.tcl"), &out), TCL_OK) << out;
    struct stat st {};
    ASSERT_EQ(lstat(path("link.tcl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(readText(path("real.tcl")).find("zk_inst"), std::string::npos);

    // A name of 252 characters.
    const std::string name(252, 'n');
    ASSERT_EQ(gen(path("long.lib.tcl"), path(name), &out), TCL_OK) << out;
    EXPECT_NE(readText(path(name)).find("zk_inst"), std::string::npos);
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

TEST_F(OutputFiles, SignalRemovesTheTemporaryFile)
{
    const std::string target = path("signalled.tcl");
    EXPECT_EXIT(
        {
            installOutputCleanup();
            SafeOutputFile file{String(target)};
            std::fputs("half", file.stream());
            std::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(access(target.c_str(), F_OK), -1);
}

// SIGKILL leaves the temporary files; the next write of the same target
// removes them, while a file a live writer holds is left alone.
TEST_F(OutputFiles, NextWriteRemovesWhatKilledOnesLeft)
{
    const std::string target = path("killed.tcl");
    write("killed.tcl", "old\n");
    const pid_t first = startWriter(target);
    const pid_t second = startWriter(target);
    killWriter(first);
    killWriter(second);
    EXPECT_EQ(hiddenFiles(dir).size(), 2u);
    EXPECT_EQ(readText(target), "old\n");

    EXPECT_TRUE(writeOnce(target, "new\n"));
    EXPECT_EQ(readText(target), "new\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});

    SafeOutputFile held{String(target)};
    ASSERT_NE(held.stream(), nullptr);
    EXPECT_TRUE(writeOnce(target, "newer\n"));
    EXPECT_EQ(readText(target), "newer\n");
    EXPECT_EQ(hiddenFiles(dir).size(), 1u) << "the live writer's file stays";
    held.discard();
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

// A full disk: the files stay as they were, no temporary is left and the
// error gives the write's own reason (also where locks are refused).
TEST_F(OutputFiles, FullDiskKeepsTheFilesAndLeavesNothing)
{
    map(readText(demoFile("cnt.gate.v")));
    write("out.lib.tcl", "old library\n");
    write("out.tcl", "old netlist\n");
    struct rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit full = previous;
    full.rlim_cur = 1024; // room for the messages, not for the files
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    std::string out;
    const int status = eval("zkm_genZkFiles -l {" + path("out.lib.tcl") + "} -n {" + path("out.tcl") + "}", &out);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(status, TCL_ERROR);
    EXPECT_NE(out.find("Error: Unable to write file: " + path("out.lib.tcl") + " (File too large)"), std::string::npos)
        << out;
    EXPECT_EQ(readText(path("out.lib.tcl")), "old library\n");
    EXPECT_EQ(readText(path("out.tcl")), "old netlist\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
}

// Where the file system refuses locks (run under the tests' preload
// library), writes go on unlocked; no owner of a leftover can be proven
// gone, so what a killed writer left stays and other names are taken.
TEST_F(OutputFiles, WritesWhereLocksAreRefused)
{
    if (!locksRefusedIn(dir))
        GTEST_SKIP() << "locks work here: the test runs under the preload library";
    const std::string target = path("target.tcl");
    EXPECT_TRUE(writeOnce(target, "first\n"));
    EXPECT_EQ(readText(target), "first\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    killWriter(startWriter(target));
    const std::vector<std::string> left = hiddenFiles(dir);
    ASSERT_EQ(left.size(), 1u);
    for (const char* text : {"second\n", "third\n"}) {
        EXPECT_TRUE(writeOnce(target, text));
        EXPECT_EQ(readText(target), text);
        EXPECT_EQ(hiddenFiles(dir), left);
    }
    SafeOutputFile dropped{String(target)};
    ASSERT_NE(dropped.stream(), nullptr);
    EXPECT_EQ(hiddenFiles(dir).size(), 2u);
    dropped.discard();
    EXPECT_EQ(hiddenFiles(dir), left);
}
