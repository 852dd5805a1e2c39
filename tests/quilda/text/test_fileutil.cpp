// File utilities.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "text/fileUtil.h"

#include "MarkedWritesSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

TEST(FileUtil, PathQueries)
{
    const std::string dir = TERRANT_BINARY_DIR;
    const std::string file = std::string(TEST_DATA_DIR) + "/test_fileutil.cpp";
    const std::string missing = dir + "/no/such/entry";
    struct Row { std::string path; int exists, directory, regular; };
    const Row rows[] = {{missing, 0, 0, 0}, {dir, 1, 1, 0}, {file, 1, 0, 1}, {"/dev/null", 1, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(fileExists(r.path.c_str()), r.exists) << r.path;
        EXPECT_EQ(fileIsDirectory(r.path.c_str()), r.directory) << r.path;
        EXPECT_EQ(fileIsRegular(r.path.c_str()), r.regular) << r.path;
    }
    EXPECT_EQ(fileExists(nullptr), 0);
}

TEST(FileUtil, SizeRewindsTheStream)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string text(1000, 'x');
    std::fwrite(text.data(), 1, text.size(), f);
    std::fseek(f, 400, SEEK_SET);
    char buf[100];
    ASSERT_EQ(std::fread(buf, 1, sizeof buf, f), sizeof buf); // halfway through
    EXPECT_EQ(fileSize(f), 1000u);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);

    testing::internal::CaptureStdout();
    EXPECT_EQ(fileSize(nullptr), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Cannot calculate size of empty file\n");
}

TEST(FileUtil, SizeBeyondFourGiB)
{
    // A sparse file: no disk space is used for the hole.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const off_t big = (off_t(1) << 32) + 5;
    if (::ftruncate(fileno(f), big) != 0) {
        std::fclose(f);
        GTEST_SKIP() << "the temporary folder does not take a file of 4 GiB";
    }
    EXPECT_EQ(fileSize(f), static_cast<std::uint64_t>(big));
    std::fclose(f);
}

namespace {

// Quilda's one read of a file it reads (the netlist, a script).
bool readThroughQuilda(const std::string& path, std::string* content, std::string* problem)
{
    bool refused = false;
    FILE* file = openWholeFile("zkm_read", path.c_str(), &refused);
    if (!file) {
        *problem = refused ? std::string("refused (told above)") : std::string(std::strerror(errno));
        return false;
    }
    content->clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        content->append(chunk, got);
    std::fclose(file);
    return true;
}

} // namespace

// A save in place through another name of the file Quilda reads, stopped
// in the middle of its write: spelt every way; the name written through
// replaced since; the repair itself stopped at each step of its put-back.
TEST(FileUtil, StoppedSaveOfEverySpellingReadThroughEveryLink)
{
    markedwrites::everySpellingIsFoundThroughEveryLink(readThroughQuilda);
}

TEST(FileUtil, StoppedSaveThroughANameThatHoldsAnotherSince)
{
    markedwrites::fileWhoseNameWrittenThroughHoldsAnotherIsPutBack(readThroughQuilda);
}

TEST(FileUtil, RepairStoppedAtEveryStepOfItsPutBackUnderPreload)
{
    markedwrites::repairStoppedAtEveryStepOfItsPutBack(readThroughQuilda, false);
}

