// Remove project takes what is the project's and nothing else: its file,
// the files it lists inside its folder, its log, and what the program
// recorded as made for it (backup copies, tool outputs); a user's files
// beside it, what another project lists (a nested one too), files it lists
// outside its folder (also through links), what a received or planted
// record claims and files named like backup copies all stay. The removal
// takes what the plan showed, as the plan saw it. A folder of the
// project's own goes whole; a folder that is gone or a project file that is
// gone only drop the entry, and one that cannot be reached keeps it. What a
// project of a folder above, below, beside it or of the history lists
// stays too; one of them that cannot be read is told, and one of the
// history out of reach keeps what its record says it listed. A project
// another program has open or is opening is not touched, nor one whose
// state cannot be told; the flow's netlist backup goes with the project;
// what a stopped removal left aside goes back under its name.
#include "HomeSupport.h"
#include "ProjectFixture.h"
#include "QtPrinters.h"

#include "HeldOpenSupport.h"
#include "GoneOwnerSupport.h"
#include "NoLocksSupport.h"
#include "OpeningProjectSupport.h"
#include "foundation/MadeFiles.h"
#include "project/ProjectRemoval.h"
#include "project/ProjectRemovalRecord.h"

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
        outputs.watch(path(folder), {"top.yosys.v"});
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
    // A record line naming `relative` in `folder` with its identity as it
    // is now: a claim the identity check alone does not refuse.
    static QString truthfulLine(const QString& folder, const QString& relative)
    {
        filesafety::EntryIdentity id;
        filesafety::identityAt(QFile::encodeName(folder + "/" + relative).toStdString(), &id);
        return QStringLiteral("f %1 %2 %3 %4 %5 %6\n")
            .arg(qulonglong(id.device)).arg(qulonglong(id.inode)).arg(id.born).arg(qlonglong(id.size))
            .arg(id.changed).arg(relative);
    }
};

ProjectRemoval::Result removeNow(const ProjectRemoval& removal, const QString& file)
{
    return removal.remove(removal.plan(file));
}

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

    const ProjectRemoval::Result result = removal.remove(plan);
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
    const ProjectRemoval::Result result = removeNow(ProjectRemoval(), file);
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
    const ProjectRemoval::Result kept = removeNow(ProjectRemoval({f.path("q")}), again);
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
    for (const char* record : {"/.other.zkprj.made", "/.demo.zkprj.made"}) // the user's alone, whatever the umask
        ASSERT_EQ(::chmod(QFile::encodeName(shared + record), 0644), 0);

    const ProjectRemoval::Result result = removeNow(ProjectRemoval(), file);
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
        // An unmounted drive takes the folders on the way: not told gone.
        {"folder and the one above gone", f.path("drive/gone/demo.zkprj"), ProjectRemoval::FolderUnreachable},
        {"project file gone", f.path("nofile/demo.zkprj"), ProjectRemoval::FileNotFound},
        {"a file on the way", f.path("file/x/demo.zkprj"), ProjectRemoval::Failed},
        {"no folder", QStringLiteral("demo.zkprj"), ProjectRemoval::Failed},
        {"not a project file", notAProject, ProjectRemoval::Failed},
        {"another project file that cannot be read", withFifo, ProjectRemoval::Failed},
        {"reached through a link", f.path("links/demo.zkprj"), ProjectRemoval::FolderRemoved},
    };
    for (const Case& c : cases) {
        const ProjectRemoval::Result result = removeNow(ProjectRemoval(), c.projectFile);
        EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.reason.toStdString();
        const bool stays = c.outcome == ProjectRemoval::Failed || c.outcome == ProjectRemoval::FolderUnreachable;
        EXPECT_EQ(result.entryGoes(), !stays) << c.name;
        if (stays)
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

TEST(ProjectRemoval, NamesAndRecordsThatProveNothingClaimNothing)
{
    Removal f;
    const QString file = f.demoCopy("p");
    const QString p = f.path("p");
    // A backup folder set to a folder of the user's, holding a file named
    // like a listed source; a nested project listing a file this one lists
    // too (in a folder below its own); a record of the project that others
    // may write, or of another user, naming the user's files as they are.
    ProjectFixture::write(p + "/src/lib.v", "module lib; endmodule\n");
    ProjectFixture::write(p + "/docs/lib.v", "the user's notes on lib\n");
    ProjectFixture::write(p + "/inner/lib/shared.v", "module shared; endmodule\n");
    ASSERT_TRUE(QFile::copy(file, p + "/inner/inner.zkprj"));
    Removal::addLines(p + "/inner/inner.zkprj", {"subdir_file={hdl, " + p + "/inner/lib/shared.v, work, active}"});
    Removal::addLines(file, {"backup_directory=" + p + "/docs", "subdir_file={hdl, " + p + "/src/lib.v, work, active}",
                             "subdir_file={hdl, " + p + "/inner/lib/shared.v, work, active}"});
    ProjectFixture::write(p + "/thesis.txt", "chapter 1\n");
    const QString record = p + "/.demo.zkprj.made";
    ProjectFixture::write(record, Removal::truthfulLine(p, "thesis.txt") + Removal::truthfulLine(p, "docs/lib.v"));
    const QByteArray recordBytes = QFile::encodeName(record);

    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
    };
    std::vector<Case> cases{{"writable by others", 0666, ::geteuid()}};
    if (::geteuid() == 0)
        cases.push_back({"another user's", 0644, 65534});
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(recordBytes, c.mode), 0);
        ASSERT_EQ(::chown(recordBytes, c.owner, gid_t(-1)), 0);
        const ProjectRemoval::Result plan = ProjectRemoval().plan(file);
        ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << c.name << ": " << plan.reason.toStdString();
        for (const char* stays : {"thesis.txt", "docs/lib.v", "inner/lib/shared.v"})
            EXPECT_FALSE(plan.removed.contains(stays)) << c.name << ": " << stays;
        EXPECT_TRUE(plan.removed.contains("src/lib.v")) << c.name;
        // Another user's record stays; the user's own is the project's.
        EXPECT_EQ(plan.removed.contains(".demo.zkprj.made"), c.owner == ::geteuid()) << c.name;
    }
    // The removal as planned: the user's files, the nested project's and
    // what it lists are all there.
    const ProjectRemoval::Result result = removeNow(ProjectRemoval(), file);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    EXPECT_EQ(ProjectFixture::read(p + "/docs/lib.v"), QString("the user's notes on lib\n"));
    for (const char* stays : {"thesis.txt", "inner/lib/shared.v", "inner/inner.zkprj"})
        EXPECT_TRUE(QFileInfo::exists(p + "/" + stays)) << stays;
    EXPECT_FALSE(QFileInfo::exists(p + "/src/lib.v"));
}

TEST(ProjectRemoval, TheRemovalTakesWhatThePlanShowed)
{
    Removal f;
    const QString file = f.opened("p");
    const QString p = f.path("p");
    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(file);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    for (const char* planned : {"src/top.v", "src/", "top.yosys.v", "demo.zkprj"})
        ASSERT_TRUE(plan.removed.contains(planned)) << planned;

    // While the question is open: an editor saves a source (a new file), a
    // file comes into a folder that would have been emptied, a run's new
    // output is recorded.
    ProjectFixture::write(p + "/src/top.v.new", "module top; // edited\nendmodule\n");
    ASSERT_TRUE(QFile::remove(p + "/src/top.v"));
    ASSERT_TRUE(QFile::rename(p + "/src/top.v.new", p + "/src/top.v"));
    ProjectFixture::write(p + "/sim/idea.txt", "idea\n");
    ToolOutputs outputs;
    outputs.begin(MadeFiles::ofProject(file));
    outputs.watch(p, {"late.v"});
    ProjectFixture::write(p + "/late.v", "written after the question\n");
    outputs.finish();

    const ProjectRemoval::Result result = removal.remove(plan);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    for (const QString& path : result.removed)
        EXPECT_TRUE(plan.removed.contains(path)) << path.toStdString();
    EXPECT_EQ(ProjectFixture::read(p + "/src/top.v"), QString("module top; // edited\nendmodule\n"));
    for (const char* stays : {"sim/idea.txt", "late.v"})
        EXPECT_TRUE(QFileInfo::exists(p + "/" + stays)) << stays;
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(p + "/top.yosys.v"));

    // A folder moved away and another put at its place since the plan:
    // nothing of either is removed.
    const QString again = f.opened("q");
    const ProjectRemoval::Result planQ = removal.plan(again);
    ASSERT_EQ(planQ.outcome, ProjectRemoval::FolderKept) << planQ.reason.toStdString();
    ASSERT_TRUE(QDir().rename(f.path("q"), f.path("q-moved")));
    ASSERT_TRUE(QDir().mkpath(f.path("q/src")));
    ASSERT_TRUE(QFile::copy(f.path("q-moved/demo.zkprj"), again));
    ASSERT_TRUE(QFile::copy(f.path("q-moved/src/top.v"), f.path("q/src/top.v")));
    const ProjectRemoval::Result refused = removal.remove(planQ);
    EXPECT_EQ(refused.outcome, ProjectRemoval::Failed);
    EXPECT_FALSE(refused.entryGoes());
    EXPECT_TRUE(refused.reason.contains(f.path("q"))) << refused.reason.toStdString();
    for (const QString& path : {again, f.path("q/src/top.v"), f.path("q-moved/demo.zkprj"), f.path("q-moved/src/top.v")})
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Project A in w/a with w/a/shared.v; a project in w lists it (relative to
// its folder), one far from it in far/b lists two more (one relative, one
// absolute) and is known from the history alone; the history also holds a
// project file that is a FIFO, one that is binary, one that is gone and one
// whose folder cannot be reached, and w holds a project file that is none.
TEST(ProjectRemoval, WhatAProjectAboveOrInTheHistoryListsStays)
{
    Removal f;
    // The folders above stop at the fixture's: nothing of /tmp or / is read.
    const HomeAt home(f.path("."));
    const QString a = f.demoCopy("w/a");
    const QString w = f.path("w");
    for (const char* name : {"shared.v", "lib.v", "own.v"})
        ProjectFixture::write(w + "/a/" + name, "module m; endmodule\n");
    QStringList listed;
    for (const char* name : {"shared.v", "lib.v", "own.v"})
        listed << QStringLiteral("subdir_file={hdl, %1/a/%2, work, active}").arg(w, name);
    ASSERT_TRUE(QFile::copy(a, w + "/above.zkprj"));
    Removal::addLines(a, listed);
    Removal::addLines(w + "/above.zkprj", {"subdir_file={hdl, a/shared.v, work, active}"});
    const QString b = f.demoCopy("far/b");
    Removal::addLines(b, {"subdir_file={hdl, ../../w/a/lib.v, work, active}",
                          "subdir_file={hdl, " + w + "/a/src/counter.v, work, active}"});
    ProjectFixture::write(w + "/junk.zkprj", QString("\x01\x02 not a project\n"));
    const QString fifo = f.path("fifo/f.zkprj");
    QDir().mkpath(f.path("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo), 0600), 0);
    const QString binary = f.path("bin/b.zkprj");
    ProjectFixture::write(binary, QString(QChar(0)) + "project_directory=\xff\n");
    const QStringList history{a, b, fifo, binary, f.path("gone/g.zkprj"), f.path("drive/x/d.zkprj"), "bare.zkprj"};

    // Without the history the sibling's files would go.
    const ProjectRemoval::Result alone = ProjectRemoval().plan(a);
    ASSERT_EQ(alone.outcome, ProjectRemoval::FolderKept) << alone.reason.toStdString();
    EXPECT_TRUE(alone.removed.contains("lib.v"));
    EXPECT_TRUE(alone.kept.contains("shared.v"));

    const ProjectRemoval removal(QStringList(), nullptr, history);
    const ProjectRemoval::Result plan = removal.plan(a);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    for (const char* stays : {"shared.v", "lib.v", "src/counter.v"})
        EXPECT_TRUE(plan.kept.contains(stays)) << stays << ": " << plan.kept.join(", ").toStdString();
    for (const char* goes : {"own.v", "src/top.v", "demo.zkprj"})
        EXPECT_TRUE(plan.removed.contains(goes)) << goes;
    // The unreadable are told, each once, with why; those not there now
    // (no record of what they listed) are named, nothing kept for them.
    QStringList told = plan.notes;
    told.sort();
    ASSERT_EQ(told.size(), 3) << plan.notes.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(binary + ": ")) << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith(fifo + ": ")) << told[1].toStdString();
    EXPECT_TRUE(told[2].startsWith(w + "/junk.zkprj: ")) << told[2].toStdString();
    QStringList named;
    for (const ProjectRemoval::Result::Unread& unread : plan.unread) {
        named << unread.projectFile;
        EXPECT_FALSE(unread.known);
        EXPECT_TRUE(unread.kept.isEmpty());
    }
    EXPECT_EQ(named, (QStringList{f.path("gone/g.zkprj"), f.path("drive/x/d.zkprj")}));
    EXPECT_FALSE(plan.takingUnread);

    const ProjectRemoval::Result result = removal.remove(plan);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    for (const char* stays : {"shared.v", "lib.v", "src/counter.v"})
        EXPECT_TRUE(QFileInfo::exists(w + "/a/" + stays)) << stays;
    for (const char* goes : {"own.v", "src/top.v", "demo.zkprj"})
        EXPECT_FALSE(QFileInfo::exists(w + "/a/" + goes)) << goes;
    for (const QString& other : {w + "/above.zkprj", b, fifo, binary})
        EXPECT_TRUE(QFileInfo::exists(other)) << other.toStdString();
}

// Another program holding the project's open mark (a second Terrant):
// neither the plan nor a removal planned before it opened takes anything.
// This program's own opening holds the mark while the project is open,
// across its saves, and lets it go with the project.
TEST(ProjectRemoval, AProjectOpenInAnotherProgramIsNotTouched)
{
    Removal f;
    const QString file = f.demoCopy("p");
    const ProjectRemoval removal;
    {
        HeldOpen other("hold", QFile::encodeName(file).toStdString());
        ASSERT_TRUE(other.ready()) << other.first;
        const ProjectRemoval::Result plan = removal.plan(file);
        EXPECT_EQ(plan.outcome, ProjectRemoval::OpenElsewhere);
        EXPECT_FALSE(plan.entryGoes());
        EXPECT_EQ(plan.reason, QString("The project is open in another running Terrant."));
        EXPECT_TRUE(plan.removed.isEmpty());
        EXPECT_EQ(removal.remove(plan).outcome, ProjectRemoval::OpenElsewhere);
    }
    const ProjectRemoval::Result plan = removal.plan(file);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    {
        HeldOpen other("hold", QFile::encodeName(file).toStdString());
        ASSERT_TRUE(other.ready()) << other.first;
        const ProjectRemoval::Result refused = removal.remove(plan);
        EXPECT_EQ(refused.outcome, ProjectRemoval::OpenElsewhere);
        EXPECT_TRUE(refused.removed.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(f.path("p/src/top.v")));

    const std::string bytes = QFile::encodeName(file).toStdString();
    ASSERT_EQ(f.fresh()->load(file), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_EQ(lookFromOutside(bytes), "yes");
    // Its own program's removal is not refused by it (the start page
    // refuses the open project itself).
    EXPECT_EQ(removal.plan(file).outcome, ProjectRemoval::FolderKept);
    // A save puts a new file in place: the mark goes with it.
    filesafety::EntryIdentity before, after;
    ASSERT_TRUE(filesafety::identityAt(bytes, &before));
    ASSERT_FALSE(f.project()->save());
    ASSERT_TRUE(filesafety::identityAt(bytes, &after));
    ASSERT_FALSE(filesafety::sameInode(before, after));
    EXPECT_EQ(lookFromOutside(bytes), "yes");
    f.fresh();
    EXPECT_EQ(lookFromOutside(bytes), "no");
}

// The flow's netlist listed among the synthesized files, its backup copy
// made by a save while a simulator's step (a wave viewer) holds the record
// open: the copy is the program's, and goes with the project.
TEST(ProjectRemoval, TheNetlistBackupGoesWithTheProject)
{
    Removal f;
    const QString file = f.opened("p");
    const QString p = f.path("p");
    ToolOutputs waves;
    waves.begin(MadeFiles::ofProject(file));
    waves.watch(p, {"demo.vcd"});
    ASSERT_EQ(f.project()->addFile("synth", p + "/top.yosys.v"), 0);
    ASSERT_FALSE(f.project()->save());
    ASSERT_TRUE(QFileInfo::exists(p + "/Backup/top.yosys.v"));
    ProjectFixture::write(p + "/demo.vcd", "$end\n");
    waves.finish();

    const ProjectRemoval::Result plan = ProjectRemoval().plan(file);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    EXPECT_EQ(plan.kept, QStringList{".gitignore"});
    for (const char* goes : {"Backup/top.yosys.v", "top.yosys.v", "demo.vcd", "Backup/"})
        EXPECT_TRUE(plan.removed.contains(goes)) << goes;
}

// Project A in a lists a/shared.v, a/lib.v, a/own.v and, relative, rel.v;
// b in a/sub lists ../shared.v and c in a/sub/deeper lists a/lib.v by its
// path, neither known from the history; a/keep holds a project file that
// cannot be read (a FIFO), which is told. What b and c list stays, and so
// do their folders; A's relative entry is A's file and goes.
TEST(ProjectRemoval, WhatAProjectBelowListsStays)
{
    Removal f;
    const QString file = f.demoCopy("a");
    const QString a = f.path("a");
    QStringList listed;
    for (const char* name : {"shared.v", "lib.v", "own.v", "rel.v"}) {
        ProjectFixture::write(a + "/" + name, "module m; endmodule\n");
        if (QLatin1String(name) != QLatin1String("rel.v"))
            listed << QStringLiteral("subdir_file={hdl, %1/%2, work, active}").arg(a, name);
    }
    Removal::addLines(file, listed << "subdir_file={hdl, rel.v, work, active}");
    ProjectFixture::write(a + "/sub/b.zkprj",
                          "project_name=b\nproject_directory=" + a + "/sub\nsubdir_file={hdl, ../shared.v, work, active}\n");
    ProjectFixture::write(a + "/sub/deeper/c.zkprj", "project_name=c\nproject_directory=" + a
                                                         + "/sub/deeper\nsubdir_file={hdl, " + a + "/lib.v, work, active}\n");
    QDir().mkpath(a + "/keep");
    ASSERT_EQ(::mkfifo(QFile::encodeName(a + "/keep/x.zkprj"), 0600), 0);

    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(file);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    for (const char* stays : {"shared.v", "lib.v", "sub/", "keep/"})
        EXPECT_TRUE(plan.kept.contains(stays)) << stays << ": " << plan.kept.join(", ").toStdString();
    for (const char* goes : {"own.v", "rel.v", "demo.zkprj"})
        EXPECT_TRUE(plan.removed.contains(goes)) << goes;
    ASSERT_EQ(plan.notes.size(), 1) << plan.notes.join('\n').toStdString();
    EXPECT_TRUE(plan.notes.first().startsWith(a + "/keep/x.zkprj: ")) << plan.notes.first().toStdString();

    const ProjectRemoval::Result result = removal.remove(plan);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    for (const char* stays : {"shared.v", "lib.v", "sub/b.zkprj", "sub/deeper/c.zkprj"})
        EXPECT_TRUE(QFileInfo::exists(a + "/" + stays)) << stays;
    for (const char* goes : {"own.v", "rel.v", "demo.zkprj"})
        EXPECT_FALSE(QFileInfo::exists(a + "/" + goes)) << goes;
}

// A removal killed midway left the project file and a source under their
// aside names, and a third whose name was taken again since: the plan puts
// the two back and offers them, the third stays and is told.
TEST(ProjectRemoval, WhatAStoppedRemovalLeftAsideGoesBack)
{
    Removal f;
    const QString file = f.demoCopy("p");
    const QString p = f.path("p");
    ProjectFixture::write(p + "/own.v", "module own; endmodule\n");
    ProjectFixture::write(p + "/again.v", "module again; endmodule\n");
    Removal::addLines(file, {"subdir_file={hdl, " + p + "/own.v, work, active}",
                             "subdir_file={hdl, " + p + "/again.v, work, active}"});
    const QString aside = ".terrant-removing-" + QString::fromStdString(goneOwnerTag()) + ".";
    ASSERT_TRUE(QFile::rename(file, p + "/" + aside + "1.demo.zkprj"));
    ASSERT_TRUE(QFile::rename(p + "/own.v", p + "/" + aside + "2.own.v"));
    ProjectFixture::write(p + "/" + aside + "3.again.v", "module again_before; endmodule\n");

    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(file);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(p + "/own.v"));
    for (const char* goes : {"own.v", "again.v", "demo.zkprj"})
        EXPECT_TRUE(plan.removed.contains(goes)) << goes;
    EXPECT_EQ(plan.leftAside, QStringList{aside + "3.again.v"});
    EXPECT_TRUE(plan.kept.contains(aside + "3.again.v"));
    const ProjectRemoval::Result result = removal.remove(plan);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    EXPECT_FALSE(QFileInfo::exists(p + "/own.v"));
    EXPECT_TRUE(QFileInfo::exists(p + "/" + aside + "3.again.v"));
}

// ~/work/p1 is removed; ~/work/p2, known from no history, lists
// ../p1/src/top.v, and ~/work/group/p3 lists p1's counter.v by its path:
// both stay. The plan tells which of what goes are sources the user wrote
// (not the netlist p1 lists among its synthesized files).
TEST(ProjectRemoval, WhatAProjectBesideItListsStays)
{
    Removal f;
    const HomeAt home(f.path("."));
    const QString p1 = f.demoCopy("work/p1");
    const QString work = f.path("work");
    ProjectFixture::write(work + "/p2/p2.zkprj", "project_name=p2\nproject_directory=" + work
                                                     + "/p2\nsubdir_file={hdl, ../p1/src/top.v, work, active}\n");
    ProjectFixture::write(work + "/group/p3/p3.zkprj",
                          "project_name=p3\nproject_directory=" + work + "/group/p3\nsubdir_file={hdl, " + work
                              + "/p1/src/counter.v, work, active}\n");
    ProjectFixture::write(work + "/p1/top.yosys.v", "module top; endmodule\n");
    Removal::addLines(p1, {"subdir_file={synth, " + work + "/p1/top.yosys.v}"});

    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(p1);
    ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << plan.reason.toStdString();
    for (const char* stays : {"src/top.v", "src/counter.v"}) {
        EXPECT_TRUE(plan.kept.contains(stays)) << stays << ": " << plan.kept.join(", ").toStdString();
        EXPECT_FALSE(plan.removed.contains(stays)) << stays;
    }
    QStringList sources = plan.sources;
    sources.sort();
    EXPECT_EQ(sources, (QStringList{"sdc/demo.sdc", "sim/tb_counter.v", "sim/tb_parity.vhd", "src/parity.vhd"}));
    EXPECT_TRUE(plan.removed.contains("top.yosys.v"));

    const ProjectRemoval::Result result = removal.remove(plan);
    EXPECT_EQ(result.outcome, ProjectRemoval::FolderKept) << result.reason.toStdString();
    for (const QString& stays : {work + "/p1/src/top.v", work + "/p1/src/counter.v", work + "/p2/p2.zkprj",
                                 work + "/group/p3/p3.zkprj"})
        EXPECT_TRUE(QFileInfo::exists(stays)) << stays.toStdString();
    for (const char* goes : {"src/parity.vhd", "top.yosys.v", "demo.zkprj"})
        EXPECT_FALSE(QFileInfo::exists(work + "/p1/" + goes)) << goes;
}

// p2 on a drive (usb/p2), opened once, lists ../../work/p1/src/top.v. Out
// of reach (its folder gone and the mount point an empty folder, or the
// mount point its own folder, empty), it is named and top.v stays, unless
// the plan that takes it too is chosen; gone for good (its folder there
// with other files, a file on its way), what it listed goes unnamed.
TEST(ProjectRemoval, WhatAHistoryProjectOutOfReachListedStays)
{
    struct Case {
        const char* name;
        void (*unmount)(const QString& usb);
        bool outOfReach;
        bool takeTheirs;
    };
    const Case cases[] = {
        {"folder gone, the mount point empty", [](const QString& usb) { QDir(usb + "/p2").removeRecursively(); }, true,
         false},
        {"the mount point its folder, empty",
         [](const QString& usb) {
             QDir(usb + "/p2").removeRecursively();
             QDir().mkpath(usb + "/p2");
         },
         true, true},
        {"its folder there without its file", [](const QString& usb) { QFile::remove(usb + "/p2/demo.zkprj"); }, false,
         false},
        {"a file on its way",
         [](const QString& usb) {
             QDir(usb).removeRecursively();
             ProjectFixture::write(usb, "a file\n");
         },
         false, false},
    };
    for (const Case& c : cases) {
        Removal f;
        const HomeAt home(f.path("."));
        const QString p1 = f.demoCopy("work/p1");
        const QString top = f.path("work/p1/src/top.v");
        const QString p2 = f.demoCopy("usb/p2");
        Removal::addLines(p2, {"subdir_file={hdl, ../../work/p1/src/top.v, work, active}"});
        ASSERT_EQ(f.fresh()->load(p2), 0) << c.name << ": " << f.reports.texts().join('\n').toStdString();
        f.fresh();
        const QString records = ProjectRemovalRecord::folderOf(f.data.get());
        QStringList recorded;
        ASSERT_TRUE(ProjectRemovalRecord::read(records, p2, &recorded)) << c.name;
        EXPECT_EQ(recorded, QStringList{top}) << c.name;
        c.unmount(f.path("usb"));

        const ProjectRemoval removal(QStringList(), nullptr, {p1, p2}, records);
        const ProjectRemoval::Result plan = removal.plan(p1);
        ASSERT_EQ(plan.outcome, ProjectRemoval::FolderKept) << c.name << ": " << plan.reason.toStdString();
        EXPECT_EQ(plan.removed.contains("src/top.v"), !c.outOfReach) << c.name;
        if (c.outOfReach) {
            ASSERT_EQ(plan.unread.size(), 1) << c.name;
            EXPECT_EQ(plan.unread[0].projectFile, p2) << c.name;
            EXPECT_TRUE(plan.unread[0].known) << c.name;
            EXPECT_EQ(plan.unread[0].kept, QStringList{"src/top.v"}) << c.name;
            EXPECT_TRUE(plan.kept.contains("src/top.v")) << c.name;
            ASSERT_TRUE(plan.takingUnread) << c.name;
            EXPECT_TRUE(plan.takingUnread->removed.contains("src/top.v")) << c.name;
        } else {
            EXPECT_TRUE(plan.unread.isEmpty()) << c.name;
            EXPECT_FALSE(plan.takingUnread) << c.name;
        }
        const ProjectRemoval::Result result = removal.remove(c.takeTheirs ? *plan.takingUnread : plan);
        EXPECT_TRUE(result.entryGoes()) << c.name << ": " << result.reason.toStdString();
        EXPECT_EQ(QFileInfo::exists(top), c.outOfReach && !c.takeTheirs) << c.name;
        EXPECT_FALSE(QFileInfo::exists(p1)) << c.name;
        ProjectRemovalRecord::forget(records, p2);
    }
}

// The record of what a project lists outside its folder, written by its
// opening and its saves: names as they are (a "\" and a line break too),
// none where nothing lies outside, and a cut record is no record.
TEST(ProjectRemoval, TheRecordKeepsWhatAProjectListsOutside)
{
    Removal f;
    const QString file = f.demoCopy("p");
    const QString out = f.path("out");
    ProjectFixture::write(out + "/back\\slash.v", "module b; endmodule\n");
    ProjectFixture::write(out + "/new.v", "module n; endmodule\n");
    Removal::addLines(file, {"subdir_file={hdl, ../out/back\\slash.v, work, active}"});
    const QString records = ProjectRemovalRecord::folderOf(f.data.get());
    ASSERT_EQ(f.fresh()->load(file), 0) << f.reports.texts().join('\n').toStdString();
    QStringList listed;
    ASSERT_TRUE(ProjectRemovalRecord::read(records, file, &listed));
    EXPECT_EQ(listed, QStringList{out + "/back\\slash.v"});
    ASSERT_EQ(f.project()->addFile("hdl", out + "/new.v"), 0);
    ASSERT_FALSE(f.project()->save());
    ASSERT_TRUE(ProjectRemovalRecord::read(records, file, &listed));
    EXPECT_EQ(listed, (QStringList{out + "/back\\slash.v", out + "/new.v"}));
    // Nothing outside: no record.
    ASSERT_TRUE(ProjectRemovalRecord::note(records, file, {f.path("p/src/top.v")}));
    EXPECT_FALSE(ProjectRemovalRecord::read(records, file, &listed));

    const QString odd = out + "/line\nbreak.v";
    ASSERT_TRUE(ProjectRemovalRecord::note(records, file, {odd, out + "/new.v"}));
    ASSERT_TRUE(ProjectRemovalRecord::read(records, file, &listed));
    EXPECT_EQ(listed, (QStringList{odd, out + "/new.v"}));
    QDir folder(records);
    const QStringList names = folder.entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1) << names.join(", ").toStdString();
    QFile record(folder.filePath(names.first()));
    ASSERT_TRUE(record.resize(record.size() - 1));
    EXPECT_FALSE(ProjectRemovalRecord::read(records, file, &listed));
    ProjectRemovalRecord::forget(records, file);
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
}

// A second program still opening the project (at its question about an
// unknown chip, long before its sources are read): the plan refuses it. An
// opening that fails lets go at once, before its program ends.
TEST(ProjectRemoval, AProjectAnotherProgramIsOpeningIsNotTouched)
{
    Removal f;
    const QString file = f.demoCopy("p");
    ProjectFixture::write(file, ProjectFixture::read(file).replace("chip=K1C100", "chip=NoSuchChip"));
    OpeningProject other(QFile::encodeName(file).toStdString(), true);
    ASSERT_EQ(other.line(), "asking");
    const ProjectRemoval removal;
    const ProjectRemoval::Result plan = removal.plan(file);
    EXPECT_EQ(plan.outcome, ProjectRemoval::OpenElsewhere) << plan.reason.toStdString();
    EXPECT_TRUE(plan.removed.isEmpty());
    other.answer(1); // No: the opening fails
    ASSERT_EQ(other.line(), "loaded 1");
    EXPECT_EQ(removal.plan(file).outcome, ProjectRemoval::FolderKept);
    other.finish();
    EXPECT_TRUE(QFileInfo::exists(f.path("p/src/top.v")));
}

// Where the file system refuses locks nobody can tell whether another
// Terrant has the project open: it is taken as open, with why.
TEST(ProjectRemoval, AProjectCountsAsOpenWhereLocksAreRefused)
{
    ASSERT_TRUE(noLocksPreloadLoaded());
    Removal f;
    const QString file = f.demoCopy("p");
    const ProjectRemoval::Result plan = ProjectRemoval().plan(file);
    EXPECT_EQ(plan.outcome, ProjectRemoval::MayBeOpenElsewhere) << plan.reason.toStdString();
    EXPECT_FALSE(plan.entryGoes());
    EXPECT_TRUE(plan.removed.isEmpty());
    EXPECT_EQ(plan.reason, QString("Whether another running Terrant has the project open cannot be told: the file "
                                   "system refuses locks."));
    EXPECT_EQ(ProjectRemoval().remove(plan).outcome, ProjectRemoval::MayBeOpenElsewhere);
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace
