// The judgement of a file beside the copies of a write in place whose
// writer is gone: what the writer's own kill leaves is put back, what
// another's write may have left is kept beside the file, and the repair
// never interleaves with another program's save of the file nor writes
// over a file that moved since it was judged. The handlers the notices go
// to, added and removed in any order.
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "RootSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using stoppedsave::entries;
using stoppedsave::TempFolder;
using stoppedsave::pattern;
using stoppedsave::writeFile;
using stoppedsave::ToldRepairs;

using Outcome = filesafety::InterruptedWrite::Outcome;

long long changeTime(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? (long long)info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec : 0;
}

// Leaves beside `target` the copies of a write in place of `fresh` over
// `old`, as a writer that has ended names them: a process of this boot that
// ended, or one of an earlier boot (whose write may have met a power cut).
void leaveCopies(const std::string& target, const std::string& old, const std::string& fresh, bool earlierBoot)
{
    const std::string folder = filesafety::folderOf(target);
    const std::string name = filesafety::baseNameOf(target);
    const auto write = [&](const std::string& newName) {
        writeFile(newName, fresh);
        writeFile(newName.substr(0, newName.size() - 4) + ".old", old);
    };
    if (earlierBoot) {
        std::string tag = filesafety::ownerTag(filesafety::thisProcess());
        tag.replace(13, 8, tag.compare(13, 8, "0badb007") == 0 ? "0badb008" : "0badb007");
        write(folder + "/." + name + "." + tag + "-0123456789abcdef.new");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        std::string newName;
        const auto make = [](const std::string& candidate) {
            writeFile(candidate, "");
            return true;
        };
        filesafety::claimOwnName(folder, name, ".new", make, &newName);
        write(newName);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
}

// Sets a repair observer for the duration of a test.
struct Observing {
    filesafety::RepairObserver previous;
    explicit Observing(filesafety::RepairObserver observer)
    {
        previous = filesafety::setRepairObserver(std::move(observer));
    }
    ~Observing() { filesafety::setRepairObserver(previous); }
};

const std::string kBefore = ".before-stopped-save";
const std::string kAfter = ".after-stopped-save";
const std::string kSaved = ".stopped-save";

// The shapes a file may have beside the copies, and what the repair makes
// of each: the old content put back, the new one kept, or the file left as
// another wrote it. Whatever a repair writes over is first kept in a copy
// it names, and so is the old content it leaves.
TEST(InterruptedWrite, FileJudgedByWhatTheWriterLeaves)
{
    const std::string lines = "puts 1\nputs 2\nputs 3\nputs 4\n";
    const std::string six = lines + "puts 5\nputs 6\n";
    const std::string other = "puts A\nputs B\n";
    const std::string cutOther = other.substr(0, 7) + lines.substr(7);
    const std::string equalOld = "x=1\ny=1\n";
    const std::string equalNew = "x=2\ny=2\n";
    const std::string shortOld = "old\n";
    const std::string longNew = "new content\n";
    const std::string bigOld = pattern('a', 150000);
    const std::string bigNew = pattern('A', 150000);
    const std::string longerOld = pattern('a', 100000);
    const std::string longerNew = pattern('A', 200000);
    const std::string shorterOld = pattern('a', 200000);
    const std::string shorterNew = pattern('A', 90000);
    enum class Left { Old, File }; // what the file holds after
    struct Case {
        const char* name;
        std::string old, fresh, file;
        bool earlierBoot;
        int told; // -1: nothing told, else the outcome
        Left left;
    };
    const std::vector<Case> cases = {
        // The writer's own states: nothing else leaves them.
        {"nothing written", lines, other, lines, false, -1, Left::Old},
        {"new content whole", lines, other, other, false, int(Outcome::KeptNew), Left::File},
        {"head of a shorter new content over the old", lines, other, cutOther, false, int(Outcome::PutBack),
         Left::Old},
        {"shorter new content written, not yet cut to size", lines, other, other + lines.substr(other.size()),
         false, int(Outcome::PutBack), Left::Old},
        {"equal sizes, head of the new over the old", equalOld, equalNew, "x=2\ny=1\n", false,
         int(Outcome::PutBack), Left::Old},
        // A later write that redoes the first part of the same edit looks
        // like the writer's cut: it is put back, and kept.
        {"a later whole write of the new content's head and the old end", "a1 a2 a3 a4 x\n", "b1 a2 a3 b4 z\n",
         "b1 a2 a3 b4 x\n", false, int(Outcome::PutBack), Left::Old},
        {"longer new content: its size set, nothing written", shortOld, longNew,
         shortOld + std::string(longNew.size() - shortOld.size(), '\0'), false, int(Outcome::PutBack), Left::Old},
        {"longer new content: part written, zeros after", shortOld, longNew,
         longNew.substr(0, 6) + std::string(longNew.size() - 6, '\0'), false, int(Outcome::PutBack), Left::Old},
        {"over 64 KB, equal sizes, cut past the first 64 KB", bigOld, bigNew,
         bigNew.substr(0, 100000) + bigOld.substr(100000), false, int(Outcome::PutBack), Left::Old},
        {"over 64 KB, longer new content, cut past the first 64 KB", longerOld, longerNew,
         longerNew.substr(0, 130000) + std::string(70000, '\0'), false, int(Outcome::PutBack), Left::Old},
        // What another's write leaves too: told so.
        {"a prefix of the new content (third party, or an earlier writer killed)", lines, six,
         lines + "puts 5\n", false, int(Outcome::PutBackKept), Left::Old},
        {"over 64 KB, a prefix of the longer new content", longerOld, longerNew, longerNew.substr(0, 150000), false,
         int(Outcome::PutBackKept), Left::Old},
        {"after a reboot, blocks of each", equalOld, equalNew, "x=1\ny=2\n", true, int(Outcome::PutBackKept),
         Left::Old},
        {"after a reboot, the old content cut to the new size", lines, other, lines.substr(0, other.size()), true,
         int(Outcome::PutBackKept), Left::Old},
        // Written since by another: it stays, the old content beside it.
        {"a prefix of the old content", lines, lines.substr(0, 14), lines.substr(0, 21), false,
         int(Outcome::ChangedSince), Left::File},
        {"a cut file shortened", lines, other, cutOther.substr(0, 20), false, int(Outcome::ChangedSince), Left::File},
        {"equal sizes, lines of each (no writer's order)", equalOld, equalNew, "x=1\ny=2\n", false,
         int(Outcome::ChangedSince), Left::File},
        {"the new size, not the new content", shortOld, longNew, "another text", false, int(Outcome::ChangedSince),
         Left::File},
        {"over 64 KB, the new content's first 64 KB, then another's", bigOld, bigNew,
         bigNew.substr(0, 140000) + std::string(10000, 'z'), false, int(Outcome::ChangedSince), Left::File},
        {"over 64 KB, a prefix of the old content", shorterOld, shorterNew, shorterOld.substr(0, 120000), false,
         int(Outcome::ChangedSince), Left::File},
        {"the old content cut to the new size (no reboot)", lines, other, lines.substr(0, other.size()), false,
         int(Outcome::ChangedSince), Left::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string target = folder.path + "/s.tcl";
        writeFile(target, c.old);
        leaveCopies(target, c.old, c.fresh, c.earlierBoot);
        writeFile(target, c.file);
        ToldRepairs repairs;
        std::string problem;
        ASSERT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
        EXPECT_EQ(ownership::readAll(target), c.left == Left::Old ? c.old : c.file);
        // What the file held, where the repair wrote over it; the old
        // content, where it did not.
        const bool after = c.left == Left::Old && c.told >= 0;
        const bool before = c.told == int(Outcome::ChangedSince);
        // A save a power cut stopped: its new content is kept too.
        const bool saved = c.earlierBoot && c.told >= 0 && c.told != int(Outcome::KeptNew);
        std::set<std::string> expected = {"s.tcl"};
        if (after)
            expected.insert("s.tcl" + kAfter);
        if (before)
            expected.insert("s.tcl" + kBefore);
        if (saved)
            expected.insert("s.tcl" + kSaved);
        EXPECT_EQ(entries(folder.path), expected) << "no mark, no lock stays; the copies kept are seen";
        if (after)
            EXPECT_EQ(ownership::readAll(target + kAfter), c.file);
        if (before)
            EXPECT_EQ(ownership::readAll(target + kBefore), c.old);
        if (saved)
            EXPECT_EQ(ownership::readAll(target + kSaved), c.fresh);
        if (c.told < 0) {
            EXPECT_TRUE(repairs.told.empty());
            continue;
        }
        ASSERT_EQ(repairs.told.size(), 1u);
        const filesafety::InterruptedWrite& told = repairs.told[0];
        EXPECT_EQ(int(told.outcome), c.told);
        const std::string text = filesafety::interruptedWriteText(told);
        EXPECT_NE(text.find(target), std::string::npos) << text;
        for (const std::string& kept : {after ? target + kAfter : std::string(), before ? target + kBefore : std::string(),
                                        saved ? target + kSaved : std::string()})
            if (!kept.empty())
                EXPECT_NE(text.find(kept + (kept == target + kSaved ? "." : ":")), std::string::npos)
                    << "the copy is named: " << text;
        // Told once: the next look finds nothing.
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem));
        EXPECT_EQ(repairs.told.size(), 1u);
    }
}

// The log lines of `log` (the preload library's PRELOAD_SYNC_LOG).
std::vector<std::string> logLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string idOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0
               ? std::to_string((unsigned long long)info.st_dev) + ":" + std::to_string((unsigned long long)info.st_ino)
               : std::string("?");
}

// The copy of what the file held reaches the disk, and its name too (the
// folder synced), before the repair writes the first byte over the file:
// the preload library's log of syncs and writes shows the order.
TEST(InterruptedWrite, WhatTheFileHeldIsSyncedBeforeThePutBackUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder folder, logs;
    ASSERT_FALSE(folder.path.empty() || logs.path.empty());
    const std::string target = folder.path + "/s.tcl";
    const std::string later = "b1 a2 a3 b4 x\n";
    writeFile(target, "a1 a2 a3 a4 x\n");
    leaveCopies(target, "a1 a2 a3 a4 x\n", "b1 a2 a3 b4 z\n", false);
    writeFile(target, later);
    const std::string log = logs.path + "/sync.log";
    ::setenv("PRELOAD_SYNC_LOG", log.c_str(), 1);
    ::setenv("PRELOAD_LOG_WRITES", "1", 1);
    ToldRepairs repairs;
    std::string problem;
    const bool resolved = filesafety::resolveInterruptedWrites(target, &problem);
    ::unsetenv("PRELOAD_SYNC_LOG");
    ::unsetenv("PRELOAD_LOG_WRITES");
    ASSERT_TRUE(resolved) << problem;
    ASSERT_EQ(repairs.told.size(), 1u);
    ASSERT_EQ(repairs.told[0].found, target + kAfter);
    EXPECT_EQ(ownership::readAll(target + kAfter), later);

    const std::vector<std::string> lines = logLines(log);
    const std::string file = idOf(target), copy = idOf(target + kAfter), dir = idOf(folder.path);
    const auto first = [&](const std::string& prefix, std::size_t from) {
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].compare(0, prefix.size(), prefix) == 0)
                return i;
        return lines.size();
    };
    const std::size_t written = first("write " + file, 0);
    const std::size_t copySynced = first("sync file " + copy + " ", 0);
    const std::size_t dirSynced = first("sync dir " + dir + " ", copySynced);
    ASSERT_LT(written, lines.size()) << "the file was not written";
    EXPECT_LT(copySynced, written) << "the copy was not synced before the file was written";
    EXPECT_LT(dirSynced, written) << "the copy's folder was not synced before the file was written";
    EXPECT_LT(first("sync file " + file + " ", written), lines.size()) << "the file was not synced after";
}

// A cut file that has not changed since before the mark was named was not
// written by that writer: both are kept. A copy's name that is taken is
// not replaced.
TEST(InterruptedWrite, FileOlderThanTheMarkAndNamesTaken)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/s.tcl";
    const std::string old = "puts 1\nputs 2\n";
    const std::string fresh = "puts A\nputs B\n";
    const std::string cut = "puts A\nputs 2\n";
    writeFile(target, cut);
    writeFile(target + kAfter, "mine\n");
    // The copies after the file's change time has passed.
    const std::string probe = folder.path + "/probe";
    for (int tries = 0; tries < 2000 && changeTime(probe) <= changeTime(target); ++tries) {
        ::usleep(1000);
        writeFile(probe, "");
    }
    ::unlink(probe.c_str());
    ASSERT_NE(changeTime(target), 0);
    leaveCopies(target, old, fresh, false);
    ToldRepairs repairs;
    std::string problem;
    ASSERT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
    ASSERT_EQ(repairs.told.size(), 1u);
    EXPECT_EQ(repairs.told[0].outcome, Outcome::PutBackKept);
    EXPECT_EQ(repairs.told[0].found, target + kAfter + "-2");
    EXPECT_EQ(ownership::readAll(target), old);
    EXPECT_EQ(ownership::readAll(target + kAfter), "mine\n");
    EXPECT_EQ(ownership::readAll(target + kAfter + "-2"), cut);
}

// A reader that cannot judge the writer (of another PID namespace) tells
// of the cut file and remembers that on the copy; where the writer is
// provably gone, that note does not stand for a repair: the old content is
// put back.
TEST(InterruptedWrite, NoticeOfAnUnjudgedWriterDoesNotStopTheRepair)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/s.tcl";
    const std::string old = "puts 1\nputs 2\n";
    const std::string fresh = "puts A\nputs B\n";
    const std::string cut = "puts A\nputs 2\n";
    writeFile(target, old);
    // A tag of this machine and boot in another namespace.
    const std::string mine = filesafety::ownerTag(filesafety::thisProcess());
    const std::string space = mine.size() > 30 && mine[30] == '-' && mine.compare(22, 8, "0badcafe") == 0
                                  ? "0badcaff" : "0badcafe";
    const std::string unjudged = folder.path + "/.s.tcl." + mine.substr(0, 22) + space + "-1-1-0123456789abcdef";
    writeFile(unjudged + ".new", fresh);
    writeFile(unjudged + ".old", old);
    writeFile(target, cut);
    ToldRepairs repairs;
    std::string problem;
    ASSERT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
    ASSERT_EQ(repairs.told.size(), 1u);
    EXPECT_EQ(repairs.told[0].outcome, Outcome::Unjudged);
    EXPECT_EQ(ownership::readAll(target), cut);
    char value[128];
    if (::getxattr((unjudged + ".new").c_str(), "user.terrant.told", value, sizeof value) <= 0)
        GTEST_SKIP() << "the copies here take no extended attributes: nothing is remembered on them";

    // The same copies, named by a writer of this namespace that ended.
    std::string gone;
    const pid_t child = ::fork();
    if (child == 0) {
        const auto make = [](const std::string& candidate) {
            writeFile(candidate, "");
            return true;
        };
        filesafety::claimOwnName(folder.path, "s.tcl", ".new", make, &gone);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    for (const std::string& name : entries(folder.path))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0 && name.find(space) == std::string::npos)
            gone = folder.path + "/" + name.substr(0, name.size() - 4);
    ASSERT_FALSE(gone.empty());
    ASSERT_EQ(::rename((unjudged + ".new").c_str(), (gone + ".new").c_str()), 0);
    ASSERT_EQ(::rename((unjudged + ".old").c_str(), (gone + ".old").c_str()), 0);
    ASSERT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
    ASSERT_EQ(repairs.told.size(), 2u);
    // The copies were named after the file's change: it may be another's.
    EXPECT_EQ(repairs.told[1].outcome, Outcome::PutBackKept);
    EXPECT_EQ(ownership::readAll(target), old);
    EXPECT_EQ(ownership::readAll(target + kAfter), cut);
    EXPECT_EQ(entries(folder.path), (std::set<std::string>{"s.tcl", "s.tcl" + kAfter}));
}

// Reads a line from `fd`; empty after 30 s or at its end.
std::string lineFrom(int fd)
{
    std::string text;
    for (;;) {
        struct pollfd ready = {fd, POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0)
            return text;
        char c;
        if (::read(fd, &c, 1) != 1 || c == '\n')
            return text;
        text += c;
    }
}

bool save(const std::string& path, const std::string& text)
{
    filesafety::FileReplacer file;
    return file.open(path, filesafety::FileReplacer::Options()) && file.write(text.data(), text.size())
           && file.commit();
}

// Another program that saves `path` with `text` once told to go on: opened
// and written at once (`openedBefore`, committed then), or whole then. Its
// lines: "opened", "waiting" (for the lock of the file's repairs),
// "committed" or "failed".
class OtherProgramsSave
{
public:
    OtherProgramsSave(const std::string& path, const std::string& text, bool openedBefore)
    {
        if (::pipe(go) != 0 || ::pipe(reports) != 0)
            return;
        pid = ::fork();
        if (pid != 0) {
            ::close(go[0]);
            ::close(reports[1]);
            return;
        }
        ::close(go[1]);
        ::close(reports[0]);
        const auto report = [this](const char* line) { return ::write(reports[1], line, std::strlen(line)) > 0; };
        filesafety::setRepairObserver([&](filesafety::RepairStep step, const std::string&) {
            if (step == filesafety::RepairStep::WaitingForLock)
                report("waiting\n");
        });
        filesafety::FileReplacer file;
        if (openedBefore
            && !(file.open(path, filesafety::FileReplacer::Options()) && file.write(text.data(), text.size())
                 && report("opened\n")))
            ::_exit(1);
        char byte;
        if (::read(go[0], &byte, 1) != 1)
            ::_exit(1);
        const bool saved = openedBefore ? file.commit() : save(path, text);
        report(saved ? "committed\n" : "failed\n");
        ::_exit(0);
    }
    ~OtherProgramsSave()
    {
        ::close(go[1]);
        ::close(reports[0]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
    void goOn() { EXPECT_EQ(::write(go[1], "g", 1), 1); }
    std::string line() { return lineFrom(reports[0]); }
    // Whether it ended well.
    bool ended()
    {
        int status = 0;
        const bool waited = ::waitpid(pid, &status, 0) == pid;
        pid = -1;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int go[2] = {-1, -1};
    int reports[2] = {-1, -1};
    pid_t pid = -1;
};

// Repairs `target`, which a gone writer left cut, and tells `saver` to go on
// once the repair reaches `step`: what the saver said first then.
std::string repairLettingASaveGo(const std::string& target, filesafety::RepairStep at, OtherProgramsSave& saver)
{
    std::string first;
    Observing observing([&](filesafety::RepairStep step, const std::string&) {
        if (step != at || !first.empty())
            return;
        saver.goOn();
        first = saver.line();
    });
    ToldRepairs repairs;
    std::string problem;
    EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
    EXPECT_EQ(repairs.told.size(), 1u);
    if (!repairs.told.empty())
        EXPECT_EQ(repairs.told[0].outcome, Outcome::PutBack);
    return first;
}

// Another program's save of the file meets the repair between its judgement
// and its write: the save waits for the repair, and what it commits stays.
// The file has a second link, so that the save writes it in place. The save
// opens the file before the repair takes its lock, or was opened (and
// written) before the stopped save's marks stood and commits then.
TEST(InterruptedWrite, RepairAndSaveOfAnotherProgramNeverInterleave)
{
    for (const bool openedBefore : {false, true}) {
        SCOPED_TRACE(openedBefore ? "opened before the marks stood" : "opened during the repair");
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string target = folder.path + "/top.v";
        const std::string link = folder.path + "/link.v";
        const std::string old = "module top;\nendmodule\n";
        const std::string fresh = "module top(input a);\nendmodule\n";
        const std::string committed = "module top(input a, output b);\nendmodule\n";
        writeFile(target, old);
        ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
        OtherProgramsSave other(target, committed, openedBefore);
        if (openedBefore)
            ASSERT_EQ(other.line(), "opened");
        leaveCopies(target, old, fresh, false);
        writeFile(target, fresh.substr(0, 12) + old.substr(12) + std::string(fresh.size() - old.size(), '\0'));
        EXPECT_EQ(repairLettingASaveGo(target, filesafety::RepairStep::Judged, other), "waiting")
            << "the other program's save did not wait for the repair";
        EXPECT_EQ(other.line(), "committed");
        EXPECT_TRUE(other.ended());
        EXPECT_EQ(ownership::readAll(target), committed);
        EXPECT_EQ(ownership::readAll(link), committed);
        EXPECT_EQ(entries(folder.path), (std::set<std::string>{"link.v", "top.v", "top.v" + kAfter}));
    }
}

// A write that takes no lock (a shell's redirect) between the judgement and
// the repair's write: the file is judged afresh, and what was written stays.
TEST(InterruptedWrite, FileWrittenDuringTheRepairIsJudgedAfresh)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/s.tcl";
    const std::string old = "puts 1\nputs 2\nputs 3\n";
    const std::string fresh = "puts A\nputs B\n";
    struct Case {
        const char* name;
        std::string written;
        Outcome outcome;
        std::string file, kept; // what the file and the copy it names hold
    };
    const std::vector<Case> cases = {
        {"another content", "puts shell\n", Outcome::ChangedSince, "puts shell\n", old},
        {"the new content and more", fresh + "puts C\nputs D\n", Outcome::ChangedSince,
         fresh + "puts C\nputs D\n", old},
        {"the old content's head", old.substr(0, 14), Outcome::ChangedSince, old.substr(0, 14), old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(target, old);
        leaveCopies(target, old, fresh, false);
        writeFile(target, fresh.substr(0, 7) + old.substr(7));
        int judged = 0;
        Observing observing([&](filesafety::RepairStep step, const std::string&) {
            if (step == filesafety::RepairStep::Judged && judged++ == 0)
                writeFile(target, c.written);
        });
        ToldRepairs repairs;
        std::string problem;
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
        EXPECT_EQ(judged, 2) << "judged once before the write, once after";
        EXPECT_EQ(ownership::readAll(target), c.file);
        ASSERT_EQ(repairs.told.size(), 1u);
        EXPECT_EQ(repairs.told[0].outcome, c.outcome);
        EXPECT_EQ(ownership::readAll(repairs.told[0].copy), c.kept);
        ::unlink(repairs.told[0].copy.c_str());
        EXPECT_EQ(entries(folder.path), std::set<std::string>{"s.tcl"});
    }
}

// Something that is no lock file where the lock of the file's repairs
// belongs: a repair and a write in place are refused at once, naming what
// stands there, and it is neither opened nor removed; the file stays as
// it was.
TEST(InterruptedWrite, RepairLockThatIsNoLockFileIsRefusedByKind)
{
    struct Case {
        const char* name;
        std::function<bool(const std::string& lock)> make;
        std::string kind;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const std::string& lock) { return ::mkdir(lock.c_str(), 0700) == 0; }, "a folder"},
        {"a FIFO", [](const std::string& lock) { return ::mkfifo(lock.c_str(), 0600) == 0; }, "a FIFO (named pipe)"},
        {"a link to a file", [](const std::string& lock) { return ::symlink("theirs.txt", lock.c_str()) == 0; },
         "a symbolic link"},
        {"a dangling link", [](const std::string& lock) { return ::symlink("missing.txt", lock.c_str()) == 0; },
         "a dangling symbolic link (its target does not exist)"},
    };
    const std::string old = "module top;\nendmodule\n";
    const std::string fresh = "module top(input a);\nendmodule\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string target = folder.path + "/top.v";
        const std::string lock = filesafety::repairLockPath(target);
        writeFile(folder.path + "/theirs.txt", "theirs\n");
        writeFile(target, old);
        ASSERT_EQ(::link(target.c_str(), (folder.path + "/link.v").c_str()), 0);
        ASSERT_TRUE(c.make(lock));
        const std::string refusal = "in place of the lock of its repairs stands " + c.kind + ", not a lock file: "
                                    + lock + "; remove or rename it";

        // A write in place (the file has a second link).
        filesafety::FileReplacer save;
        ASSERT_TRUE(save.open(target, filesafety::FileReplacer::Options()));
        ASSERT_TRUE(save.write(fresh.data(), fresh.size()));
        EXPECT_FALSE(save.commit());
        EXPECT_EQ(save.problem(), refusal);
        EXPECT_EQ(ownership::readAll(target), old);

        // A repair.
        leaveCopies(target, old, fresh, false);
        const std::string cut = fresh.substr(0, 12) + old.substr(12) + std::string(fresh.size() - old.size(), '\0');
        writeFile(target, cut);
        const std::set<std::string> before = entries(folder.path);
        ToldRepairs repairs;
        std::string problem;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(filesafety::resolveInterruptedWrites(target, &problem));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "no wait";
        EXPECT_EQ(problem, refusal);
        EXPECT_TRUE(repairs.told.empty());
        EXPECT_EQ(ownership::readAll(target), cut);
        EXPECT_EQ(entries(folder.path), before);
        EXPECT_EQ(ownership::readAll(folder.path + "/theirs.txt"), "theirs\n");
    }
}

// Reads `path` as a reader does: its status first.
bool readAs(const std::string& path, std::string* problem)
{
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 || filesafety::resolveInterruptedWrites(path, info, problem);
}

// The lock a stopped save of another user left in a shared folder whose
// sticky bit keeps this user from moving it: the repair goes on without
// the lock file (the lock on the file itself keeps repairs apart), and
// neither waits for it nor refuses the file for good.
TEST(InterruptedWrite, StaleRepairLockThatCannotBeMovedStopsNoRead)
{
    TERRANT_RUN_AS_ROOT(); // only root makes another user's lock
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(::chmod(folder.path.c_str(), 01777), 0);
    const std::string target = folder.path + "/f.v";
    const std::string old = "module cnt(input c, output [3:0] q);\nendmodule\n";
    writeFile(target, old);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(::link(target.c_str(), (folder.path + "/g.v").c_str()), 0);
    ASSERT_TRUE(stoppedsave::leave(target, "module cnt(input c, input r, output [7:0] q);\nendmodule\n"));
    const std::string lock = filesafety::repairLockPath(target);
    ASSERT_EQ(::access(lock.c_str(), F_OK), 0) << "the stopped save left no lock";
    bool ok = false;
    const bool ran = ownership::asUser(
        [&] {
            ToldRepairs repairs;
            std::string problem;
            const auto started = std::chrono::steady_clock::now();
            const bool resolved = readAs(target, &problem);
            const bool quick = std::chrono::steady_clock::now() - started < std::chrono::seconds(2);
            if (!resolved || !quick)
                std::fprintf(stderr, "%s (%s)\n", problem.c_str(), quick ? "at once" : "after a wait");
            return resolved && quick && repairs.told.size() == 1
                   && repairs.told[0].outcome == Outcome::PutBack && ownership::readAll(target) == old;
        },
        &ok);
    if (!ran)
        GTEST_SKIP() << "the child could not become a user who is not root";
    EXPECT_TRUE(ok) << "the other user's stale lock stopped the repair";
}

// A file of three names in two folders, saved in place through one and
// the save killed: a read through another name, also of a reader that knew
// the file whole before, finds the copies through the mark on the file and
// puts the old content back; so does one after the name written through
// was removed, or another file took it (the copies kept beside the name
// read then), also where the name read is the file's last. Where the file
// system keeps no mark on the file, the record of this user's writes in
// place leads to the copies alike.
void readThroughTheOtherLink(bool marksOnFiles)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    if (marksOnFiles && !stoppedsave::marksKeptIn(folder.path))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    const std::string first = folder.path + "/a", second = folder.path + "/b";
    ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
    const std::string read = first + "/f.v", written = second + "/g.v";
    // Where the record of the writes in place is kept (this test's home).
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string records = (state ? std::string(state) : std::string(std::getenv("HOME") ? std::getenv("HOME") : "")
                                                                   + "/.local/state")
                                + "/terrant/writing";
    const std::string old = "module cnt(input c, output [3:0] q);\nendmodule\n";
    const std::string fresh = "module cnt(input c, input r, output [7:0] q);\nendmodule\n";
    enum class Then { Stays, Removed, RemovedOneLeft, Replaced };
    for (const Then then : {Then::Stays, Then::Removed, Then::RemovedOneLeft, Then::Replaced}) {
        SCOPED_TRACE(then == Then::Stays            ? "the name written through stays"
                     : then == Then::Removed        ? "the name written through removed"
                     : then == Then::RemovedOneLeft ? "the name written through removed, one name left"
                                                    : "another file at the name written through");
        const bool third = then != Then::RemovedOneLeft;
        std::system(("rm -rf '" + first + "'/* '" + first + "'/.[!.]* '" + second + "'/* '" + second + "'/.[!.]*").c_str());
        writeFile(read, old);
        ASSERT_EQ(::link(read.c_str(), written.c_str()), 0);
        if (third)
            ASSERT_EQ(::link(read.c_str(), (first + "/third.v").c_str()), 0);
        std::string problem;
        ASSERT_TRUE(readAs(read, &problem)) << problem; // known whole
        ASSERT_TRUE(stoppedsave::leave(written, fresh));
        const std::string cut = ownership::readAll(read);
        ASSERT_NE(cut, old);
        if (then != Then::Stays)
            ASSERT_EQ(::unlink(written.c_str()), 0);
        if (then == Then::Replaced)
            writeFile(written, "theirs\n");
        ToldRepairs repairs;
        EXPECT_TRUE(readAs(read, &problem)) << problem;
        ASSERT_EQ(repairs.told.size(), 1u);
        EXPECT_EQ(repairs.told[0].outcome, Outcome::PutBack);
        EXPECT_EQ(ownership::readAll(read), old);
        // The copy of the cut file beside the name the repair went by.
        const std::string by = then == Then::Stays ? written : read;
        EXPECT_EQ(repairs.told[0].target, by);
        EXPECT_EQ(repairs.told[0].found, by + kAfter);
        EXPECT_EQ(ownership::readAll(by + kAfter), cut);
        std::set<std::string> left = {"g.v", "g.v" + kAfter};
        if (then == Then::Removed || then == Then::RemovedOneLeft)
            left = {};
        else if (then == Then::Replaced)
            left = {"g.v"};
        EXPECT_EQ(entries(second), left) << "no mark stays";
        std::set<std::string> here = then == Then::Stays ? std::set<std::string>{"f.v", "third.v"}
                                                         : std::set<std::string>{"f.v", "f.v" + kAfter, "third.v"};
        if (!third)
            here.erase("third.v");
        EXPECT_EQ(entries(first), here);
        char value[16];
        EXPECT_LT(::getxattr(read.c_str(), "user.terrant.writing", value, sizeof value), 0) << "the file's mark stays";
        if (!marksOnFiles)
            EXPECT_EQ(entries(records), std::set<std::string>{}) << "the record of the write stays";
        if (then == Then::Replaced)
            EXPECT_EQ(ownership::readAll(written), "theirs\n");
    }
}

TEST(InterruptedWrite, ReadThroughTheOtherLinkOfAFileCutInPlace)
{
    readThroughTheOtherLink(true);
}

// The same where the file system keeps no extended attributes (the
// preload library refuses them).
TEST(InterruptedWrite, ReadThroughTheOtherLinkWithoutMarksOnFilesUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    // A process of its own: this one remembers file systems without them.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("PRELOAD_NO_XATTR", "1", 1);
        readThroughTheOtherLink(false);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run without marks on files failed";
}

// A save through the other name of a file while a repair through one name
// has looked at it for the last time: the save waits for the repair (the
// mark on the file leads its open to the repair's lock; a save opened
// before the marks stood meets the lock on the file itself), and what it
// commits stays in both names.
TEST(InterruptedWrite, SaveThroughTheOtherLinkWaitsForTheRepair)
{
    for (const bool openedBefore : {false, true}) {
        SCOPED_TRACE(openedBefore ? "opened before the marks stood" : "opened during the repair");
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string first = folder.path + "/a", second = folder.path + "/b";
        ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
        const std::string target = first + "/f.v", other = second + "/g.v";
        const std::string committed = "module top(input a, output b);\nendmodule\n";
        writeFile(target, "module top;\nendmodule\n");
        ASSERT_EQ(::link(target.c_str(), other.c_str()), 0);
        OtherProgramsSave saver(other, committed, openedBefore);
        if (openedBefore)
            ASSERT_EQ(saver.line(), "opened");
        ASSERT_TRUE(stoppedsave::leave(target, "module top(input a);\nendmodule\n"));
        EXPECT_EQ(repairLettingASaveGo(target, filesafety::RepairStep::Writing, saver), "waiting")
            << "the save through the other name did not wait for the repair";
        EXPECT_EQ(saver.line(), "committed");
        EXPECT_TRUE(saver.ended());
        EXPECT_EQ(ownership::readAll(target), committed);
        EXPECT_EQ(ownership::readAll(other), committed);
    }
}

// The file removed, or replaced by a symbolic link, after a save of it
// stopped while it wrote in place: a read of the name (through the link),
// and a save that makes the file anew, keep the old content where the
// user sees it and say so, before anything else.
TEST(InterruptedWrite, FileRemovedOrLinkedOverSinceAStoppedSave)
{
    const std::string old = "module top;\nendmodule\n";
    const std::string fresh = "module top(input a);\nendmodule\n";
    enum class Then { ReadRemoved, SaveRemoved, ReadThroughLink };
    for (const Then then : {Then::ReadRemoved, Then::SaveRemoved, Then::ReadThroughLink}) {
        SCOPED_TRACE(then == Then::ReadRemoved   ? "read of a removed file"
                     : then == Then::SaveRemoved ? "save of a removed file"
                                                 : "read through the link in its place");
        TempFolder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string target = folder.path + "/top.v";
        writeFile(target, old);
        std::string problem;
        ASSERT_TRUE(filesafety::resolveInterruptedWritesAt(target, &problem)) << problem; // a look first
        ASSERT_TRUE(stoppedsave::leave(target, fresh));
        ASSERT_EQ(::unlink(target.c_str()), 0);
        if (then == Then::ReadThroughLink) {
            writeFile(folder.path + "/theirs.v", "theirs\n");
            ASSERT_EQ(::symlink("theirs.v", target.c_str()), 0);
        }
        ToldRepairs repairs;
        if (then == Then::SaveRemoved)
            EXPECT_TRUE(save(target, "mine\n"));
        else
            EXPECT_TRUE(filesafety::resolveInterruptedWritesAt(target, &problem)) << problem;
        ASSERT_EQ(repairs.told.size(), 1u);
        EXPECT_EQ(repairs.told[0].outcome, Outcome::Removed);
        EXPECT_EQ(repairs.told[0].byLink, then == Then::ReadThroughLink);
        EXPECT_EQ(repairs.told[0].copy, target + kBefore);
        const std::string text = filesafety::interruptedWriteText(repairs.told[0]);
        EXPECT_NE(text.find(then == Then::ReadThroughLink ? "replaced by a symbolic link" : "removed"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(target + kBefore + ":"), std::string::npos) << text;
        EXPECT_EQ(ownership::readAll(target + kBefore), old);
        std::set<std::string> left = {"top.v", "top.v" + kBefore};
        if (then == Then::ReadRemoved)
            left.erase("top.v");
        if (then == Then::ReadThroughLink)
            left.insert("theirs.v");
        EXPECT_EQ(entries(folder.path), left) << "no mark stays";
        if (then == Then::SaveRemoved)
            EXPECT_EQ(ownership::readAll(target), "mine\n");
        if (then == Then::ReadThroughLink)
            EXPECT_EQ(ownership::readAll(folder.path + "/theirs.v"), "theirs\n");
        // Told once.
        EXPECT_TRUE(filesafety::resolveInterruptedWritesAt(target, &problem));
        EXPECT_EQ(repairs.told.size(), 1u);
    }
}

// Handlers added and removed in any order: the latest that stands receives
// the notices, then the one set.
TEST(InterruptedWrite, LatestHandlerThatStandsIsTold)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/s.tcl";
    std::map<std::string, int> told;
    const auto repair = [&] {
        writeFile(target, "old one\nold two\n");
        leaveCopies(target, "old one\nold two\n", "NEW\n", false);
        writeFile(target, "NEW\none\nold two\n");
        std::string problem;
        EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << problem;
        EXPECT_EQ(ownership::readAll(target), "old one\nold two\n");
    };
    const auto counting = [&told](const char* name) {
        return [&told, name](const filesafety::InterruptedWrite&) { ++told[name]; };
    };
    const filesafety::InterruptedWriteHandler previous = filesafety::setInterruptedWriteHandler(counting("set"));
    const int first = filesafety::addInterruptedWriteHandler(counting("first"));
    const int second = filesafety::addInterruptedWriteHandler(counting("second"));
    repair();
    filesafety::removeInterruptedWriteHandler(first); // the earlier one goes first
    repair();
    filesafety::removeInterruptedWriteHandler(second);
    filesafety::removeInterruptedWriteHandler(second);
    repair();
    filesafety::setInterruptedWriteHandler(previous);
    EXPECT_EQ(told, (std::map<std::string, int>{{"second", 2}, {"set", 1}}));
}

} // namespace
