// The files the programs keep beside the user's: who made one, whether that
// maker is provably gone (an oracle of processes this test starts and ends
// itself), and the sweep that removes only such leftovers.
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using filesafety::OwnerFate;
using filesafety::ProcessOwner;

class TempFolder
{
public:
    TempFolder()
    {
        char name[] = "/tmp/ownfiles-XXXXXX";
        path = ::mkdtemp(name) ? name : "";
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

void touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

// A child that runs `body` and then waits (pause) until it is killed, or
// ends at once (`stays` false); its pid.
pid_t child(bool stays, const std::function<void()>& body = [] {})
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        if (stays)
            ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    return pid;
}

void end(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(ProcessOwner, FateOfEachKindOfOwner)
{
    const ProcessOwner me = filesafety::thisProcess();
    ASSERT_GT(me.pid, 0);
    ASSERT_FALSE(me.host.empty());
    ASSERT_NE(me.started, 0u) << "/proc/self/stat gives the start time";
    ASSERT_NE(me.pidSpace, 0u) << "/proc/self/ns/pid gives the PID namespace";
    EXPECT_FALSE(me.program.empty());

    const pid_t running = child(true);
    const pid_t zombie = child(false);
    const pid_t ended = child(false);
    ::waitpid(ended, nullptr, 0);
    // The zombie has ended: wait until the system shows it so.
    for (int i = 0; i < 200; ++i) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(zombie), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == zombie)
            break;
        ::usleep(5000);
    }
    const auto with = [&me](const std::function<void(ProcessOwner&)>& change) {
        ProcessOwner owner = me;
        change(owner);
        return owner;
    };
    struct Case {
        const char* name;
        ProcessOwner owner;
        OwnerFate fate;
    };
    const Case cases[] = {
        {"this process", me, OwnerFate::Alive},
        {"a running child, no start time", with([&](ProcessOwner& o) { o.pid = running; o.started = 0; }),
         OwnerFate::Alive},
        {"a child that ended and was waited for", with([&](ProcessOwner& o) { o.pid = ended; o.started = 0; }),
         OwnerFate::Gone},
        {"a child that ended, not waited for", with([&](ProcessOwner& o) { o.pid = zombie; o.started = 0; }),
         OwnerFate::Gone},
        {"its pid now a process of another start", with([](ProcessOwner& o) { o.started += 1; }), OwnerFate::Gone},
        {"its pid now another program's", with([](ProcessOwner& o) { o.program = "no-such-program"; }),
         OwnerFate::Gone},
        {"made before the machine started",
         with([](ProcessOwner& o) { o.boot = "0f0e0d0c-0000-4000-8000-000000000000"; }), OwnerFate::Gone},
        {"another host", with([](ProcessOwner& o) { o.host = "elsewhere"; o.pid = 999999; }), OwnerFate::Unknown},
        {"another machine id", with([](ProcessOwner& o) { o.machine = "0123456789abcdef0123456789abcdef"; }),
         OwnerFate::Unknown},
        {"no host", with([](ProcessOwner& o) { o.host.clear(); }), OwnerFate::Unknown},
        // Its pid is one of another namespace, or of one nobody can tell.
        {"another PID namespace", with([](ProcessOwner& o) { o.pidSpace += 1; }), OwnerFate::Unknown},
        {"a PID namespace not known", with([](ProcessOwner& o) { o.pidSpace = 0; }), OwnerFate::Unknown},
        {"another PID namespace, made before the machine started",
         with([](ProcessOwner& o) { o.pidSpace += 1; o.boot = "0f0e0d0c-0000-4000-8000-000000000000"; }),
         OwnerFate::Gone},
        // An earlier version's record names no namespace: judged by its pid.
        {"no namespace named, this process", with([](ProcessOwner& o) { o.spaceNamed = false; o.pidSpace = 0; }),
         OwnerFate::Alive},
        {"no namespace named, its pid now another start",
         with([](ProcessOwner& o) { o.spaceNamed = false; o.pidSpace = 0; o.started += 1; }), OwnerFate::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(filesafety::ownerFate(c.owner), c.fate);
        // The lock file's text says as much.
        ProcessOwner read;
        ASSERT_TRUE(filesafety::parseOwnerText(filesafety::ownerText(c.owner), &read));
        EXPECT_EQ(filesafety::ownerFate(read), c.fate);
    }
    end(running);
    ::waitpid(zombie, nullptr, 0);

    // QLockFile's five lines: no start time. A text cut before its first
    // line end names nobody.
    ProcessOwner read;
    ASSERT_TRUE(filesafety::parseOwnerText(std::to_string(me.pid) + "\nvarlo\nhost\n", &read));
    EXPECT_EQ(read.pid, me.pid);
    EXPECT_EQ(read.program, "varlo");
    EXPECT_EQ(read.started, 0u);
    EXPECT_FALSE(read.spaceNamed);
    // The namespace line: a line cut or no number names one not known.
    ProcessOwner earlier = me;
    earlier.spaceNamed = false;
    const std::string sixLines = filesafety::ownerText(earlier);
    ASSERT_TRUE(filesafety::parseOwnerText(sixLines, &read));
    EXPECT_FALSE(read.spaceNamed);
    EXPECT_EQ(filesafety::ownerFate(read), OwnerFate::Alive);
    for (const std::string& line : {std::to_string(me.pidSpace).substr(0, 3), std::string("pid:[1]\n")}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(filesafety::parseOwnerText(sixLines + line, &read));
        EXPECT_TRUE(read.spaceNamed);
        EXPECT_EQ(read.pidSpace, 0u);
        EXPECT_EQ(filesafety::ownerFate(read), OwnerFate::Unknown);
    }
    EXPECT_FALSE(filesafety::parseOwnerText(std::to_string(me.pid), &read));
    EXPECT_FALSE(filesafety::parseOwnerText("", &read));
    EXPECT_FALSE(filesafety::parseOwnerText("\x01\xff not a lock\n", &read));
}

// Leftovers go once their makers are provably gone, whichever file they
// were for; what a live writer, a program of another machine or an earlier
// version made stays, and so do the copies an in-place write keeps.
TEST(OwnFiles, SweepRemovesOnlyLeftoversOfGoneMakers)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string& dir = folder.path;
    touch(dir + "/top.v");
    const auto own = [&dir](const std::string& baseName, const char* suffix) {
        std::string name;
        const int fd = filesafety::createOwnFile(dir, baseName, suffix, 0600, &name);
        if (fd >= 0)
            ::close(fd);
        return name.substr(name.rfind('/') + 1);
    };
    std::string ofEnded, ofRunning, copyOfEnded, otherFileOfEnded;
    // Names made in children, handed back through a pipe.
    const auto madeBy = [&](bool stays, const std::function<std::string()>& make, std::string* made) {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const pid_t pid = child(stays, [&] {
            const std::string name = make() + '\n';
            if (::write(pipeEnds[1], name.data(), name.size()) != ssize_t(name.size()))
                ::_exit(1);
        });
        char buffer[512];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        *made = got > 1 ? std::string(buffer, std::size_t(got - 1)) : std::string();
        return pid;
    };
    ::waitpid(madeBy(false, [&] { return own("top.v", ".tmp"); }, &ofEnded), nullptr, 0);
    const pid_t running = madeBy(true, [&] { return own("top.v", ".tmp"); }, &ofRunning);
    ::waitpid(madeBy(false, [&] { return own("top.v", ".old"); }, &copyOfEnded), nullptr, 0);
    ::waitpid(madeBy(false, [&] { return own("other.v", ".tmp"); }, &otherFileOfEnded), nullptr, 0);
    const std::string mine = own("top.v", ".tmp");
    for (const std::string* name : {&ofEnded, &ofRunning, &copyOfEnded, &otherFileOfEnded})
        ASSERT_FALSE(name->empty());

    // ".top.v.<machine>-<boot>-<namespace>-<pid>-<start>-<random>.tmp",
    // changed in one part.
    const std::string head = ".top.v.";
    const std::string tag = mine.substr(head.size(), mine.size() - head.size() - 4 - 17);
    const auto part = [&tag](int index) {
        std::size_t at = 0;
        for (int i = 0; i < index; ++i)
            at = tag.find('-', at) + 1;
        return std::make_pair(at, tag.find('-', at) == std::string::npos ? tag.size() - at : tag.find('-', at) - at);
    };
    const auto changed = [&](int index, const std::string& value) {
        std::string t = tag;
        const auto where = part(index);
        t.replace(where.first, where.second, value);
        return head + t + "-0123456789abcdef.tmp";
    };
    // The form of earlier versions, without the namespace.
    const auto earlierForm = [&](const std::string& name) {
        std::string t = name.substr(head.size());
        t.erase(part(2).first - 1, 9);
        return head + t;
    };
    const std::string otherMachine = changed(0, "0123456789ab");
    const std::string bootedSince = changed(1, tag.substr(part(1).first, 8) == "12345678" ? "87654321" : "12345678");
    const std::string unknownBoot = changed(1, "00000000");
    const unsigned long long started = std::stoull(tag.substr(part(4).first));
    const std::string reusedPid = changed(4, std::to_string(started + 1));
    const std::string otherSpace = changed(2, tag.substr(part(2).first, 8) == "0123abcd" ? "0123abce" : "0123abcd");
    const std::string unknownSpace = changed(2, "00000000");
    const std::string earlierOfMine = earlierForm(head + tag + "-0123456789abcdef.tmp");
    const std::string earlierReusedPid = earlierForm(reusedPid);
    const std::string earlier = ".top.v.0.tmp";
    for (const std::string& name : {otherMachine, bootedSince, unknownBoot, reusedPid, otherSpace, unknownSpace,
                                    earlierOfMine, earlierReusedPid, earlier})
        touch(dir + "/" + name);

    EXPECT_TRUE(filesafety::tagFate(tag) == OwnerFate::Alive);
    const std::set<std::string> before = entries(dir);
    EXPECT_EQ(filesafety::sweepLeftovers(dir), 5);
    std::set<std::string> expected = before;
    for (const std::string& gone : {ofEnded, bootedSince, reusedPid, earlierReusedPid, otherFileOfEnded})
        expected.erase(gone);
    EXPECT_EQ(entries(dir), expected);
    // The live writer's file goes once it is gone.
    end(running);
    EXPECT_EQ(filesafety::sweepLeftovers(dir), 1);
    EXPECT_EQ(entries(dir).count(ofRunning), 0u);
    EXPECT_EQ(entries(dir).count(mine), 1u);
    EXPECT_EQ(entries(dir).count(otherMachine), 1u);
    EXPECT_EQ(entries(dir).count(unknownBoot), 1u);
    EXPECT_EQ(entries(dir).count(otherSpace), 1u);
    EXPECT_EQ(entries(dir).count(unknownSpace), 1u);
    EXPECT_EQ(entries(dir).count(earlierOfMine), 1u);
    EXPECT_EQ(entries(dir).count(copyOfEnded), 1u);
    EXPECT_EQ(entries(dir).count(earlier), 1u);

    // Copies made by the thousand sweep a folder again only once it
    // changed since, or while a live writer's file may become a leftover.
    // Files of this live process: its own, and one whose boot is not known.
    ::unlink((dir + "/" + mine).c_str());
    ::unlink((dir + "/" + unknownBoot).c_str());
    ::unlink((dir + "/" + earlierOfMine).c_str());
    EXPECT_TRUE(filesafety::sweepDue(dir));
    filesafety::sweepIfDue(dir, true);
    EXPECT_FALSE(filesafety::sweepDue(dir));
    ::waitpid(madeBy(false, [&] { return own("top.v", ".tmp"); }, &ofEnded), nullptr, 0);
    EXPECT_TRUE(filesafety::sweepDue(dir));
    const pid_t writer = madeBy(true, [&] { return own("top.v", ".tmp"); }, &ofRunning);
    filesafety::sweepIfDue(dir, true);
    EXPECT_EQ(entries(dir).count(ofEnded), 0u);
    EXPECT_TRUE(filesafety::sweepDue(dir)) << "a live writer's file stayed";
    end(writer);
    filesafety::sweepIfDue(dir, filesafety::sweepDue(dir));
    EXPECT_EQ(entries(dir).count(ofRunning), 0u);
    EXPECT_FALSE(filesafety::sweepDue(dir));
}

// Names never run out: each is new, and one taken is passed over.
TEST(OwnFiles, NamesNeverRunOut)
{
    TempFolder folder;
    std::set<std::string> names;
    for (int i = 0; i < 300; ++i) {
        std::string name;
        const int fd = filesafety::createOwnFile(folder.path, "top.v", ".tmp", 0600, &name);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ::close(fd);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 300u);
    // A name too long to take the rest is replaced by its hash.
    const std::string longName(250, 'n');
    std::string name;
    const int fd = filesafety::createOwnFile(folder.path, longName, ".tmp", 0600, &name);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
    EXPECT_LE(name.size() - folder.path.size() - 1, 255u);
    EXPECT_EQ(name.find(longName), std::string::npos);
}

} // namespace
