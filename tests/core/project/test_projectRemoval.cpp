// Remove project takes what is the project's and nothing else: its file,
// the files it lists inside its folder, its backup copies and log, and what
// the program made for it; a user's files beside it, what another project
// lists, files it lists outside its folder (also through links) and what a
// received record claims all stay. A folder of the project's own goes
// whole; a folder that is gone or a project file that is gone only drop the
// entry, and one that cannot be reached keeps it.
#include "ProjectFixture.h"
#include "QtPrinters.h"

#include "foundation/MadeFiles.h"
#include "project/ProjectRemoval.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Removal : ProjectFixture {
    // The demo project opened once (its backup copies made) in `folder`,
    // and a run's outputs noted as the flow notes them.
    QString opened(const QString& folder)
    {
        const QString file = demoCopy(folder);
        EXPECT_EQ(fresh()->load(file), 0) << reports.texts().join('\n').toStdString();
        ToolOutputs outputs;
        outputs.begin(MadeFiles::ofProject(file));
        const QString synth = path(folder + "/synth_out");
        QDir().mkpath(synth);
        MadeFiles record = MadeFiles::ofProject(file);
        EXPECT_TRUE(record.load());
        record.note(synth);
        EXPECT_TRUE(record.save());
        outputs.begin(MadeFiles::ofProject(file));
        outputs.watch(synth);
        outputs.watch(path(folder));
        write(synth + "/yosys_auto_script.sc", "read_verilog top.v\n");
        write(synth + "/reports/timing.txt", "slack 1.0\n");
        write(path(folder + "/top.yosys.v"), "module top; endmodule\n");
        outputs.finish();
        return file;
    }

    // Every entry below `folder`, relative, links not followed.
    static QStringList tree(const QString& folder)
    {
        QStringList entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(folder).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    // The project file with `lines` added.
    static void addLines(const QString& file, const QStringList& lines)
    {
        write(file, read(file) + lines.join('\n') + '\n');
    }
};

TEST(ProjectRemoval, AUsersFilesBesideTheProjectStay)
{
    Removal f;
    const QString file = f.opened("docs");
    const QString docs = f.path("docs");
    ProjectFixture::write(docs + "/thesis.txt", "chapter 1\n");
    ProjectFixture::write(docs + "/notes/idea.txt", "idea\n");
    ProjectFixture::write(docs + "/.git/HEAD", "ref: refs/heads/main\n");
    ProjectFixture::write(docs + "/Backup/mine.txt", "mine\n");
    ProjectFixture::write(docs + "/synth_out/my-notes.txt", "why the timing fails\n");
    ProjectFixture::write(docs + "/demo.log", "log of a run\n");
    // Listed: a file outside the folder, one through a folder link leading
    // out, a link in the folder to a file outside, a hard link of a file
    // outside, and a tab of the user's file (not the project's).
    const QString outside = f.path("outside");
    ProjectFixture::write(outside + "/lib.v", "module lib; endmodule\n");
    ProjectFixture::write(outside + "/ext/x.v", "module x; endmodule\n");
    ProjectFixture::write(outside + "/real.v", "module real_; endmodule\n");
    ProjectFixture::write(outside + "/hard.v", "module hard; endmodule\n");
    ASSERT_TRUE(QFile::link(outside + "/ext", docs + "/ext"));
    ASSERT_TRUE(QFile::link(outside + "/real.v", docs + "/src/alias.v"));
    ASSERT_EQ(::link(QFile::encodeName(outside + "/hard.v"), QFile::encodeName(docs + "/src/hard.v")), 0);
    Removal::addLines(file, {"subdir_file={hdl, " + outside + "/lib.v, work, active}",
                             "subdir_file={hdl, " + docs + "/ext/x.v, work, active}",
                             "subdir_file={hdl, " + docs + "/src/alias.v, work, active}",
                             "subdir_file={hdl, " + docs + "/src/hard.v, work, active}",
                             "tab_file=" + docs + "/thesis.txt"});

    const QStringList kept{".git/", ".gitignore", "Backup/mine.txt", "ext", "notes/", "synth_out/my-notes.txt",
                           "thesis.txt"};
    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(file);
    EXPECT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    EXPECT_EQ(plan.folder, docs);
    QStringList planned = plan.kept;
    planned.sort();
    EXPECT_EQ(planned, kept);
    EXPECT_TRUE(plan.removed.contains("demo.zkprj"));
    EXPECT_TRUE(QFileInfo::exists(file));

    const ProjectRemoval::Result result = removal.remove(file);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    EXPECT_TRUE(result.entryGoes());
    QStringList left = result.kept;
    left.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(result.removed, plan.removed);
    EXPECT_EQ(Removal::tree(docs), (QStringList{".git", ".git/HEAD", ".gitignore", "Backup", "Backup/mine.txt", "ext",
                                               "notes", "notes/idea.txt", "synth_out", "synth_out/my-notes.txt",
                                               "thesis.txt"}));
    EXPECT_EQ(ProjectFixture::read(docs + "/thesis.txt"), QString("chapter 1\n"));
    for (const char* name : {"lib.v", "ext/x.v", "real.v", "hard.v"})
        EXPECT_TRUE(QFileInfo::exists(outside + "/" + name)) << name;
    EXPECT_EQ(ProjectFixture::read(outside + "/hard.v"), QString("module hard; endmodule\n"));
}

TEST(ProjectRemoval, AFolderOfTheProjectsOwnGoesWhole)
{
    Removal f;
    const QString file = f.opened("p");
    // The demo's .gitignore is nobody's file of the project's: it stays, and
    // the folder with it.
    ASSERT_EQ(ProjectRemoval().plan(file).kept, QStringList{".gitignore"});
    ASSERT_TRUE(QFile::remove(f.path("p/.gitignore")));
    ProjectFixture::write(f.path("p/demo.log"), "log\n");
    const ProjectRemoval::Result result = ProjectRemoval().remove(file);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderRemoved) << result.reason.toStdString();
    EXPECT_TRUE(result.kept.isEmpty());
    for (const char* entry : {"demo.zkprj", ".demo.zkprj.made", "demo.log", "src/", "src/top.v", "Backup/",
                              "Backup/top.v", "synth_out/", "synth_out/reports/timing.txt", "top.yosys.v"})
        EXPECT_TRUE(result.removed.contains(entry)) << entry;
    EXPECT_FALSE(QFileInfo::exists(f.path("p")));

    // A folder that must stay (the user's projects folder) loses the
    // project's files only.
    const QString again = f.opened("q");
    ASSERT_TRUE(QFile::remove(f.path("q/.gitignore")));
    const ProjectRemoval::Result kept = ProjectRemoval({f.path("q")}).remove(again);
    EXPECT_EQ(kept.outcome, ProjectRemoval::FolderKept);
    EXPECT_TRUE(kept.kept.isEmpty());
    EXPECT_EQ(Removal::tree(f.path("q")), QStringList());
}

TEST(ProjectRemoval, WhatAnotherProjectOrAReceivedRecordClaimsStays)
{
    Removal f;
    const QString file = f.opened("shared");
    const QString shared = f.path("shared");
    ASSERT_TRUE(QFile::copy(file, shared + "/other.zkprj"));
    ProjectFixture::write(shared + "/demo.log", "log\n");
    // A record that came with the folder, claiming a file of the user's by
    // name with identities of somewhere else.
    ProjectFixture::write(shared + "/thesis.txt", "chapter 1\n");
    ProjectFixture::write(shared + "/.other.zkprj.made",
                          "f 2049 1234 0 10 1700000000000000000 synth_out/reports/timing.txt\n");
    ProjectFixture::write(shared + "/.demo.zkprj.made",
                          ProjectFixture::read(shared + "/.demo.zkprj.made")
                              + "f 2049 99999999 0 10 1700000000000000000 thesis.txt\n");

    const ProjectRemoval::Result result = ProjectRemoval().remove(file);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    // Only its own file and record, and the outputs no other record names.
    QStringList removed = result.removed;
    removed.sort();
    EXPECT_EQ(removed, (QStringList{".demo.zkprj.made", "demo.zkprj", "synth_out/yosys_auto_script.sc",
                                    "top.yosys.v"}));
    for (const char* stays : {"other.zkprj", "demo.log", "thesis.txt", "src/top.v", "sdc/demo.sdc", "Backup/top.v",
                              "synth_out/reports/timing.txt"})
        EXPECT_TRUE(QFileInfo::exists(shared + "/" + stays)) << stays;
}

TEST(ProjectRemoval, WhatCannotBeSeenIsNeverTaken)
{
    Removal f;
    struct Case {
        const char* name;
        QString projectFile;
        ProjectRemoval::Outcome outcome;
    };
    const QString bare = f.demoCopy("bare");
    ProjectFixture::write(f.path("file"), "a file, not a folder\n");
    const QString notAProject = f.path("junk/demo.zkprj");
    ProjectFixture::write(notAProject, "just some text\n");
    ProjectFixture::write(f.path("nofile/keep.txt"), "keep\n");
    const QString withFifo = f.demoCopy("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.path("fifo/other.zkprj")), 0600), 0);
    const QString linked = f.demoCopy("target");
    ASSERT_TRUE(QFile::remove(f.path("target/.gitignore")));
    QDir().mkpath(f.path("links"));
    ASSERT_TRUE(QFile::link(linked, f.path("links/demo.zkprj")));
    const Case cases[] = {
        {"folder gone", f.path("gone/demo.zkprj"), ProjectRemoval::FolderNotFound},
        {"project file gone", f.path("nofile/demo.zkprj"), ProjectRemoval::FileNotFound},
        {"a file on the way", f.path("file/x/demo.zkprj"), ProjectRemoval::Failed},
        {"no folder", QStringLiteral("demo.zkprj"), ProjectRemoval::Failed},
        {"not a project file", notAProject, ProjectRemoval::Failed},
        {"another project file that cannot be read", withFifo, ProjectRemoval::Failed},
        {"reached through a link", f.path("links/demo.zkprj"), ProjectRemoval::FolderRemoved},
    };
    for (const Case& c : cases) {
        const ProjectRemoval::Result result = ProjectRemoval().remove(c.projectFile);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason.toStdString();
        EXPECT_EQ(result.entryGoes(), c.outcome != ProjectRemoval::Failed) << c.name;
        if (c.outcome == ProjectRemoval::Failed)
            EXPECT_FALSE(result.reason.isEmpty()) << c.name;
    }
    EXPECT_TRUE(QFileInfo::exists(f.path("nofile/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(notAProject));
    EXPECT_TRUE(QFileInfo::exists(withFifo));
    EXPECT_TRUE(QFileInfo::exists(f.path("fifo/src/top.v")));
    // The link's target went with its folder; the link stays where it was.
    EXPECT_FALSE(QFileInfo::exists(f.path("target")));
    EXPECT_TRUE(QFileInfo(f.path("links/demo.zkprj")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(bare));
}

} // namespace
