// The project session: a failed open keeps the open project with its option
// state and names the file in one box; a successful one swaps and announces
// in order; the close guard; the file operations on folders and disk.
#include "ProjectFixture.h"
#include "QtPrinters.h"

#include "config/ToolOption.h"
#include "hdl/HDLFileData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Records the session's announcements in order.
struct SessionLog {
    QStringList events;
    QObject context;   // ends the connections with the log

    explicit SessionLog(ProjectSession* session)
    {
        QObject::connect(session, &ProjectSession::aboutToClose, &context,
                         [this] { events << QStringLiteral("aboutToClose"); });
        QObject::connect(session, &ProjectSession::closed, &context, [this] { events << QStringLiteral("closed"); });
        QObject::connect(session, &ProjectSession::opened, &context,
                         [this](bool created) { events << QStringLiteral("opened %1").arg(created); });
        QObject::connect(session, &ProjectSession::openFailed, &context,
                         [this](const QString& path, const QString&) { events << QStringLiteral("failed ") + path; });
        QObject::connect(session, &ProjectSession::filesChanged, &context,
                         [this] { events << QStringLiteral("files"); });
    }
};

ProjectSession* sessionOf(const ProjectFixture& f)
{
    return ProjectSession::of(f.data.get());
}

// Every file below `folder` with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path.mid(folder.size()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

} // namespace

// An opening that leaves the file as it was (it would write fewer entries
// than it read) says so once the windows have taken the project, and says
// nothing when one of them wrote the file meanwhile (the main window's
// exclusion of missing files does).
TEST(ProjectSession, LeftAsItWasIsToldOnlyWhenTrue)
{
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    const QString file = f.demoCopy();
    ASSERT_EQ(session->open(file), ProjectSession::Opened);
    const QString doubled =
        ProjectFixture::read(file) + "subdir_file={hdl, " + f.path("demo/src/top.v") + ", work, active}\n";
    ProjectFixture::write(file, doubled);
    const QString note = "Warning: opening " + file
                         + " would write fewer files, tops or libraries than it holds; the file is left as it was.";
    {
        ConsoleCapture console;
        ASSERT_EQ(session->reload(), ProjectSession::Opened);
        EXPECT_EQ(console.lines.filter("Warning:"), QStringList{note});
        EXPECT_EQ(ProjectFixture::read(file), doubled);
    }
    QObject context;
    QObject::connect(session, &ProjectSession::opened, &context, [session] { session->project()->save(); });
    {
        ConsoleCapture console;
        ASSERT_EQ(session->reload(), ProjectSession::Opened);
        EXPECT_EQ(console.lines.filter("Warning:"), QStringList());
        EXPECT_NE(ProjectFixture::read(file), doubled);
    }
}

TEST(ProjectSession, FailedOpenKeepsTheOpenProjectAndItsOptions)
{
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    ASSERT_NE(session, nullptr);
    const QString open = f.demoCopy(QStringLiteral("a"));
    ASSERT_EQ(session->open(open), ProjectSession::Opened) << f.reports.texts().join('\n').toStdString();
    ProjectBase* before = f.data->getProjectData();
    // An option the user set in the open project (not saved yet).
    ToolOption* option = f.data->getGeneralOptions().first();
    option->value = QStringLiteral("kept value");
    option->state = QStringLiteral("1");

    const QString demo = ProjectFixture::read(open);
    const QStringList lines = demo.split(QLatin1Char('\n'));
    struct Case {
        const char* name;
        QByteArray bytes;   // null: no file
    };
    const Case cases[] = {
        {"missing", QByteArray()},
        {"empty", QByteArray("")},
        {"binary", QByteArray("\x00\x01\x02\xff garbage\n\x7f", 15)},
        {"three lines", lines.mid(0, 3).join(QLatin1Char('\n')).toUtf8()},
        {"cut in half", demo.left(demo.size() / 2).toUtf8()},
        {"unknown chip", QString(demo).replace(QStringLiteral("chip=K1C100"), QStringLiteral("chip=NOPE")).toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.path(QStringLiteral("broken/%1/b.zkprj").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (!c.bytes.isNull()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        f.reports.problems.clear();
        f.reports.answers = {1};   // "No" to the unknown chip's question
        SessionLog log(session);
        EXPECT_EQ(session->open(path), ProjectSession::Failed);
        EXPECT_EQ(f.data->getProjectData(), before);
        EXPECT_EQ(f.project()->fullPath, open);
        EXPECT_EQ(option->value, QStringLiteral("kept value"));
        EXPECT_EQ(option->state, QStringLiteral("1"));
        EXPECT_EQ(log.events, QStringList{QStringLiteral("failed ") + path});
        // One box naming the file (questions asked during the load aside).
        QList<Problem> boxes;
        for (const Problem& problem : f.reports.problems)
            if (problem.severity != Problem::Question)
                boxes << problem;
        ASSERT_EQ(boxes.size(), 1) << f.reports.texts().join('\n').toStdString();
        EXPECT_EQ(boxes.first().severity, Problem::Critical);
        EXPECT_TRUE(boxes.first().text.contains(path)) << boxes.first().text.toStdString();
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), c.bytes) << "a refused file is never rewritten";
        }
    }
}

TEST(ProjectSession, OpenSwapsAndAnnouncesInOrder)
{
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    const QString a = f.demoCopy(QStringLiteral("a"));
    const QString b = f.demoCopy(QStringLiteral("b"));
    ASSERT_EQ(session->open(a), ProjectSession::Opened);
    ProjectBase* first = f.data->getProjectData();

    SessionLog log(session);
    EXPECT_EQ(session->open(a), ProjectSession::AlreadyOpen);
    EXPECT_TRUE(log.events.isEmpty());

    // A refusing guard keeps the project without reading the other file.
    int asked = 0;
    QObject owner;
    session->setCloseGuard(&owner, [&asked] {
        ++asked;
        return false;
    });
    EXPECT_EQ(session->open(b), ProjectSession::Refused);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.data->getProjectData(), first);
    EXPECT_TRUE(log.events.isEmpty());

    session->setCloseGuard(&owner, [&asked] {
        ++asked;
        return true;
    });
    QString openDuringClose;
    QObject::connect(session, &ProjectSession::aboutToClose, &owner,
                     [&] { openDuringClose = session->project()->fullPath; });
    EXPECT_EQ(session->open(b), ProjectSession::Opened);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(openDuringClose, a);   // still there when told it goes
    EXPECT_EQ(f.project()->fullPath, b);
    EXPECT_EQ(log.events, (QStringList{"aboutToClose", "closed", "opened 0"}));

    // A guard whose owner is gone is not asked.
    {
        QObject gone;
        session->setCloseGuard(&gone, [] { return false; });
    }
    EXPECT_EQ(session->open(a), ProjectSession::Opened);
}

TEST(ProjectSession, FileOperations)
{
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    ASSERT_EQ(session->open(f.demoCopy()), ProjectSession::Opened);
    const QString top = f.path("demo/src/top.v");
    const QString counter = f.path("demo/src/counter.v");
    const QString parity = f.path("demo/src/parity.vhd");
    SubDirectory* hdl = f.project()->getSubDirectoryByName("hdl");
    SessionLog log(session);

    // Moved behind the anchor, then before it.
    EXPECT_TRUE(session->moveFiles("hdl", parity, {top}, 1));
    EXPECT_EQ(hdl->files(), (QStringList{counter, parity, top}));
    EXPECT_TRUE(session->moveFiles("hdl", counter, {parity, top}, 0));
    EXPECT_EQ(hdl->files(), (QStringList{parity, top, counter}));
    EXPECT_FALSE(session->moveFiles("hdl", f.path("demo/none.v"), {top}, 0));
    EXPECT_EQ(hdl->filesDatas().at(1)->absoluteFilePath, top);   // records follow their paths

    ASSERT_TRUE(QFile::remove(counter));
    EXPECT_EQ(session->missingFiles(), QStringList{counter});
    EXPECT_TRUE(session->missingFiles("sim").isEmpty());

    ProjectSession::Removal removal = session->removeFile(counter);
    EXPECT_EQ(removal.folders, QList<SubDirectory*>{hdl});
    EXPECT_FALSE(removal.topRemoved);
    removal = session->removeFiles({top, f.path("demo/unlisted.v")});
    EXPECT_TRUE(removal.topRemoved);
    EXPECT_EQ(hdl->files(), QStringList{parity});
    EXPECT_TRUE(session->removeFile(top).folders.isEmpty());
    EXPECT_EQ(log.events, (QStringList{"files", "files", "files", "files"}));

    // On disk: a file still listed stays; a new file names why it failed.
    EXPECT_TRUE(session->deleteFiles({top, parity}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(top));
    EXPECT_TRUE(QFileInfo::exists(parity));
    const QString created = f.path("demo/src/new.v");
    QString error;
    EXPECT_TRUE(session->createFile(created, "module n; endmodule\n", &error));
    EXPECT_EQ(ProjectFixture::read(created), QStringLiteral("module n; endmodule\n"));
    EXPECT_FALSE(session->createFile(f.path("demo/no/such/dir/x.v"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path("demo/no")));

    log.events.clear();
    EXPECT_EQ(session->addFile("hdl", created), 0);
    EXPECT_EQ(session->addFile("hdl", created), 0);   // listed already: no news
    EXPECT_EQ(session->addFile("none", created), 1);
    EXPECT_EQ(log.events, QStringList{"files"});
    EXPECT_TRUE(hdl->files().contains(created));
}

// A folder moved away, or a project file gone, would make every listed file
// look missing: then none is, and the problem names the folder or the file.
TEST(ProjectSession, MissingFilesNeedTheProjectsOwnFolderAndFile)
{
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    EXPECT_TRUE(session->rootProblem().isEmpty());   // no project file open
    const QString file = f.demoCopy();
    ASSERT_EQ(session->open(file), ProjectSession::Opened);
    const QString folder = f.path("demo");
    ASSERT_TRUE(QFile::remove(folder + "/src/counter.v"));
    EXPECT_TRUE(session->rootProblem().isEmpty());
    EXPECT_EQ(session->missingFiles(), QStringList{folder + "/src/counter.v"});

    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    QString where;
    EXPECT_EQ(session->rootProblem(&where), QStringLiteral("No such file or directory"));
    EXPECT_EQ(where, folder);
    EXPECT_TRUE(session->missingFiles().isEmpty());
    EXPECT_TRUE(session->missingFiles("hdl").isEmpty());

    ProjectFixture::write(folder, QStringLiteral("a file where the folder was"));
    EXPECT_EQ(session->rootProblem(&where), QStringLiteral("Not a directory"));
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    EXPECT_EQ(session->missingFiles(), QStringList{folder + "/src/counter.v"});

    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(session->rootProblem(&where), QStringLiteral("No such file or directory"));
    EXPECT_EQ(where, file);
    EXPECT_TRUE(session->missingFiles().isEmpty());
    ASSERT_TRUE(QDir().mkdir(file));
    EXPECT_EQ(session->rootProblem(&where), QStringLiteral("Is a directory"));
}

// A copy of a project with open tabs, user cells, simulator files and a
// constraint file, opened through the session and through hier_dump and
// saved: every path is the copy's and the original stays byte for byte.
TEST(ProjectSession, CopiedProjectWritesOnlyIntoTheCopy)
{
    ProjectFixture f;
    const QString orig = f.path("orig");
    const QString copy = f.path("copy");
    f.demoCopy(QStringLiteral("orig"));
    ProjectFixture::write(orig + "/cells.tcl", QStringLiteral("zk_lib_cell MY_CELL LE {\n\tA=a\n} {} {}\n"));
    ProjectFixture::write(orig + "/sim/extra.v", QStringLiteral("module extra; endmodule\n"));
    ProjectFixture::write(orig + "/sim/extra.vhd", QStringLiteral("entity extra is end;\n"));
    QString text = ProjectFixture::read(orig + "/demo.zkprj");
    text.replace(QStringLiteral("/opt/terrant/demo/project"), orig);
    for (const QString& line : {"tab_file=" + orig + "/src/top.v", "tab_file=" + orig + "/src/counter.v",
                                "cell_file=" + orig + "/cells.tcl", "ivl_additional_file=" + orig + "/sim/extra.v",
                                "ghdl_additional_file=" + orig + "/sim/extra.vhd",
                                "cvc_additional_file=" + orig + "/sim/extra.v"})
        text += line + '\n';
    ProjectFixture::write(orig + "/demo.zkprj", text);
    ASSERT_TRUE(ProjectFixture::copyTree(orig, copy));
    const QMap<QString, QByteArray> original = snapshot(orig);

    QProcess dump;
    dump.start(QString::fromUtf8(HIER_DUMP), {copy + "/demo.zkprj"});
    ASSERT_TRUE(dump.waitForFinished(30000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    EXPECT_TRUE(dump.readAllStandardOutput().startsWith("top top\n"));
    EXPECT_EQ(snapshot(orig), original);

    ProjectSession* session = sessionOf(f);
    ASSERT_EQ(session->open(copy + "/demo.zkprj"), ProjectSession::Opened) << f.reports.texts().join('\n').toStdString();
    ProjectData* project = f.project();
    EXPECT_EQ(project->openedFiles, QStringList({copy + "/src/top.v", copy + "/src/counter.v"}));
    EXPECT_EQ(project->cellsTclFile, copy + "/cells.tcl");
    ASSERT_EQ(project->userCells.size(), 1);
    EXPECT_EQ(project->additionalIcarusFiles, QStringList{copy + "/sim/extra.v"});
    EXPECT_EQ(project->additionalGhdlFiles, QStringList{copy + "/sim/extra.vhd"});
    EXPECT_EQ(project->additionalCvcFiles, QStringList{copy + "/sim/extra.v"});
    EXPECT_EQ(project->currentConstraintFile, copy + "/sdc/demo.sdc");
    EXPECT_EQ(project->getSubDirectoryByName("sim")->topFilePath(), copy + "/sim/tb_counter.v");
    ASSERT_FALSE(project->save());
    const QString saved = ProjectFixture::read(copy + "/demo.zkprj");
    EXPECT_FALSE(saved.contains(orig + "/")) << saved.toStdString();
    EXPECT_TRUE(QFileInfo(copy + "/Backup/cells.tcl").isFile());
    EXPECT_EQ(snapshot(orig), original);
}


// Reload to a save over a project file another program changed: once the
// save's caller is done, the session reads the file again (the close guard
// asked, told that it is a reload); nothing of this program's is written. A refusing guard keeps the project; a link to the open project's file
// is that project.
TEST(ProjectSession, ReloadAnswerReadsTheChangedFileAgain)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ProjectFixture f;
    ProjectSession* session = sessionOf(f);
    const QString file = f.demoCopy();
    ASSERT_EQ(session->open(file), ProjectSession::Opened);
    const QString link = f.path("link.zkprj");
    ASSERT_TRUE(QFile::link(file, link));
    EXPECT_EQ(session->open(link), ProjectSession::AlreadyOpen);

    QList<bool> guardAsked;
    bool allow = false;
    QObject owner;
    session->setCloseGuard(&owner, [&] {
        guardAsked << session->isReloading();
        return allow;
    });
    const QString extra = f.path("demo/src/extra.v");
    ProjectFixture::write(extra, QStringLiteral("module extra; endmodule\n"));
    const QString theirs = ProjectFixture::read(file) + "subdir_file={hdl, " + extra + ", work, active}\n";
    ProjectFixture::write(file, theirs);

    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        allow = allowed;
        ProjectBase* before = f.data->getProjectData();
        f.reports.answers = {1};   // Reload
        EXPECT_EQ(f.project()->saveFile(false), ProjectData::SaveResult::Reloading);
        EXPECT_EQ(f.data->getProjectData(), before);   // not while the save's caller runs
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(guardAsked.size(), allowed ? 2 : 1);
        EXPECT_FALSE(guardAsked.contains(false));
        EXPECT_EQ(f.data->getProjectData() != before, allowed);
        EXPECT_EQ(f.project()->getSubDirectoryByName("hdl")->files().contains(extra), allowed);
        // Their entry stays (a reload's load may put the lines in order).
        EXPECT_TRUE(ProjectFixture::read(file).contains("\nsubdir_file={hdl, " + extra + ", work, active}\n"));
        if (!allowed)
            EXPECT_EQ(ProjectFixture::read(file), theirs);
    }
    // Read again, the file is this program's copy: a save asks nothing.
    f.reports.problems.clear();
    EXPECT_FALSE(f.project()->save());
    EXPECT_TRUE(f.reports.problems.isEmpty()) << f.reports.texts().join('\n').toStdString();
}
