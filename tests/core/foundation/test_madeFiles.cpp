// The record of what the program made in a project folder: what a tool's
// run made is noted (new entries with what they hold, replaced entries, the
// program's own written again), never a file that was there before; names
// of any bytes survive the record; a record naming a way out of its folder
// or that is no file is read as holding nothing.
#include "foundation/MadeFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Record : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    QString folder() const { return tmp.path(); }
    std::string bytes(const QString& name) const { return QFile::encodeName(tmp.filePath(name)).toStdString(); }

    void write(const std::string& relative, const char* text = "x")
    {
        const std::string full = QFile::encodeName(tmp.path()).toStdString() + '/' + relative;
        const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << full;
        ASSERT_GT(::write(fd, text, std::strlen(text)), 0);
        ::close(fd);
    }
    static std::set<std::string> paths(const MadeFiles::Entries& entries)
    {
        std::set<std::string> out;
        for (const auto& entry : entries)
            out.insert(entry.first);
        return out;
    }
};

TEST_F(Record, ARunNotesWhatItMadeAndNothingThatWasThere)
{
    write("mine.txt", "the user's");
    write("replaced.txt", "the user's");
    write("earlier-output.txt", "out");
    MadeFiles made(folder(), ".p.zkprj.made");
    made.note(tmp.filePath("earlier-output.txt"));
    const MadeFiles::Look before = MadeFiles::look(folder());
    const MadeFiles::Look netlist = MadeFiles::look(folder(), "top.v");

    // The tool: new files and a folder, a file replaced, the user's file and
    // its own earlier output written in place.
    write("new.txt");
    ASSERT_EQ(::mkdir(bytes("reports").c_str(), 0755), 0);
    write("reports/r.txt");
    ASSERT_EQ(::unlink(bytes("replaced.txt").c_str()), 0);
    write("replaced.txt", "the tool's");
    write("mine.txt", "the user's, written by the tool");
    write("earlier-output.txt", "out, again");
    write("top.v", "netlist");
    made.noteMadeSince(before);
    std::set<std::string> noted = paths(made.entriesBelow());
    // A file replaced may get the inode number of the one it replaced: its
    // birth time tells them apart where the file system keeps one.
    filesafety::EntryIdentity replaced;
    ASSERT_TRUE(filesafety::identityAt(bytes("replaced.txt"), &replaced));
    if (replaced.born == 0)
        noted.insert("replaced.txt");
    EXPECT_EQ(noted, (std::set<std::string>{"earlier-output.txt", "new.txt", "replaced.txt", "reports",
                                            "reports/r.txt", "top.v"}));
    // Its identity as it is now: an output written again counts as made.
    filesafety::EntryIdentity now;
    ASSERT_TRUE(filesafety::identityAt(bytes("earlier-output.txt"), &now));
    EXPECT_TRUE(filesafety::sameEntry(made.entriesBelow().at("earlier-output.txt"), now));

    // A look at one name notes only that name.
    MadeFiles only(folder(), ".q.made");
    write("other.txt");
    only.noteMadeSince(netlist);
    EXPECT_EQ(paths(only.entriesBelow()), std::set<std::string>{"top.v"});

    // Kept below a folder, relative to it; forgotten below it.
    EXPECT_EQ(paths(made.entriesBelow(tmp.filePath("reports"))), std::set<std::string>{"r.txt"});
    made.forgetBelow(tmp.filePath("reports"));
    EXPECT_EQ(paths(made.entriesBelow(tmp.filePath("reports"))), std::set<std::string>());
    EXPECT_TRUE(made.entriesBelow().count("reports"));
    made.forget(tmp.filePath("reports"));
    EXPECT_FALSE(made.entriesBelow().count("reports"));
}

TEST_F(Record, NamesOfAnyBytesSurviveTheRecord)
{
    const std::vector<std::string> odd{"a\nb.v", "\xff\xfe.v", "100% done", "sp ace", "-rf", "t\tab"};
    const MadeFiles::Look before = MadeFiles::look(folder());
    for (const std::string& name : odd)
        write(name);
    MadeFiles made = MadeFiles::ofProject(tmp.filePath("p.zkprj"));
    made.noteMadeSince(before);
    ASSERT_EQ(made.entriesBelow().size(), odd.size());
    ASSERT_TRUE(made.save());
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(".p.zkprj.made")));

    MadeFiles read = MadeFiles::ofProject(tmp.filePath("p.zkprj"));
    ASSERT_TRUE(read.load());
    EXPECT_EQ(paths(read.entriesBelow()), (std::set<std::string>(odd.begin(), odd.end())));
    for (const auto& entry : read.entriesBelow())
        EXPECT_TRUE(filesafety::sameEntry(entry.second, made.entriesBelow().at(entry.first)));

    // Forgotten whole, the record goes.
    read.forgetBelow(folder());
    ASSERT_TRUE(read.isEmpty());
    ASSERT_TRUE(read.save());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(".p.zkprj.made")));
}

TEST_F(Record, ARecordNamingAWayOutOrNoFileHoldsNothing)
{
    write(".p.zkprj.made", "# made\n"
                           "f 1 2 0 3 4 ../outside.txt\n"
                           "f 1 2 0 3 4 /etc/passwd\n"
                           "f 1 2 0 3 4 a/./b\n"
                           "f 1 2 0 3 4 a//b\n"
                           "f one 2 0 3 4 bad-number\n"
                           "x 1 2 0 3 4 bad-kind\n"
                           "f 1 2 0 3 4\n"
                           "d 5 6 7 0 0 good%20folder\n");
    MadeFiles made = MadeFiles::ofProject(tmp.filePath("p.zkprj"));
    ASSERT_TRUE(made.load());
    EXPECT_EQ(paths(made.entriesBelow()), std::set<std::string>{"good folder"});
    // Outside the folder nothing is noted.
    made.note(QDir::cleanPath(tmp.path() + "/../elsewhere.txt"));
    EXPECT_EQ(made.entriesBelow().size(), 1u);

    ASSERT_EQ(::unlink(bytes(".p.zkprj.made").c_str()), 0);
    ASSERT_EQ(::mkfifo(bytes(".p.zkprj.made").c_str(), 0600), 0);
    QString reason;
    EXPECT_FALSE(made.load(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(made.isEmpty());
}

} // namespace
