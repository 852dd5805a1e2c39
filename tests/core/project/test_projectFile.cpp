// The project file: round trip, moved projects, backups, "$" lines, broken
// files, creation.
#include "ProjectFixture.h"

#include "config/CompilerData.h"
#include "config/KelProjectChip.h"
#include "config/ToolOption.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "sources/HdlLibrary.h"
#include "sources/SubDirectory.h"

#include <QDateTime>
#include <QThread>
#include <gtest/gtest.h>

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
    if (QFileInfo(file).isWritable())
        GTEST_SKIP() << "running with rights that ignore file modes";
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
