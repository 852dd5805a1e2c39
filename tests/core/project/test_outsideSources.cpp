// Files a received project names outside its folder: the opening asks
// before any of them reaches the backup folder, the answer is kept per
// project and user, no entry is dropped; files the user added from outside
// keep their backups; the backup folder never brings in a file from
// elsewhere; a relative entry is a file of the project's folder, never of
// the current one.
#include "ProjectFixture.h"
#include "QtPrinters.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/UserData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"

#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

const QString keyText = QStringLiteral("-----BEGIN KEY----- KEY-MATERIAL-7f3a\n");
const QString programText = QStringLiteral("#!/bin/sh\necho PROGRAM-BODY-91c2\n");
const QString linkedText = QStringLiteral("module secret; endmodule // SECRET-LINKED-55\n");
const QString folderLinkText = QStringLiteral("module libx; endmodule // LIB-FOLDER-23\n");
const QStringList markers{"KEY-MATERIAL-7f3a", "PROGRAM-BODY-91c2", "SECRET-LINKED-55", "LIB-FOLDER-23"};

// The marker of an outside file that some file of `folder` (links not
// followed) holds; empty when none does.
QString outsideContentIn(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString text = TextFileSupport::read(file);
        for (const QString& marker : markers)
            if (text.contains(marker))
                return marker + QStringLiteral(" in ") + file;
    }
    return QString();
}

QList<Problem> questions(const RecordingReporter& reports)
{
    QList<Problem> asked;
    for (const Problem& problem : reports.problems)
        if (problem.severity == Problem::Question)
            asked << problem;
    return asked;
}

QStringList fileLinesOf(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("subdir_file=")))
            lines << line;
    return lines;
}

struct Received : ProjectFixture {
    QString file;
    QString demo;
    QString key;
    QString program;
    QStringList added;

    // The demo project as someone sends it: its file names a key under a
    // ~/.ssh, a program, a link in the folder that leads out, a file in a
    // linked folder, a file of the folder named through a link from
    // outside, and a file that is not there.
    Received()
    {
        file = demoCopy();
        demo = path("demo");
        key = path("home/.ssh/id_rsa");
        program = path("tools/synth-helper");
        write(key, keyText);
        write(program, programText);
        write(path("secret.v"), linkedText);
        write(path("elsewhere/x.v"), folderLinkText);
        write(demo + "/sim/extra.v", "module extra; endmodule\n");
        QFile::link(path("secret.v"), demo + "/src/evil.v");
        QFile::link(path("elsewhere"), demo + "/lib");
        QFile::link(demo, path("alias"));
        added = QStringList{"subdir_file={constraints, " + key + "}",
                            "subdir_file={sim, " + program + "}",
                            "subdir_file={hdl, " + demo + "/src/evil.v, work, active}",
                            "subdir_file={hdl, " + demo + "/lib/x.v, work, active}",
                            "subdir_file={sim, " + path("alias/sim/extra.v") + "}",
                            "subdir_file={sim, " + path("gone.v") + "}"};
        write(file, read(file) + added.join('\n') + '\n');
        reports.onReport = [this](const Problem& problem) {
            reports.answers = {problem.severity == Problem::Question ? answer : 0};
        };
    }

    // The answer to the outside files' question; other problems get 0.
    int answer = 0;

    void useSettings(const QString& name) { data->initUserData(path(name)); }

    ProjectData* open()
    {
        reports.problems.clear();
        ProjectData* project = fresh();
        EXPECT_EQ(project->load(file), 0) << reports.texts().join('\n').toStdString();
        return project;
    }

    bool backedUp(const QString& name) const { return QFileInfo::exists(path("demo/Backup/") + name); }
};

} // namespace

TEST(OutsideSources, ReceivedProjectAsksBeforeAnyCopyAndNoKeepsTheEntriesUncopied)
{
    Received f;
    f.useSettings("user.cfg");
    f.answer = 0;   // Don't copy
    ProjectData* project = f.open();
    const QList<Problem> asked = questions(f.reports);
    ASSERT_EQ(asked.size(), 1) << f.reports.texts().join('\n').toStdString();
    const QString text = asked.first().text;
    EXPECT_EQ(asked.first().buttons, (QStringList{"Don't copy", "Keep backup copies"}));
    EXPECT_EQ(asked.first().defaultButton, 0);
    for (const QString& listed : {f.key, f.program, f.demo + "/src/evil.v \u2192 " + f.path("secret.v"),
                                  f.demo + "/lib/x.v \u2192 " + f.path("elsewhere/x.v")})
        EXPECT_TRUE(text.contains(listed.toHtmlEscaped())) << listed.toStdString() << "\n" << text.toStdString();
    // Inside the folder through a link, not there, or the project's own.
    for (const char* unlisted : {"extra.v", "gone.v", "top.v", "demo.sdc"})
        EXPECT_FALSE(text.contains(QLatin1String(unlisted))) << unlisted;

    // No copy of any outside file, now or at a later save; the project's
    // own files have theirs.
    EXPECT_EQ(outsideContentIn(f.demo), QString());
    for (const char* name : {"id_rsa", "synth-helper", "evil.v", "x.v"})
        EXPECT_FALSE(f.backedUp(name)) << name;
    for (const char* name : {"top.v", "demo.sdc", "extra.v"})
        EXPECT_TRUE(f.backedUp(name)) << name;
    // Every entry stays, in the project and in its file.
    EXPECT_TRUE(project->getSubDirectoryByName("constraints")->files().contains(f.key));
    const QStringList saved = fileLinesOf(Received::read(f.file));
    for (const QString& line : f.added)
        EXPECT_TRUE(saved.contains(line)) << line.toStdString();
    ASSERT_FALSE(project->save());
    EXPECT_EQ(outsideContentIn(f.demo), QString());
    EXPECT_FALSE(Received::read(f.file).contains("outsideFiles"));

    // Remembered for this user and project: the next opening asks nothing
    // and copies nothing.
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_EQ(outsideContentIn(f.demo), QString());

    // Another user is asked.
    f.useSettings("other-user.cfg");
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 1);
    EXPECT_EQ(outsideContentIn(f.demo), QString());
}

TEST(OutsideSources, KeepCopiesThemAndIsRemembered)
{
    Received f;
    f.useSettings("user.cfg");
    f.answer = 1;   // Keep backup copies
    f.open();
    ASSERT_EQ(questions(f.reports).size(), 1);
    EXPECT_EQ(Received::read(f.path("demo/Backup/id_rsa")), keyText);
    EXPECT_EQ(Received::read(f.path("demo/Backup/synth-helper")), programText);
    EXPECT_EQ(Received::read(f.path("demo/Backup/evil.v")), linkedText);
    EXPECT_EQ(Received::read(f.path("demo/Backup/x.v")), folderLinkText);

    ASSERT_TRUE(QFile::remove(f.path("demo/Backup/id_rsa")));
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 0);
    EXPECT_EQ(Received::read(f.path("demo/Backup/id_rsa")), keyText);
    // The answer is in the user's settings, under this project.
    EXPECT_TRUE(Received::read(f.path("user.cfg")).contains("+" + f.key));
}

TEST(OutsideSources, AClosedQuestionCopiesNothingAndAsksAgain)
{
    Received f;
    f.useSettings("user.cfg");
    f.answer = -1;   // the box closed
    f.open();
    ASSERT_EQ(questions(f.reports).size(), 1);
    EXPECT_EQ(outsideContentIn(f.demo), QString());
    f.answer = 0;
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 1);
}

TEST(OutsideSources, AHeadlessOpeningCopiesNothingAndKeepsNoAnswer)
{
    Received f;
    f.useSettings("user.cfg");
    f.data->setReporter(nullptr);   // the standard error stream, default answers
    f.open();
    EXPECT_EQ(outsideContentIn(f.demo), QString());
    EXPECT_TRUE(f.backedUp("top.v"));
    EXPECT_FALSE(Received::read(f.path("user.cfg")).contains(f.key));
    // A person opening it next is asked.
    f.data->setReporter(&f.reports);
    f.answer = 1;
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 1);
    EXPECT_EQ(Received::read(f.path("demo/Backup/id_rsa")), keyText);
}

TEST(OutsideSources, FilesTheUserAddsFromOutsideKeepTheirBackups)
{
    ProjectFixture f;
    f.data->initUserData(f.path("user.cfg"));
    const QString shared = f.path("shared/lib.v");
    const QString cells = f.path("shared/cells.tcl");
    ProjectFixture::write(shared, "module lib; endmodule\n");
    ProjectFixture::write(cells, "# no cells\n");
    const QString file = f.path("np/np.zkprj");
    ProjectData* project = f.project();
    ASSERT_EQ(project->createProject(file, "K1C100"), 0);
    ASSERT_EQ(project->addFile("hdl", shared), 0);
    project->setCellsFile(cells);
    ASSERT_FALSE(project->save());
    EXPECT_TRUE(QFileInfo::exists(f.path("np/Backup/lib.v")));
    EXPECT_TRUE(QFileInfo::exists(f.path("np/Backup/cells.tcl")));

    // Opened again by this user: nothing to ask.
    ASSERT_TRUE(QFile::remove(f.path("np/Backup/lib.v")));
    f.reports.problems.clear();
    ASSERT_EQ(f.fresh()->load(file), 0);
    EXPECT_EQ(questions(f.reports).size(), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.path("np/Backup/lib.v")));
}

// A tab the user opens on a file outside the folder reopens with the
// project unasked; a received project's outside tab refused at the opening
// stays refused when the user opens it by hand, across saves.
TEST(OutsideSources, TabsTheUserOpensReopenAndRefusedTabsStayRefused)
{
    Received f;
    f.useSettings("user.cfg");
    const QString notes = f.path("home/notes.txt");
    Received::write(notes, "notes\n");
    Received::write(f.file, Received::read(f.file) + "tab_file=" + f.key + "\n");
    f.answer = 0;   // Don't copy
    ProjectData* project = f.open();
    ASSERT_EQ(questions(f.reports).size(), 1);
    EXPECT_TRUE(questions(f.reports).first().text.contains(f.key.toHtmlEscaped() + " (editor tab)"));
    EXPECT_FALSE(project->tabMayOpen(f.key));
    EXPECT_TRUE(project->tabMayOpen(f.demo + "/src/top.v"));
    EXPECT_FALSE(project->tabMayOpen(f.demo + "/src/evil.v"));   // a link leading out

    project->addOpenedFile(notes);
    project->openedFiles.removeAll(f.key);
    project->addOpenedFile(f.key);
    ASSERT_FALSE(project->save());
    EXPECT_TRUE(Received::read(f.file).contains("tab_file=" + notes + "\n"));

    project = f.open();
    EXPECT_EQ(questions(f.reports).size(), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(project->tabMayOpen(notes));
    EXPECT_FALSE(project->tabMayOpen(f.key));
    EXPECT_EQ(project->openedFiles, (QStringList{notes, f.key}));
}

TEST(OutsideSources, AFileRefusedAndAddedAgainByTheUserIsBackedUp)
{
    Received f;
    f.useSettings("user.cfg");
    ProjectData* project = f.open();
    const QString linked = f.demo + "/lib/x.v";
    ProjectSession* session = ProjectSession::of(f.data.get());
    ASSERT_TRUE(session);
    session->removeFile(linked);
    ASSERT_EQ(project->addFile("hdl", linked), 0);
    ASSERT_FALSE(project->save());
    EXPECT_EQ(Received::read(f.path("demo/Backup/x.v")), folderLinkText);
    EXPECT_FALSE(f.backedUp("id_rsa"));
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 0);
}

TEST(OutsideSources, TheBackupFolderBringsInNoFileFromElsewhere)
{
    // A copy in the backup folder that is a link leading out.
    {
        ProjectFixture f;
        const QString file = f.demoCopy();
        ProjectFixture::write(f.path("secret.v"), linkedText);
        ASSERT_TRUE(QFile::remove(f.path("demo/src/counter.v")));
        QDir().mkpath(f.path("demo/Backup"));
        ASSERT_TRUE(QFile::link(f.path("secret.v"), f.path("demo/Backup/counter.v")));
        ASSERT_EQ(f.project()->load(file), 0);
        EXPECT_EQ(outsideContentIn(f.path("demo")), QString());
    }
    // The backup folder itself a link leading out: nothing restored from
    // it, nothing written into it.
    {
        ProjectFixture f;
        const QString file = f.demoCopy();
        ProjectFixture::write(f.path("outside/counter.v"), linkedText);
        ASSERT_TRUE(QFile::remove(f.path("demo/src/counter.v")));
        ASSERT_TRUE(QFile::link(f.path("outside"), f.path("demo/Backup")));
        ASSERT_EQ(f.project()->load(file), 0);
        EXPECT_EQ(outsideContentIn(f.path("demo")), QString());
        EXPECT_EQ(QDir(f.path("outside")).entryList(QDir::Files), QStringList{"counter.v"});
    }
}

TEST(OutsideSources, AFileFoundByTheProgramIsAskedAboutAtTheNextOpening)
{
    ProjectFixture f;
    f.data->initUserData(f.path("user.cfg"));
    const QString file = f.demoCopy();
    ProjectFixture::write(f.path("secret.v"), linkedText);
    const QString link = f.path("demo/secret.ulib.v");
    ASSERT_TRUE(QFile::link(f.path("secret.v"), link));
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    // Found (the folder's automatic update), not chosen by the user.
    ASSERT_EQ(project->addFile("hdl", link, false), 0);
    ASSERT_FALSE(project->save());
    EXPECT_EQ(outsideContentIn(f.path("demo")), QString());
    f.reports.problems.clear();
    f.reports.onReport = [&f](const Problem& problem) {
        f.reports.answers = {problem.severity == Problem::Question ? 1 : 0};
    };
    ASSERT_EQ(f.fresh()->load(file), 0);
    const QList<Problem> asked = questions(f.reports);
    ASSERT_EQ(asked.size(), 1) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(asked.first().text.contains(link.toHtmlEscaped()));
    EXPECT_EQ(ProjectFixture::read(f.path("demo/Backup/secret.ulib.v")), linkedText);
}

TEST(OutsideSources, ACopyOfTheFolderElsewhereIsAskedAgain)
{
    Received f;
    f.useSettings("user.cfg");
    f.answer = 1;   // Keep backup copies, for this project
    f.open();
    ASSERT_EQ(questions(f.reports).size(), 1);
    ASSERT_EQ(Received::read(f.path("demo/Backup/id_rsa")), keyText);

    // The folder copied elsewhere (another checkout, a colleague's copy) is
    // another project: its opening asks, and Don't copy copies nothing.
    const QString copy = f.path("elsewhere-copy/demo");
    ASSERT_TRUE(TextFileSupport::copyTree(f.demo, copy));
    QDir(copy + "/Backup").removeRecursively();
    const QString original = f.file;
    f.file = copy + "/demo.zkprj";
    f.answer = 0;
    f.open();
    ASSERT_EQ(questions(f.reports).size(), 1) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(questions(f.reports).first().text.contains(f.key.toHtmlEscaped()));
    EXPECT_FALSE(QFileInfo::exists(copy + "/Backup/id_rsa"));
    EXPECT_TRUE(QFileInfo::exists(copy + "/Backup/top.v"));

    // Each keeps its own answer.
    f.file = original;
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 0);
    f.file = copy + "/demo.zkprj";
    f.open();
    EXPECT_EQ(questions(f.reports).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(copy + "/Backup/id_rsa"));
}

// A received project's relative entries name files of its own folder,
// wherever the program was started: the opening neither reads nor copies
// the file of that name in the current folder, a relative entry leading
// out is asked about as any outside file, and the project file keeps the
// entries as written, at the opening and at a save.
TEST(OutsideSources, RelativeEntriesAreTheProjectFoldersFiles)
{
    ProjectFixture f;
    f.data->initUserData(f.path("user.cfg"));
    const QString file = f.demoCopy();
    const QString demo = f.path("demo");
    const QString started = f.path("started-here");
    ProjectFixture::write(started + "/.ssh/id_rsa", keyText);
    ProjectFixture::write(started + "/src/extra.v", "module from_cwd; endmodule // SECRET-LINKED-55\n");
    ProjectFixture::write(demo + "/src/extra.v", "module extra; endmodule\n");
    ProjectFixture::write(f.path("home/notes.txt"), programText);
    ProjectFixture::write(f.path("home/tb_out.v"), linkedText);
    const QStringList relative{"subdir_file={constraints, .ssh/id_rsa}", "subdir_file={hdl, src/extra.v, work, active}",
                               "subdir_file={sim, ../home/tb_out.v}", "tab_file=.ssh/id_rsa", "tab_file=src/extra.v",
                               "tab_file=../home/notes.txt"};
    ProjectFixture::write(file, ProjectFixture::read(file) + relative.join('\n') + '\n');
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(started));
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

    ProjectData* project = f.fresh();
    ASSERT_EQ(project->load(file), 0) << f.reports.texts().join('\n').toStdString();
    // Only the files that lead out are asked about (Don't copy).
    const QString notes = f.path("home/notes.txt");
    const QString tb = f.path("home/tb_out.v");
    const QList<Problem> asked = questions(f.reports);
    ASSERT_EQ(asked.size(), 1) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(asked.first().text.contains(notes.toHtmlEscaped() + " (editor tab)")) << asked.first().text.toStdString();
    EXPECT_TRUE(asked.first().text.contains(tb.toHtmlEscaped() + "<br>")) << asked.first().text.toStdString();
    for (const char* unasked : {"id_rsa", "extra.v"})
        EXPECT_FALSE(asked.first().text.contains(QLatin1String(unasked))) << unasked;

    EXPECT_TRUE(project->getSubDirectoryByName("constraints")->files().contains(demo + "/.ssh/id_rsa"));
    EXPECT_TRUE(project->getSubDirectoryByName("sim")->files().contains(tb));
    const HDLFileData* extra = project->getHDLFileDataByAbsoluteFilepath(demo + "/src/extra.v");
    ASSERT_TRUE(extra);
    QStringList units;
    for (const HdlConstruction* unit : extra->getModuleDatas())
        units << unit->name;
    EXPECT_EQ(units, QStringList{"extra"});
    EXPECT_EQ(project->openedFiles, (QStringList{demo + "/.ssh/id_rsa", demo + "/src/extra.v", notes}));
    EXPECT_TRUE(project->tabMayOpen(demo + "/src/extra.v"));
    EXPECT_FALSE(project->tabMayOpen(notes));

    const auto entries = [&file] {
        QStringList lines;
        for (const QString& line : ProjectFixture::read(file).split('\n'))
            if (line.startsWith("tab_file=") || line.contains("extra.v") || line.contains("id_rsa")
                || line.contains("tb_out.v"))
                lines << line;
        lines.sort();
        return lines;
    };
    QStringList written = relative;
    written.sort();
    EXPECT_EQ(entries(), written);
    EXPECT_EQ(ProjectFixture::read(demo + "/Backup/extra.v"), QString("module extra; endmodule\n"));
    EXPECT_EQ(outsideContentIn(demo), QString());
    ASSERT_FALSE(project->save());
    EXPECT_EQ(entries(), written);
    EXPECT_EQ(outsideContentIn(demo), QString());
    EXPECT_FALSE(QFileInfo::exists(demo + "/Backup/id_rsa"));
    EXPECT_FALSE(QFileInfo::exists(demo + "/Backup/tb_out.v"));
}
