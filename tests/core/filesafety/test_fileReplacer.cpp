// The replacement of a file where a rename cannot keep its owner: the file
// is written in place, its old content kept in a copy beside it until the
// new one is written and synced, and put back when that fails (the syncs
// fail through the preload library, tests/support/NoLocksPreload.c).
#include "filesafety/FileReplacer.h"

#include "NoLocksSupport.h"
#include "OwnershipSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            names.insert(entry->d_name);
        ::closedir(dir);
    }
    names.erase(".");
    names.erase("..");
    return names;
}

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
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make another user's file that this test's user may write";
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
                std::string report = std::string(saved ? "saved" : "failed") + " " + std::to_string(error) + " ["
                                     + (kept.empty() ? std::string() : ownership::readAll(kept)) + "] "
                                     + ownership::readAll(target);
                if (!kept.empty())
                    ::unlink(kept.c_str());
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
    // The copy's sync passes, the target's fails, the old content's sync
    // after it is put back passes: the old content, no copy left.
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", "1"},
                          {"PRELOAD_FILE_SYNC_FAILS", "1"}}),
              "failed 5 [] old\n");
    // Putting it back fails too: the copy stays and is named.
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}, {"PRELOAD_FILE_SYNC_SKIP", "1"}}), "failed 5 [old\n] old\n");
    // The copy cannot be synced: the target is not touched.
    EXPECT_EQ(saveAsUser({{"PRELOAD_FILE_SYNC_ERRNO", "5"}}), "failed 5 [] old\n");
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

} // namespace
