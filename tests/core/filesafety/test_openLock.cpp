// The mark of a file open in a program: another process sees it while it is
// held, and not once it is let go or the holder ended; holders in this
// process do not count for a look from it; a file replaced since carries no
// mark; a FIFO or a folder takes none; where locks are refused nobody can
// tell.
#include "filesafety/OpenLock.h"
#include "HeldOpenSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using filesafety::OpenElsewhere;
using filesafety::OpenLock;

class Marks : public ::testing::Test
{
public:
    void SetUp() override
    {
        char name[] = "/tmp/openlock-XXXXXX";
        base = ::mkdtemp(name) ? name : "";
        ASSERT_FALSE(base.empty());
        file = base + "/p.zkprj";
        write(file);
    }
    void TearDown() override { std::system(("rm -rf '" + base + "'").c_str()); }

    static void write(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, "project_name=p\n", 15), 15);
        ::close(fd);
    }
    static int openRead(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

    // What a look from this process says of `path`.
    static OpenElsewhere look(const std::string& path)
    {
        const int fd = openRead(path);
        const OpenElsewhere state = filesafety::openElsewhere(fd);
        if (fd >= 0)
            ::close(fd);
        return state;
    }

    std::string base, file;
};

TEST_F(Marks, AnotherProcessSeesTheMarkWhileItIsHeld)
{
    EXPECT_EQ(look(file), OpenElsewhere::No);
    HeldOpen other("hold", file);
    ASSERT_TRUE(other.ready()) << other.first;
    EXPECT_EQ(look(file), OpenElsewhere::Yes);
    // This process holding it too hides nothing of the other's.
    OpenLock mine;
    const int fd = openRead(file);
    ASSERT_TRUE(mine.hold(fd));
    ::close(fd);
    EXPECT_EQ(look(file), OpenElsewhere::Yes);
    other.release();
    EXPECT_EQ(look(file), OpenElsewhere::No);
}

TEST_F(Marks, HoldersOfThisProcessDoNotCount)
{
    OpenLock first, second;
    for (OpenLock* lock : {&first, &second}) {
        const int fd = openRead(file);
        ASSERT_TRUE(lock->hold(fd));
        ::close(fd);
        EXPECT_TRUE(lock->held());
    }
    EXPECT_EQ(look(file), OpenElsewhere::No);
    // Seen from another process while either holds it.
    EXPECT_EQ(lookFromOutside(file), "yes");
    first.release();
    EXPECT_EQ(lookFromOutside(file), "yes");
    second.release();
    EXPECT_EQ(lookFromOutside(file), "no");
}

TEST_F(Marks, AFileReplacedSinceCarriesNoMark)
{
    HeldOpen other("hold", file);
    ASSERT_TRUE(other.ready()) << other.first;
    // A save of the other program's project replaces the file: the new one
    // is not marked until its holder takes it again.
    write(file + ".new");
    ASSERT_EQ(::rename((file + ".new").c_str(), file.c_str()), 0);
    EXPECT_EQ(look(file), OpenElsewhere::No);
    OpenLock lock;
    int fd = openRead(file);
    ASSERT_TRUE(lock.hold(fd));
    ::close(fd);
    // Taken again on the same file, it stays; on another, it moves.
    fd = openRead(file);
    ASSERT_TRUE(lock.hold(fd));
    ::close(fd);
    const std::string second = base + "/q.zkprj";
    write(second);
    fd = openRead(second);
    ASSERT_TRUE(lock.hold(fd));
    ::close(fd);
    other.release();
    EXPECT_EQ(lookFromOutside(file), "no");
    EXPECT_EQ(lookFromOutside(second), "yes");
}

TEST_F(Marks, OnlyARegularFileTakesAMark)
{
    const std::string fifo = base + "/fifo.zkprj";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, base}) {
        OpenLock lock;
        const int fd = openRead(path);
        ASSERT_GE(fd, 0) << path;
        EXPECT_FALSE(lock.hold(fd)) << path;
        EXPECT_FALSE(lock.held()) << path;
        EXPECT_EQ(filesafety::openElsewhere(fd), OpenElsewhere::Unknown) << path;
        ::close(fd);
    }
    EXPECT_EQ(filesafety::openElsewhere(-1), OpenElsewhere::Unknown);
}

// Run under the preload library (locks refused, as on NFS without a lock
// service): the mark cannot be held, and a look cannot tell.
TEST_F(Marks, LocksRefusedTellNothingUnderPreload)
{
    OpenLock lock;
    const int fd = openRead(file);
    EXPECT_FALSE(lock.hold(fd));
    EXPECT_EQ(filesafety::openElsewhere(fd), OpenElsewhere::Unknown);
    ::close(fd);
    HeldOpen other("hold", file);
    EXPECT_EQ(other.first, "refused");
}

} // namespace
