// The flow runner with stand-in tools (shell scripts) and, once, the real
// yosys on the demo project: the console protocol, counts and boxes, the
// chain to Tesmor, Stop, the working folder and the output batching.
#include "FlowFixture.h"
#include "DemoNetlistCheck.h"
#include "ProcessTestSupport.h"

#include "flow/DesignFlowRunner.h"
#include "flow/FlowRunSettings.h"
#include "flow/VhdlTranslation.h"
#include "flow/WorkingFolder.h"
#include "foundation/MadeFiles.h"
#include "hdl/HDLFileData.h"
#include "config/ProgramToolsData.h"
#include "programdata/ProgramData.h"
#include "sources/SubDirectory.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {

// Run settings with a fixed list. A test fills options before the run and finds them again at the
// end of Tesmor's arguments; the list for the generated script stays empty.
class Settings : public FlowRunSettings
{
public:
    QStringList options;
    QStringList toStringList() const override { return options; }
    QStringList toUserStringList() const override { return options; }
    QStringList toGenScriptStringList() const override { return {}; }
    bool useCustomSynthesisOrder() const override { return false; }
};

// One scenario: the demo project, a launcher that records what is started, the runner, and what
// its signals reported. A test calls setUp first, then changes the tools or the project, runs, and
// compares the recorded lists. The connections capture this, so a Run has to stay where it was set
// up.
struct Run {
    FlowFixture f;
    RecordingProcessLauncher launcher;
    Settings settings;
    // Declared after the fixture, the launcher and the settings, whose addresses it works with:
    // members are destroyed in reverse order, so the runner goes first.
    std::unique_ptr<DesignFlowRunner> runner;
    QStringList console;
    QList<bool> enabled;
    QList<QPair<ToolType, QString>> finished;
    QString tesmorArgs;

    // `vhdl`: the demo's VHDL block stays active (GHDL turns it into
    // Verilog for the template, which reads Verilog only).
    bool setUp(bool vhdl = false)
    {
        if (!f.loadDemo())
            return false;
        for (HDLFileData* record : f.project()->getSubDirectoryByName("hdl")->filesDatas())
            if (record->type == VHDL)
                record->setActive(vhdl);
        f.data->setProcessLauncher(&launcher);
        runner = std::make_unique<DesignFlowRunner>(f.data.get());
        runner->setRunSettings(&settings);
        QObject::connect(runner.get(), &DesignFlowRunner::signalPrint, [this](const QString& t) { console << t; });
        QObject::connect(runner.get(), &DesignFlowRunner::signalRunEnabled, [this](bool e) { enabled << e; });
        QObject::connect(runner.get(), &DesignFlowRunner::signalToolFinished,
                         [this](ToolType tool, const QString& r) { finished << qMakePair(tool, r); });
        tesmorArgs = f.path("tesmor.args");
        f.core()->core_executable = f.script("tesmor", "printf '%s\\n' \"$@\" > '" + tesmorArgs + "'\necho placing\n");
        return true;
    }

    // Runs until the flow's last tool ended.
    bool runAndWait(DesignFlowRunner::RunMode mode, int expectedTools, int timeoutMs = 60000)
    {
        // run() returns while the tools still work, and their signals need the event loop, which
        // the loop below turns. The expected number counts the tools finished since setUp or since
        // the list was last cleared, not those of this run: a second run on the same Run waits for
        // 2. Running out of time gives false.
        runner->run(mode);
        QElapsedTimer timer;
        timer.start();
        while (finished.size() < expectedTools && timer.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return finished.size() == expectedTools;
    }

    // The newline between two prints lets a test search for a result with a newline on both sides,
    // which proves that it has a line of its own.
    QString text() const { return console.join('\n'); }

    // A netlist in the "synth" folder becomes the top; its path.
    QString useSynthTop()
    {
        const QString netlist = f.projectDir + "/net/counter_net.v";
        ProjectFixture::write(netlist, "module counter_net(input a, output b); assign b = a; endmodule\n");
        // addFile gives 0 on success. An empty path from this function means that the file was not
        // added or did not become the top.
        if (f.project()->addFile("synth", netlist) != 0)
            return QString();
        f.project()->setTopModule(netlist, "counter_net");
        return f.project()->getTopFile() && f.project()->getTopFile()->absoluteFilePath == netlist ? netlist : QString();
    }
};

} // namespace

// Each slot builds its own Run, so no project, console or launch count passes from one test to the
// next. Most scenarios replace the synthesis program by a short shell script whose exit code,
// output and written files decide the outcome, then check the console text, the problem boxes, the
// finished signals and the number of launches.
class FlowRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void yosysThenTesmor();
    void errorExitReportsCounts();
    void stopKillsTheWholeTool();
    void exitZeroWithoutNetlistIsAnError();
    void logicSynthesisDoesNotChain();
    void workingFolderEmptiedOnlyInsideTheProject();
    void workingFolderKeepsWhatTheFlowDidNotMake();
    void registrationRefusedWhileAnotherRuns();
    void bigOutputArrivesInBatches();
    void clockNamesAndCounts();
    void failuresBeforeTheStart();
    void userScriptAndHierarchyWait();
    void tesmorFromTheSynthTop();
    void vhdlWithoutGhdlIsRefused();
    void ghdlFailureEndsTheSynthesis();
    void templateReadingVhdlGetsNoGhdl();
    void repeatedModulesWrittenOnce();
};

void FlowRunnerTest::yosysThenTesmor()
{
    if (QStandardPaths::findExecutable("yosys").isEmpty() || QStandardPaths::findExecutable("ghdl").isEmpty())
        QSKIP("yosys or ghdl is not installed");
    Run r;
    QVERIFY(r.setUp(true));
    r.f.project()->setFlow(LUT);
    r.settings.options = QStringList{"-lut", "-seed", "3"};
    const QString stale = r.f.projectDir + "/synth_out/.old/stale.txt";
    ProjectFixture::write(stale, "x");
    // Two tools finish, Synthesis and Tesmor, though three processes are started: the GHDL
    // translation counts as part of the synthesis. For the same reason the heading is expected
    // once below.
    QVERIFY2(r.runAndWait(DesignFlowRunner::FullDesignFlow, 2), qPrintable(r.text()));

    const QString log = r.text();
    const QString translated = r.f.projectDir + "/synth_out/parity.ghdl.v";
    QVERIFY(log.contains("Yosys -- GHDL: the VHDL entity parity becomes Verilog (" + translated + ")"));
    QCOMPARE(log.count("Synthesis Processing..."), 1);
    QVERIFY(log.contains("Yosys -- [STARTING]"));
    QVERIFY(log.contains("\nSynthesis -- [OK]\n"));
    QVERIFY(log.indexOf("Synthesis -- [OK]") < log.indexOf("Tesmor -- [STARTING]"));
    QVERIFY2(log.contains("\nTesmor -- [OK]\n"), qPrintable(log));
    QVERIFY(r.f.reports.problems.isEmpty());
    // Not the flow's: it stays in the working folder.
    QVERIFY(QFileInfo::exists(stale));
    // In order: GHDL, yosys, Tesmor. The checks below take them by index.
    QCOMPARE(r.launcher.calls.size(), 3);
    QCOMPARE(r.launcher.calls.at(0).arguments,
             QStringList({"--synth", "--std=08", "-fsynopsys", "--out=verilog", "--work=work",
                          r.f.projectDir + "/src/parity.vhd", "-e", "parity"}));
    QVERIFY(ProjectFixture::read(translated).contains("module parity"));
    // The script begins with the translated file, so yosys is given Verilog in place of
    // parity.vhd.
    QVERIFY(ProjectFixture::read(r.f.projectDir + "/synth_out/yosys_auto_script.sc")
                .startsWith("read_verilog " + translated + "\n"));
    QCOMPARE(r.launcher.calls.at(1).arguments.first(), QString("-s"));
    // yosys works in the working folder, while Tesmor, checked next, works in the project folder
    // itself.
    QCOMPARE(r.launcher.calls.at(1).workingDirectory, r.f.projectDir + "/synth_out");
    QCOMPARE(r.launcher.calls.at(2).workingDirectory, r.f.projectDir);
    const QString netlist = r.f.projectDir + "/top.yosys.v";
    QVERIFY(ProjectFixture::read(netlist).contains("$lut"));
    // iverilog runs the netlist on yosys's cell models: "odd" is the parity
    // of "count", so the VHDL block is in it.
    QCOMPARE(demo_netlist::simulate(netlist, demo_netlist::yosysModels()), QString("checked 20 cycles, 0 wrong"));
    const QStringList tesmor = ProjectFixture::read(r.tesmorArgs).split('\n', Qt::SkipEmptyParts);
    // The first argument is left out of the comparison. After it come the netlist that yosys wrote
    // and then the options of the settings in their order.
    QCOMPARE(tesmor.mid(1), QStringList({"-i", netlist, "-lut", "-seed", "3"}));
    QVERIFY(r.enabled.last());
    QVERIFY(!r.runner->isAnyToolProcessing());
}

void FlowRunnerTest::errorExitReportsCounts()
{
    Run r;
    QVERIFY(r.setUp());
    // Two of the three lines count as warnings. In the last one "warnings" is not the word looked
    // for, but "warning" further on is. The ERROR line gives the one error, and the return code 3
    // goes into the box as it is.
    r.f.tool()->exec_path = r.f.script("synth", "echo 'Warning: w'\necho 'ERROR: e'\necho 'warnings are no warning words'\nexit 3\n");
    // One finished tool is expected from the full flow, because a failed synthesis does not go on
    // to Tesmor.
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 1));
    QVERIFY(r.text().contains("\nSynthesis -- [ERROR]\n"));
    QCOMPARE(r.f.reports.problems.size(), 1);
    QCOMPARE(r.f.reports.problems.at(0).text,
             QString("Error while executing Synthesis:<br>Return code: 3<br>Errors: 1<br>Warnings: 2"));
    QCOMPARE(r.launcher.calls.size(), 1);
    QVERIFY(r.enabled.last());
}

void FlowRunnerTest::stopKillsTheWholeTool()
{
    // The tool's children: one in its group, one that left its session and
    // one that leads a group of its own and ignores SIGTERM. None runs
    // once STOPPED is printed. Stop goes at once, the run commands come
    // back only after STOPPED (a run asked before is refused); then a run
    // starts again.
    Run r;
    QVERIFY(r.setUp());
    const QString pids = r.f.path("children.pid");
    // setsid and perl both replace themselves with sleep in the same process, so the id the shell
    // notes is that of the sleep. An ignored SIGTERM stays ignored across exec. The final wait
    // keeps the shell alive, so that Stop meets a running tool.
    r.f.tool()->exec_path =
        r.f.script("synth", "sleep 30 &\necho $! >> '" + pids + "'\n"
                            "setsid sleep 30 &\necho $! >> '" + pids + "'\n"
                            "perl -e 'setpgrp(0, 0); $SIG{TERM} = \"IGNORE\"; exec @ARGV or die' sleep 30 &\n"
                            "echo $! >> '" + pids + "'\nwait\n");
    QList<qint64> children;
    QStringList leftAtTheReport;
    int enabledAtTheReport = -1;
    // The lambda runs inside the emission, so it sees the children and the enabled list exactly as
    // they are when STOPPED is printed. A check after the wait further down would come too late to
    // tell.
    QObject::connect(r.runner.get(), &DesignFlowRunner::signalPrint, [&](const QString& text) {
        if (!text.contains("[STOPPED]"))
            return;
        enabledAtTheReport = r.enabled.size();
        for (const qint64 child : qAsConst(children))
            if (!processGone(child, 0))
                leftAtTheReport << QString::number(child);
    });
    QSignalSpy stopping(r.runner.get(), &DesignFlowRunner::signalStopping);
    r.runner->run(DesignFlowRunner::FullDesignFlow);
    QVERIFY(r.runner->isAnyToolProcessing());
    QCOMPARE(r.runner->currentProcessingTool(), QString("Synthesis"));
    QVERIFY(!r.enabled.last());
    // The tool has started its children once it wrote their ids.
    QTRY_COMPARE_WITH_TIMEOUT(ProjectFixture::read(pids).count('\n'), 3, 10000);
    // The lambda above holds children by reference, so ids filled in here are known to it when the
    // report comes.
    for (const QString& line : ProjectFixture::read(pids).split('\n', Qt::SkipEmptyParts))
        children << line.toLongLong();
    QVERIFY(children.at(1) != children.at(0) && children.at(2) != children.at(0));
    // Marks where the signals after Stop begin. With 1 entry here and 3 at the report, the later
    // check looks at entries 1 and 2 and must find no true among them.
    const int enabledBefore = r.enabled.size();
    r.runner->slotStop();
    QCOMPARE(stopping.count(), 1);
    QVERIFY(r.runner->isStopping());
    r.runner->slotStop();   // a second Stop asks nothing more
    QCOMPARE(stopping.count(), 1);
    // The first tool is still ending, so this run must be refused: the launch count stays at 1 and
    // the console says why.
    r.runner->run(DesignFlowRunner::FullDesignFlow);
    QCOMPARE(r.launcher.calls.size(), 1);
    QVERIFY(r.text().contains("ERROR: Set process error. Another process is running."));
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 10000);
    QCOMPARE(r.finished.at(0).second, QString("STOPPED"));
    QVERIFY(r.text().contains("\nSynthesis -- [STOPPED]\n"));
    QVERIFY(!r.text().contains("could not end"));
    QVERIFY2(leftAtTheReport.isEmpty(), qPrintable(leftAtTheReport.join(' ')));
    QVERIFY(r.f.reports.problems.isEmpty());
    QCOMPARE(r.launcher.calls.size(), 1);
    QVERIFY(!r.enabled.mid(enabledBefore, enabledAtTheReport - enabledBefore).contains(true));
    QVERIFY(r.enabled.last());
    QVERIFY(!r.runner->isStopping());
    // The next run starts (and fails: its tool writes no netlist).
    r.f.tool()->exec_path = r.f.script("synth2", "exit 0\n");
    // The wait is for 2 because the stopped synthesis is still in the finished list.
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 2));
    QCOMPARE(r.launcher.calls.size(), 2);
    QCOMPARE(r.finished.at(1).second, QString("ERROR"));
    // A sleep left over would go on for up to 30 seconds. SIGKILL is needed because one of the
    // children ignores SIGTERM.
    for (const qint64 child : qAsConst(children)) {
        if (!processGone(child, 0))
            ::kill(pid_t(child), SIGKILL);
    }
}

void FlowRunnerTest::exitZeroWithoutNetlistIsAnError()
{
    Run r;
    QVERIFY(r.setUp());
    // The script succeeds by its exit code but writes no netlist, so the result has to come from
    // the missing file.
    r.f.tool()->exec_path = r.f.script("synth", "echo done\n");
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 1));
    QVERIFY(r.text().contains("\nSynthesis -- [ERROR]\n"));
    QVERIFY(r.text().contains("The netlist " + r.f.projectDir + "/top.yosys.v was not written."));
    QCOMPARE(r.launcher.calls.size(), 1);
    QCOMPARE(r.f.reports.problems.size(), 1);

    // A netlist left from an earlier run does not count either.
    ProjectFixture::write(r.f.projectDir + "/top.yosys.v", "old");
    // Cleared so that the wait for 1 means the new run. The launcher's calls are kept, which is
    // why 2 are expected below.
    r.finished.clear();
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 1));
    QCOMPARE(r.finished.at(0).second, QString("ERROR"));
    QCOMPARE(r.launcher.calls.size(), 2);
}

void FlowRunnerTest::logicSynthesisDoesNotChain()
{
    Run r;
    QVERIFY(r.setUp());
    const QString netlist = r.f.projectDir + "/top.yosys.v";
    r.f.tool()->exec_path = r.f.script("synth", "echo netlist > '" + netlist + "'\n");
    QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, 1));
    QCOMPARE(r.finished.at(0).second, QString("OK"));
    QCOMPARE(r.launcher.calls.size(), 1);
    // The generated script was handed over after the script option.
    QCOMPARE(r.launcher.calls.at(0).arguments,
             QStringList({"-s", r.f.projectDir + "/synth_out/yosys_auto_script.sc"}));

    // Physical synthesis without a "synth" top does nothing.
    r.runner->run(DesignFlowRunner::PhysicalSynthesis);
    // The count is read right after run(), with no event loop between. The one call is still that
    // of the logic synthesis.
    QCOMPARE(r.launcher.calls.size(), 1);
}

void FlowRunnerTest::workingFolderEmptiedOnlyInsideTheProject()
{
    Run r;
    QVERIFY(r.setUp());
    r.f.tool()->exec_path = r.f.script("synth", "exit 0\n");
    const QString source = r.f.projectDir + "/src/top.v";
    const QString outside = r.f.path("outside/keep.txt");
    ProjectFixture::write(outside, "keep");
    // "." and "src/.." both lead to the project folder itself, which is refused like the folders
    // outside: emptying it would take the sources along. The other two lead to the parent and to a
    // neighbour folder.
    for (const QString& dir : {QString("."), QString(".."), QString("../outside"), QString("src/..")}) {
        r.f.tool()->working_dir = dir;
        // Without this the message of the round before would satisfy the check.
        r.console.clear();
        r.runner->run(DesignFlowRunner::FullDesignFlow);
        QVERIFY2(r.text().contains("is not inside the project folder"), qPrintable(dir));
        // A refused run has to give the run commands back, or the user could not start another.
        QVERIFY(r.enabled.last());
    }
    QCOMPARE(r.launcher.calls.size(), 0);
    QVERIFY(QFileInfo::exists(source));
    QVERIFY(QFileInfo::exists(outside));

    // A working folder that is itself a link to outside is refused; one
    // made anew is the flow's, each level of it.
    QFile::link(r.f.path("outside"), r.f.projectDir + "/linked");
    MadeFiles made = MadeFiles::ofProject(r.f.project()->fullPath);
    QString folder;
    QCOMPARE(WorkingFolder::prepare(r.f.projectDir, "linked", &folder, made), WorkingFolder::Refused);
    // The link is now a parent of the folder asked for. It is refused as well, since the new
    // folder would really be made outside the project.
    QCOMPARE(WorkingFolder::prepare(r.f.projectDir, "linked/new", &folder, made), WorkingFolder::Refused);
    QVERIFY(QFileInfo::exists(outside));
    QCOMPARE(WorkingFolder::prepare(r.f.projectDir, "a/b", &folder, made), WorkingFolder::Ready);
    QVERIFY(QFileInfo(r.f.projectDir + "/a/b").isDir());
    // The entries are keyed by the path relative to the project folder. Both a and a/b were
    // missing before, so each has an entry marked as a folder; the refused link has none.
    const MadeFiles::Entries entries = made.entriesBelow();
    QVERIFY(entries.count("a") && entries.at("a").folder);
    QVERIFY(entries.count("a/b") && entries.at("a/b").folder);
    QVERIFY(!entries.count("linked"));
}

void FlowRunnerTest::workingFolderKeepsWhatTheFlowDidNotMake()
{
    Run r;
    QVERIFY(r.setUp());
    // The tool notes what its folder holds at its start, then writes its
    // outputs: files, a folder with a report, a link leading out. Meanwhile
    // the user edits: a note in place, a file an editor saves through a
    // rename (a new file), and, where `userFile` is given, a new file.
    const QString outside = r.f.path("outside/target.txt");
    ProjectFixture::write(outside, "outside\n");
    const QString listing = r.f.path("listing.txt");
    const QString netlist = r.f.projectDir + "/top.yosys.v";
    // Builds a tool script named after the number of finished runs, so a later call does not
    // overwrite an earlier script. It first lists the folder, which shows what the flow left there
    // before the tool wrote anything. Files guarded by a test for existence are written only when
    // missing, so a version the user changed is not overwritten by the tool itself.
    const auto tool = [&](const QString& userFile) {
        return r.f.script(
            "synth-" + QString::number(r.finished.size()),
            "{ echo --; ls -A; } >> '" + listing + "'\n"
            "echo out > made.txt\n[ -e made2.txt ] || echo out > made2.txt\n"
            "mkdir -p reports\n[ -e reports/r.txt ] || echo report > reports/r.txt\n"
            "[ -L out-link ] || ln -s '" + r.f.path("outside") + "' out-link\n"
            "[ ! -e notes.txt ] || echo 'more' >> notes.txt\n"
            "for f in defines.vh my-notes.txt; do\n"
            "  [ ! -e $f ] || { cat $f > .$f.swp && echo saved >> .$f.swp && mv .$f.swp $f; }\n"
            "done\n"
            + (userFile.isEmpty() ? QString() : "[ -e " + userFile + " ] || echo idea > " + userFile + "\n")
            + "echo netlist > '" + netlist + "'\n");
    };
    // The folder's content at the start of a run, counted from 0. Each listing begins with a line
    // of two dashes, at which the text is split. A run that has not happened gives an empty list.
    const auto startOf = [&](int run) {
        const QStringList runs = ProjectFixture::read(listing).split("--\n", Qt::SkipEmptyParts);
        return runs.value(run).split('\n', Qt::SkipEmptyParts);
    };
    // Read anew from the project at each call, as the runner updates the record with its runs. A
    // record that does not load comes back empty, which would satisfy the checks for absent
    // entries; the checks for present ones catch that.
    const auto recorded = [&] {
        MadeFiles made = MadeFiles::ofProject(r.f.project()->fullPath);
        return made.load() ? made.entriesBelow() : MadeFiles::Entries();
    };

    // The working folder is the sources' folder, with the user's files: of
    // what the tool writes there only its script is the flow's.
    r.f.tool()->working_dir = "src";
    const QString src = r.f.projectDir + "/src";
    ProjectFixture::write(src + "/notes.txt", "mine\n");
    ProjectFixture::write(src + "/defines.vh", "`define W 8\n");
    ProjectFixture::write(src + "/mine/plan.txt", "mine too\n");
    // Two runs are needed: what the second one lists at its start is what survived the preparation
    // after the first.
    for (int run = 0; run < 2; ++run) {
        r.f.tool()->exec_path = tool("idea.txt");
        QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, run + 1));
        QCOMPARE(r.finished.at(run).second, QString("OK"));
    }
    for (const char* kept : {"notes.txt", "defines.vh", "idea.txt", "mine", "made.txt", "made2.txt", "reports",
                             "out-link", "top.v", "counter.v", "parity.vhd"})
        QVERIFY2(startOf(1).contains(kept), kept);
    // Each run adds one line, so two of them show that the file lived through both runs and was
    // not replaced by a fresh one. The same holds for the "saved" lines of defines.vh.
    QCOMPARE(ProjectFixture::read(src + "/notes.txt"), QString("mine\nmore\nmore\n"));
    QCOMPARE(ProjectFixture::read(src + "/defines.vh"), QString("`define W 8\nsaved\nsaved\n"));
    QCOMPARE(ProjectFixture::read(src + "/mine/plan.txt"), QString("mine too\n"));
    MadeFiles::Entries entries = recorded();
    for (const char* output : {"src/yosys_auto_script.sc", "top.yosys.v"})
        QVERIFY2(entries.count(output), output);
    for (const char* notMade : {"src/notes.txt", "src/defines.vh", "src/idea.txt", "src/made.txt", "src/reports",
                                "src/out-link", "src/top.v", "src/mine"})
        QVERIFY2(!entries.count(notMade), notMade);

    // A working folder the flow made: what the tool adds is the flow's and
    // goes before the next run; what the user put there or changed stays,
    // a file saved through a rename during a run too.
    r.f.tool()->working_dir = "synth_out";
    const QString out = r.f.projectDir + "/synth_out";
    // Two runs are finished here, so the script is synth-2. It also serves the next two runs.
    r.f.tool()->exec_path = tool(QString());
    QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, 3));
    QCOMPARE(r.finished.at(2).second, QString("OK"));
    // Between the runs the user changes one of the tool's files in place, replaces another by a
    // new one of the same name and adds a third. The flow must then leave all three alone, though
    // it had made two of the names itself.
    QFile report(out + "/reports/r.txt");
    QVERIFY(report.open(QIODevice::Append));
    report.write("my remark\n");
    report.close();
    QVERIFY(QFile::remove(out + "/made2.txt"));
    ProjectFixture::write(out + "/made2.txt", "my own\n");
    ProjectFixture::write(out + "/my-notes.txt", "why the timing fails\n");
    // Runs 3 and 4 are the fourth and fifth in the finished list, hence the wait for run + 1.
    for (int run = 3; run < 5; ++run) {
        QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, run + 1));
        QCOMPARE(r.finished.at(run).second, QString("OK"));
    }
    // made.txt and the link are gone at the start of each run, because the flow made them and
    // nobody changed them. The reports folder remains because it holds the report with the user's
    // remark.
    for (int run : {3, 4}) {
        for (const char* gone : {"made.txt", "out-link"})
            QVERIFY2(!startOf(run).contains(gone), gone);
        for (const char* kept : {"reports", "made2.txt", "my-notes.txt"})
            QVERIFY2(startOf(run).contains(kept), kept);
    }
    QCOMPARE(ProjectFixture::read(out + "/reports/r.txt"), QString("report\nmy remark\n"));
    QCOMPARE(ProjectFixture::read(out + "/made2.txt"), QString("my own\n"));
    // The note was written after run 2, so runs 3 and 4 add the two "saved" lines. Both times it
    // was saved through a rename during a run, and the new file was still not taken for the
    // tool's.
    QCOMPARE(ProjectFixture::read(out + "/my-notes.txt"), QString("why the timing fails\nsaved\nsaved\n"));
    // Removing the link must not reach through it to the folder it points at.
    QCOMPARE(ProjectFixture::read(outside), QString("outside\n"));
    entries = recorded();
    // The tool writes its files again in every run, so after the last one they are back in the
    // record although they were removed before it.
    for (const char* output : {"synth_out", "synth_out/made.txt", "synth_out/out-link",
                               "synth_out/yosys_auto_script.sc", "top.yosys.v"})
        QVERIFY2(entries.count(output), output);
    for (const char* mine : {"synth_out/my-notes.txt", "synth_out/made2.txt", "synth_out/reports/r.txt"})
        QVERIFY2(!entries.count(mine), mine);
}

void FlowRunnerTest::registrationRefusedWhileAnotherRuns()
{
    Run r;
    QVERIFY(r.setUp());
    QProcess other;
    // Started through the recording launcher, so this sleep is itself the one call counted below;
    // the refused run adds none.
    r.launcher.start(other, "sleep", {"5"});
    QVERIFY(other.waitForStarted());
    r.runner->slotSetProcessToStop(&other);
    QVERIFY(r.runner->isRegisteredProcessRunning());
    // Clearing the registration is refused as well while the registered process runs, so it can
    // still be stopped.
    r.runner->slotSetProcessToStop(nullptr);
    QVERIFY(r.text().contains("ERROR: Set process error. Another process is running."));
    r.runner->run(DesignFlowRunner::FullDesignFlow);
    QCOMPARE(r.launcher.calls.size(), 1);
    // Another window's process stopped gives the run commands back at its
    // end, which that window does not register here.
    r.runner->slotStop();
    QVERIFY(r.runner->isStopping());
    QVERIFY(!r.enabled.last());
    QVERIFY(other.waitForFinished(5000));
    // Checked straight after the process ended, without turning the event loop: the runner has to
    // follow the end of the process by itself, as no one clears the registration.
    QVERIFY(!r.runner->isRegisteredProcessRunning());
    QVERIFY(!r.runner->isStopping());
    QVERIFY(r.enabled.last());
}

void FlowRunnerTest::bigOutputArrivesInBatches()
{
    Run r;
    QVERIFY(r.setUp());
    // Every line holds the word Warning, and the exit code 1 brings up the box in which the count
    // can be read.
    r.f.tool()->exec_path = r.f.script("synth", "i=0\nwhile [ $i -lt 100000 ]; do echo \"line $i Warning\"; i=$((i+1)); done\nexit 1\n");
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 1, 120000));
    // Fewer than 2000 prints for 100000 lines means more than 50 lines to a print on average.
    QVERIFY2(r.console.size() < 2000, qPrintable(QString::number(r.console.size())));
    const QString all = r.text();
    QCOMPARE(all.count("Warning\n") + (all.contains("line 99999 Warning") ? 0 : 1), 100000);
    // The exact number shows that a line cut between two pieces of output is counted once, neither
    // twice nor not at all.
    QVERIFY(r.f.reports.problems.at(0).text.endsWith("Warnings: 100000"));
}

void FlowRunnerTest::clockNamesAndCounts()
{
    // The entry after one that contains _clk_ is taken as a clock name: b follows -a_clk_x and d
    // follows c_clk_. No entry of the second list contains _clk_, so nothing comes out.
    QCOMPARE(DesignFlowRunner::clockNames({"-a_clk_x", "b", "c_clk_", "d"}), QStringList({"b", "d"}));
    QCOMPARE(DesignFlowRunner::clockNames({"-clk_main", "-x", "clk_a"}), QStringList());
    int warnings = 0;
    int errors = 0;
    // Whole words count, in any case, at most once a line. "Warning: a" and the last line give 2
    // warnings, "error: b" and again the last line give 2 errors. "warnings" and "terror" give
    // nothing, and the carriage return does no harm.
    DesignFlowRunner::countMessages("Warning: a\nerror: b\r\nwarnings\nterror\nan error and a warning", &warnings, &errors);
    QCOMPARE(warnings, 2);
    QCOMPARE(errors, 2);
}

void FlowRunnerTest::failuresBeforeTheStart()
{
    struct Case {
        const char* name;
        std::function<void(Run&)> change;
        QString console;
        QString box;
    };
    // Each change spoils one thing after a good setUp. An empty box means that the failure is told
    // on the console alone. Where the program does not start, the launcher swaps in a missing one,
    // so the message still names the path from the settings.
    const QList<Case> cases = {
        {"synthesis program missing", [](Run& r) { r.f.tool()->exec_path = "/no/such/yosys"; },
         "Yosys -- [ERROR] : File doesn't exit at the specified path: /no/such/yosys",
         "File doesn't exist: <br><b>/no/such/yosys"},
        {"synthesis program unset", [](Run& r) { r.f.tool()->exec_path.clear(); },
         "Yosys -- [ERROR] : Path to Yosys is empty.", "Path to <b>Yosys</b> is empty."},
        {"template missing", [](Run& r) { r.f.tool()->default_script_template = "templates/none.sc"; },
         "Yosys -- [ERROR] : It is no current Yosys script-file.",
         "Script for <b>Yosys</b> not found. File doesn't exist or its name is empty."},
        {"template of another kind", [](Run& r) {
             r.f.tool()->default_script_template = r.f.path("t.txt");
             ProjectFixture::write(r.f.path("t.txt"), "x");
         }, "Unsupported script extension", QString()},
        {"program does not start", [](Run& r) { r.launcher.standInForAll = "/no/such/program"; },
         "Yosys -- [ERROR]: Failed to start: /usr/bin/yosys", "Program cannot be started: <br><b>Yosys</b>"},
        {"tesmor unset", [](Run& r) {
             r.f.core()->core_executable.clear();
             // With a netlist as the top the full flow begins at Tesmor, so its unset path is met
             // without any synthesis.
             r.useSynthTop();
         }, "Tesmor -- [ERROR] : Path to Tesmor is unset.", "Path to <b>Tesmor</b> is empty."},
    };
    for (const Case& c : cases) {
        Run r;
        QVERIFY(r.setUp());
        c.change(r);
        // There is no waiting here: in all these cases the failure is reported before run()
        // returns.
        r.runner->run(DesignFlowRunner::FullDesignFlow);
        QVERIFY2(r.text().contains(c.console), qPrintable(QString(c.name) + ": " + r.text()));
        QCOMPARE(r.f.reports.texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        QVERIFY2(!r.runner->isAnyToolProcessing(), c.name);
        // A tool that did not start sends no finished signal, so whoever waits for one must also
        // watch the run commands coming back.
        QVERIFY(r.finished.isEmpty());
    }
}

void FlowRunnerTest::userScriptAndHierarchyWait()
{
    Run r;
    QVERIFY(r.setUp());
    r.f.tool()->exec_path = r.f.script("synth", "exit 0\n");
    // The option is on but no script is set, which must end in a box and no launch.
    r.f.project()->setUserSynthesisScriptUsed(true);
    r.runner->run(DesignFlowRunner::LogicSynthesis);
    QCOMPARE(r.f.reports.texts(),
             QStringList{"There is no <b>yosys</b> script.<br>Please setup script or turn off the user script option."});
    QCOMPARE(r.launcher.calls.size(), 0);

    // A user script is handed over as it is; nothing is generated.
    r.f.project()->setUserSynthesisScript(r.f.path("mine.ys"));
    QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, 1));
    QCOMPARE(r.launcher.calls.at(0).arguments, QStringList({"-s", r.f.path("mine.ys")}));
    QVERIFY(!QFileInfo::exists(r.f.projectDir + "/synth_out/yosys_auto_script.sc"));

    // The generated script waits for the hierarchy.
    r.f.project()->setUserSynthesisScriptUsed(false);
    // The run is asked for while the hierarchy is not ready. The timer below fires from the event
    // loop that runAndWait turns, and only then may the tool start.
    r.runner->setHierarchyParsed(false);
    QElapsedTimer timer;
    timer.start();
    QTimer::singleShot(300, [&r] { r.runner->setHierarchyParsed(true); });
    QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, 2));
    // The limit lies below the 300 ms of the timer to leave room for its inaccuracy, yet far above
    // what a run without waiting would need.
    QVERIFY(timer.elapsed() >= 250);
    QCOMPARE(r.launcher.calls.size(), 2);
}

void FlowRunnerTest::tesmorFromTheSynthTop()
{
    Run r;
    QVERIFY(r.setUp());
    const QString netlist = r.useSynthTop();
    QVERIFY(!netlist.isEmpty());
    const QString cells = r.f.path("cells.tcl");
    ProjectFixture::write(cells, "# cells\n");
    r.f.project()->cellsTclFile = cells;
    r.settings.options = QStringList{"-lib"};

    // Logic synthesis has nothing to do without an "hdl" top.
    r.runner->run(DesignFlowRunner::LogicSynthesis);
    // The demo's top was replaced by the netlist, so the logic synthesis returns without a launch.
    QCOMPARE(r.launcher.calls.size(), 0);
    QVERIFY(r.runAndWait(DesignFlowRunner::PhysicalSynthesis, 1));
    QCOMPARE(r.finished.at(0), qMakePair(TESMOR, QString("OK")));
    const QStringList args = ProjectFixture::read(r.tesmorArgs).split('\n', Qt::SkipEmptyParts);
    // The cells file goes between the netlist and the options of the settings.
    QCOMPARE(args.mid(1), QStringList({"-i", netlist, "-ulib", cells, "-lib"}));
    QVERIFY(r.text().contains("Tesmor -- [STARTING]: ("));
    // The name stays after the tool has ended; whether something runs is a matter for
    // isAnyToolProcessing.
    QCOMPARE(r.runner->currentProcessingTool(), QString("Tesmor"));

    // A cells file that is set but missing is not passed.
    r.f.project()->cellsTclFile = r.f.path("gone.tcl");
    // The full flow on a synth top runs Tesmor alone, so the total rises from 1 to 2.
    QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 2));
    QVERIFY(!ProjectFixture::read(r.tesmorArgs).contains("-ulib"));
}

void FlowRunnerTest::vhdlWithoutGhdlIsRefused()
{
    // An unset path and a path to no file are refused with different boxes but the same console
    // text, which lists the VHDL files by their full paths.
    const struct {
        const char* ghdl;
        QString box;
    } cases[] = {
        {"", "Path to <b>GHDL</b> is empty."},
        {"/no/such/ghdl", "File doesn't exist: <br><b>/no/such/ghdl"},
    };
    for (const auto& c : cases) {
        Run r;
        QVERIFY(r.setUp(true));
        r.f.data->getToolsData()->GHDLExecPath = c.ghdl;
        r.runner->run(DesignFlowRunner::FullDesignFlow);
        QVERIFY2(r.text().contains("Yosys -- [ERROR] : The synthesis script of Yosys reads Verilog only")
                     && r.text().contains("These VHDL files cannot be synthesised:\n" + r.f.projectDir
                                          + "/src/parity.vhd"),
                 qPrintable(r.text()));
        QCOMPARE(r.f.reports.texts(), QStringList{c.box});
        // The refusal comes before anything is launched, so the synthesis does not start with the
        // VHDL block missing.
        QCOMPARE(r.launcher.calls.size(), 0);
        QVERIFY(r.finished.isEmpty());
        QVERIFY(r.enabled.last());
    }
}

void FlowRunnerTest::ghdlFailureEndsTheSynthesis()
{
    // The first GHDL fails and writes its message to the error channel, which is shown and counted
    // too. The second exits with 0 but writes nothing; this becomes return code 1, and the
    // runner's own [ERROR] line is not counted, hence Errors: 0.
    const struct {
        const char* name;
        const char* ghdl;
        QString console;
        QString box;
    } cases[] = {
        {"error exit", "echo 'parity.vhd:3:1: error: no declaration' >&2\nexit 1\n",
         "parity.vhd:3:1: error: no declaration", "Return code: 1<br>Errors: 1<br>Warnings: 0"},
        {"no Verilog", "exit 0\n", "Yosys -- [ERROR] : GHDL wrote no Verilog for parity.",
         "Return code: 1<br>Errors: 0<br>Warnings: 0"},
    };
    for (const auto& c : cases) {
        Run r;
        QVERIFY(r.setUp(true));
        r.f.data->getToolsData()->GHDLExecPath = r.f.script("ghdl", c.ghdl);
        QVERIFY(r.runAndWait(DesignFlowRunner::FullDesignFlow, 1));
        // The translation has no result of its own: its failure is the failure of the synthesis.
        QCOMPARE(r.finished.at(0), qMakePair(SynthesisTool, QString("ERROR")));
        QVERIFY2(r.text().contains(c.console), qPrintable(QString(c.name) + ": " + r.text()));
        QCOMPARE(r.f.reports.texts(), QStringList{"Error while executing Synthesis:<br>" + c.box});
        QCOMPARE(r.launcher.calls.size(), 1);   // yosys never started
        QVERIFY(r.enabled.last());
    }

    // Stop during the translation: STOPPED, nothing after it.
    Run r;
    QVERIFY(r.setUp(true));
    r.f.data->getToolsData()->GHDLExecPath = r.f.script("ghdl", "sleep 30\n");
    r.runner->run(DesignFlowRunner::FullDesignFlow);
    QVERIFY(r.runner->isAnyToolProcessing());
    r.runner->slotStop();
    QTRY_COMPARE_WITH_TIMEOUT(r.finished.size(), 1, 10000);
    QCOMPARE(r.finished.at(0).second, QString("STOPPED"));
    // The one launch is GHDL, so the stop ended the whole synthesis and did not let yosys follow.
    QCOMPARE(r.launcher.calls.size(), 1);
}

void FlowRunnerTest::templateReadingVhdlGetsNoGhdl()
{
    Run r;
    QVERIFY(r.setUp(true));
    const QString templ = r.f.path("vhdl.sc");
    // The template has a place for VHDL sources, and that alone decides that the file is passed on
    // as it is, though setUp left the VHDL block active.
    ProjectFixture::write(templ, "read_vhdl %VHDL_SOURCE_N%\nread_verilog %VERILOG_SOURCE_N%\n");
    r.f.tool()->default_script_template = templ;
    const QString netlist = r.f.projectDir + "/top.yosys.v";
    r.f.tool()->exec_path = r.f.script("synth", "echo netlist > '" + netlist + "'\n");
    QVERIFY(r.runAndWait(DesignFlowRunner::LogicSynthesis, 1));
    QCOMPARE(r.finished.at(0).second, QString("OK"));
    QCOMPARE(r.launcher.calls.size(), 1);
    QVERIFY(ProjectFixture::read(r.f.projectDir + "/synth_out/yosys_auto_script.sc")
                .startsWith("read_vhdl " + r.f.projectDir + "/src/parity.vhd\n"));
    QVERIFY(!r.text().contains("GHDL"));
}

void FlowRunnerTest::repeatedModulesWrittenOnce()
{
    // Two entities sharing a child: the second run's copy of it goes.
    QStringList written;
    // The list of written names is both read and extended by each call. It is empty here, so the
    // text comes back unchanged and the list becomes sub, a.
    const QString first = "module sub\n  (input a);\nendmodule\n\nmodule a\n  ();\n  sub s ();\nendmodule\n";
    QCOMPARE(VhdlTranslation::withoutRepeatedModules(first, &written), first);
    QCOMPARE(written, QStringList({"sub", "a"}));
    // sub is in the list by now, so its text goes from the module line through endmodule. The
    // blank line after it stays, which is why the result begins with a newline; b is new and is
    // kept.
    const QString second = "module sub\n  (input a);\nendmodule\n\nmodule b\n  ();\n  sub s ();\nendmodule\n";
    QCOMPARE(VhdlTranslation::withoutRepeatedModules(second, &written),
             QString("\nmodule b\n  ();\n  sub s ();\nendmodule\n"));
    QCOMPARE(written, QStringList({"sub", "a", "b"}));
    // A cut text keeps what it has.
    QCOMPARE(VhdlTranslation::withoutRepeatedModules("module c\n (x", &written), QString("module c\n (x"));

    QVERIFY(!VhdlTranslation::templateReadsVhdl("read_verilog %VERILOG_SOURCE_N%\n"));
    // Any one of these placeholders marks a template that takes VHDL itself; for such a template
    // the runner starts no GHDL.
    for (const char* line : {"%VHDL_SOURCE_N%", "%VHDL_SOURCE_LIST%", "ghdl %GHDL_HDL_LIBRARY_N%"})
        QVERIFY(VhdlTranslation::templateReadsVhdl(line));
}

// An application object without a GUI is enough: the processes, timers and signals need an event
// loop but no display. The moc include that follows is needed because the Q_OBJECT class is
// defined in this source and not in a header.
QTEST_GUILESS_MAIN(FlowRunnerTest)
#include "tst_flowRunner.moc"
