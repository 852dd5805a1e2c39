#pragma once
// Writes in place stopped through one name of a file and read through
// another, as each program's read path meets them (a read function given):
// the save spelt every way, the name written through replaced since, and
// a repair stopped at each step of its put-back. For the gtest programs of
// the file-safety routine, the foundation's open routine and Quilda's.

#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace markedwrites {

using stoppedsave::entries;
using stoppedsave::pattern;
using stoppedsave::TempFolder;
using stoppedsave::ToldRepairs;
using stoppedsave::writeFile;
using Outcome = filesafety::InterruptedWrite::Outcome;

const std::string kBefore = ".before-stopped-save";
const std::string kAfter = ".after-stopped-save";
const std::string kSaved = ".stopped-save";

// Over one block of the write (64 KiB): a writer killed after its first
// block leaves a head of the new content over the rest of the old.
const std::string kOld = pattern('a', 150000);
const std::string kNew = pattern('A', 150000);

// A program's read of `path`: true with what it read in `*content`, false
// with why it did not in `*problem`.
using Read = std::function<bool(const std::string& path, std::string* content, std::string* problem)>;

// The folders w and r below `root`, and the file w/a, holding `text`
// (none when empty), linked as r/b.
struct LinkedFile {
    std::string w, r, a, b;
};
inline void makeLinkedFile(const std::string& root, const std::string& text, LinkedFile* f)
{
    *f = {root + "/w", root + "/r", root + "/w/a", root + "/r/b"};
    ASSERT_EQ(::mkdir(f->w.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(f->r.c_str(), 0700), 0);
    if (text.empty())
        return;
    writeFile(f->a, text);
    ASSERT_EQ(::link(f->a.c_str(), f->b.c_str()), 0);
}

// A save of `text` through `spelling`, from the folder `from`, killed once
// its first block is over the file (the file has other links: it is
// written in place). False when it was not killed there.
inline bool killedInPlace(const std::string& from, const std::string& spelling, const std::string& text)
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

// The hidden names (the copies and marks of the routine) in `folder`.
inline std::set<std::string> hidden(const std::string& folder)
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
inline void expectEveryCopyNamed(const std::string& folder, const std::vector<filesafety::InterruptedWrite>& told,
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
inline void markAsBefore(const std::string& file, const std::string& writtenAs, const std::string& oldSpelt)
{
    const std::string value = writtenAs + std::string(1, '\0') + oldSpelt;
    ASSERT_EQ(::setxattr(file.c_str(), "user.terrant.writing", value.data(), value.size(), 0), 0);
}

// A file of two names in two folders (w/a and r/b), saved in place through
// every spelling of its name and the save killed in the middle of its
// write: a read through either name, and through a link to the folder,
// finds the copies and puts the old content back, and no mark is left. So
// is a mark in the spelling earlier versions wrote for a bare name.
inline void everySpellingIsFoundThroughEveryLink(const Read& read)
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
            std::string problem, content;
            ASSERT_TRUE(read(reader, &content, &problem)) << problem;
            EXPECT_TRUE(content == kOld) << "not the content before the stopped save";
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
            ASSERT_TRUE(read(a, &content, &problem) && read(b, &content, &problem)) << problem;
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
inline void fileWhoseNameWrittenThroughHoldsAnotherIsPutBack(const Read& read)
{
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    if (!stoppedsave::marksKeptIn(root.path))
        GTEST_SKIP() << "this file system keeps no extended attributes (the record's case is its own test)";
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, std::string(), &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    struct Shape {
        const char* name;
        std::string command; // run in w
    };
    const std::vector<Shape> shapes = {
        {"sed -i", "sed -i -e 's/^aaaa/aaaa/' a"},
        {"a link over it", "echo theirs > theirs && ln -sf theirs a"},
        {"renamed away, another file in its place", "mv a a.orig && echo theirs > a"},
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
            std::string problem, content;
            if (writtenNameFirst) {
                ASSERT_TRUE(read(a, &content, &problem)) << problem;
                EXPECT_TRUE(content == theirs) << "what another wrote at the name is not read";
                EXPECT_EQ(ownership::readAll(a), theirs) << "what another wrote at the name stays";
                ASSERT_FALSE(repairs.told.empty()) << "nothing told of the copies beside the name";
                EXPECT_EQ(hidden(w), std::set<std::string>{}) << "the copies stay hidden";
            }
            ASSERT_TRUE(read(b, &content, &problem)) << problem;
            EXPECT_TRUE(content == kOld) << "the file that save cut is read cut";
            EXPECT_EQ(ownership::readAll(b), kOld);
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
            ASSERT_TRUE(read(b, &content, &problem)) << problem;
            EXPECT_EQ(repairs.told.size(), told);
        }
    }
}

// A repair killed at each step of its put-back (the preload library's
// kills: every write, sync, cut, link, rename, removal and mark), then a
// read: the file holds its content before the stopped save, never a state
// of the repair's own; the copy of the cut file is whole under its name;
// every copy that stands is named, and no mark stays. The new content
// shorter and longer than the old, each over more than one block.
inline void repairStoppedAtEveryStepOfItsPutBack(const Read& read, bool bothSizes)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    std::vector<std::pair<int, int>> sizes = {{150000, 210000}, {210000, 90000}};
    if (!bothSizes)
        sizes.resize(1);
    TempFolder root;
    ASSERT_FALSE(root.path.empty());
    LinkedFile f;
    ASSERT_NO_FATAL_FAILURE(makeLinkedFile(root.path, std::string(), &f));
    const std::string &w = f.w, &r = f.r, &a = f.a, &b = f.b;
    for (const auto& size : sizes) {
        const std::string old = pattern('a', std::size_t(size.first));
        const std::string fresh = pattern('A', std::size_t(size.second));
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
                std::string problem, content;
                const bool whole = read(b, &content, &problem);
                ::unsetenv("PRELOAD_KILL_AT_STEP");
                ::_exit(whole && content == old ? 0 : 1);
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
            std::string problem, content;
            ASSERT_TRUE(read(b, &content, &problem)) << problem;
            EXPECT_TRUE(content == old) << "not the content before the stopped save";
            ASSERT_TRUE(read(a, &content, &problem)) << problem;
            EXPECT_TRUE(content == old);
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

} // namespace markedwrites
