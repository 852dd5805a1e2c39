// The demo installation as scripts/install-demo.sh lays it out, with this
// program in its bin folder beside the Tesmor stand-in: the simulator
// windows run the demo's test benches with their defaults, and Run on the
// demo project goes through GHDL (the VHDL block), yosys and the stand-in,
// as a user's Run does, with no box on the way.
#include "ProgramManager.h"
#include "StartWidget.h"
#include "TerrantResources.h"
#include "ZK_GUI.h"

#include "config/ProgramToolsData.h"
#include "consolepanel/ConsoleWidget.h"
#include "editor/SCodeEditor.h"
#include "flow/DesignFlowRunner.h"
#include "foundation/utils.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "simulation/SimulatorWindow.h"
#include "workspace/WindowSet.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "DemoNetlistCheck.h"
#include "DialogTestSupport.h"
#include "TerrantFixture.h"

using namespace terrant_test;

// Opens a copy of the installed demo project once, then drives that one main window through three
// Qt Test slots. The slots run in the order they are declared and share the window, its console
// text and the project copy on disk. Results are read from the console, the flow runner's signal,
// the project file and the written netlist, while ScriptedDialogs records the boxes shown.
// Simulators come first, then a full Run, then a Run that must stop early.
class DemoFlowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    ProgramManager* manager = nullptr;
    ZK_GUI* gui = nullptr;
    // Root of the installation, the parent of the folder this program runs from.
    QString install;
    // The working copy inside tmp; the paths expected in the console are built from it.
    QString folder;

    QString console() const { return gui->console()->output()->text(); }

    // Runs the whole flow; the tools that ended, with their results.
    QStringList run()
    {
        // The lambda fills this local list by reference, hence the disconnect before returning. A
        // timeout is not reported here: the caller sees it as a list that is too short.
        QStringList ended;
        QMetaObject::Connection c = connect(gui->flowRunner(), &DesignFlowRunner::signalToolFinished, this,
                                            [&ended](ToolType tool, const QString& result) {
                                                ended << toolTypeToString(tool) + " " + result;
                                            });
        // The wait goes on while "Synthesis OK" is the last result, because no tool may be running
        // for a moment before Tesmor starts. A failed synthesis gives another last entry and ends
        // the wait at once.
        gui->action("aRun")->trigger();
        (void)QTest::qWaitFor([&] { return !gui->isAnyToolProcessing() && !ended.isEmpty()
                                     && (ended.last() != "Synthesis OK"); }, 120000);
        disconnect(c);
        return ended;
    }

private slots:
    // A skip or a failed check in this slot keeps Qt Test from running the test slots, so they can
    // rely on gui being set.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("yosys").isEmpty() || QStandardPaths::findExecutable("ghdl").isEmpty())
            QSKIP("yosys or ghdl is not installed");
        initTerrantResources();
        // Has to precede writeHistory(), which opens its file in this folder without creating the
        // folder.
        freshUserFolder();
        // Cleaned so that it compares equal to paths in the console: "/x/bin/.." becomes "/x".
        install = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
        QVERIFY(QFileInfo(install + "/bin/tesmor").isExecutable());
        QVERIFY(QFileInfo(install + "/scripts/k1c100.tcl").isFile());
        folder = tmp.filePath("demo");
        // Saves and the netlist go into this copy, leaving the installed project as it was.
        QVERIFY(copyTree(install + "/project", folder));
        writeHistory({{"demo", "01.01.2024 10:00:00", folder + "/demo.zkprj"}});
        manager = new ProgramManager(0, nullptr);
        manager->g_startWidget->openProject(folder + "/demo.zkprj");
        gui = manager->g_gui;
        QVERIFY(gui);
    }

    // The Icarus Verilog and GHDL windows, opened from the Tools menu and
    // run with what they show: both simulations pass, and showing them
    // leaves the project as it was (nothing marked, a save writes the same).
    void simulatorsPassWithTheirDefaults()
    {
        if (QStandardPaths::findExecutable("iverilog").isEmpty() || QStandardPaths::findExecutable("vvp").isEmpty())
            QSKIP("iverilog or vvp is not installed");
        ScriptedDialogs dialogs;
        const QString projectFile = folder + "/demo.zkprj";
        // Lines of the project file; with withoutSaveTime the pattern drops those that begin with
        // "last_change_", which a new save may alter.
        auto fileText = [&projectFile](bool withoutSaveTime) {
            QFile file(projectFile);
            if (!file.open(QIODevice::ReadOnly))
                return QStringList{"unreadable"};
            QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
            if (withoutSaveTime)
                lines = lines.filter(QRegularExpression("^(?!last_change_)"));
            return lines;
        };
        // Saving first puts the file in the form the program writes, so a later difference comes
        // from the simulator windows and not from the shipped layout.
        gui->action("aSaveProject")->trigger();
        const QStringList asSaved = fileText(false);
        ProjectBase* project = gui->getProgramData()->getProjectData();
        QVERIFY(!project->projectChanged);

        // The action's name is also the key of its window in registeredWindows(). The run is
        // awaited by the text in passed; the text in failed must not appear.
        struct Simulator {
            const char* action;
            QString passed;
            QString failed;
        };
        const QList<Simulator> simulators = {
            {"aIcarus", "VVP -- [OK]", "FAIL"},
            {"aGhdl", "GHDL_Elab -- [OK]", "parity wrong"},
        };
        for (const Simulator& simulator : simulators) {
            QAction* command = gui->action(simulator.action);
            // Index 5 is the sixth menu of the bar, so a menu inserted before it breaks this
            // check.
            QVERIFY(gui->QMainWindow::menuBar()->actions().at(5)->menu()->actions().contains(command));
            command->trigger();
            auto* window = qobject_cast<SimulatorWindow*>(gui->registeredWindows().window(simulator.action));
            QVERIFY(window && window->isVisible());
            QVERIFY(!gui->isEnabled());
            // Run hides the window and starts the simulation; the action stays disabled until that
            // ends, which bars a second start.
            QTest::mouseClick(window->runButton(), Qt::LeftButton);
            QVERIFY(!window->isVisible());
            QVERIFY(!command->isEnabled());
            QVERIFY(QTest::qWaitFor([&] { return console().contains(simulator.passed); }, 60000));
            // Waited for separately, as the OK line may reach the console before the action is
            // enabled again.
            QVERIFY(QTest::qWaitFor([&] { return command->isEnabled(); }, 10000));
            QVERIFY2(!console().contains(simulator.failed), qPrintable(console()));
            QVERIFY(gui->isEnabled());
        }
        // Read after both runs: the second simulation has to leave the first one's output in
        // place.
        const QString log = console();
        QVERIFY2(log.contains("VVP: PASS: q = 4"), qPrintable(log));
        QVERIFY2(log.contains("parity checked"), qPrintable(log));
        QVERIFY2(!log.contains("[ERROR]"), qPrintable(log));
        QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));

        // No save has happened yet, so even the time lines must match; after the save below they
        // are left out on both sides.
        QCOMPARE(fileText(false), asSaved);
        QVERIFY(!project->projectChanged);
        gui->action("aSaveProject")->trigger();
        QCOMPARE(fileText(true), QStringList(asSaved).filter(QRegularExpression("^(?!last_change_)")));
    }

    void runEndsWithEveryStepOk()
    {
        ScriptedDialogs dialogs;
        // The VHDL conversion adds no entry of its own; it shows only in the console text checked
        // below.
        QCOMPARE(run(), (QStringList{"Synthesis OK", "Tesmor OK"}));
        QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        const QString log = console();
        QVERIFY2(!log.contains("[ERROR]"), qPrintable(log));
        QVERIFY(log.contains("Yosys -- GHDL: the VHDL entity parity becomes Verilog"));
        // The line breaks on both sides make this match a whole line.
        QVERIFY(log.contains("\nSynthesis -- [OK]\n"));
        QVERIFY(log.contains("\nTesmor -- [OK]\n"));
        // The stand-in's own report, with the run settings as shipped.
        QVERIFY(log.contains("Tesmor demo stand-in: this is not the place-and-route tool."));
        QVERIFY(log.contains("Chip: K1C100 (core K1): 100 logic elements, 16 IO cells, 2 block RAMs"));
        QVERIFY(log.contains("Core script: " + install + "/scripts/k1c100.tcl"));
        QVERIFY(log.contains("Run options: -lib typ -top top"));
        QVERIFY(log.contains("Tesmor demo stand-in: done."));

        // iverilog runs the netlist on models of the core's cells: "odd" is
        // the parity of "count", so the VHDL block is in it.
        const QString netlist = folder + "/top.yosys.v";
        QVERIFY(log.contains("Netlist: " + netlist));
        QCOMPARE(demo_netlist::simulate(netlist, demo_netlist::k1Models()), QString("checked 20 cycles, 0 wrong"));
    }

    void withoutGhdlTheRunStopsNamingTheVhdl()
    {
        ProgramToolsData* tools = gui->getProgramData()->getToolsData();
        const QString kept = tools->GHDLExecPath;
        tools->GHDLExecPath = "/no/such/ghdl";
        ScriptedDialogs dialogs;
        // Queued before the trigger, since the box opens while the action is still being handled.
        dialogs.answers << DialogAnswer(); // OK
        gui->action("aRun")->trigger();
        // Restored ahead of the checks, because a failing QCOMPARE or QVERIFY returns from the
        // slot at once.
        tools->GHDLExecPath = kept;

        QCOMPARE(dialogs.texts(), QStringList{"File doesn't exist: <br><b>/no/such/ghdl"});
        QVERIFY(console().contains("These VHDL files cannot be synthesised:\n" + folder + "/src/parity.vhd"));
        // The preceding test left this line in the console, so the check also relies on a new Run
        // clearing the old output.
        QVERIFY(!console().contains("Synthesis -- [OK]"));
        QVERIFY(!gui->isAnyToolProcessing());
        QVERIFY(gui->action("aRun")->isEnabled());
    }
};

QTEST_MAIN(DemoFlowTest)
#include "demo_flow.moc"
