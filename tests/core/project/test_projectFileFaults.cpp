// The project file under faults: hostile files are refused or read without
// writing outside the project folder, a load never rewrites values nobody
// set, and saves that fail keep the old file and its backup.
#include "NoLocksSupport.h"
#include "ProjectFixture.h"
#include "SaveFaultSupport.h"

#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "config/ToolOption.h"
#include "locale/Locale.h"
#include "project/ProjectSession.h"
#include "sources/SubDirectory.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCodec>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray withoutChangeLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QByteArray& l) { return l.startsWith("last_change_"); }),
                lines.end());
    return lines.join('\n');
}

// The demo project copied beside a sibling folder that nothing may touch.
class HostileProject : public ProjectFixture
{
public:
    QString file = demoCopy(QStringLiteral("proj/demo"));
    QString folder = path(QStringLiteral("proj/demo"));
    QString sibling = path(QStringLiteral("sibling"));
    QByteArray demo = fileBytes(file);

    HostileProject()
    {
        QDir().mkpath(sibling);
        // Projects opened from now on ask the chip dialog, as the main
        // window's factory makes them.
        data->setProjectFactory([this](ProgramData* owner) {
            auto* made = new ProjectData(owner, QString());
            made->setChipChooser(&chooser);
            return made;
        });
    }

    void replace(const QByteArray& bytes) const
    {
        QFile::remove(file);
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    // The demo file with `line` after the line that starts with `after`.
    QByteArray demoWith(const QByteArray& after, const QByteArray& line) const
    {
        QByteArray text = demo;
        const int at = text.indexOf('\n', text.indexOf("\n" + after) + 1) + 1;
        return text.insert(at, line + '\n');
    }
};

} // namespace

// Each case ends at once; the sibling folder stays empty; a refused file is
// left byte for byte and named with its reason; a read file is never
// rewritten shorter.
TEST(ProjectFileFaults, HostileFilesTable)
{
    struct Case {
        const char* name;
        std::function<void(HostileProject&)> prepare;
        int result;
        QString reason; // part of the message; empty: no refusal
    };
    const QList<Case> cases = {
        {"FIFO",
         [](HostileProject& p) {
             QFile::remove(p.file);
             ::mkfifo(QFile::encodeName(p.file).constData(), 0600);
         },
         1, "Is a FIFO, not a regular file"},
        {"directory",
         [](HostileProject& p) {
             QFile::remove(p.file);
             QDir().mkpath(p.file);
         },
         1, "Is a directory"},
        {"empty", [](HostileProject& p) { p.replace(QByteArray()); }, 1, "The file is empty."},
        {"binary", [](HostileProject& p) { p.replace(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\n\x03\0", 13)); }, 1,
         "Line 1 holds a NUL byte"},
        {"UTF-16",
         [](HostileProject& p) {
             p.replace(QTextCodec::codecForName("UTF-16LE")->fromUnicode(QString::fromUtf8(p.demo)).prepend("\xFF\xFE"));
         },
         1, "UTF-16"},
        {"not UTF-8", [](HostileProject& p) { p.replace(p.demoWith("creation_time", "project_name=d\xE9mo")); }, 1,
         "Line 7 is not UTF-8 text."},
        {"cut in half", [](HostileProject& p) { p.replace(p.demo.left(p.demo.size() / 2)); }, 1,
         "The line \"chip\" is missing: the file is cut short."},
        {"first three lines", [](HostileProject& p) { p.replace(p.demo.left(p.demo.indexOf("project_full_path"))); },
         1, "The line \"project_full_path\" is missing"},
        {"NUL late", [](HostileProject& p) { p.replace(p.demoWith("pvt=", QByteArray("ivl_additional_options=-W\0all", 29))); },
         1, "holds a NUL byte"},
        {"not a project file", [](HostileProject& p) { p.replace("hello=world\nthis is text\n"); }, 1,
         "it is not a project file"},
        {"unknown chip", [](HostileProject& p) { p.replace(QByteArray(p.demo).replace("chip=K1C100", "chip=K9")); }, 1,
         "Cannot find data info about chip or Tesmor"},
        {"unreadable",
         [](HostileProject& p) {
             AsOrdinaryUser::hand(p.path(QStringLiteral("proj")), 0777);
             AsOrdinaryUser::hand(p.folder, 0777);
             AsOrdinaryUser::hand(p.file, 0200);
         },
         1, "Permission denied"},
        {"unknown lines",
         [](HostileProject& p) {
             p.replace(p.demoWith("flow=", "sdc_file=constraints/top.sdc\nsubdir_file={constraints, /x/top.sdc}"));
         },
         0, QString()},
        {"outside backup folder",
         [](HostileProject& p) {
             p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                                  "backup_directory=" + QFile::encodeName(p.sibling)));
         },
         0, QString()},
        {"outside restore target",
         [](HostileProject& p) {
             TextFileSupport::write(p.folder + "/Backup/lost.v", "module lost; endmodule\n");
             p.replace(p.demoWith("subdir_file={hdl, /opt/terrant/demo/project/src/parity.vhd",
                                  "subdir_file={hdl, " + QFile::encodeName(p.sibling) + "/lost.v, work, active}"));
         },
         0, QString()},
        {"relative backup folder",
         [](HostileProject& p) {
             p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                                  "backup_directory=relbackup"));
         },
         0, QString()},
        {"bare backup line",
         [](HostileProject& p) {
             p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                                  "backup_directory"));
         },
         0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileProject p;
        p.chooser.answer.clear();
        c.prepare(p);
        const QString working = QDir::currentPath();
        QDir::setCurrent(p.sibling);
        const QByteArray before = QFileInfo(p.file).isFile() ? fileBytes(p.file) : QByteArray();
        QElapsedTimer timer;
        timer.start();
        int result;
        if (QString::fromLatin1(c.name) == QLatin1String("unreadable")) {
            AsOrdinaryUser user;
            result = p.data->loadProject(p.file);
        } else {
            result = p.data->loadProject(p.file);
        }
        EXPECT_LT(timer.elapsed(), 5000);
        QDir::setCurrent(working);
        EXPECT_EQ(result, c.result) << p.reports.texts().join('\n').toStdString();
        EXPECT_EQ(folderEntries(p.sibling), QStringList());
        if (c.result == 1) {
            if (QFileInfo(p.file).isFile())
                EXPECT_EQ(fileBytes(p.file), before);
            ASSERT_FALSE(p.reports.problems.isEmpty());
            const Problem& refusal = p.reports.problems.last();
            EXPECT_EQ(refusal.severity, Problem::Critical);
            EXPECT_TRUE(refusal.text.contains(p.file)) << refusal.text.toStdString();
            EXPECT_TRUE(refusal.text.contains(c.reason)) << refusal.text.toStdString();
            EXPECT_TRUE(refusal.text.startsWith("The project can't be opened:")) << refusal.text.toStdString();
        } else {
            EXPECT_GE(fileBytes(p.file).size(), before.size());
        }
    }
}

TEST(ProjectFileFaults, ReadCasesKeepWhatTheyDoNotUse)
{
    {
        // Unknown lines: one warning naming the file and the first line; the
        // lines are written back as they were.
        HostileProject p;
        p.replace(p.demoWith("flow=", "sdc_file=constraints/top.sdc\nsubdir_file={constraints, /x/top.sdc}")
                  + "$tool(nosuchtool).option(-x).value = 3\n$compiler(yosys).exec_path = /bin/echo\n");
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        QStringList warnings;
        for (const Problem& problem : p.reports.problems)
            if (problem.severity == Problem::Warning)
                warnings << problem.text;
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings.first().contains(p.file));
        EXPECT_TRUE(warnings.first().contains("sdc_file=constraints/top.sdc"));
        ASSERT_FALSE(p.project()->save());
        const QByteArray saved = fileBytes(p.file);
        for (const char* line : {"\nsdc_file=constraints/top.sdc\n", "\nsubdir_file={constraints, /x/top.sdc}\n",
                                 "\n$tool(nosuchtool).option(-x).value = 3\n", "\n$compiler(yosys).exec_path = /bin/echo\n"})
            EXPECT_TRUE(saved.contains(line)) << line;
    }
    {
        // A backup folder outside the project: asked, naming it; headless (the
        // first answer) the project's own Backup is used. Chosen, it is used.
        HostileProject p;
        p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                             "backup_directory=" + QFile::encodeName(p.sibling + "/bk")));
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        ASSERT_FALSE(p.reports.problems.isEmpty());
        EXPECT_EQ(p.reports.problems.first().severity, Problem::Question);
        EXPECT_TRUE(p.reports.problems.first().text.contains(p.sibling + "/bk"));
        EXPECT_EQ(p.reports.problems.first().buttons,
                  QStringList({"Use the project's backup folder", "Use the named folder"}));
        EXPECT_EQ(p.project()->backupDirectory, p.folder + "/Backup");
        EXPECT_TRUE(QFileInfo::exists(p.folder + "/Backup/top.v"));
        EXPECT_FALSE(QFileInfo::exists(p.sibling + "/bk"));

        p.reports.problems.clear();
        p.reports.answers << 1;
        p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                             "backup_directory=" + QFile::encodeName(p.sibling + "/bk")));
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        EXPECT_EQ(p.project()->backupDirectory, p.sibling + "/bk");
        EXPECT_TRUE(QFileInfo::exists(p.sibling + "/bk/top.v"));
    }
    {
        // Relative and bare values name folders of the project.
        HostileProject p;
        p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup",
                                             "backup_directory=relbackup"));
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        EXPECT_EQ(p.project()->backupDirectory, p.folder + "/relbackup");
        EXPECT_TRUE(QFileInfo::exists(p.folder + "/relbackup/top.v"));
        p.replace(QByteArray(p.demo).replace("backup_directory=/opt/terrant/demo/project/Backup", "backup_directory"));
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        EXPECT_EQ(p.project()->backupDirectory, p.folder + "/backup_directory");
    }
    {
        // A missing file listed outside the project comes back inside it.
        HostileProject p;
        TextFileSupport::write(p.folder + "/Backup/lost.v", "module lost; endmodule\n");
        p.replace(p.demoWith("subdir_file={hdl, /opt/terrant/demo/project/src/parity.vhd",
                             "subdir_file={hdl, " + QFile::encodeName(p.sibling) + "/lost.v, work, active}"));
        ASSERT_EQ(p.data->loadProject(p.file), 0);
        EXPECT_TRUE(p.project()->getSubDirectoryByName("hdl")->files().contains(p.folder + "/lost.v"));
        EXPECT_EQ(fileBytes(p.folder + "/lost.v"), "module lost; endmodule\n");
        EXPECT_EQ(folderEntries(p.sibling), QStringList());
    }
}

TEST(ProjectFileFaults, UnknownChipOffersTheChipDialog)
{
    HostileProject p;
    p.replace(QByteArray(p.demo).replace("chip=K1C100", "chip=K9"));
    p.chooser.answer = QStringLiteral("K1C100");
    ASSERT_EQ(p.data->loadProject(p.file), 0) << p.reports.texts().join('\n').toStdString();
    EXPECT_EQ(p.chooser.calls, 1);
    EXPECT_EQ(p.reports.problems.first().buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(p.project()->kelProjectChip->chip_name, QStringLiteral("K1C100"));
    EXPECT_TRUE(fileBytes(p.file).contains("\nchip=K1C100\n"));
}

// Opening a project writes nothing; a change writes only its own line.
TEST(ProjectFileFaults, OpeningNeverRewritesTheFile)
{
    ProjectFixture f;
    const QString file = f.path("made/made.zkprj");
    ASSERT_EQ(f.project()->createProject(file, QStringLiteral("K1C100")), 0);
    const QByteArray created = fileBytes(file);
    ASSERT_EQ(f.data->loadProject(file), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_EQ(fileBytes(file), created);

    // Options set in the file come back as they were, also through a load
    // into a project that is not the open one yet.
    ToolOption* seed = f.project()->kelProjectData->core_options.first();
    ToolOption* top = f.data->getGeneralOptions().first();
    seed->value = QStringLiteral("42");
    top->state = QStringLiteral("1");
    top->value = QStringLiteral("top");
    ASSERT_FALSE(f.project()->save());
    const QByteArray withOptions = fileBytes(file);
    EXPECT_TRUE(withOptions.contains("\n$project.kel_project.option(-seed).value = 42\n"));
    EXPECT_TRUE(withOptions.contains("\n$config.general_option(-top).value = top\n"));
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(f.data->loadProject(file), 0);
        EXPECT_EQ(fileBytes(file), withOptions);
        EXPECT_EQ(f.project()->kelProjectData->core_options.first()->value, QStringLiteral("42"));
        EXPECT_EQ(f.data->getGeneralOptions().first()->value, QStringLiteral("top"));
    }

    // One option changed: only its line differs (and the change date).
    f.project()->kelProjectData->core_options.first()->value = QStringLiteral("7");
    ASSERT_FALSE(f.project()->save());
    const QList<QByteArray> before = withoutChangeLines(withOptions).split('\n');
    const QList<QByteArray> after = withoutChangeLines(fileBytes(file)).split('\n');
    ASSERT_EQ(before.size(), after.size());
    QList<QByteArray> changed;
    for (int i = 0; i < before.size(); ++i)
        if (before.at(i) != after.at(i))
            changed << after.at(i);
    EXPECT_EQ(changed, QList<QByteArray>{"$project.kel_project.option(-seed).value = 7"});

    // The demo as shipped: the first open writes it in the writer's form,
    // with the options as configured; the next opens leave it alone.
    const QString demo = f.demoCopy();
    ASSERT_EQ(f.data->loadProject(demo), 0);
    const QByteArray first = fileBytes(demo);
    EXPECT_FALSE(first.contains("option(-seed).value = \n")) << first.constData();
    EXPECT_FALSE(first.contains("general_option(-top).state = 0")) << first.constData();
    ASSERT_EQ(f.data->loadProject(demo), 0);
    EXPECT_EQ(fileBytes(demo), first);
}

// A project that fails to load after its chip line reset the options: the
// session keeps the open project with its options and corner; a project
// put in place keeps the options its load set.
TEST(ProjectFileFaults, AFailedLoadKeepsTheOpenProjectsOptions)
{
    HostileProject p;
    ASSERT_EQ(p.data->loadProject(p.file), 0);
    ProjectBase* open = p.data->getProjectData();
    ToolOption* seed = p.project()->kelProjectData->core_options.first();
    ToolOption* top = p.data->getGeneralOptions().first();
    seed->value = QStringLiteral("42");
    top->value = QStringLiteral("top");
    ChipPvt* corner = open->pvt;
    const QString broken = p.path(QStringLiteral("b/b.zkprj"));
    TextFileSupport::write(broken, QString::fromUtf8(p.demo).remove(
                                       QRegularExpression(QStringLiteral("project_full_path=[^\n]*\n"))));
    EXPECT_EQ(ProjectSession::of(p.data.get())->open(broken), ProjectSession::Failed);
    EXPECT_EQ(p.data->getProjectData(), open);
    EXPECT_EQ(seed->value, QStringLiteral("42"));
    EXPECT_EQ(top->value, QStringLiteral("top"));
    EXPECT_EQ(open->pvt, corner);
    EXPECT_TRUE(p.reports.problems.last().text.contains(broken));

    // The dropped project's clear leaves the options of the one put in place.
    const QString other = p.demoCopy(QStringLiteral("c/demo"));
    TextFileSupport::write(other, TextFileSupport::read(other) + "$config.general_option(-top).state = 1\n"
                                                               "$config.general_option(-top).value = c_top\n");
    ASSERT_EQ(ProjectSession::of(p.data.get())->open(other), ProjectSession::Opened);
    EXPECT_EQ(top->value, QStringLiteral("c_top"));
    EXPECT_EQ(top->state, QStringLiteral("1"));
}

// The project file and its backup copies under the save faults.
TEST(ProjectFileFaults, FailedSavesKeepTheFileAndItsBackup)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ASSERT_EQ(f.data->loadProject(file), 0);
    ProjectData* project = f.project();
    const QByteArray backup = fileBytes(f.path("demo/Backup/top.v"));
    ASSERT_FALSE(backup.isEmpty());
    {
        FileSizeLimit full(1);
        EXPECT_TRUE(project->save());
    }
    EXPECT_EQ(fileBytes(f.path("demo/Backup/top.v")), backup);
    SavedFileKind kind;
    kind.path = file;
    kind.save = [project] { return !project->save(); };
    kind.lastError = [&f] { return f.reports.problems.isEmpty() ? QString() : f.reports.problems.last().text; };
    kind.normalize = withoutChangeLines;
    // A vanished project folder is not made again: the project file it held
    // would list sources that all look gone.
    kind.folderComesBack = false;
    const QStringList failures = saveFaultFailures(kind);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    // The last box told of the fault; a killed save's child, a second
    // writer, may have asked over its change since.
    QString lastError;
    for (const Problem& problem : f.reports.problems)
        if (problem.severity != Problem::Question)
            lastError = problem.text;
    EXPECT_EQ(lastError,
              "The project's folder or file can't be reached: <br><b>" + file
                  + "</b><br>No such file or directory<br>No file has been removed from the project.");
}

// Under the preload library, the project folder's sync failing: the
// project file is written and the project saved, with a warning that the
// folder could not be synced.
TEST(ProjectFileFaults, SavedWithTheFolderUnsyncedUnderPreload)
{
    ASSERT_TRUE(noLocksPreloadLoaded()) << "the folder's sync fails through the preload library, which is not loaded";
    ProjectFixture f;
    const QString file = f.demoCopy();
    ASSERT_EQ(f.data->loadProject(file), 0);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    f.reports.problems.clear();
    ::setenv("PRELOAD_DIR_SYNC_ERRNO", "5", 1);
    ::setenv("PRELOAD_DIR_SYNC_PATH", QFile::encodeName(f.path("demo")).constData(), 1);
    const bool failed = f.project()->save();
    ::unsetenv("PRELOAD_DIR_SYNC_ERRNO");
    ::unsetenv("PRELOAD_DIR_SYNC_PATH");
    EXPECT_FALSE(failed);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // a new file in its place
    ASSERT_EQ(f.reports.problems.size(), 1);
    ASSERT_NE(f.data->getLocale(), nullptr);
    EXPECT_EQ(f.reports.problems[0].severity, Problem::Warning);
    EXPECT_EQ(f.reports.problems[0].text,
              f.data->getLocale()->messages.FileSavedWithWarning12.arg(
                  file, "its folder could not be synced (" + systemText(EIO)
                            + "): the file was written, but may not survive a power cut"));
}

// A source that shrank behind the program's back keeps its good backup; one
// the program saved itself refreshes it.
TEST(ProjectFileFaults, BackupsAreNotReplacedByShorterFilesUnlessSaved)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ASSERT_EQ(f.data->loadProject(file), 0);
    const QString source = f.path("demo/src/top.v");
    const QString copy = f.path("demo/Backup/top.v");
    const QByteArray good = fileBytes(copy);
    ASSERT_EQ(good, fileBytes(source));
    const QStringList copies = folderEntries(f.path("demo/Backup"));

    QThread::msleep(20);
    TextFileSupport::write(source, QString());
    ASSERT_FALSE(f.project()->save());
    EXPECT_EQ(fileBytes(copy), good);
    TextFileSupport::write(source, QStringLiteral("module top;\n"));
    ASSERT_FALSE(f.project()->save());
    EXPECT_EQ(fileBytes(copy), good);

    // Saved by the program: the copy follows, shorter as it is.
    f.project()->noteFileSaved(source);
    ASSERT_FALSE(f.project()->save());
    EXPECT_EQ(fileBytes(copy), "module top;\n");
    // Longer files always refresh it.
    TextFileSupport::write(source, QString::fromUtf8(good));
    ASSERT_FALSE(f.project()->save());
    EXPECT_EQ(fileBytes(copy), good);
    EXPECT_EQ(folderEntries(f.path("demo/Backup")), copies);
}

TEST(ProjectFileFaults, HierDumpRefusesAFifoAtOnce)
{
    QTemporaryDir tmp;
    const QString fifo = tmp.filePath("demo.zkprj");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess dump;
    dump.start(QString::fromUtf8(HIER_DUMP), {fifo});
    ASSERT_TRUE(dump.waitForFinished(5000));
    EXPECT_EQ(dump.exitCode(), 1);
    const QString err = QString::fromUtf8(dump.readAllStandardError());
    EXPECT_TRUE(err.contains(fifo)) << err.toStdString();
    EXPECT_TRUE(err.contains("Is a FIFO, not a regular file")) << err.toStdString();
}
