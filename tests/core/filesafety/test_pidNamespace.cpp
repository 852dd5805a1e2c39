// Writers this process cannot judge by a pid of its own namespace: one in
// another PID namespace on this machine (a sandbox, a container sharing the
// home), and one there that sees no /proc. Each holds a save whose
// temporary file is named, then the lock beside a file
// (tests/support/held_writer.cpp); a save here in the same folder leaves
// the temporary file, and the lock is not taken over while it is held, also
// where locks are refused (run under the preload library too).
#include "filesafety/FileReplacer.h"
#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "SkipSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class TempFolder
{
public:
    TempFolder()
    {
        char name[] = "/tmp/pidns-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~TempFolder()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The held writer started under `runner` (a command that starts what
// follows it in another namespace), talked to through its input and output.
class HeldWriter
{
public:
    HeldWriter(const std::vector<std::string>& runner, bool hideProc, const std::string& mode, const std::string& file)
    {
        std::vector<std::string> words = runner;
        words.push_back(HELD_WRITER);
        if (hideProc)
            words.push_back("--hide-proc");
        words.push_back(mode);
        words.push_back(file);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // A sanitizer's leak check cannot stop the threads of a process
            // that sees no /proc.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
            std::vector<char*> argv;
            for (std::string& word : words)
                argv.push_back(&word[0]);
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
    }
    ~HeldWriter()
    {
        if (input >= 0)
            ::close(input);
        if (output >= 0)
            ::close(output);
        if (pid > 0) {
            // Its input closed, the writer gives up and ends.
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Its next line of output; empty once it ended or after 30 s.
    std::string line()
    {
        std::string text;
        for (;;) {
            struct pollfd ready = {output, POLLIN, 0};
            if (::poll(&ready, 1, 30000) <= 0)
                return text;
            char c;
            if (::read(output, &c, 1) != 1 || c == '\n')
                return text;
            text += c;
        }
    }
    void goOn() { EXPECT_EQ(::write(input, "\n", 1), 1); }

private:
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        parts.push_back(word);
    return parts;
}

TEST(PidNamespace, WriterOfAnotherNamespaceIsNotJudgedByThisOnesPids)
{
    // A user who is not root makes the namespace in a user namespace of
    // its own. Where the kernel refuses them the test is skipped with
    // unshare's message: it never passes without its writer.
    const std::string root = ::geteuid() == 0 ? "" : "r";
    struct Runner {
        const char* name;
        std::vector<std::string> command;
        bool hideProc;
    };
    const Runner runners[] = {
        {"another PID namespace", words("unshare -" + root + "fp --mount-proc --"), false},
        {"another PID namespace without /proc", words("unshare -" + root + "fpm --"), true},
    };
    for (const Runner& runner : runners) {
        std::string command;
        for (const std::string& word : runner.command)
            command += word + ' ';
        const std::string refused = testsupport::refusalOf(command);
        if (!refused.empty())
            testsupport::skipProgram("the namespaces this test needs are refused here (`" + command + "true`): "
                                     + refused);
    }
    for (const Runner& runner : runners) {
        SCOPED_TRACE(runner.name);
        const TempFolder made;
        ASSERT_FALSE(made.path.empty());
        const std::string& folder = made.path;
        const std::string target = folder + "/top.v";
        writeFile(target, "old\n");
        {
            HeldWriter writer(runner.command, runner.hideProc, "save", target);
            const std::vector<std::string> ready = words(writer.line());
            ASSERT_EQ(ready.size(), 3u) << "the writer did not start in its namespace (`" << runner.command[0]
                                        << ' ' << runner.command[1] << "`)";
            EXPECT_EQ(ready[0], "ready");
            EXPECT_EQ(ready[1], "1") << "the first process of its namespace";
            const std::string temporary = ready[2];
            ASSERT_TRUE(exists(temporary)) << temporary;

            // A save in the same folder, and a sweep alone, leave it.
            filesafety::FileReplacer save;
            const std::string text = "mine\n";
            ASSERT_TRUE(save.open(folder + "/other.v", filesafety::FileReplacer::Options())
                        && save.write(text.data(), text.size()) && save.commit())
                << std::strerror(save.error());
            filesafety::sweepLeftovers(folder);
            EXPECT_TRUE(exists(temporary)) << "the live writer's temporary file was swept";
            writer.goOn();
            EXPECT_EQ(writer.line(), "committed");
            EXPECT_EQ(readAll(target), "held save\n");
        }
        {
            HeldWriter writer(runner.command, runner.hideProc, "lock", target);
            ASSERT_EQ(writer.line(), "ready 1");
            filesafety::LockFile lock(target + ".lock");
            EXPECT_FALSE(lock.acquire(300)) << "a live writer's lock was taken over";
            EXPECT_EQ(lock.holder().pid, 1);
            writer.goOn();
            EXPECT_EQ(writer.line(), "released");
            EXPECT_TRUE(lock.acquire(300));
            lock.release();
        }
        EXPECT_EQ(entries(folder), (std::set<std::string>{"other.v", "top.v"}));
    }
}

} // namespace
