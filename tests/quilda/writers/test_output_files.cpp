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
#include <cstdlib>
#include <memory>

#include "../passes/MapTestSupport.h"
#include "writers/SafeOutputFile.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "RootSupport.h"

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
// written, synced and named (complete) until it is killed.
pid_t startWriter(const std::string& target)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        SafeOutputFile file{String(target)};
        std::fputs("half", file.stream());
        if (!file.complete() || ::write(ready[1], "r", 1) != 1)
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
    // A chain of links to a file not made yet: the file is made, both
    // links stay.
    ASSERT_EQ(symlink("second.tcl", path("first.tcl").c_str()), 0);
    ASSERT_EQ(symlink("made.tcl", path("second.tcl").c_str()), 0);
    ASSERT_EQ(gen(path("chain.lib.tcl"), path("first.tcl"), &out), TCL_OK) << out;
    for (const char* link : {"first.tcl", "second.tcl"}) {
        ASSERT_EQ(lstat(path(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_NE(readText(path("made.tcl")).find("zk_inst"), std::string::npos);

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

// SIGKILL leaves the temporary files; no number of them stops a write, and
// the next write of the same target removes them (their writers are
// provably gone), while the file of a live writer is left alone. With and
// without locks, with and without O_TMPFILE.
TEST_F(OutputFiles, NextWriteRemovesWhatKilledOnesLeft)
{
    const std::string target = path("killed.tcl");
    write("killed.tcl", "old\n");
    for (int i = 0; i < 70; ++i)
        killWriter(startWriter(target));
    EXPECT_EQ(hiddenFiles(dir).size(), 70u);
    EXPECT_EQ(readText(target), "old\n");

    EXPECT_TRUE(writeOnce(target, "new\n"));
    EXPECT_EQ(readText(target), "new\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});

    const pid_t live = startWriter(target);
    EXPECT_TRUE(writeOnce(target, "newer\n"));
    EXPECT_EQ(readText(target), "newer\n");
    EXPECT_EQ(hiddenFiles(dir).size(), 1u) << "the live writer's file stays";
    killWriter(live);
    EXPECT_TRUE(writeOnce(target, "newest\n"));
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

// A folder this user may not write, with a file in it that the user may:
// the message names the folder (also for a name relative to it) and what
// to do; the file stays. The folder is closed by its mode (for root too,
// its rights over files set aside) or by the preload library.
class ClosedFolder : public OutputFiles
{
protected:
    void SetUp() override
    {
        OutputFiles::SetUp();
        map(readText(demoFile("cnt.gate.v")));
        ASSERT_EQ(mkdir(path("closed").c_str(), 0755), 0);
        write("closed/out.lib.tcl", "old library\n");
    }

    void expectNamed()
    {
        char* real = realpath(path("closed").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        const std::string folder = real;
        std::free(real);
        char* start = getcwd(nullptr, 0);
        ASSERT_NE(start, nullptr);
        const std::unique_ptr<char, void (*)(void*)> startKept(start, std::free);
        for (const std::string& library : {path("closed/out.lib.tcl"), std::string("./out.lib.tcl")}) {
            SCOPED_TRACE(library);
            if (library[0] == '.')
                ASSERT_EQ(chdir(path("closed").c_str()), 0);
            std::string out;
            const int status = eval("zkm_genZkFiles -l {" + library + "} -n {" + path("out.tcl") + "}", &out);
            EXPECT_EQ(chdir(start), 0);
            EXPECT_EQ(status, TCL_ERROR);
            EXPECT_EQ(out, "Error: Unable to write file: " + library + " (Permission denied): this user may not write "
                           "the folder " + folder + ", where the file's temporary copy is made first; get write "
                           "permission on the folder, or write the file to another folder.\n  Library ---> [FAILED]\n");
            EXPECT_EQ(readText(path("closed/out.lib.tcl")), "old library\n");
            EXPECT_EQ(access(path("out.tcl").c_str(), F_OK), -1);
        }
    }
};

TEST_F(ClosedFolder, ByItsModeIsNamed)
{
    const testsupport::WithoutRootsRights asAUser;
    ASSERT_EQ(asAUser.failure(), "");
    ASSERT_EQ(chmod(path("closed").c_str(), 0555), 0);
    // Open again however the checks end, or the folder outlives the test.
    const struct Reopen {
        std::string folder;
        ~Reopen() { chmod(folder.c_str(), 0755); }
    } reopen{path("closed")};
    expectNamed();
}

TEST_F(ClosedFolder, ByThePreloadLibraryIsNamedUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the folder is closed by the preload library, which is not loaded";
    ASSERT_EQ(setenv("PRELOAD_DENY_WRITE_DIR", path("closed").c_str(), 1), 0);
    struct Unset {
        ~Unset() { unsetenv("PRELOAD_DENY_WRITE_DIR"); }
    } unset;
    expectNamed();
}

// Where the file system refuses locks (run under the tests' preload
// library), writes go on unlocked; a file dropped leaves nothing.
TEST_F(OutputFiles, WritesWhereLocksAreRefused)
{
    ASSERT_TRUE(locksRefusedIn(dir)) << "locks work here: the preload library refuses them";
    const std::string target = path("target.tcl");
    EXPECT_TRUE(writeOnce(target, "first\n"));
    EXPECT_EQ(readText(target), "first\n");
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    SafeOutputFile dropped{String(target)};
    ASSERT_NE(dropped.stream(), nullptr);
    EXPECT_EQ(hiddenFiles(dir).size(), getenv("NO_O_TMPFILE") ? 1u : 0u);
    dropped.discard();
    EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(readText(target), "first\n");
}

// The syncs, counted by the preload library: each file of the pair is
// synced before it gets its name, and the folder once after both. A failed
// sync of the folder leaves both new and is reported as such, naming each
// folder and its files; the command fails.
TEST_F(OutputFiles, EachFileIsSyncedBeforeItsNameAndTheFolderAfterUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the syncs are counted by the preload library, which is not loaded";
    map(readText(demoFile("cnt.gate.v")));
    write("out.tcl", "old netlist\n");
    const std::string log = path("syncs.log");
    // One stamp for every run: the files of two runs compare equal.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    setenv("PRELOAD_SYNC_LOG", log.c_str(), 1);
    std::string out;
    const std::string command = "zkm_genZkFiles -l {" + path("out.lib.tcl") + "} -n {" + path("out.tcl") + "}";
    const int status = eval(command, &out);
    unsetenv("PRELOAD_SYNC_LOG");
    ASSERT_EQ(status, TCL_OK) << out;
    const std::string library = readText(path("out.lib.tcl"));
    const std::string netlist = readText(path("out.tcl"));
    const std::string synced = readText(log);
    unlink(log.c_str());
    struct stat folder {};
    ASSERT_EQ(stat(dir.c_str(), &folder), 0);
    const std::string folderId = std::to_string(folder.st_dev) + ":" + std::to_string(folder.st_ino);
    for (const std::string& file : {path("out.lib.tcl"), path("out.tcl")}) {
        SCOPED_TRACE(file);
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        const std::string id = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
        const std::size_t fileSync = synced.find("sync file " + id + " ");
        const std::size_t named = synced.find("name " + id + " " + folderId + " " + file + "\n");
        const std::size_t folderSync = named == std::string::npos ? named : synced.find("sync dir " + folderId + " ", named);
        EXPECT_NE(fileSync, std::string::npos) << synced;
        EXPECT_NE(named, std::string::npos) << synced;
        EXPECT_LT(fileSync, named) << synced;
        EXPECT_NE(folderSync, std::string::npos) << synced;
    }
    // One folder sync, after both renames.
    const std::size_t folderSync = synced.find("sync dir ");
    EXPECT_GT(folderSync, synced.rfind("name ")) << synced;
    EXPECT_EQ(synced.find("sync dir ", folderSync + 1), std::string::npos) << synced;

    // Every folder sync failing, the files in one folder and in two.
    ASSERT_EQ(mkdir(path("other").c_str(), 0700), 0);
    const std::string elsewhere = path("other/out.tcl");
    for (const std::string& netlistPath : {path("out.tcl"), elsewhere}) {
        SCOPED_TRACE(netlistPath);
        write("out.lib.tcl", "old library\n");
        write("out.tcl", "old netlist\n");
        write("other/out.tcl", "old netlist\n");
        setenv("PRELOAD_DIR_SYNC_ERRNO", "5", 1);
        const int failed = eval("zkm_genZkFiles -l {" + path("out.lib.tcl") + "} -n {" + netlistPath + "}", &out);
        unsetenv("PRELOAD_DIR_SYNC_ERRNO");
        EXPECT_EQ(failed, TCL_ERROR);
        EXPECT_EQ(readText(path("out.lib.tcl")), library);
        EXPECT_EQ(readText(netlistPath), netlist);
        EXPECT_EQ(out.find("Unable to write"), std::string::npos) << out;
        const std::string tail = " could not be synced (Input/output error): ";
        if (netlistPath == elsewhere) {
            EXPECT_NE(out.find("Error: " + path("out.lib.tcl") + " was written, but its folder " + dir + tail), std::string::npos) << out;
            EXPECT_NE(out.find("Error: " + elsewhere + " was written, but its folder " + path("other") + tail), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find("Error: " + path("out.lib.tcl") + ", " + path("out.tcl") + " were written, but their folder " + dir + tail), std::string::npos) << out;
        }
        EXPECT_NE(out.find("Netlist ---> [WRITTEN, NOT SYNCED] : " + netlistPath), std::string::npos) << out;
        EXPECT_EQ(hiddenFiles(dir), std::vector<std::string>{});
    }
    unsetenv("SOURCE_DATE_EPOCH");
}

// A user who is not root writes into a folder its group shares and over a
// file of another user: owner, group and mode stay (OwnershipSupport.h).
TEST(OutputFileOwners, KeepTheOwnerAndTheGroup)
{
    TERRANT_RUN_AS_ROOT(); // only root makes other users' files and groups
    char name[] = "/tmp/quilda-owners-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const ownership::Report report = ownership::failures(name, [](const std::string& path, const std::string& text) {
        SafeOutputFile file{String(path)};
        if (file.stream())
            std::fputs(text.c_str(), file.stream());
        return file.commit();
    });
    std::system(("rm -rf '" + std::string(name) + "'").c_str());
    for (const std::string& failure : report.failures)
        ADD_FAILURE() << failure;
    if (!report.skipped.empty())
        GTEST_SKIP() << report.skipped;
}
