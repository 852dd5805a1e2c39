// Writers this process cannot judge by a pid of its own namespace: one in
// another PID namespace on this machine (a sandbox, a container sharing the
// home), and one there that sees no /proc. Each holds a save whose
// temporary file is named, then the lock beside a file
// (tests/support/held_writer.cpp); a save here in the same folder leaves
// the temporary file, and the lock is not taken over while it is held, also
// where locks are refused (run under the preload library too).
#include "filesafety/FileReplacer.h"
#include "filesafety/LockFile.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"
#include "SkipSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using stoppedsave::entries;
using stoppedsave::TempFolder;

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
    HeldWriter(const std::vector<std::string>& runner, bool hideProc, const std::string& mode, const std::string& file,
               const std::string& text = std::string())
    {
        std::vector<std::string> words = runner;
        words.push_back(HELD_WRITER);
        if (hideProc)
            words.push_back("--hide-proc");
        words.push_back(mode);
        words.push_back(file);
        if (!text.empty())
            words.push_back(text);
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

struct Runner {
    const char* name;
    std::vector<std::string> command;
    bool hideProc;
};

// The namespaces the writers run in. A user who is not root makes them in
// a user namespace of its own. Where the kernel refuses them the program
// is skipped with unshare's message: no test passes without its writer.
std::vector<Runner> runners()
{
    const std::string root = ::geteuid() == 0 ? "" : "r";
    const std::vector<Runner> all = {
        {"another PID namespace", words("unshare -" + root + "fp --mount-proc --"), false},
        {"another PID namespace without /proc", words("unshare -" + root + "fpm --"), true},
    };
    for (const Runner& runner : all) {
        std::string command;
        for (const std::string& word : runner.command)
            command += word + ' ';
        const std::string refused = testsupport::refusalOf(command);
        if (!refused.empty())
            testsupport::skipProgram("the namespaces this test needs are refused here (`" + command + "true`): "
                                     + refused);
    }
    return all;
}

TEST(PidNamespace, WriterOfAnotherNamespaceIsNotJudgedByThisOnesPids)
{
    for (const Runner& runner : runners()) {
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
            // Named as what it is: not process 1 of this namespace.
            const std::string who = filesafety::ownerDescription(lock.holder());
            EXPECT_NE(who.find(runner.hideProc ? "process 1 of a PID namespace not known"
                                               : "process 1 of another PID namespace (a sandbox or container)"),
                      std::string::npos)
                << who;
            writer.goOn();
            EXPECT_EQ(writer.line(), "released");
            EXPECT_TRUE(lock.acquire(300));
            lock.release();
        }
        EXPECT_EQ(entries(folder), (std::set<std::string>{"other.v", "top.v"}));
    }
}

// A save killed in place in another namespace (and in one that sees no
// /proc) leaves its copies beside the file it cut. Nothing here can tell
// whether that writer runs: nothing is repaired, and the reader is told
// once that the file may be cut, the copies named, also across runs where
// the copy can remember it. Beside the old content whole nothing is told.
TEST(PidNamespace, FileCutByAWriterNotJudgedIsToldNotRepaired)
{
    std::string old, fresh;
    for (int line = 0; line < 400; ++line) {
        old += "puts {old line " + std::to_string(line) + "}\n";
        fresh += "puts {new line " + std::to_string(line) + "}\n";
    }
    for (const Runner& runner : runners()) {
        SCOPED_TRACE(runner.name);
        const TempFolder made;
        ASSERT_FALSE(made.path.empty());
        const std::string target = made.path + "/s.tcl";
        writeFile(target, old);
        {
            HeldWriter writer(runner.command, runner.hideProc, "cut", target, fresh);
            ASSERT_EQ(writer.line(), "left") << "the writer did not run in its namespace (`" << runner.command[0]
                                             << ' ' << runner.command[1] << "`)";
        }
        const std::string cut = readAll(target);
        ASSERT_NE(cut, old);
        const std::set<std::string> left = entries(made.path);
        std::string oldCopy, newCopy;
        for (const std::string& name : left) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
                oldCopy = made.path + "/" + name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0)
                newCopy = made.path + "/" + name;
        }
        ASSERT_EQ(left.size(), 4u) << "the file, its two copies and the lock of its repairs";
        EXPECT_EQ(left.count(".s.tcl.repair.lock"), 1u);
        ASSERT_FALSE(oldCopy.empty());
        ASSERT_FALSE(newCopy.empty());

        stoppedsave::ToldRepairs repairs;
        std::string problem;
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
        ASSERT_EQ(repairs.told.size(), 1u);
        EXPECT_EQ(repairs.told[0].outcome, filesafety::InterruptedWrite::Outcome::Unjudged);
        const std::string text = filesafety::interruptedWriteText(repairs.told[0]);
        EXPECT_NE(text.find(target + " may be cut"), std::string::npos) << text;
        EXPECT_NE(text.find(oldCopy), std::string::npos) << text;
        EXPECT_NE(text.find(newCopy), std::string::npos) << text;
        EXPECT_EQ(readAll(target), cut);
        EXPECT_EQ(entries(made.path), left);
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem));
        EXPECT_EQ(repairs.told.size(), 1u) << "told once";
        // Another run is not told again where the copy remembers the notice
        // (a file system with extended attributes), but is in a new state
        // of the file.
        const bool remembers = stoppedsave::marksKeptIn(made.path);
        const auto otherRun = [&] {
            HeldWriter reader({}, false, "read", target);
            std::vector<std::string> lines;
            for (std::string line = reader.line(); !line.empty() && line != "read"; line = reader.line())
                lines.push_back(line);
            return lines;
        };
        EXPECT_EQ(otherRun(), remembers ? std::vector<std::string>() : std::vector<std::string>{text});
        const std::string recut = fresh.substr(0, fresh.size() / 4) + old.substr(fresh.size() / 4);
        writeFile(target, recut);
        EXPECT_EQ(otherRun(), std::vector<std::string>{text}) << "a new state of the file";
        EXPECT_EQ(otherRun().size(), remembers ? 0u : 1u);
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem));
        EXPECT_EQ(repairs.told.size(), remembers ? 1u : 2u) << "remembered on the copy";
        EXPECT_EQ(readAll(target), recut);

        writeFile(target, old);
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem));
        EXPECT_EQ(repairs.told.size(), 1u) << "the old content whole";
        EXPECT_EQ(entries(made.path), left);
    }
}

} // namespace
