// The project file: round trip, moved projects, backups, "$" lines, broken
// files, creation; braced lists, folder names, links, the entries a load
// keeps and a save over a file another program changed.
#include "ProjectFixture.h"
#include "QtPrinters.h"
#include "RootSupport.h"

#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/ToolOption.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "sources/HdlLibrary.h"
#include "sources/SubDirectory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList withoutChangeLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) { return l.startsWith(QLatin1String("last_change_")); }),
                lines.end());
    return lines;
}

QStringList folderFiles(ProjectData* project, const char* name)
{
    return project->getSubDirectoryByName(QLatin1String(name))->files();
}

} // namespace

TEST(ProjectFile, RoundTripDiffersOnlyInChangeDates)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0) << f.reports.texts().join('\n').toStdString();
    project->setAdditionalRunOptions(QStringLiteral("-D W=8"));
    project->addAdditionalCvcFile(QStringLiteral("/x/a=b.v"));
    project->getSubDirectoryByName("hdl")->filesDatas().at(1)->setActive(false);
    ASSERT_FALSE(project->save());
    const QString first = ProjectFixture::read(file);
    QThread::msleep(1100);

    project = f.fresh();
    ASSERT_EQ(project->load(file), 0);
    EXPECT_EQ(project->additionalRunOptions, QStringLiteral("-D W=8"));
    EXPECT_EQ(project->additionalCvcFiles, QStringList{"/x/a=b.v"});
    ASSERT_FALSE(project->save());
    const QString second = ProjectFixture::read(file);
    EXPECT_EQ(withoutChangeLines(first), withoutChangeLines(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.contains(QStringLiteral("inactive")));
    EXPECT_TRUE(second.contains(QStringLiteral("chip=K1C100")));
    EXPECT_TRUE(second.contains(QStringLiteral("pvt=typ_V1.2_T25")));
}

// Every path the project file holds that lies in the old folder moves with a
// copied project (the copy never writes into the original); paths outside
// it, a sibling folder sharing the name's start included, stay.
TEST(ProjectFile, MovedProjectFollowsItsFolder)
{
    ProjectFixture f;
    const QString file = f.demoCopy(QStringLiteral("a/demo"));
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    EXPECT_EQ(folderFiles(project, "hdl").first(), f.path("a/demo/src/top.v"));
    const QString old = f.path("a/demo");
    ProjectFixture::write(old + "/cells.tcl", QStringLiteral("# no cells\n"));
    project->setCellsFile(old + "/cells.tcl");
    project->addOpenedFile(old + "/src/top.v");
    project->addOpenedFile(f.path("a/demo2/elsewhere.v"));
    project->addAdditionalIcarusFile(old + "/sim/extra.v");
    project->addAdditionalGhdlFile(old + "/sim/extra.vhd");
    project->addAdditionalCvcFile("/outside/extra.v");
    project->addCellsLibertyFile(old + "/cells.lib");
    project->setUserSynthesisScript(old + "/synth.ys");
    project->currentConstraintFile = old + "/demo.sdc";
    ToolOption* top = nullptr;
    for (ToolOption* option : f.data->getGeneralOptions())
        if (option->signature == QStringLiteral("-top"))
            top = option;
    ASSERT_NE(top, nullptr);
    top->value = old + "/src";
    ASSERT_FALSE(project->save());

    ASSERT_TRUE(ProjectFixture::copyTree(old, f.path("b/demo")));
    project = f.fresh();
    ASSERT_EQ(project->load(f.path("b/demo/demo.zkprj")), 0);
    const QString now = f.path("b/demo");
    EXPECT_EQ(folderFiles(project, "hdl"), QStringList({now + "/src/top.v", now + "/src/counter.v", now + "/src/parity.vhd"}));
    EXPECT_EQ(folderFiles(project, "sim"), QStringList({now + "/sim/tb_counter.v", now + "/sim/tb_parity.vhd"}));
    EXPECT_EQ(project->getTopFile()->absoluteFilePath, now + "/src/top.v");
    EXPECT_EQ(project->getSubDirectoryByName("sim")->topFilePath(), now + "/sim/tb_counter.v");
    EXPECT_EQ(project->backupDirectory, now + "/Backup");
    EXPECT_EQ(project->cellsTclFile, now + "/cells.tcl");
    EXPECT_EQ(project->openedFiles, QStringList({now + "/src/top.v", f.path("a/demo2/elsewhere.v")}));
    EXPECT_EQ(project->additionalIcarusFiles, QStringList{now + "/sim/extra.v"});
    EXPECT_EQ(project->additionalGhdlFiles, QStringList{now + "/sim/extra.vhd"});
    EXPECT_EQ(project->additionalCvcFiles, QStringList{"/outside/extra.v"});
    EXPECT_EQ(project->cellsLibertyFiles, QStringList{now + "/cells.lib"});
    EXPECT_EQ(project->userSynthesisScript, now + "/synth.ys");
    EXPECT_EQ(project->currentConstraintFile, now + "/demo.sdc");
    EXPECT_EQ(top->value, now + "/src");
    // The copy's file names no path of the original but the one outside it.
    const QString written = ProjectFixture::read(f.path("b/demo/demo.zkprj"));
    EXPECT_EQ(written.count(old + "/"), 0) << written.toStdString();
    EXPECT_EQ(written.count(f.path("a/demo2/")), 1);
}

TEST(ProjectFile, MissingSourceComesBackFromBackup)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ASSERT_EQ(f.project()->load(file), 0);
    const QString backup = f.path("demo/Backup/counter.v");
    ASSERT_TRUE(QFileInfo::exists(backup));
    const QDateTime copied = QFileInfo(f.path("demo/Backup/top.v")).lastModified();
    QThread::msleep(1100);
    ASSERT_FALSE(f.project()->save());
    EXPECT_EQ(QFileInfo(f.path("demo/Backup/top.v")).lastModified(), copied) << "unchanged copy rewritten";

    // A changed source refreshes its copy.
    ProjectFixture::write(f.path("demo/src/counter.v"),
                          ProjectFixture::read(f.path("demo/src/counter.v")) + QStringLiteral("// edited\n"));
    ASSERT_FALSE(f.project()->save());
    EXPECT_TRUE(ProjectFixture::read(backup).contains(QStringLiteral("// edited")));

    ASSERT_TRUE(QFile::remove(f.path("demo/src/counter.v")));
    ProjectData* project = f.fresh();
    ASSERT_EQ(project->load(file), 0);
    EXPECT_TRUE(ProjectFixture::read(f.path("demo/src/counter.v")).contains(QStringLiteral("// edited")));
    EXPECT_TRUE(folderFiles(project, "hdl").contains(f.path("demo/src/counter.v")));
    EXPECT_NE(project->getSubDirectoryByName("hdl")->getModuleDataByName("counter"), nullptr);
}

TEST(ProjectFile, VariableLinesSetOnlyOptions)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectFixture::write(file, ProjectFixture::read(file)
                                    + QStringLiteral("$compiler(yosys).exec_path = /bin/echo\n"
                                                     "$tool(gtkwave).exec = /bin/rm\n"
                                                     "$project.chip.core_script = /tmp/x.tcl\n"));
    CompilerData* yosys = f.data->getCompilerDataByName(QStringLiteral("yosys"));
    const QString exec = yosys->exec_path;
    ASSERT_EQ(f.project()->load(file), 0);
    EXPECT_EQ(yosys->exec_path, exec);
    EXPECT_NE(yosys->exec_path, QStringLiteral("/bin/echo"));
    EXPECT_NE(f.project()->kelProjectChip->chip_core_script, QStringLiteral("/tmp/x.tcl"));
    // Only the demo's own option lines.
    EXPECT_EQ(f.project()->variablesMap.keys(),
              QStringList({"$config.general_option(-top).state", "$config.general_option(-top).value"}));
}

TEST(ProjectFile, TextValuesComeBackWhole)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    const QString runOptions = QStringLiteral("-D W=8\n$config.general_option(-top).value = x\nchip=none\n\n  a  ");
    const QString simOptions = QStringLiteral("-g2012\n-Wall");
    project->setAdditionalRunOptions(runOptions);
    project->setAdditionalIcarusOptions(simOptions);
    project->setUserSynthesisScript(QStringLiteral("/s/my\nscript=1.ys"));
    ToolOption* top = f.data->getGeneralOptions().first();
    top->state = QStringLiteral("1"); // the configured default, not the state as loaded
    // A CR within the value stays: the file's lines end at line feeds.
    top->value = QStringLiteral("a=b  c\rd");
    ASSERT_FALSE(project->save());
    const QString text = ProjectFixture::read(file);
    EXPECT_TRUE(text.contains(QStringLiteral("\nadditional_run_options=-D W=8\nadditional_run_options+=$config")));
    // A stray continuation line means nothing.
    ProjectFixture::write(file, QStringLiteral("additional_run_options+=stray\n") + text);

    ProjectFixture other;
    ProjectData* again = other.project();
    ASSERT_EQ(again->load(file), 0) << other.reports.texts().join('\n').toStdString();
    EXPECT_EQ(again->additionalRunOptions, runOptions);
    EXPECT_EQ(again->additionalIcarusOptions, simOptions);
    EXPECT_EQ(again->userSynthesisScript, QStringLiteral("/s/my\nscript=1.ys"));
    EXPECT_EQ(again->kelProjectChip->chip_name, QStringLiteral("K1C100"));
    ToolOption* topAgain = other.data->getGeneralOptions().first();
    EXPECT_EQ(topAgain->state, QStringLiteral("1"));
    EXPECT_EQ(topAgain->value, QStringLiteral("a=b  c\rd"));
}

// A line ends at its line feed with all the CRs before it, so what a load
// reads comes back from its save.
TEST(ProjectFile, LinesEndWithEveryCrBeforeTheLineFeed)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectFixture::write(file, ProjectFixture::read(file) + QStringLiteral("tab_file=/p/a.v\r\r\ntab_file=/p/b.v\r\r"));
    ASSERT_EQ(f.project()->load(file), 0);
    EXPECT_EQ(f.project()->openedFiles, QStringList({"/p/a.v", "/p/b.v"}));
    ASSERT_FALSE(f.project()->save());
    ProjectFixture other;
    ASSERT_EQ(other.project()->load(file), 0);
    EXPECT_EQ(other.project()->openedFiles, f.project()->openedFiles);
}

TEST(ProjectFile, OlderOptionLinesSurviveSavesUntilTheRunSettingsReplaceThem)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    const QStringList older = {QStringLiteral("option -seed 42"), QStringLiteral("option  -effort high  x=1 "),
                               QStringLiteral("option -seed 42")};
    QString text = ProjectFixture::read(file);
    // Between known lines, so the load's save moves them and rewrites the file.
    text.replace(QStringLiteral("chip=K1C100\n"),
                 QStringLiteral("chip=K1C100\n%1\nfuture_option={-x, 1}\n").arg(older.mid(0, 2).join('\n')));
    text += older.at(2) + QLatin1Char('\n');
    ProjectFixture::write(file, text);

    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    const QStringList read = project->runOptions;
    EXPECT_EQ(read, QStringList({older.at(0), older.at(1), QStringLiteral("future_option={-x, 1}"), older.at(2)}));
    // Only the newer line is news to this version.
    ASSERT_EQ(f.reports.problems.size(), 1) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(f.reports.problems.first().text.contains(QStringLiteral("future_option")))
        << f.reports.texts().join('\n').toStdString();
    EXPECT_NE(ProjectFixture::read(file), text);
    project->addAdditionalCvcFile(QStringLiteral("/x/y.v"));
    ASSERT_FALSE(project->save());
    const QStringList saved = ProjectFixture::read(file).split(QLatin1Char('\n'));
    EXPECT_EQ(saved.count(older.at(0)), 2);
    EXPECT_EQ(saved.count(older.at(1)), 1);

    project = f.fresh();
    ASSERT_EQ(project->load(file), 0);
    EXPECT_EQ(project->runOptions, read);

    // Saved run settings hold the options in their own lines.
    project->setRunOptions({QStringLiteral("option={-seed, 7}")});
    ASSERT_FALSE(project->save());
    const QString replaced = ProjectFixture::read(file);
    EXPECT_FALSE(replaced.contains(QStringLiteral("option -seed")));
    EXPECT_FALSE(replaced.contains(QStringLiteral("option  -effort")));
    EXPECT_TRUE(replaced.contains(QStringLiteral("\nfuture_option={-x, 1}\n")));
}

TEST(ProjectFile, UnreadableOrForeignFileIsReportedAndKept)
{
    ProjectFixture f;
    const QString file = f.path("junk/junk.zkprj");
    const QString junk = QStringLiteral("\x01\x02 not a project\n{{{\n");
    ProjectFixture::write(file, junk);
    EXPECT_EQ(f.project()->load(file), 1);
    EXPECT_EQ(ProjectFixture::read(file), junk);
    EXPECT_FALSE(f.reports.problems.isEmpty());

    f.reports.problems.clear();
    EXPECT_EQ(f.fresh()->load(f.path("none/none.zkprj")), 1);
    EXPECT_FALSE(f.reports.problems.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.path("none/none.zkprj")));
}

TEST(ProjectFile, ReadOnlyProjectStillOpens)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    QFile(file).setPermissions(QFileDevice::ReadOwner);
    const testsupport::WithoutRootsRights asAUser;
    ASSERT_EQ(asAUser.failure(), "");
    ASSERT_FALSE(QFileInfo(file).isWritable());
    EXPECT_EQ(f.project()->load(file), 0);
}

TEST(ProjectCreation, RefusalsAndSuccess)
{
    ProjectFixture f;
    const QString invalid = QStringLiteral("The string contains invalid characters: <br><b>%1</b>");
    struct Case {
        QString path;
        QString text;
    };
    const QString base = f.path("new");
    const Case cases[] = {
        {base + QStringLiteral(" x/p.zkprj"), invalid.arg(base + QStringLiteral(" x"))},
        {base + QStringLiteral("/проект/p.zkprj"), invalid.arg(base + QStringLiteral("/проект"))},
        {QStringLiteral("p.zkprj"), invalid.arg(QString())},
        {base + QStringLiteral("/.zkprj"), QStringLiteral("Please enter the project name.")},
        {base + QStringLiteral("/a.b.zkprj"), invalid.arg(QStringLiteral("a.b"))},
        {base + QStringLiteral("/a b.zkprj"), invalid.arg(QStringLiteral("a b"))},
    };
    for (const Case& c : cases) {
        f.reports.problems.clear();
        EXPECT_EQ(f.project()->createProject(c.path, QStringLiteral("K1C100")), 1) << c.path.toStdString();
        ASSERT_EQ(f.reports.problems.size(), 1) << c.path.toStdString();
        EXPECT_EQ(f.reports.problems.first().text, c.text) << c.path.toStdString();
    }

    const QString good = base + QStringLiteral("/my_proj-1.zkprj");
    f.reports.problems.clear();
    ASSERT_EQ(f.project()->createProject(good, QStringLiteral("K1C100")), 0) << f.reports.texts().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Backup")).isDir());
    const QString text = ProjectFixture::read(good);
    for (const char* line : {"project_name=my_proj-1", "backup_directory=", "project_full_path=", "creation_date=",
                             "creation_time=", "chip=K1C100", "synthesis_tool=yosys", "flow=LUT", "pvt=typ_V1.2_T25",
                             "top_changed=0", "user_synthesis_script_used=0"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_EQ(text.count(QStringLiteral("synthesis_tool=")), 2);

    // An existing project is refused and the open one stays.
    f.reports.problems.clear();
    EXPECT_EQ(f.project()->createProject(good, QStringLiteral("K1C100")), 1);
    EXPECT_EQ(f.reports.problems.size(), 1);
    EXPECT_EQ(f.project()->projectName, QStringLiteral("my_proj-1"));

    EXPECT_EQ(f.fresh()->load(good), 0);
    EXPECT_EQ(f.project()->projectName, QStringLiteral("my_proj-1"));
}

TEST(ProjectModel, UnknownChipAsksAndOffersTheChipDialog)
{
    ProjectFixture f;
    f.chooser.answer = QStringLiteral("K1C100");
    f.project()->setChip(QStringLiteral("NOPE"));
    ASSERT_EQ(f.reports.problems.size(), 1);
    EXPECT_EQ(f.reports.problems.first().buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(f.chooser.calls, 1);
    ASSERT_NE(f.project()->kelProjectChip, nullptr);
    EXPECT_EQ(f.project()->kelProjectChip->chip_name, QStringLiteral("K1C100"));

    f.reports.answers << 1;
    f.project()->setChip(QStringLiteral("NOPE"));
    EXPECT_EQ(f.chooser.calls, 1);
    EXPECT_EQ(f.project()->kelProjectChip, nullptr);
}

// ---- Braced lists, folder names, links, entries and a second writer ------

namespace {

QStringList projectFiles(ProjectData* project)
{
    QStringList files;
    for (const SubDirectory* dir : project->subDirectories)
        files << dir->files();
    return files;
}

// The paths the "subdir_file" lines of `text` name.
QStringList listedFiles(const QString& text)
{
    QStringList files;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("subdir_file=")))
            files << ProjectData::listFields(line.mid(12)).value(1);
    return files;
}

} // namespace

// Files written before quoting read as they always did, but for braces:
// the list's own are its first and its last character, and a brace in a
// path (an older writer's "/p/a}b/top.v") stays. A comma in an older path
// still splits it. A quoted field reads back as written.
TEST(ProjectFile, ListFieldsReadOlderLinesAsBefore)
{
    const struct {
        const char* value;
        QStringList fields;
    } cases[] = {
        {"{hdl, /p/top.v, work, active}", {"hdl", "/p/top.v", "work", "active"}},
        {"{sim, /p/tb.v}", {"sim", "/p/tb.v"}},
        {"{ hdl ,/p/a  b.v,, work }", {"hdl", "/p/a b.v", "work"}},
        {"{hdl, /a\"b/x.v}", {"hdl", "/a\"b/x.v"}},
        {"hdl, /p/x.v", {"hdl", "/p/x.v"}},
        {"{}", {}},
        {"  {hdl, /p/x.v}  ", {"hdl", "/p/x.v"}},
        {"{hdl, /p/a}b/src/top.v, work, active}", {"hdl", "/p/a}b/src/top.v", "work", "active"}},
        {"{hdl, /p/a{b/src/top.v, work, active}", {"hdl", "/p/a{b/src/top.v", "work", "active"}},
        {"{hdl, /p/{a}b}/src/top.v, top}", {"hdl", "/p/{a}b}/src/top.v", "top"}},
        {"{sim, /p/{x{y}z}/tb.v}", {"sim", "/p/{x{y}z}/tb.v"}},
        {"{sim, /p/a}b/tb}}", {"sim", "/p/a}b/tb}"}},
        {"{sim, {/p/x.v}}", {"sim", "{/p/x.v}"}},
        {"{{hdl}, /p/x.v}", {"{hdl}", "/p/x.v"}},
        {"{hdl, /p/a}b", {"hdl", "/p/a}b"}},
        {"hdl, /p/a{b}", {"hdl", "/p/a{b"}},
        {"{hdl, /p/a, b/top.v, work, active}", {"hdl", "/p/a", "b/top.v", "work", "active"}},
        {"{hdl, \"/a}b/x.v\", work, active}", {"hdl", "/a}b/x.v", "work", "active"}},
        {"{hdl, \"a\\\"b\\\\c\\n\", \"\"}", {"hdl", "a\"b\\c\n", ""}},
        {"{hdl, \"/cut", {"hdl", "/cut"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectData::listFields(QString::fromUtf8(c.value)), c.fields) << c.value;
}

TEST(ProjectFile, ListValuesQuoteOnlyFieldsThatNeedIt)
{
    EXPECT_EQ(ProjectData::listValue({"hdl", "/p/a\"b $c [d]/проект/top.v", "work", "active"}),
              QStringLiteral("{hdl, /p/a\"b $c [d]/проект/top.v, work, active}"));
    EXPECT_EQ(ProjectData::listValue({"hdl", "/p/a}b/x.v"}), QStringLiteral("{hdl, \"/p/a}b/x.v\"}"));
    const QStringList odd = {"a}b", "a{b", "a, b", "a,b", "\"q", "q\"", "a  b", " a", "a ", "a\tb", "", "a\\b",
                             "a\nb", "a\rb", "\\\"", "\u00a0x"};
    for (const QString& field : odd) {
        const QStringList fields{QStringLiteral("hdl"), field, QStringLiteral("work")};
        EXPECT_EQ(ProjectData::listFields(ProjectData::listValue(fields)), fields) << field.toStdString();
    }
}

// Folder names holding the list's own characters, quotes, "$", brackets,
// Cyrillic letters or blanks: every file, top and library survives the
// load's move to the folder, a save and two reopenings; names that need no
// quotes keep the older form. So too for a file an older version wrote in
// a folder whose name holds braces, its paths unquoted.
TEST(ProjectFile, PathsSurviveWhateverTheirFolderNamesHold)
{
    const struct {
        const char* name;
        bool plain;
        // The file as an older version wrote it in that folder: its paths
        // name the folder, unquoted.
        bool older;
    } cases[] = {{"a}b", false, false},  {"a{b", false, false},   {"a, b", false, false}, {"a,b", false, false},
                 {"a$b", true, false},   {"a[1]", true, false},   {"a\"b", true, false},  {"\"q", true, false},
                 {"проект", true, false}, {"a  b", false, false},  {" a", true, false},    {"a\\b", true, false},
                 {"a\tb", false, false}, {"a}b", false, true},    {"a{b", false, true},   {"{a}b}", false, true},
                 {"x{y{z}}", false, true}, {"}", false, true},    {"a$b", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.older ? "written there" : "moved there");
        ProjectFixture f;
        const QString folder = f.path(QString::fromUtf8(c.name));
        const QString file = f.demoCopy(QString::fromUtf8(c.name));
        const QString top = "subdir_file={hdl, " + folder + "/src/top.v, work, active}";
        if (c.older) {
            ProjectFixture::write(file, ProjectFixture::read(file).replace("/opt/terrant/demo/project", folder));
            ASSERT_TRUE(ProjectFixture::read(file).split('\n').contains(top));
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            ProjectData* project = round == 0 ? f.project() : f.fresh();
            ASSERT_EQ(project->load(file), 0) << f.reports.texts().join('\n').toStdString();
            EXPECT_EQ(projectFiles(project), demoProjectSources(folder));
            ASSERT_NE(project->getTopFile(), nullptr);
            EXPECT_EQ(project->getTopFile()->absoluteFilePath, folder + "/src/top.v");
            EXPECT_EQ(project->getSubDirectoryByName("sim")->topFilePath(), folder + "/sim/tb_counter.v");
            for (const HDLFileData* record : project->getSubDirectoryByName("hdl")->filesDatas()) {
                ASSERT_NE(record->library, nullptr);
                EXPECT_EQ(record->library->name, QStringLiteral("work"));
            }
            const QString text = ProjectFixture::read(file);
            EXPECT_EQ(listedFiles(text), demoProjectSources(folder));
            EXPECT_EQ(text.split('\n').contains(top), c.plain) << text.toStdString();
            ASSERT_FALSE(project->save());
        }
        EXPECT_TRUE(f.reports.problems.isEmpty()) << f.reports.texts().join('\n').toStdString();
    }
}

// A value that no line can hold (a line break in a path of a key read
// without continuation lines) is told before anything is written; the file
// stays as it was and the project keeps the value; a load that would write
// one opens and leaves the file. A folder file's path with a line break is
// quoted and reads back.
TEST(ProjectFile, AValueTheFileCannotHoldIsToldAndTheFileKept)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    const QString before = ProjectFixture::read(file);
    const QString broken = f.path("demo/a\nb.v");
    project->addOpenedFile(broken);
    f.reports.problems.clear();
    EXPECT_TRUE(project->save());
    ASSERT_EQ(f.reports.problems.size(), 1);
    EXPECT_EQ(f.reports.problems.first().text,
              QStringLiteral("The project file can't hold this value (it has a line break); the file is left as it "
                             "was: <br><b>%1</b><br>%2")
                  .arg(file, broken));
    EXPECT_EQ(ProjectFixture::read(file), before);
    EXPECT_TRUE(project->openedFiles.contains(broken));

    // A project copied into a folder whose name holds a line break opens;
    // its file is not rewritten.
    const QString odd = f.demoCopy(QStringLiteral("line\nbreak"));
    const QString unmoved = ProjectFixture::read(odd);
    f.reports.problems.clear();
    ASSERT_EQ(f.fresh()->load(odd), 0);
    ASSERT_EQ(f.reports.problems.size(), 1);
    EXPECT_TRUE(f.reports.problems.first().text.startsWith("The project file can't hold this value"));
    EXPECT_EQ(folderFiles(f.project(), "hdl").first(), f.path("line\nbreak/src/top.v"));
    EXPECT_EQ(ProjectFixture::read(odd), unmoved);

    project = f.fresh();
    ASSERT_EQ(project->load(file), 0);
    const QString source = f.path("demo/src/x\ny.v");
    ProjectFixture::write(source, QStringLiteral("module x; endmodule\n"));
    ASSERT_EQ(project->addFile(QStringLiteral("hdl"), source), 0);
    ASSERT_FALSE(project->save());
    ProjectFixture other;
    ASSERT_EQ(other.project()->load(file), 0);
    EXPECT_TRUE(folderFiles(other.project(), "hdl").contains(source));
}

// A project file reached through a link, absolute or relative and of
// another name, is the file it leads to: the project is its folder's (a
// copied project moves to the copy), and nothing is written beside the link.
TEST(ProjectFile, LinkToTheProjectFileIsTheFileItLeadsTo)
{
    const struct {
        const char* name;
        bool relative;
        bool copied;
    } cases[] = {{"absolute", false, false}, {"relative", true, false}, {"to a copy", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectFixture f;
        const QString original = f.demoCopy(QStringLiteral("p/demo"));
        ASSERT_EQ(f.project()->load(original), 0);   // written for its own folder
        const QString folder = f.path(c.copied ? "q/demo" : "p/demo");
        if (c.copied)
            ASSERT_TRUE(ProjectFixture::copyTree(f.path("p/demo"), folder));
        const QString target = folder + "/demo.zkprj";
        ASSERT_TRUE(QDir().mkpath(f.path("l")));
        const QString link = f.path("l/mine.zkprj");
        const QString written = c.relative ? QStringLiteral("../%1/demo/demo.zkprj").arg(c.copied ? "q" : "p") : target;
        ASSERT_EQ(::symlink(QFile::encodeName(written).constData(), QFile::encodeName(link).constData()), 0);
        const QString before = ProjectFixture::read(target);

        ProjectData* project = f.fresh();
        f.reports.problems.clear();
        ASSERT_EQ(project->load(link), 0) << f.reports.texts().join('\n').toStdString();
        EXPECT_TRUE(f.reports.problems.isEmpty()) << f.reports.texts().join('\n').toStdString();
        EXPECT_EQ(project->workingDirectory, folder);
        EXPECT_EQ(project->fullPath, target);
        EXPECT_EQ(projectFiles(project), demoProjectSources(folder));
        const QString text = ProjectFixture::read(target);
        EXPECT_EQ(listedFiles(text), demoProjectSources(folder));
        if (!c.copied)
            EXPECT_EQ(text, before);
        ASSERT_FALSE(project->save());
        EXPECT_EQ(listedFiles(ProjectFixture::read(target)), demoProjectSources(folder));
        EXPECT_EQ(QDir(f.path("l")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"mine.zkprj"});
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        if (c.copied)
            EXPECT_EQ(listedFiles(ProjectFixture::read(original)), demoProjectSources(f.path("p/demo")));
    }
}

// Opening writes the file again only when no file, top or library entry
// would go: a listed file gone without a backup copy keeps its library in
// the file, and so does a doubled line.
TEST(ProjectFile, OpeningNeverWritesFewerEntriesThanItRead)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ASSERT_EQ(f.project()->load(file), 0);
    QDir(f.path("demo/Backup")).removeRecursively();
    const QString counter = f.path("demo/src/counter.v");
    ASSERT_TRUE(QFile::remove(counter));
    const QString gone = ProjectFixture::read(file);
    ASSERT_EQ(f.fresh()->load(file), 0);
    EXPECT_EQ(ProjectFixture::read(file), gone);
    EXPECT_TRUE(folderFiles(f.project(), "hdl").contains(counter));

    const QString doubled = gone + "subdir_file={hdl, " + f.path("demo/src/top.v") + ", work, active}\n";
    ProjectFixture::write(file, doubled);
    ASSERT_EQ(f.fresh()->load(file), 0);
    EXPECT_EQ(ProjectFixture::read(file), doubled);
}

namespace {

// Sets the file's modification time (ns since the epoch) as another
// machine's clock or a restore would.
bool setModified(const QString& path, qint64 modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified / 1000000000), long(modified % 1000000000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

// A save over a project file changed on disk since this program read or
// wrote it asks: Save over it, Reload or Cancel (the default). Cancel and
// Reload keep the other writer's file; only an ordinary save's Reload asks
// for the file again; one answer holds until the event loop runs.
TEST(ProjectFile, SaveOverAFileChangedOnDiskAsks)
{
    using Result = ProjectData::SaveResult;
    // The event loop's turn that ends an action.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const struct {
        int answer;
        Result result;
    } cases[] = {{0, Result::Written}, {1, Result::Reloading}, {2, Result::Kept}};
    for (const auto& c : cases) {
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(c.answer);
            SCOPED_TRACE(closing);
            ProjectFixture f;
            const QString file = f.demoCopy();
            ProjectData* project = f.project();
            ASSERT_EQ(project->load(file), 0);
            int reloads = 0;
            QObject::connect(project, &ProjectData::reloadRequested, [&reloads] { ++reloads; });
            project->addAdditionalCvcFile(QStringLiteral("/x/ours.v"));
            const QString theirs = ProjectFixture::read(file) + "tab_file=/x/theirs.v\n";
            ProjectFixture::write(file, theirs);
            f.reports.problems.clear();
            f.reports.answers = {c.answer};
            EXPECT_EQ(project->saveFile(closing), c.result);
            ASSERT_EQ(f.reports.problems.size(), 1);
            const Problem& question = f.reports.problems.first();
            EXPECT_EQ(question.severity, Problem::Question);
            EXPECT_EQ(question.buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
            EXPECT_EQ(question.defaultButton, 2);
            EXPECT_TRUE(question.text.contains(file)) << question.text.toStdString();
            const QString now = ProjectFixture::read(file);
            EXPECT_EQ(now.contains("/x/ours.v"), c.answer == 0);
            if (c.answer != 0)
                EXPECT_EQ(now, theirs);
            EXPECT_EQ(reloads, c.answer == 1 && !closing ? 1 : 0);

            // The next save of the same action takes the same answer.
            EXPECT_EQ(project->saveFile(closing), c.result);
            EXPECT_EQ(f.reports.problems.size(), 1);
            EXPECT_EQ(project->takeReloadRequest(), c.answer == 1 && !closing);
            EXPECT_FALSE(project->takeReloadRequest());
            // A later action is asked again.
            QCoreApplication::sendPostedEvents();
            f.reports.answers = {0};
            EXPECT_EQ(project->saveFile(closing), Result::Written);
            EXPECT_EQ(f.reports.problems.size(), c.answer == 0 ? 1 : 2);
            EXPECT_TRUE(ProjectFixture::read(file).contains("/x/ours.v"));
        }
    }
}

// Changed means other bytes: the same bytes written again with a time from
// another clock ask nothing; other bytes of the same size and time do.
TEST(ProjectFile, ChangedOnDiskMeansOtherBytes)
{
    ProjectFixture f;
    const QString file = f.demoCopy();
    ProjectData* project = f.project();
    ASSERT_EQ(project->load(file), 0);
    ASSERT_FALSE(project->save());
    const QString ours = ProjectFixture::read(file);
    const FileStamp saved = currentFileStamp(file);
    ProjectFixture::write(file, ours);
    ASSERT_TRUE(setModified(file, saved.modified + qint64(3600) * 24 * 365 * 1000000000));
    f.reports.problems.clear();
    EXPECT_FALSE(project->save());
    EXPECT_TRUE(f.reports.problems.isEmpty()) << f.reports.texts().join('\n').toStdString();

    const FileStamp again = currentFileStamp(file);
    const QString theirs = QString(ProjectFixture::read(file)).replace("top_changed=0", "top_changed=1");
    ProjectFixture::write(file, theirs);
    ASSERT_TRUE(setModified(file, again.modified));
    ASSERT_EQ(currentFileStamp(file).size, again.size);
    f.reports.answers = {2};
    EXPECT_EQ(project->saveFile(false), ProjectData::SaveResult::Kept);
    EXPECT_EQ(f.reports.problems.size(), 1);
    EXPECT_EQ(ProjectFixture::read(file), theirs);
}
