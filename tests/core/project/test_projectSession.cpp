// The project session: a failed open keeps the open project with its option
// state and names the file in one box; a successful one swaps and announces
// in order; the close guard; the file operations on folders and disk.
#include "ProjectFixture.h"
#include "QtPrinters.h"

#include "config/ToolOption.h"
#include "hdl/HDLFileData.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"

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

} // namespace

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
