// Reads and saves list a folder for a stopped save's copies only when its
// entries may have changed since the last look: files changed in place, a
// save's own rename and copies made by the thousand list it no more, while
// copies that came since are still found.
#include "filesafety/FileReplacer.h"
#include "filesafety/FolderLook.h"
#include "filesafety/InterruptedWrite.h"
#include "filesafety/OwnFiles.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"
#include "StoppedSaveSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using stoppedsave::TempFolder;
using stoppedsave::ToldRepairs;

// `count` files f<i>.v in `folder`; their paths.
std::vector<std::string> fill(const std::string& folder, int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder + "/f" + std::to_string(i) + ".v");
        stoppedsave::writeAll(paths.back(), "module m" + std::to_string(i) + "; endmodule\n", "wb");
    }
    return paths;
}

// A change in place that keeps content and times (its change time moves),
// as touch -r, chmod or a formatter that finds nothing to do.
bool changeInPlace(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool resolve(const std::string& path)
{
    std::string problem;
    return filesafety::resolveInterruptedWrites(path, &problem);
}

bool save(const std::string& path, const std::string& text, bool sync)
{
    filesafety::FileReplacer file;
    filesafety::FileReplacer::Options options;
    options.sync = sync;
    return file.open(path, options) && file.write(text.data(), text.size()) && file.commit();
}

// A killed save's copies beside `path` and its file cut: the next read puts
// the old content back.
void expectPutBack(const std::string& path, const std::string& what)
{
    const std::string old = ownership::readAll(path);
    ASSERT_TRUE(stoppedsave::leave(path, std::string(200, 'N'))) << what;
    ASSERT_NE(ownership::readAll(path), old) << what;
    ToldRepairs repairs;
    EXPECT_TRUE(resolve(path)) << what;
    ASSERT_EQ(repairs.told.size(), 1u) << what << ": the copies were not found";
    EXPECT_EQ(repairs.told[0].outcome, filesafety::InterruptedWrite::Outcome::PutBack) << what;
    EXPECT_EQ(ownership::readAll(path), old) << what;
}

// A tick of a coarse file-system clock (a kernel's, at most 10 ms) has passed.
void nextTick()
{
    ::usleep(20000);
}

TEST(FolderLook, ReadsListAFolderOnlyWhenItsEntriesMayHaveChanged)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::string> files = fill(folder.path, 200);
    for (const std::string& file : files)
        ASSERT_TRUE(changeInPlace(file));
    // 2,000 reads, files changed in place among them, and a write in place.
    const std::size_t before = filesafety::markListings();
    for (int read = 0; read < 2000; ++read) {
        if (read % 50 == 0)
            ASSERT_TRUE(changeInPlace(files[std::size_t(read * 7 % 200)]));
        if (read % 500 == 0)
            ASSERT_TRUE(stoppedsave::writeAll(files[3], "module m3; endmodule\n", "r+b"));
        ASSERT_TRUE(resolve(files[std::size_t(read % 200)]));
    }
    EXPECT_LE(filesafety::markListings() - before, 24u);

    // Copies that came since are found: beside a file changed in place, and
    // beside one this process saved.
    expectPutBack(files[7], "a file changed in place");
    ASSERT_TRUE(save(files[8], "module m8; endmodule // saved\n", true));
    ASSERT_TRUE(resolve(files[8]));
    nextTick();
    expectPutBack(files[8], "a file this process saved");
}

// A save's own changes of the folder (its temporary, its rename) and copies
// made by the thousand list no folder again, for reads nor for sweeps.
TEST(FolderLook, OwnSavesListNoFolderAgain)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::string> files = fill(folder.path, 50);
    for (const std::string& file : files)
        ASSERT_TRUE(changeInPlace(file));
    // A file changed within the tick of a look is trusted only while the
    // stamp stays: past the tick, the saves alone are at stake.
    nextTick();
    for (const std::string& file : files)
        ASSERT_TRUE(resolve(file));
    // Three saves of `saved` (the last writes "// 2"), each followed by a
    // read of every file: how often they listed the folder.
    const auto listingsOfSaves = [&files](const std::string& saved, bool sync) {
        const std::size_t before = filesafety::markListings();
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(save(saved, "module m; endmodule // " + std::to_string(round) + "\n", sync));
            for (const std::string& file : files)
                EXPECT_TRUE(resolve(file));
        }
        return filesafety::markListings() - before;
    };
    EXPECT_EQ(listingsOfSaves(files[0], true), 0u) << "a save made the next reads list the folder";
    // A file of two links is saved in place, its copies beside it meanwhile.
    ASSERT_EQ(::link(files[1].c_str(), (folder.path + "/link").c_str()), 0);
    nextTick();
    for (const std::string& file : files)
        ASSERT_TRUE(resolve(file));
    EXPECT_EQ(listingsOfSaves(files[1], false), 0u) << "a save in place made the next reads list the folder";
    EXPECT_EQ(ownership::readAll(folder.path + "/link"), "module m; endmodule // 2\n");

    // Copies made by the thousand into a folder (unsynced, each a new
    // file): a sweep is due once, then only after another's change.
    const std::string copies = folder.path + "/copies";
    ASSERT_EQ(::mkdir(copies.c_str(), 0700), 0);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(filesafety::sweepDue(copies), i == 0) << "copy " << i;
        ASSERT_TRUE(save(copies + "/c" + std::to_string(i) + ".v", "c\n", false));
    }
    ASSERT_TRUE(stoppedsave::writeAll(copies + "/another", "x\n", "wb"));
    EXPECT_TRUE(filesafety::sweepDue(copies)) << "another's new file";
}

// The folder at a path replaced by another (moved in whole, its files as
// they were): its copies are found, though its files are older than the
// last look at the path.
TEST(FolderLook, AFolderMovedInIsListed)
{
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string here = folder.path + "/project";
    const std::string there = folder.path + "/elsewhere";
    ASSERT_EQ(::mkdir(there.c_str(), 0700), 0);
    const std::string cut = fill(there, 1)[0];
    const std::string old = ownership::readAll(cut);
    ASSERT_TRUE(stoppedsave::leave(cut, std::string(200, 'N')));
    nextTick();
    ASSERT_EQ(::mkdir(here.c_str(), 0700), 0);
    const std::string file = fill(here, 1)[0];
    ASSERT_TRUE(changeInPlace(file));
    ASSERT_TRUE(resolve(file));
    ASSERT_TRUE(resolve(file));
    ASSERT_EQ(::rename(here.c_str(), (folder.path + "/moved").c_str()), 0);
    ASSERT_EQ(::rename(there.c_str(), here.c_str()), 0);
    ToldRepairs repairs;
    EXPECT_TRUE(resolve(file));
    ASSERT_EQ(repairs.told.size(), 1u);
    EXPECT_EQ(ownership::readAll(file), old);
}

// Reads take the file system's time without writing in a folder this
// process only reads (an unnamed file there would be a write in a folder a
// received project names outside itself); in one it saves into they may.
// The preload library logs every unnamed file made.
TEST(FolderLook, ReadsMakeNoFileInAFolderOnlyReadUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    TempFolder read, written, logs;
    ASSERT_FALSE(read.path.empty() || written.path.empty() || logs.path.empty());
    const std::vector<std::string> files = fill(read.path, 20);
    ASSERT_TRUE(save(written.path + "/saved.v", "module saved; endmodule\n", true));
    const std::vector<std::string> saved = fill(written.path, 20);
    const std::string log = logs.path + "/log";
    ::setenv("PRELOAD_SYNC_LOG", log.c_str(), 1);
    ::setenv("PRELOAD_LOG_WRITES", "1", 1);
    for (int round = 0; round < 3; ++round) {
        nextTick();
        for (const std::vector<std::string>* folder : {&files, &saved})
            for (const std::string& file : *folder) {
                ASSERT_TRUE(changeInPlace(file));
                struct stat info;
                std::string problem;
                ASSERT_EQ(::stat(file.c_str(), &info), 0);
                EXPECT_TRUE(filesafety::resolveInterruptedWrites(file, info, &problem)) << problem;
            }
    }
    ::unsetenv("PRELOAD_SYNC_LOG");
    ::unsetenv("PRELOAD_LOG_WRITES");
    struct stat folder;
    ASSERT_EQ(::stat(read.path.c_str(), &folder), 0);
    const std::string inRead = "tmpfile " + std::to_string((unsigned long long)folder.st_dev) + ":"
                               + std::to_string((unsigned long long)folder.st_ino);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        EXPECT_NE(line, inRead) << "an unnamed file was made in the folder only read";
}

// Where the file-system clock ticks coarsely, a change within the tick of
// a look leaves the folder's stamp as it was: a look is trusted for a file
// written since only once a time taken before it had passed the stamp.
TEST(FolderLook, ALookWithinTheStampsTickIsTrustedOnlyForFilesOlderThanIt)
{
    const filesafety::FolderStamp stamp{1, 2, 1000};
    filesafety::FolderStamp moved = stamp;
    moved.changed = 1001;
    filesafety::FolderStamp other = stamp;
    other.inode = 3;
    struct Case {
        const char* name;
        long long since;       // the look's time
        filesafety::FolderStamp now;
        long long fileChanged;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"in the stamp's tick, a file older than the look", 1000, stamp, 999, true},
        {"in the stamp's tick, a file written in that tick", 1000, stamp, 1000, false},
        {"in the stamp's tick, a file written after it", 1000, stamp, 5000, false},
        {"past the stamp's tick, a file written after it", 1500, stamp, 5000, true},
        {"past the stamp's tick, the stamp moved", 1500, moved, 10, false},
        {"past the stamp's tick, another folder at the path", 1500, other, 10, false},
    };
    for (const Case& c : cases) {
        const filesafety::FolderLook look{stamp, c.since};
        EXPECT_EQ(look.holdsFor(c.now, c.fileChanged), c.holds) << c.name;
    }
}

} // namespace
