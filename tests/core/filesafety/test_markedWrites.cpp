// The marks of a write in place as a reader meets them: spelt however the
// writer was given the name and read through any link; left on a file
// whose name written through holds another file since, or whose copies are
// gone; left by a repair stopped while it put the old content back; and
// held by a writer that still writes.
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/LockBytes.h"
#include "filesafety/OpenLock.h"
#include "filesafety/OwnFiles.h"

#include "MarkedWritesSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// Runs `body` in a process of its own where files keep no extended
// attributes (the preload library refuses them; a process remembers the
// file systems it saw refuse them), its record of writes in place below
// `state`. False when a check in it failed.
bool withoutMarksOnFiles(const std::string& state, const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("PRELOAD_NO_XATTR", "1", 1);
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The hidden copy of the old content in `folder` (empty for none).
std::string oldCopyIn(const std::string& folder)
{
    for (const std::string& name : hidden(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
            return folder + "/" + name;
    return std::string();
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
// file whole, and every read says so, through the name written through as
// through the other, naming that name and the copy, until a save of the
// file removes the mark.
TEST(MarkedWrites, MarkWhoseCopiesAreGoneIsToldAtEveryRead)
{
    for (const bool writtenNameStays : {false, true}) {
        SCOPED_TRACE(writtenNameStays ? "both names stay" : "the name written through removed too");
        TempFolder root;
        ASSERT_FALSE(root.path.empty());
        if (!stoppedsave::marksKeptIn(root.path))
            GTEST_SKIP() << "this file system keeps no extended attributes";
        LinkedFile f;
        ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
        const std::string &w = f.w, &a = f.a, &b = f.b;
        ASSERT_TRUE(killedInPlace(w, "a", kNew));
        const std::string cut = ownership::readAll(b);
        const std::string copy = oldCopyIn(w);
        ASSERT_FALSE(copy.empty());
        ASSERT_EQ(std::system(("rm -f '" + w + "'/.a.*").c_str()), 0);
        if (!writtenNameStays)
            ASSERT_EQ(::unlink(a.c_str()), 0);
        const std::vector<std::string> readers = writtenNameStays ? std::vector<std::string>{a, b, a, b}
                                                                  : std::vector<std::string>{b, b, b};
        ToldRepairs repairs;
        std::string problem;
        for (std::size_t read = 0; read < readers.size(); ++read) {
            SCOPED_TRACE("read " + std::to_string(read + 1) + " through " + readers[read]);
            ASSERT_TRUE(readAs(readers[read], &problem)) << problem;
            ASSERT_EQ(repairs.told.size(), read + 1) << "not told";
            const filesafety::InterruptedWrite& told = repairs.told.back();
            EXPECT_EQ(told.outcome, Outcome::Unresolved);
            EXPECT_EQ(told.target, readers[read]);
            EXPECT_EQ(told.writtenAs, a);
            EXPECT_EQ(told.copy, copy);
            const std::string text = filesafety::interruptedWriteText(told);
            EXPECT_NE(text.find(a), std::string::npos) << text;
            EXPECT_NE(text.find(copy), std::string::npos) << text;
        }
        EXPECT_EQ(ownership::readAll(b), cut) << "nothing may write over it";
        const std::string saved = writtenNameStays ? a : b;
        filesafety::FileReplacer save;
        ASSERT_TRUE(save.open(saved, filesafety::FileReplacer::Options()) && save.write(kOld.data(), kOld.size())
                    && save.commit());
        const std::size_t toldBySave = repairs.told.size();
        EXPECT_EQ(toldBySave, readers.size() + 1) << "the save's own open tells once more";
        for (const std::string& reader : readers)
            ASSERT_TRUE(readAs(reader, &problem)) << problem;
        EXPECT_EQ(repairs.told.size(), toldBySave) << "told after the save removed the mark";
        EXPECT_EQ(ownership::readAll(b), kOld);
    }
}

// The mark of a save through a linked folder names the folder by its real
// path: once the link leads elsewhere (a "current" link moved to the next
// version, which has a file of that name too), a read through the other
// link still finds the copies and puts the old content back, and the file
// the link leads to now is left alone.
TEST(MarkedWrites, SaveThroughALinkedFolderIsFoundOnceTheLinkMoves)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
    const std::string current = root.path + "/current", next = root.path + "/next";
    ASSERT_EQ(::symlink("w", current.c_str()), 0);
    ASSERT_TRUE(killedInPlace(root.path, "current/a", kNew));
    const std::string cut = ownership::readAll(f.b);
    ASSERT_NE(cut, kOld);
    ASSERT_EQ(::mkdir(next.c_str(), 0700), 0);
    writeFile(next + "/a", "theirs\n");
    ASSERT_EQ(::unlink(current.c_str()), 0);
    ASSERT_EQ(::symlink("next", current.c_str()), 0);
    ToldRepairs repairs;
    std::string content, problem;
    ASSERT_TRUE(readThrough(f.b, &content, &problem)) << problem;
    EXPECT_TRUE(content == kOld) << "the file that save cut is read cut";
    ASSERT_EQ(repairs.told.size(), 1u);
    EXPECT_EQ(repairs.told[0].outcome, Outcome::PutBack);
    EXPECT_EQ(ownership::readAll(repairs.told[0].found), cut);
    EXPECT_EQ(hidden(f.w), std::set<std::string>{}) << "a mark stays";
    EXPECT_EQ(ownership::readAll(next + "/a"), "theirs\n");
    EXPECT_EQ(entries(next), std::set<std::string>{"a"});
}

// After `sed -i` over the name a save wrote through (its output a copy of
// the file that save cut), the reads judge alike whichever name is read
// first: the file at that name is told as looking like a copy of the cut
// file, its copies are kept beside it, the file that save cut is put back,
// and the same copies stand in the end. Also where files keep no marks
// (the record of the write leads to the copies).
void copyOfTheCutIsToldInBothOrders(const std::string& root)
{
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root, std::string(), &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    std::set<std::string> leftIn[2][2];
    for (const bool writtenNameFirst : {true, false}) {
        SCOPED_TRACE(writtenNameFirst ? "w/a read first" : "r/b read first");
        std::system(("rm -rf '" + w + "'/* '" + w + "'/.[!.]* '" + r + "'/* '" + r + "'/.[!.]*").c_str());
        writeFile(a, kOld);
        ASSERT_EQ(::link(a.c_str(), b.c_str()), 0);
        ASSERT_TRUE(killedInPlace(w, "a", kNew));
        const std::string cut = ownership::readAll(b);
        ASSERT_EQ(std::system(("cd '" + w + "' && sed -i -e 's/^aaaa/aaaa/' a").c_str()), 0);
        ASSERT_EQ(ownership::readAll(a), cut) << "sed changed the copy";
        ToldRepairs repairs;
        std::string content, problem;
        for (const std::string& reader : writtenNameFirst ? std::vector<std::string>{a, b} : std::vector<std::string>{b, a})
            ASSERT_TRUE(readThrough(reader, &content, &problem)) << problem;
        EXPECT_EQ(ownership::readAll(b), kOld);
        EXPECT_EQ(ownership::readAll(a), cut) << "what sed wrote at the name stays";
        bool flagged = false;
        for (const filesafety::InterruptedWrite& notice : repairs.told)
            flagged = flagged || (notice.outcome == Outcome::Elsewhere && notice.target == a && notice.copyOfCut);
        EXPECT_TRUE(flagged) << "the copy of the cut file at the name written through is not told";
        expectEveryCopyNamed(w, repairs.told);
        expectEveryCopyNamed(r, repairs.told);
        EXPECT_EQ(hidden(w), std::set<std::string>{});
        leftIn[writtenNameFirst][0] = entries(w);
        leftIn[writtenNameFirst][1] = entries(r);
        // Nothing stays to tell.
        const std::size_t told = repairs.told.size();
        ASSERT_TRUE(readThrough(a, &content, &problem) && readThrough(b, &content, &problem)) << problem;
        EXPECT_EQ(repairs.told.size(), told);
    }
    EXPECT_EQ(leftIn[0][0], leftIn[1][0]) << "the copies kept beside w/a differ with the order";
    EXPECT_EQ(leftIn[0][1], leftIn[1][1]) << "the copies kept beside r/b differ with the order";
}

TEST(MarkedWrites, CopyOfTheCutAtTheNameWrittenThroughIsToldInBothOrders)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    if (!stoppedsave::marksKeptIn(root.path))
        GTEST_SKIP() << "this file system keeps no extended attributes (the record's case is its own test)";
    copyOfTheCutIsToldInBothOrders(root.path);
}

TEST(MarkedWrites, CopyOfTheCutAtTheNameWrittenThroughIsToldInBothOrdersUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    EXPECT_TRUE(withoutMarksOnFiles(root.path + "/state", [&] { copyOfTheCutIsToldInBothOrders(root.path); }));
}

// Where files keep no marks, a save in place whose record cannot be written
// (the state folder or the home read-only, or neither named) fails and
// keeps the old file, saying why: unmarked, a stop would leave a cut file
// that a read through the other link takes as whole. With a state folder
// that can be written, the same save goes through.
TEST(MarkedWrites, SaveInPlaceWhoseRecordCannotBeWrittenFailsUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    const std::string plain = root.path + "/plain";
    writeFile(plain, "not a folder\n");
    const std::string readOnly = root.path + "/read-only";
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
    const std::string taken = root.path + "/taken";
    ASSERT_EQ(std::system(("mkdir -p '" + taken + "/terrant' && touch '" + taken + "/terrant/writing'").c_str()), 0);
    struct Case {
        const char* name;
        std::string state; // XDG_STATE_HOME; empty: unset
        std::string home;  // HOME; empty: unset
        bool saves;
    };
    std::vector<Case> cases = {
        {"a state folder that can be written", root.path + "/state", root.path, true},
        {"XDG_STATE_HOME below a file", plain + "/state", root.path, false},
        {"XDG_STATE_HOME unset, HOME below a file", std::string(), plain + "/home", false},
        {"neither XDG_STATE_HOME nor HOME", std::string(), std::string(), false},
        {"the record's folder taken by a file", taken, root.path, false},
    };
    // Root writes into any folder.
    if (::geteuid() != 0)
        cases.push_back({"the state folder read-only", readOnly, root.path, false});
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, std::string(), &f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(f.a, kOld);
        ::unlink(f.b.c_str());
        ASSERT_EQ(::link(f.a.c_str(), f.b.c_str()), 0);
        const bool ran = withoutMarksOnFiles(c.state, [&] {
            if (c.state.empty())
                ::unsetenv("XDG_STATE_HOME");
            if (c.home.empty())
                ::unsetenv("HOME");
            else
                ::setenv("HOME", c.home.c_str(), 1);
            filesafety::FileReplacer save;
            const bool saved = save.open(f.a, filesafety::FileReplacer::Options())
                               && save.write(kNew.data(), kNew.size()) && save.commit();
            EXPECT_EQ(saved, c.saves) << "error " << save.error() << ": " << save.problem();
            EXPECT_TRUE(ownership::readAll(f.b) == (c.saves ? kNew : kOld)) << "not the content the save left";
            if (c.saves)
                return;
            EXPECT_NE(save.error(), 0);
            EXPECT_NE(save.problem().find("the record of its write in place could not be written"), std::string::npos)
                << save.problem();
            EXPECT_EQ(hidden(f.w), std::set<std::string>{}) << "copies left beside the file";
        });
        EXPECT_TRUE(ran) << "the run without marks on files failed";
    }
}

// Where files keep no marks, a record of a killed save in place names its
// file by device and inode; a file made after that one was removed may take
// its inode. Where the record's birth time differs from the file's, the
// record is another file's and goes; where it cannot be compared (a file
// system that tells no birth time records none), the file read is told it
// may be cut, and nothing is written over it or beside it.
TEST(MarkedWrites, RecordOfAReusedInodeNeverWritesOverTheFileUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    for (const bool birthTimeKnown : {true, false}) {
        SCOPED_TRACE(birthTimeKnown ? "the record's birth time another file's" : "no birth time in the record");
        TempFolder root;
        ASSERT_FALSE(root.path.empty());
        const std::string state = root.path + "/state", records = state + "/terrant/writing";
        const bool ran = withoutMarksOnFiles(state, [&] {
            LinkedFile f;
            ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
            ASSERT_TRUE(killedInPlace(f.w, "a", kNew));
            const std::string cut = ownership::readAll(f.b);
            ASSERT_NE(cut, kOld);
            const std::set<std::string> copies = hidden(f.w);
            ASSERT_EQ(copies.size(), 3u) << "the .old, the .new and the lock of the repairs";
            const std::set<std::string> written = entries(records);
            ASSERT_EQ(written.size(), 1u) << "no record of the write";
            // The file goes; a copy of its cut content is made elsewhere and
            // takes its inode (the record moved to that file's name).
            ASSERT_EQ(::unlink(f.a.c_str()), 0);
            ASSERT_EQ(::unlink(f.b.c_str()), 0);
            const std::string other = root.path + "/other", y = other + "/y.v";
            ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
            writeFile(y, cut);
            struct stat info;
            ASSERT_EQ(::stat(y.c_str(), &info), 0);
            char name[64];
            std::snprintf(name, sizeof name, "%llx-%llx", (unsigned long long)info.st_dev,
                          (unsigned long long)info.st_ino);
            std::string record = ownership::readAll(records + "/" + *written.begin());
            if (!birthTimeKnown) {
                // "<names>\0<old inode>:<new inode>:<born>:<links>": born 0.
                const std::size_t links = record.rfind(':'), born = record.rfind(':', links - 1);
                ASSERT_TRUE(links != std::string::npos && born != std::string::npos);
                record.replace(born + 1, links - born - 1, "0");
            }
            ASSERT_EQ(::unlink((records + "/" + *written.begin()).c_str()), 0);
            writeFile(records + "/" + name, record);
            ToldRepairs repairs;
            std::string content, problem;
            for (int read = 1; read <= 2; ++read) {
                ASSERT_TRUE(readThrough(y, &content, &problem)) << problem;
                EXPECT_TRUE(content == cut) << "the file read is not what it holds";
            }
            EXPECT_TRUE(ownership::readAll(y) == cut) << "another file's content was written over it";
            EXPECT_EQ(entries(other), std::set<std::string>{"y.v"}) << "copies made beside it";
            EXPECT_EQ(hidden(f.w), copies) << "the copies of that save were moved";
            if (birthTimeKnown) {
                EXPECT_EQ(repairs.told.size(), 0u);
                EXPECT_EQ(entries(records), std::set<std::string>{}) << "another file's record stays";
                return;
            }
            ASSERT_EQ(repairs.told.size(), 1u) << "not told once";
            EXPECT_EQ(repairs.told[0].outcome, Outcome::Unproven);
            EXPECT_EQ(repairs.told[0].target, y);
            EXPECT_EQ(repairs.told[0].writtenAs, f.a);
            EXPECT_EQ(repairs.told[0].copy, oldCopyIn(f.w));
            const std::string text = filesafety::interruptedWriteText(repairs.told[0]);
            EXPECT_NE(text.find(oldCopyIn(f.w)), std::string::npos) << text;
        });
        EXPECT_TRUE(ran) << "the run without marks on files failed";
    }
}

// A writer in place that takes the lock on the file after a reader's look
// found no mark (its marks not yet made): the reader waits for it and reads
// its whole result, never a mix of old and new.
TEST(MarkedWrites, ReaderWaitsForAWriterThatTookTheLockAfterItsLook)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, kOld, &f));
    int held[2], go[2];
    ASSERT_TRUE(::pipe(held) == 0 && ::pipe(go) == 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(held[0]);
        ::close(go[1]);
        const int fd = ::open(f.a.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock = filesafety::byteLock(F_WRLCK, filesafety::kRepairLockByte);
        char byte;
        const std::size_t half = kNew.size() / 2;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0 || ::pwrite(fd, kNew.data(), half, 0) != ssize_t(half)
            || ::write(held[1], "h", 1) != 1 || ::read(go[0], &byte, 1) != 1
            || ::pwrite(fd, kNew.data() + half, kNew.size() - half, off_t(half)) != ssize_t(kNew.size() - half))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(held[1]);
    ::close(go[0]);
    char byte;
    ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the writer did not take the lock";
    std::thread later([&go] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::write(go[1], "g", 1), 1);
    });
    std::string text, problem;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(readThrough(f.b, &text, &problem)) << problem;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250)) << "no wait";
    EXPECT_TRUE(text == kNew) << "the reader read what the writer had not finished";
    later.join();
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(held[0]);
    ::close(go[1]);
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
