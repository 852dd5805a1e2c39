// The marks of a write in place as a reader meets them: spelt however the
// writer was given the name and read through any link; left on a file
// whose name written through holds another file since, or whose copies are
// gone; left by a repair stopped while it put the old content back; and
// held by a writer that still writes.
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using stoppedsave::entries;
using stoppedsave::TempFolder;
using stoppedsave::pattern;
using stoppedsave::writeFile;
using stoppedsave::ToldRepairs;
using Outcome = filesafety::InterruptedWrite::Outcome;

const std::string kBefore = ".before-stopped-save";
const std::string kAfter = ".after-stopped-save";
const std::string kSaved = ".stopped-save";

// Over one block of the write (64 KiB): a writer killed after its first
// block leaves a head of the new content over the rest of the old.
const std::string kOld = pattern('a', 150000);
const std::string kNew = pattern('A', 150000);

// A save of `text` through `spelling`, from the folder `from`, killed once
// its first block is over the file (the file has other links: it is
// written in place). False when it was not killed there.
bool killedInPlace(const std::string& from, const std::string& spelling, const std::string& text)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(from.c_str()) != 0)
            ::_exit(1);
        filesafety::setRepairObserver([](filesafety::RepairStep step, const std::string&) {
            if (step == filesafety::RepairStep::WritingOver)
                ::raise(SIGKILL);
        });
        filesafety::FileReplacer file;
        if (file.open(spelling, filesafety::FileReplacer::Options()) && file.write(text.data(), text.size()))
            file.commit();
        ::_exit(1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Reads `path` as the open routine does: its status, then the repair.
bool readAs(const std::string& path, std::string* problem)
{
    struct stat info;
    return ::stat(path.c_str(), &info) != 0 || filesafety::resolveInterruptedWrites(path, info, problem);
}

// The hidden names (the copies and marks of the routine) in `folder`.
std::set<std::string> hidden(const std::string& folder)
{
    std::set<std::string> names;
    for (const std::string& name : entries(folder))
        if (name[0] == '.')
            names.insert(name);
    return names;
}

// Every copy a repair kept in `folder` (visible names ending in a repair's
// suffix) is named, by one spelling or another, in one of `told` or of the
// texts `toldElsewhere` (another process's notices).
void expectEveryCopyNamed(const std::string& folder, const std::vector<filesafety::InterruptedWrite>& told,
                          const std::string& toldElsewhere = std::string())
{
    std::set<std::pair<dev_t, ino_t>> named;
    for (const filesafety::InterruptedWrite& notice : told) {
        const std::string text = filesafety::interruptedWriteText(notice);
        std::vector<std::string> paths = notice.others;
        for (const std::string& path : {notice.copy, notice.found, notice.newCopy})
            paths.push_back(path);
        for (const std::string& path : paths) {
            struct stat info;
            if (!path.empty() && text.find(path) != std::string::npos && ::stat(path.c_str(), &info) == 0)
                named.insert({info.st_dev, info.st_ino});
        }
    }
    for (const std::string& name : entries(folder)) {
        if (name.find(kBefore) == std::string::npos && name.find(kAfter) == std::string::npos
            && name.find(kSaved) == std::string::npos)
            continue;
        struct stat info;
        ASSERT_EQ(::stat((folder + "/" + name).c_str(), &info), 0);
        EXPECT_TRUE(named.count({info.st_dev, info.st_ino})
                    || toldElsewhere.find(folder + "/" + name + ":") != std::string::npos
                    || toldElsewhere.find(folder + "/" + name + " ") != std::string::npos
                    || toldElsewhere.find(folder + "/" + name + ".") != std::string::npos)
            << folder << "/" << name << " is named by no notice";
    }
}

// The mark a writer of an earlier version left on the file: the name and
// the copy as it was given them ("./.a.<writer>.old" for a bare name), no
// inodes.
void markAsBefore(const std::string& file, const std::string& writtenAs, const std::string& oldSpelt)
{
    const std::string value = writtenAs + std::string(1, '\0') + oldSpelt;
    ASSERT_EQ(::setxattr(file.c_str(), "user.terrant.writing", value.data(), value.size(), 0), 0);
}

// A file of two names in two folders (w/a and r/b), saved in place through
// every spelling of its name and the save killed in the middle of its
// write: a read through either name, and through a link to the folder,
// finds the copies and puts the old content back, and no mark is left. So
// is a mark in the spelling earlier versions wrote for a bare name.
TEST(MarkedWrites, EverySpellingOfTheNameIsFoundThroughEveryLink)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    if (!stoppedsave::marksKeptIn(root.path))
        GTEST_SKIP() << "this file system keeps no extended attributes (the record's case is its own test)";
    const std::string w = root.path + "/w", r = root.path + "/r", lw = root.path + "/lw";
    ASSERT_EQ(::mkdir(w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(r.c_str(), 0700), 0);
    ASSERT_EQ(::symlink("w", lw.c_str()), 0);
    const std::string a = w + "/a", b = r + "/b";
    struct Spelling {
        const char* name;
        std::string from, given;
    };
    const std::vector<Spelling> spellings = {
        {"bare", w, "a"},           {"./", w, "./a"},          {"sub/", root.path, "w/a"},
        {"../", r, "../w/a"},       {"absolute", root.path, a}, {"through a linked folder", root.path, "lw/a"},
        {"bare, marked as earlier versions did", w, "a"},
    };
    for (const Spelling& spelling : spellings) {
        for (const std::string& reader : {a, b, lw + "/a"}) {
            SCOPED_TRACE(std::string(spelling.name) + ", read as " + reader);
            std::system(("rm -rf '" + w + "'/* '" + w + "'/.[!.]* '" + r + "'/* '" + r + "'/.[!.]*").c_str());
            writeFile(a, kOld);
            ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
            ASSERT_TRUE(killedInPlace(spelling.from, spelling.given, kNew));
            const std::string cut = ownership::readAll(a);
            ASSERT_NE(cut, kOld);
            if (std::string(spelling.name).find("earlier") != std::string::npos) {
                std::string copy;
                for (const std::string& name : hidden(w))
                    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
                        copy = name;
                ASSERT_FALSE(copy.empty());
                markAsBefore(a, a, w + "/./" + copy);
            }
            ToldRepairs repairs;
            std::string problem;
            ASSERT_TRUE(readAs(reader, &problem)) << problem;
            EXPECT_EQ(ownership::readAll(a), kOld);
            EXPECT_EQ(ownership::readAll(b), kOld);
            ASSERT_EQ(repairs.told.size(), 1u);
            EXPECT_EQ(repairs.told[0].outcome, Outcome::PutBack);
            EXPECT_EQ(ownership::readAll(repairs.told[0].found), cut) << "the cut file is kept whole";
            EXPECT_EQ(hidden(w), std::set<std::string>{}) << "a mark stays";
            EXPECT_EQ(hidden(r), std::set<std::string>{}) << "a mark stays";
            char value[16];
            EXPECT_LT(::getxattr(a.c_str(), "user.terrant.writing", value, sizeof value), 0) << "the file's mark stays";
            expectEveryCopyNamed(w, repairs.told);
            expectEveryCopyNamed(r, repairs.told);
            // Told once: the copy is no mark.
            ASSERT_TRUE(readAs(a, &problem) && readAs(b, &problem)) << problem;
            EXPECT_EQ(repairs.told.size(), 1u);
        }
    }
}

// After a save through w/a of a file also linked as r/b was killed in the
// middle of its write, another program replaces the name written through:
// `sed -i` (a new file of its output), a symbolic link, or a rename of the
// file away and a new file in its place. Read through r/b (the file that
// save cut), or first through w/a and then r/b: the cut file is put back,
// whatever the name holds now stays as it is, and every copy kept is named.
TEST(MarkedWrites, FileWhoseNameWrittenThroughHoldsAnotherIsPutBack)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    if (!stoppedsave::marksKeptIn(root.path))
        GTEST_SKIP() << "this file system keeps no extended attributes (the record's case is its own test)";
    const std::string w = root.path + "/w", r = root.path + "/r";
    ASSERT_EQ(::mkdir(w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(r.c_str(), 0700), 0);
    const std::string a = w + "/a", b = r + "/b";
    struct Shape {
        const char* name;
        std::string command; // run in w
        bool regular;        // a regular file at w/a after it
    };
    const std::vector<Shape> shapes = {
        {"sed -i", "sed -i -e 's/^aaaa/aaaa/' a", true},
        {"a link over it", "echo theirs > theirs && ln -sf theirs a", false},
        {"renamed away, another file in its place", "mv a a.orig && echo theirs > a", true},
    };
    for (const Shape& shape : shapes) {
        for (const bool writtenNameFirst : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (writtenNameFirst ? ", w/a read first" : ", r/b read"));
            std::system(("rm -rf '" + w + "'/* '" + w + "'/.[!.]* '" + r + "'/* '" + r + "'/.[!.]*").c_str());
            writeFile(a, kOld);
            ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
            ASSERT_TRUE(killedInPlace(w, "a", kNew));
            const std::string cut = ownership::readAll(b);
            ASSERT_NE(cut, kOld);
            ASSERT_EQ(std::system(("cd '" + w + "' && " + shape.command).c_str()), 0);
            const std::string theirs = ownership::readAll(a);
            ToldRepairs repairs;
            std::string problem;
            if (writtenNameFirst) {
                ASSERT_TRUE(shape.regular ? readAs(a, &problem) : filesafety::resolveInterruptedWritesAt(a, &problem))
                    << problem;
                EXPECT_EQ(ownership::readAll(a), theirs) << "what another wrote at the name stays";
                ASSERT_FALSE(repairs.told.empty()) << "nothing told of the copies beside the name";
                EXPECT_EQ(hidden(w), std::set<std::string>{}) << "the copies stay hidden";
            }
            ASSERT_TRUE(readAs(b, &problem)) << problem;
            EXPECT_EQ(ownership::readAll(b), kOld) << "the file that save cut is read cut";
            EXPECT_EQ(ownership::readAll(a), theirs);
            if (std::string(shape.name).find("renamed") != std::string::npos)
                EXPECT_EQ(ownership::readAll(w + "/a.orig"), kOld);
            bool keptCut = false;
            for (const filesafety::InterruptedWrite& notice : repairs.told)
                keptCut = keptCut || (!notice.found.empty() && ownership::readAll(notice.found) == cut);
            EXPECT_TRUE(keptCut) << "no notice names the copy of the cut file";
            EXPECT_EQ(hidden(w), std::set<std::string>{});
            EXPECT_EQ(hidden(r), std::set<std::string>{});
            char value[16];
            EXPECT_LT(::getxattr(b.c_str(), "user.terrant.writing", value, sizeof value), 0) << "the file's mark stays";
            expectEveryCopyNamed(w, repairs.told);
            expectEveryCopyNamed(r, repairs.told);
            // Nothing stays to tell.
            const std::size_t told = repairs.told.size();
            ASSERT_TRUE(readAs(b, &problem)) << problem;
            EXPECT_EQ(repairs.told.size(), told);
        }
    }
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
    const std::string w = root.path + "/w", r = root.path + "/r";
    ASSERT_EQ(::mkdir(w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(r.c_str(), 0700), 0);
    const std::string a = w + "/a", b = r + "/b";
    writeFile(a, kOld);
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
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

// A repair killed at each step of its put-back (the preload library's
// kills: every write, sync, cut, link, rename, removal and mark), then a
// read: the file holds its content before the stopped save, never a state
// of the repair's own; the copy of the cut file is whole under its name;
// every copy that stands is named, and no mark stays. The new content
// shorter and longer than the old, each over more than one block.
TEST(MarkedWrites, RepairStoppedAtEveryStepOfItsPutBackUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    const std::string w = root.path + "/w", r = root.path + "/r";
    ASSERT_EQ(::mkdir(w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(r.c_str(), 0700), 0);
    const std::string a = w + "/a", b = r + "/b";
    for (const auto& sizes : {std::make_pair(150000, 210000), std::make_pair(210000, 90000)}) {
        const std::string old = pattern('a', std::size_t(sizes.first));
        const std::string fresh = pattern('A', std::size_t(sizes.second));
        int step = 1;
        bool sawStop = false;
        for (;; ++step) {
            SCOPED_TRACE("the repair killed at step " + std::to_string(step) + ", new content of "
                         + std::to_string(fresh.size()));
            ASSERT_LT(step, 300) << "the repair never ended";
            std::system(("rm -rf '" + w + "'/* '" + w + "'/.[!.]* '" + r + "'/* '" + r + "'/.[!.]*").c_str());
            writeFile(a, old);
            ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
            ASSERT_TRUE(killedInPlace(w, "a", fresh));
            const std::string cut = ownership::readAll(b);
            ASSERT_NE(cut, old);
            // What the repair tells before it is killed, as it tells it.
            const std::string log = root.path + "/told.log";
            ::unlink(log.c_str());
            const pid_t child = ::fork();
            if (child == 0) {
                const int told = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                filesafety::setInterruptedWriteHandler([told](const filesafety::InterruptedWrite& notice) {
                    const std::string text = filesafety::interruptedWriteText(notice) + "\n";
                    if (::write(told, text.data(), text.size()) < 0)
                        ::_exit(2);
                });
                ::setenv("PRELOAD_KILL_AT_STEP", std::to_string(step).c_str(), 1);
                std::string problem;
                const bool read = readAs(b, &problem);
                ::unsetenv("PRELOAD_KILL_AT_STEP");
                ::_exit(read && ownership::readAll(b) == old ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0) << "the repair that ran whole failed";
                break;
            }
            sawStop = sawStop || ownership::readAll(b) != cut;
            // Read through the other name, then through the name written
            // through (which also finds what a stop after the file's mark
            // went leaves beside it).
            ToldRepairs repairs;
            std::string problem;
            ASSERT_TRUE(readAs(b, &problem)) << problem;
            EXPECT_EQ(ownership::readAll(b), old) << "not the content before the stopped save";
            ASSERT_TRUE(readAs(a, &problem)) << problem;
            EXPECT_EQ(ownership::readAll(a), old);
            const std::string toldBefore = ownership::readAll(log);
            if (::access((a + kAfter).c_str(), F_OK) == 0) {
                EXPECT_EQ(ownership::readAll(a + kAfter), cut) << "the copy of the cut file is not whole";
                EXPECT_TRUE(!repairs.told.empty() || !toldBefore.empty()) << "a copy stands, nothing told";
            }
            expectEveryCopyNamed(w, repairs.told, toldBefore);
            expectEveryCopyNamed(r, repairs.told, toldBefore);
            EXPECT_EQ(hidden(w), std::set<std::string>{});
            EXPECT_EQ(hidden(r), std::set<std::string>{});
        }
        EXPECT_TRUE(sawStop) << "no kill stopped the put-back half-way";
        EXPECT_GT(step, 10) << "too few steps to reach the put-back";
    }
}

// A writer held in the middle of its write in place (at its first block):
// a read through the other name waits and reads the whole new content once
// the writer goes on; while the writer stays past the bound, the read is
// refused naming it, and so is a save (EBUSY).
class HeldWriter
{
public:
    HeldWriter(const std::string& from, const std::string& name, const std::string& text)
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
    // Waits until it writes; false when it never did.
    bool writing()
    {
        struct pollfd ready = {said[0], POLLIN, 0};
        char byte;
        return ::poll(&ready, 1, 30000) == 1 && ::read(said[0], &byte, 1) == 1;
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

// The file w/a, also linked as r/b, saved in place through w/a by a writer
// held at its first block; the reader through r/b waits for it.
void readerWaitsForTheWriter(const std::string& root, bool writerStays)
{
    const std::string w = root + "/w", r = root + "/r";
    ASSERT_EQ(::mkdir(w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(r.c_str(), 0700), 0);
    const std::string a = w + "/a", b = r + "/b";
    writeFile(a, kOld);
    ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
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
