// The record of what the program made in a project folder: a run notes the
// names its step writes, and in a folder the program made any new entry,
// never an entry that was there before and is not the program's (a user's
// file written in place or saved through a rename during the run); nothing
// new past a look's cut; names of any bytes survive the record; a record
// naming a way out of its folder, that is no file, or that another user
// owns or others may write is read as holding nothing.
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
    // Names Qt cannot remove (no UTF-8) go by their bytes.
    void TearDown() override
    {
        for (const auto& entry : filesafety::listEntries(QFile::encodeName(tmp.path()).toStdString(), false, 1000))
            if (!entry.second.folder)
                ::unlink((QFile::encodeName(tmp.path()).toStdString() + '/' + entry.first).c_str());
    }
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

    // A user's file saved by an editor: a new file renamed over it.
    void replace(const std::string& relative, const char* text)
    {
        write(relative + ".tmp", text);
        ASSERT_EQ(::rename(bytes(QString::fromStdString(relative + ".tmp")).c_str(),
                           bytes(QString::fromStdString(relative)).c_str()), 0);
    }
    // What every run below does, whatever the folder: new entries, the
    // user's files saved (in place and through a rename), a received
    // project's netlist and the program's earlier output written again.
    void run(const std::string& in)
    {
        write(in + "top.v", "netlist");
        write(in + "new.txt");
        ASSERT_EQ(::mkdir(bytes(QString::fromStdString(in + "reports")).c_str(), 0755), 0);
        write(in + "reports/r.txt");
        write(in + "mine.txt", "the user's, saved in place");
        replace(in + "defines.vh", "the user's, saved through a rename");
        write(in + "received.v", "written by the tool");
        write(in + "earlier-output.txt", "out, again");
    }
    void before(const std::string& in, MadeFiles& made)
    {
        write(in + "mine.txt", "the user's");
        write(in + "defines.vh", "the user's");
        write(in + "received.v", "came with the project");
        write(in + "earlier-output.txt", "out");
        made.note(tmp.filePath(QString::fromStdString(in + "earlier-output.txt")));
    }
};

const QStringList stepNames{"top.v", "earlier-output.txt", "received.v", "script.sc"};

TEST_F(Record, ARunNotesWhatItWroteAndNothingThatWasThere)
{
    // In a folder the program did not make (the project folder, a working
    // folder set to the sources), only the names the step writes.
    MadeFiles made(folder(), ".p.zkprj.made");
    before("", made);
    const MadeFiles::Look project = MadeFiles::look(folder(), stepNames);
    run("");
    made.noteMadeSince(project);
    EXPECT_EQ(paths(made.entriesBelow()), (std::set<std::string>{"earlier-output.txt", "top.v"}));
    // Its identity as it is now: an output written again counts as made.
    filesafety::EntryIdentity now;
    ASSERT_TRUE(filesafety::identityAt(bytes("earlier-output.txt"), &now));
    EXPECT_TRUE(filesafety::sameEntry(made.entriesBelow().at("earlier-output.txt"), now));

    // In a folder the program made, any new entry too, with what it holds.
    ASSERT_EQ(::mkdir(bytes("out").c_str(), 0755), 0);
    made.note(tmp.filePath("out"));
    before("out/", made);
    ASSERT_TRUE(made.save());
    ToolOutputs outputs;
    outputs.begin(MadeFiles(folder(), ".p.zkprj.made"));
    outputs.watch(tmp.filePath("out"), {"script.sc"});
    outputs.watch(folder(), {"script.sc"});
    run("out/");
    write("script.sc", "new, named");
    write("elsewhere.txt", "new, not named");
    outputs.finish();
    MadeFiles read(folder(), ".p.zkprj.made");
    ASSERT_TRUE(read.load());
    EXPECT_EQ(paths(read.entriesBelow(tmp.filePath("out"))),
              (std::set<std::string>{"earlier-output.txt", "new.txt", "reports", "reports/r.txt", "top.v"}));
    EXPECT_TRUE(read.entriesBelow().count("script.sc"));
    EXPECT_FALSE(read.entriesBelow().count("elsewhere.txt"));

    // Kept below a folder, relative to it; forgotten below it.
    read.forgetBelow(tmp.filePath("out/reports"));
    EXPECT_TRUE(read.entriesBelow(tmp.filePath("out/reports")).empty());
    EXPECT_TRUE(read.entriesBelow().count("out/reports"));
    read.forget(tmp.filePath("out"));
    EXPECT_FALSE(read.entriesBelow().count("out/top.v"));
}

// A run's record held open from its start to its end (a wave viewer's
// step) while the project's save notes a new backup copy and forgets
// another: the run's save keeps both, and its own notes and forgets.
TEST_F(Record, ASaveKeepsWhatOtherRecordsNotedSinceItsLoad)
{
    for (const char* name : {"old-copy.v", "run-output.txt", "stale.txt"})
        write(name);
    MadeFiles first(folder(), ".p.zkprj.made");
    first.note(tmp.filePath("old-copy.v"));
    first.note(tmp.filePath("stale.txt"));
    ASSERT_TRUE(first.save());

    ToolOutputs run;
    run.begin(MadeFiles(folder(), ".p.zkprj.made"));
    run.watch(folder(), {"run-output.txt", "wave.vcd"});
    MadeFiles backup(folder(), ".p.zkprj.made");
    ASSERT_TRUE(backup.load());
    write("top.yosys.v", "backup copy");
    backup.note(tmp.filePath("top.yosys.v"));
    backup.forget(tmp.filePath("old-copy.v"));
    ASSERT_TRUE(backup.save());
    write("wave.vcd", "written by the run");
    run.record()->forget(tmp.filePath("stale.txt"));
    run.finish();

    MadeFiles read(folder(), ".p.zkprj.made");
    ASSERT_TRUE(read.load());
    EXPECT_EQ(paths(read.entriesBelow()), (std::set<std::string>{"top.yosys.v", "wave.vcd"}));
    filesafety::EntryIdentity now;
    ASSERT_TRUE(filesafety::identityAt(bytes("top.yosys.v"), &now));
    EXPECT_TRUE(filesafety::sameEntry(read.entriesBelow().at("top.yosys.v"), now));
}

TEST_F(Record, NothingNewPastTheCutOfALook)
{
    for (const char* name : {"a", "b", "c", "d"})
        write(name);
    MadeFiles made(folder(), ".p.zkprj.made");
    const MadeFiles::Look cut = MadeFiles::look(folder(), {"top.v"}, true, 3);
    EXPECT_FALSE(cut.complete);
    // "d", past the cut, now within it; a new entry; a named one.
    ASSERT_EQ(::unlink(bytes("a").c_str()), 0);
    write("0-new");
    write("top.v");
    made.noteMadeSince(cut);
    EXPECT_EQ(paths(made.entriesBelow()), std::set<std::string>{"top.v"});
}

TEST_F(Record, NamesOfAnyBytesSurviveTheRecord)
{
    const std::vector<std::string> odd{"a\nb.v", "\xff\xfe.v", "100% done", "sp ace", "-rf", "t\tab"};
    const MadeFiles::Look before = MadeFiles::look(folder(), {}, true);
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

    // Others may write it: it holds nothing, and a save makes it the
    // user's alone, whatever the umask.
    ASSERT_EQ(::chmod(bytes(".p.zkprj.made").c_str(), 0664), 0);
    ASSERT_TRUE(made.load());
    EXPECT_TRUE(made.isEmpty());
    write("out.txt");
    made.note(tmp.filePath("out.txt"));
    const mode_t mask = ::umask(0);
    const bool saved = made.save();
    ::umask(mask);
    ASSERT_TRUE(saved);
    struct stat info;
    ASSERT_EQ(::lstat(bytes(".p.zkprj.made").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, mode_t(0644));
    ASSERT_TRUE(made.load());
    EXPECT_EQ(paths(made.entriesBelow()), std::set<std::string>{"out.txt"});

    // Another user's record is not read (and not the user's to replace);
    // neither is a link or a FIFO.
    QString reason;
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(bytes(".p.zkprj.made").c_str(), 65534, 65534), 0);
        EXPECT_FALSE(made.load(&reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(made.isEmpty());
    }
    ASSERT_EQ(::rename(bytes(".p.zkprj.made").c_str(), bytes("elsewhere").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere", bytes(".p.zkprj.made").c_str()), 0);
    EXPECT_FALSE(made.load(&reason));
    ASSERT_EQ(::unlink(bytes(".p.zkprj.made").c_str()), 0);
    ASSERT_EQ(::mkfifo(bytes(".p.zkprj.made").c_str(), 0600), 0);
    reason.clear();
    EXPECT_FALSE(made.load(&reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(made.isEmpty());
}

} // namespace
