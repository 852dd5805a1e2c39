// The replacement of a file where a rename cannot keep its owner: the file
// is written in place, its old content kept in a copy beside it until the
// new one is written and synced, and put back when that fails (the syncs
// fail through the preload library, tests/support/NoLocksPreload.c).
#include "filesafety/FileReplacer.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/LockFile.h"
#include "filesafety/OwnFiles.h"
#include "filesafety/ProcessOwner.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "RootSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sys/wait.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using stoppedsave::entries;
using stoppedsave::pattern;
using stoppedsave::TempFolder;
using stoppedsave::writeFile;
using stoppedsave::ToldRepairs;

// Saves `text` over `path`; the errno of a failure in `*error`, the copy
// kept in `*kept`.
bool save(const std::string& path, const std::string& text, int* error, std::string* kept)
{
    filesafety::FileReplacer file;
    const bool saved = file.open(path, filesafety::FileReplacer::Options()) && file.write(text.data(), text.size())
                       && file.commit();
    *error = file.error();
    *kept = file.keptCopy();
    return saved;
}

TEST(FileReplacer, InPlaceWriteKeepsTheOldContentUntilTheNewIsWholeUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the syncs fail through the preload library, which is not loaded";
    TERRANT_RUN_AS_ROOT(); // only root makes another user's file that this test's user may write
    char name[] = "/tmp/inplace-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    const std::string folder = name;
    const std::string target = folder + "/theirs.txt";
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_TRUE(ownership::makeFile(target, ownership::kOther, ownership::kShared, 0666));
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    // A save as a user who is not root, in a child of its own (the faults
    // count this process's syncs): what it reported and left, as text.
    const auto saveAsUser = [&](const std::vector<std::pair<const char*, const char*>>& faults) {
        int results[2];
        if (::pipe(results) != 0)
            return std::string("no pipe");
        bool childOk = false;
        const bool ran = ownership::asUser(
            [&] {
                for (const auto& fault : faults)
                    ::setenv(fault.first, fault.second, 1);
                int error = 0;
                std::string kept;
                const bool saved = save(target, "new text\n", &error, &kept);
                // Beside the old content's copy, the new content's.
                const std::string keptNew = kept.empty() ? kept : kept.substr(0, kept.size() - 4) + ".new";
                std::string report = std::string(saved ? "saved" : "failed") + " " + std::to_string(error) + " ["
                                     + (kept.empty() ? std::string() : ownership::readAll(kept) + "|"
                                                                           + ownership::readAll(keptNew))
                                     + "] " + ownership::readAll(target);
                if (!kept.empty()) {
                    ::unlink(kept.c_str());
                    ::unlink(keptNew.c_str());
                }
                return ::write(results[1], report.data(), report.size()) == ssize_t(report.size());
            },
            &childOk);
        ::close(results[1]);
        char buffer[4096];
        const ssize_t got = ran ? ::read(results[0], buffer, sizeof buffer) : 0;
        ::close(results[0]);
        if (!ran)
            return std::string("the child could not become a user who is not root");
        return std::string(buffer, got > 0 ? std::size_t(got) : 0) + (childOk ? "" : " (the child failed)");
    };
    // The syncs: the new content's, the old content's copy, the target
    // with its mark, the target, the target with the old content put back.
    // The target's fails, the old content's after it is put back passes: no
    // copy left.
    // The mark's sync where the file system keeps extended attributes.
    const int marks = stoppedsave::marksKeptIn(folder) ? 1 : 0;
    const std::string written = std::to_string(2 + marks);
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", written.c_str()},
                          {"PRELOAD_FILE_SYNC_FAILS", "1"}}),
              "failed 5 [] old\n");
    // Putting it back fails too: both copies stay and the old one is named.
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", written.c_str()}}),
              "failed 5 [old\n|new text\n] old\n");
    // The new content, the copy or the mark cannot be synced: the target is
    // not touched.
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}}), "failed 5 [] old\n");
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", "1"}}), "failed 5 [] old\n");
    if (marks != 0)
        EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", "2"}}), "failed 5 [] old\n");
    EXPECT_EQ(saveAsUser({}), "saved 0 [] new text\n");
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_uid, ownership::kOther);
    EXPECT_EQ(after.st_gid, ownership::kShared);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(entries(folder), std::set<std::string>{"theirs.txt"});
    std::system(("rm -rf '" + folder + "'").c_str());
}


// A file with a second link is written in place; a save killed at each of
// its steps leaves it whole for the next reader (old or new, told when it
// was put right), and the next save replaces it in every link and leaves
// nothing beside it.
TEST(FileReplacer, InPlaceSaveKilledAtEachStepUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the kills come from the preload library, which is not loaded";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/file.txt";
    const std::string link = folder.path + "/link.txt";
    // The new content longer and shorter than the old, each over more than
    // one chunk of the copy.
    for (const auto& sizes : {std::make_pair(150000, 210000), std::make_pair(210000, 90000)}) {
        const std::string old = pattern('a', std::size_t(sizes.first));
        const std::string fresh = pattern('A', std::size_t(sizes.second));
        writeFile(target, old);
        ::unlink(link.c_str());
        ASSERT_EQ(::link(target.c_str(), link.c_str()), 0);
        bool sawCut = false;
        int step = 1;
        for (;; ++step) {
            ASSERT_LT(step, 200) << "the save never ended";
            const pid_t child = ::fork();
            if (child == 0) {
                ::setenv("PRELOAD_KILL_AT_STEP", std::to_string(step).c_str(), 1);
                int error = 0;
                std::string kept;
                ::_exit(save(target, fresh, &error, &kept) ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                EXPECT_EQ(WEXITSTATUS(status), 0) << "step " << step;
                break;
            }
            const std::string left = ownership::readAll(target);
            const bool cut = left != old && left != fresh;
            sawCut = sawCut || cut;
            ToldRepairs repairs;
            std::string problem;
            EXPECT_TRUE(filesafety::resolveInterruptedWrites(target, &problem)) << "step " << step << ": " << problem;
            const std::string now = ownership::readAll(target);
            EXPECT_TRUE(now == old || now == fresh) << "step " << step << ": not whole";
            EXPECT_EQ(ownership::readAll(link), now) << "step " << step;
            if (cut) {
                ASSERT_EQ(repairs.told.size(), 1u) << "step " << step;
                EXPECT_EQ(repairs.told[0].outcome, filesafety::InterruptedWrite::Outcome::PutBack);
                EXPECT_EQ(repairs.told[0].target, target);
                EXPECT_EQ(now, old) << "step " << step;
                // What the file held is kept.
                EXPECT_EQ(repairs.told[0].found, target + ".after-stopped-save");
                EXPECT_EQ(ownership::readAll(repairs.told[0].found), left) << "step " << step;
                ::unlink(repairs.told[0].found.c_str());
            }
            for (const filesafety::InterruptedWrite& told : repairs.told)
                EXPECT_EQ(now, told.outcome == filesafety::InterruptedWrite::Outcome::KeptNew ? fresh : old)
                    << "step " << step;
            // A repair leaves no copy behind (one stopped before its first
            // write leaves the file whole: its copies go with the next save).
            for (const std::string& name : entries(folder.path))
                EXPECT_TRUE(repairs.told.empty()
                            || name.size() < 4
                            || (name.compare(name.size() - 4, 4, ".old") != 0
                                && name.compare(name.size() - 4, 4, ".new") != 0))
                    << "step " << step << ": " << name << " stays";
            // The next save: every link, nothing left beside.
            int error = 0;
            std::string kept;
            EXPECT_TRUE(save(target, "next\n", &error, &kept)) << "step " << step << ": " << error;
            EXPECT_EQ(ownership::readAll(link), "next\n");
            EXPECT_EQ(entries(folder.path), (std::set<std::string>{"file.txt", "link.txt"})) << "step " << step;
            EXPECT_TRUE(save(target, old, &error, &kept));
        }
        EXPECT_TRUE(sawCut) << "no step left the file cut";
        EXPECT_GT(step, 8) << "too few steps to reach the overwrite";
        struct stat one, two;
        ASSERT_EQ(::stat(target.c_str(), &one), 0);
        ASSERT_EQ(::stat(link.c_str(), &two), 0);
        EXPECT_EQ(one.st_ino, two.st_ino);
        EXPECT_EQ(one.st_nlink, 2u);
        EXPECT_EQ(ownership::readAll(link), fresh);
    }
}

// Copies of a write in place judged by their writer and by what the file
// holds: a live writer's stay; a gone writer's are resolved.
TEST(FileReplacer, CopiesBesideAFileJudged)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string target = folder.path + "/f.txt";
    using Outcome = filesafety::InterruptedWrite::Outcome;
    struct Case {
        const char* name;
        bool gone;         // the copies' writer has ended
        bool withNew;      // the new content's copy is there
        std::string file;  // what the file holds
        bool resolved;     // the file may be read
        std::string after; // what it holds then
        int told;          // -1: nothing told, else the outcome
        bool marksStay;    // hidden copies (or the lock) stay beside it
    };
    const std::string old = "old line one\nold line two\n";
    const std::string fresh = "NEW\n";
    const std::string cut = fresh + old.substr(fresh.size());
    const std::vector<Case> cases = {
        {"live writer, cut file", false, true, cut, true, cut, -1, true},
        {"gone writer, cut file", true, true, cut, true, old, int(Outcome::PutBack), false},
        {"gone writer, new content whole", true, true, fresh, true, fresh, int(Outcome::KeptNew), false},
        {"gone writer, nothing written yet", true, true, old, true, old, -1, false},
        {"gone writer, changed by another since", true, true, "other\n", true, "other\n",
         int(Outcome::ChangedSince), false},
        {"gone writer, no new content, file as before", true, false, old, true, old, -1, false},
        {"gone writer, no new content, file differs", true, false, cut, false, cut, -1, true},
    };
    for (const Case& c : cases) {
        std::system(("rm -f '" + folder.path + "'/.f.txt.* '" + folder.path + "'/f.txt.*").c_str());
        // The copies and the lock the writer holds while it writes, named
        // by their writer: this process or a child gone; then the file as
        // the write left it.
        std::unique_ptr<filesafety::LockFile> held;
        const auto leave = [&] {
            // A live writer that holds no lock is not writing the file now
            // (one that does is waited for).
            held.reset(new filesafety::LockFile(filesafety::repairLockPath(target)));
            if (c.gone)
                held->acquire(0);
            std::string newName;
            const auto make = [&](const std::string& name) {
                std::ofstream(name, std::ios::binary) << fresh;
                return true;
            };
            filesafety::claimOwnName(folder.path, "f.txt", ".new", make, &newName);
            const std::string oldName = newName.substr(0, newName.size() - 4) + ".old";
            writeFile(oldName, old);
            if (!c.withNew)
                ::unlink(newName.c_str());
        };
        if (c.gone) {
            const pid_t child = ::fork();
            if (child == 0) {
                leave();
                ::_exit(0); // the lock stays behind
            }
            ::waitpid(child, nullptr, 0);
        } else {
            leave();
        }
        writeFile(target, c.file);
        ToldRepairs repairs;
        std::string problem;
        EXPECT_EQ(filesafety::resolveInterruptedWrites(target, &problem), c.resolved) << c.name;
        if (!c.resolved) {
            EXPECT_NE(problem.find(".old"), std::string::npos) << c.name << ": the copy is not named: " << problem;
        }
        EXPECT_EQ(ownership::readAll(target), c.after) << c.name;
        if (c.told < 0) {
            EXPECT_TRUE(repairs.told.empty()) << c.name;
        } else {
            ASSERT_EQ(repairs.told.size(), 1u) << c.name;
            EXPECT_EQ(int(repairs.told[0].outcome), c.told) << c.name;
            EXPECT_NE(filesafety::interruptedWriteText(repairs.told[0]).find(target), std::string::npos) << c.name;
        }
        bool hidden = false;
        for (const std::string& name : entries(folder.path))
            hidden = hidden || name[0] == '.';
        EXPECT_EQ(hidden, c.marksStay) << c.name;
        // Told once: a second look changes and tells nothing.
        const std::size_t toldBefore = repairs.told.size();
        EXPECT_EQ(filesafety::resolveInterruptedWrites(target, &problem), c.resolved) << c.name;
        EXPECT_EQ(repairs.told.size(), toldBefore) << c.name;
        EXPECT_EQ(ownership::readAll(target), c.after) << c.name;
        held.reset();
    }
    std::system(("rm -f '" + folder.path + "'/.f.txt.*").c_str());
}

} // namespace
