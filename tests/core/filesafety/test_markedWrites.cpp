// The marks of a write in place as a reader meets them: spelt however the
// writer was given the name and read through any link; left on a file
// whose name written through holds another file since, or whose copies are
// gone; left by a repair stopped while it put the old content back; and
// held by a writer that still writes.
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OpenLock.h"
#include "filesafety/OwnFiles.h"

#include "MarkedWritesSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace markedwrites;

// Reads `path` as the open routine does: its status, then the repair.
bool readAs(const std::string& path, std::string* problem)
{
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 || filesafety::resolveInterruptedWrites(path, info, problem);
}

// Reads `path` through the open descriptor, as the open routine does.
bool readThrough(const std::string& path, std::string* text, std::string* problem)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    const bool whole
        = fd >= 0 && ::fstat(fd, &info) == 0 && filesafety::resolveInterruptedWrites(path, info, problem, fd);
    text->clear();
    char chunk[65536];
    ssize_t got;
    while (whole && (got = ::read(fd, chunk, sizeof chunk)) > 0)
        text->append(chunk, std::size_t(got));
    if (fd >= 0)
        ::close(fd);
    return whole;
}

TEST(MarkedWrites, EverySpellingOfTheNameIsFoundThroughEveryLink)
{
    everySpellingIsFoundThroughEveryLink(readThrough);
}

TEST(MarkedWrites, FileWhoseNameWrittenThroughHoldsAnotherIsPutBack)
{
    fileWhoseNameWrittenThroughHoldsAnotherIsPutBack(readThrough);
}

TEST(MarkedWrites, RepairStoppedAtEveryStepOfItsPutBackUnderPreload)
{
    repairStoppedAtEveryStepOfItsPutBack(readThrough, true);
}

// A mark on the file whose copies were removed since (by hand, or an
// earlier version's repair through the other name): nothing proves the
// file whole, and every read says so, naming the name written through and
// the copy, until a save of the file removes the mark.
TEST(MarkedWrites, MarkWhoseCopiesAreGoneIsToldAtEveryRead)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    if (!stoppedsave::marksKeptIn(root.path))
        GTEST_SKIP() << "this file system keeps no extended attributes";
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    ASSERT_TRUE(killedInPlace(w, "a", kNew));
    const std::string cut = ownership::readAll(b);
    std::string copy;
    for (const std::string& name : hidden(w))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
            copy = w + "/" + name;
    ASSERT_FALSE(copy.empty());
    ASSERT_EQ(std::system(("rm -f '" + w + "'/.a.* && rm '" + a + "'").c_str()), 0);
    ToldRepairs repairs;
    std::string problem;
    for (int read = 1; read <= 3; ++read) {
        ASSERT_TRUE(readAs(b, &problem)) << problem;
        ASSERT_EQ(repairs.told.size(), std::size_t(read)) << "not told at read " << read;
        const filesafety::InterruptedWrite& told = repairs.told.back();
        EXPECT_EQ(told.outcome, Outcome::Unresolved);
        EXPECT_EQ(told.target, b);
        EXPECT_EQ(told.writtenAs, a);
        EXPECT_EQ(told.copy, copy);
        const std::string text = filesafety::interruptedWriteText(told);
        EXPECT_NE(text.find(a), std::string::npos) << text;
        EXPECT_NE(text.find(copy), std::string::npos) << text;
    }
    EXPECT_EQ(ownership::readAll(b), cut) << "nothing may write over it";
    filesafety::FileReplacer save;
    ASSERT_TRUE(save.open(b, filesafety::FileReplacer::Options()) && save.write(kOld.data(), kOld.size()) && save.commit());
    ASSERT_TRUE(readAs(b, &problem)) << problem;
    EXPECT_EQ(repairs.told.size(), 4u) << "the save's own open tells once more, then nothing";
    EXPECT_EQ(ownership::readAll(b), kOld);
}

// A writer held in the middle of its write in place (at its first block):
// a read through the other name waits and reads the whole new content once
// the writer goes on; while the writer stays past the bound, the read is
// refused naming it, and so is a save (EBUSY).
class HeldWriter
{
public:
    // `notInherited`: a descriptor of the test's that the writer closes
    // first (a reader of another process, not sharing its locks).
    HeldWriter(const std::string& from, const std::string& name, const std::string& text, int notInherited = -1)
    {
        if (::pipe(go) != 0 || ::pipe(said) != 0)
            return;
        pid = ::fork();
        if (pid != 0) {
            ::close(go[0]);
            ::close(said[1]);
            return;
        }
        ::close(go[1]);
        ::close(said[0]);
        if (notInherited >= 0)
            ::close(notInherited);
        if (::chdir(from.c_str()) != 0)
            ::_exit(1);
        filesafety::setRepairObserver([this](filesafety::RepairStep step, const std::string&) {
            char byte;
            if (step == filesafety::RepairStep::WritingOver
                && (::write(said[1], "w", 1) != 1 || ::read(go[0], &byte, 1) != 1))
                ::_exit(1);
        });
        filesafety::FileReplacer file;
        const bool saved = file.open(name, filesafety::FileReplacer::Options()) && file.write(text.data(), text.size())
                           && file.commit();
        ::_exit(saved ? 0 : 1);
    }
    ~HeldWriter()
    {
        ::close(go[1]);
        ::close(said[0]);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
    // Waits until it writes; false when it did not within `ms`.
    bool writing(int ms = 30000)
    {
        struct pollfd ready = {said[0], POLLIN, 0};
        char byte;
        return ::poll(&ready, 1, ms) == 1 && ::read(said[0], &byte, 1) == 1;
    }
    void goOn() { EXPECT_EQ(::write(go[1], "g", 1), 1); }
    bool saved()
    {
        int status = 0;
        const bool ended = ::waitpid(pid, &status, 0) == pid;
        pid = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    pid_t id() const { return pid; }

private:
    int go[2] = {-1, -1};
    int said[2] = {-1, -1};
    pid_t pid = -1;
};

// The file w/a, also linked as r/b, saved in place through w/a by a writer
// held at its first block; the reader through r/b waits for it.
void readerWaitsForTheWriter(const std::string& root, bool writerStays)
{
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root, kOld, &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    HeldWriter writer(w, "a", kNew);
    ASSERT_TRUE(writer.writing());
    ASSERT_NE(ownership::readAll(b), kNew) << "the writer was not held in the middle";
    std::string text, problem;
    if (!writerStays) {
        std::thread later([&writer] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            writer.goOn();
        });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(readThrough(b, &text, &problem)) << problem;
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250)) << "no wait";
        EXPECT_TRUE(text == kNew) << "the reader read what the writer had not finished";
        later.join();
        EXPECT_TRUE(writer.saved());
        return;
    }
    int saveError = 0;
    std::thread save([&] {
        filesafety::FileReplacer file;
        if (!file.open(b, filesafety::FileReplacer::Options()))
            saveError = file.error();
    });
    EXPECT_FALSE(readThrough(b, &text, &problem));
    save.join();
    EXPECT_NE(problem.find("is writing it in place"), std::string::npos) << problem;
    EXPECT_NE(problem.find("process " + std::to_string(writer.id())), std::string::npos)
        << "the writer is not named: " << problem;
    EXPECT_EQ(saveError, EBUSY);
    writer.goOn();
    EXPECT_TRUE(writer.saved());
    EXPECT_TRUE(readThrough(b, &text, &problem)) << problem;
    EXPECT_TRUE(text == kNew);
}

TEST(MarkedWrites, ReaderWaitsForAWriterInPlace)
{
    for (const bool stays : {false, true}) {
        SCOPED_TRACE(stays ? "the writer stays" : "the writer goes on");
        TempFolder root;
        ASSERT_FALSE(root.path.empty());
        readerWaitsForTheWriter(root.path, stays);
    }
}

// The same where locks are refused (the writer's lock file tells), and
// where they work, under the library.
TEST(MarkedWrites, ReaderWaitsForAWriterInPlaceUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    readerWaitsForTheWriter(root.path, false);
}

// A save in place that begins while a read is under way (a descriptor the
// open routine passed, read half) waits for the read to end: the reader
// reads the old content whole, then the save goes on. A descriptor handed
// to the open mark after its read holds off no later save.
TEST(MarkedWrites, WriterInPlaceWaitsForAReadUnderWay)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    const int fd = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat info;
    std::string problem;
    ASSERT_TRUE(::fstat(fd, &info) == 0 && filesafety::resolveInterruptedWrites(b, info, &problem, fd)) << problem;
    std::string text(kOld.size(), '\0');
    const std::size_t half = kOld.size() / 2;
    ASSERT_EQ(::read(fd, &text[0], half), ssize_t(half));
    {
        HeldWriter writer(w, "a", kNew, fd);
        EXPECT_FALSE(writer.writing(500)) << "the save wrote while the file was read";
        ASSERT_EQ(::read(fd, &text[half], kOld.size() - half), ssize_t(kOld.size() - half));
        EXPECT_TRUE(text == kOld) << "the reader read a mix of old and new";
        ::close(fd);
        ASSERT_TRUE(writer.writing()) << "the save did not go on after the read";
        writer.goOn();
        EXPECT_TRUE(writer.saved());
    }
    EXPECT_TRUE(ownership::readAll(b) == kNew);

    filesafety::OpenLock mark;
    const int held = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(held >= 0 && ::fstat(held, &info) == 0
                && filesafety::resolveInterruptedWrites(b, info, &problem, held))
        << problem;
    ASSERT_TRUE(mark.hold(held));
    ::close(held);
    filesafety::FileReplacer save;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(save.open(a, filesafety::FileReplacer::Options()) && save.write(kOld.data(), kOld.size())
                && save.commit())
        << "error " << save.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "the open mark held the save off";
    EXPECT_TRUE(ownership::readAll(b) == kOld);
}

// A save killed before it named its copies leaves its temporary file and
// the lock of the file's repairs: the next read that looks in the folder
// removes both, and nothing of a live writer's.
TEST(MarkedWrites, DeadWritersLeftoversGoWithTheNextRead)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/counter.v";
    writeFile(target, kOld);
    ASSERT_EQ(::link(target.c_str(), (folder.path + "/linked.v").c_str()), 0);
    // Killed at the first sync: its copy of the old content is made.
    const pid_t child = ::fork();
    if (child == 0) {
        filesafety::setRepairObserver({});
        std::string temporary;
        filesafety::createOwnFile(folder.path, "counter.v", ".tmp", 0600, &temporary);
        filesafety::LockFile lock(filesafety::repairLockPath(target));
        lock.acquire(0);
        ::raise(SIGKILL);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    std::string mine;
    const int own = filesafety::createOwnFile(folder.path, "linked.v", ".tmp", 0600, &mine);
    ASSERT_GE(own, 0);
    ASSERT_EQ(hidden(folder.path).size(), 3u);
    std::string problem;
    ASSERT_TRUE(readAs(target, &problem)) << problem;
    EXPECT_EQ(hidden(folder.path), std::set<std::string>{filesafety::baseNameOf(mine)});
    ::unlink(mine.c_str());
    ::close(own);
}

} // namespace
