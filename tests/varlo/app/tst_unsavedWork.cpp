// Placement work made by hand on the demo chip and what happens to it when
// the user switches the work mode or ends the program (close, Quit, Ctrl+Q,
// the console's exit): asked when no file holds it, kept on No, gone on Yes;
// nothing asked without a circuit or with the placement as its files hold
// it (just opened, saved, loaded, or undone back to that). A granted exit
// runs nothing after it.
#include "config/KelProjectChip.h"
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "console/qtclconsole.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "placement/InstanceData.h"
#include "programdata/ProgramData.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "DialogTestSupport.h"
#include "TestPaths.h"
#include "TextFileSupport.h"
#include "VarloWindowSupport.h"

namespace {

// Names as Quilda writes them.
const char* netlistText = "zk_inst _07_ LUT {A=en_i Y=n1}\n"
                          "zk_inst _08_ LUT {A=n1 Y=n2}\n"
                          "zk_inst ZK_BUF_en IBUF {PAD=en O=en_i} {inp_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I Y:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n";

const QString quitQuestion = "The placement has changes that are not saved in a file. Do you really want to quit? "
                             "All unsaved changes will be lost.";

QString switchQuestion(const QString& mode)
{
    return "The placement has changes that are not saved in a file. Do you really want to switch to " + mode
         + "? All unsaved changes will be lost.";
}

DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

DialogAnswer paths(const QString& chosen)
{
    DialogAnswer answer;
    answer.paths = QStringList{chosen};
    return answer;
}

using Placement = QMap<QString, QString>;

QStringList repeated(int times, const QString& text)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out << text;
    return out;
}

} // namespace

class UnsavedWorkTest : public QObject
{
    Q_OBJECT

    Placement_GUI* window = nullptr;
    VarloActions* a = nullptr;
    QList<int> exits;
    QTemporaryDir dir;
    Placement placed;

    InstanceData* inst(const QString& name) { return window->circuitRegistry()->instanceByName(name); }
    CellObject* cell(const QString& type, int i) { return window->chipModel()->group(type)->cells.at(i); }
    CellObject* freeCell(const QString& type)
    {
        for (CellObject* c : window->chipModel()->group(type)->cells)
            if (!c->instance)
                return c;
        return nullptr;
    }
    bool pinPlanner() { return window->programData()->getWorkMode() == ProgramData::PIN_PLANNER_MODE; }

    Placement placement() { return varlo_window::placement(window->circuitRegistry()); }
    bool key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return varlo_window::key(window, k, modifiers);
    }

    // A line typed into the console and run.
    void type(const QString& line)
    {
        QtclConsole* console = window->tclConsole();
        console->setFocus();
        QTest::keyClicks(console, line);
        QTest::keyClick(console, Qt::Key_Return);
    }
    QString tclVar(const char* name)
    {
        return QString::fromUtf8(Tcl_GetVar(window->interpreter(), name, TCL_GLOBAL_ONLY));
    }
    int consoleCount(const QString& text) { return window->tclConsole()->toPlainText().count(text); }

    void drop(InstanceData* instance, const CellObject* target) { varlo_window::drop(window->view(), instance, target); }

    // The window's close as its close button gives it; true when it closed
    // (it is shown again then: the exit is only recorded).
    bool closeWindow()
    {
        const bool closed = window->close();
        if (closed) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window))
                qWarning("the window did not come back");
        }
        return closed;
    }

    // Every way the user ends the program, each answered No: the window
    // stays with the work, no exit.
    void everyEndRefused(ScriptedDialogs& dialogs)
    {
        const Placement before = placement();
        const int exitsBefore = exits.size();
        const int asked = dialogs.messageTexts().size();
        const QString cancelled = "exit cancelled: the unsaved placement is kept";
        const int cancels = consoleCount(cancelled);
        dialogs.answers << button(1);
        QVERIFY(!closeWindow());
        QVERIFY(window->isVisible());
        dialogs.answers << button(1);
        QVERIFY(key(Qt::Key_Q, Qt::ControlModifier));
        dialogs.pressEscape();
        a->quit->trigger();
        dialogs.answers << button(1);
        type("exit 0");
        QCOMPARE(consoleCount(cancelled), cancels + 1);
        QCOMPARE(dialogs.messageTexts().mid(asked), repeated(4, quitQuestion));
        QCOMPARE(exits.size(), exitsBefore);
        QCOMPARE(placement(), before);
    }

    // Closing asks nothing and ends the program.
    void closesUnasked(ScriptedDialogs& dialogs, const char* step)
    {
        const int asked = dialogs.requests.size();
        const int exitsBefore = exits.size();
        QVERIFY2(closeWindow(), step);
        QCOMPARE(dialogs.requests.size(), asked);
        QCOMPARE(exits.size(), exitsBefore + 1);
        QCOMPARE(exits.last(), 0);
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([this](int code) { exits << code; });
        window->resize(1000, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        a = window->actions();
        window->setWorkMode(0);
        ScriptedDialogs dialogs;
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QVERIFY(window->view()->chipLoaded());
        TextFileSupport::write(dir.filePath("cnt.quilda.tcl"), QString::fromUtf8(netlistText));
        TextFileSupport::write(dir.filePath("cnt.quilda.lib.tcl"), QString::fromUtf8(libraryText));
    }

    void cleanupTestCase() { delete window; }

    // No circuit: every end and both mode switches go ahead unasked. A
    // circuit just opened (varlo -c K1C100 -l cnt.quilda.lib.tcl -i
    // cnt.quilda.tcl) is what its files hold.
    void nothingToLoseNothingAsked()
    {
        ScriptedDialogs dialogs;
        closesUnasked(dialogs, "no circuit");
        QVERIFY(key(Qt::Key_Q, Qt::ControlModifier));
        type("exit 0");
        QCOMPARE(exits, QList<int>({0, 0, 0}));
        // The program's end stopped the script; the console goes on.
        type("set ::afterExit 1");
        QCOMPARE(tclVar("::afterExit"), QString("1"));
        a->workModePinPlanner->trigger();
        QVERIFY(pinPlanner());
        a->workModeDefault->trigger();
        QVERIFY(!pinPlanner());
        QVERIFY(window->view()->chipLoaded());
        QCOMPARE(dialogs.requests.size(), 0);

        window->openFromCommandLine({dir.filePath("cnt.quilda.tcl")}, {}, QString(), dir.filePath("cnt.quilda.lib.tcl"),
                                    QString());
        QCOMPARE(window->circuitRegistry()->instances().size(), 3);
        QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
        closesUnasked(dialogs, "circuit just opened");
        QCOMPARE(dialogs.requests.size(), 0);
    }

    // Cells mapped in the console and by a drop: the switch asks; No and
    // Escape keep the mode, its check marks, the circuit and the undo
    // history.
    void handPlacementsAskBeforeAModeSwitch()
    {
        ScriptedDialogs dialogs;
        type("zk_map_inst {_07_} le_X0_Y0");
        type("zk_map_inst {ZK_BUF_en} io_B0");
        CellObject* target = cell("LE", 11);
        drop(inst("_08_"), target);
        placed = placement();
        QCOMPARE(placed, Placement({{"_07_", "le_X0_Y0"}, {"ZK_BUF_en", "io_B0"}, {"_08_", target->data->name}}));
        const int rows = window->circuitDock()->tree()->topLevelItemCount();

        dialogs.answers << button(1);
        a->workModePinPlanner->trigger();
        dialogs.pressEscape();
        a->workModePinPlanner->trigger();
        QCOMPARE(dialogs.messageTexts(), repeated(2, switchQuestion("Floor Planner")));
        QVERIFY(!pinPlanner());
        QVERIFY(a->workModeDefault->isChecked() && !a->workModePinPlanner->isChecked());
        QCOMPARE(placement(), placed);
        QCOMPARE(window->circuitDock()->tree()->topLevelItemCount(), rows);
        QVERIFY(rows > 0);
        QCOMPARE(window->windowTitle(), QString("Varlo: cnt"));
        // Chip > Open chip from file would drop them with the open chip: asked, No keeps them.
        const QString index = window->chip()->chip_index;
        const int asked = dialogs.messageTexts().size();
        dialogs.answers << paths(index) << button(1);
        a->openChipFromFile->trigger();
        QCOMPARE(dialogs.messageTexts().mid(asked),
                 QStringList("Do you really want to load " + index + "? All unsaved changes will be lost."));
        QCOMPARE(placement(), placed);
        QCOMPARE(window->circuitDock()->tree()->topLevelItemCount(), rows);
        // The drop is still undoable.
        QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        QVERIFY(!inst("_08_")->currentCell);
        QVERIFY(key(Qt::Key_Y, Qt::ControlModifier));
        QCOMPARE(placement(), placed);
    }

    // The window's close, Ctrl+Q, File > Quit and the console's exit ask;
    // No keeps everything, Yes ends. A bare exit stays the console's
    // non-exit and asks nothing.
    void handPlacementsAskBeforeTheEnd()
    {
        ScriptedDialogs dialogs;
        everyEndRefused(dialogs);
        if (QTest::currentTestFailed())
            return;
        const int bare = consoleCount("dbgExit");
        type("exit");
        QCOMPARE(consoleCount("dbgExit"), bare + 1);
        QCOMPARE(dialogs.requests.size(), 4);

        dialogs.answers << button(0);
        type("exit 3");
        QCOMPARE(exits.last(), 3);
        type("set ::afterExit 2");
        QCOMPARE(tclVar("::afterExit"), QString("2"));
        dialogs.answers << button(0);
        QVERIFY(closeWindow());
        QCOMPARE(exits.last(), 0);
        QCOMPARE(dialogs.messageTexts().mid(4), repeated(2, quitQuestion));
        QCOMPARE(placement(), placed);
    }

    // A granted exit ends what called it, as Tcl's own exit does: nothing
    // more of a console line runs (through catch too), a placement file
    // loaded with Ctrl+P stops at its exit with that code, and nothing of
    // it is reported. No keeps the program and runs nothing after.
    void grantedExitRunsNothingAfter()
    {
        ScriptedDialogs dialogs;
        QCOMPARE(placement(), placed);
        const QString free1 = freeCell("LE")->data->name;
        const QString move = QString("zk_map_inst {_08_} %1").arg(free1);
        const int errors = consoleCount("ERROR");
        const int cancels = consoleCount("exit cancelled: the unsaved placement is kept");
        const int exitsBefore = exits.size();

        dialogs.answers << button(1);
        type("exit 4; " + move);
        QCOMPARE(consoleCount("exit cancelled: the unsaved placement is kept"), cancels + 1);
        QCOMPARE(exits.size(), exitsBefore);
        QCOMPARE(placement(), placed);

        for (const QString& line : {"exit 0; " + move, "catch {exit 0}; " + move, "catch {exit 0} m o; " + move}) {
            dialogs.answers << button(0);
            type(line);
            QCOMPARE(exits.size(), exitsBefore + 1);
            QCOMPARE(exits.last(), 0);
            exits.removeLast();
            QCOMPARE(placement(), placed);
        }
        QCOMPARE(consoleCount("ERROR"), errors + 1);
        // The exit handler kept the program: the next line typed runs.
        type("set ::afterGrantedExit 1");
        QCOMPARE(tclVar("::afterGrantedExit"), QString("1"));

        // The file maps _07_ elsewhere, ends the program with 3, then
        // would move _08_.
        const QString file = dir.filePath("exits.place.tcl");
        TextFileSupport::write(file, QString("zk_map_inst {_07_} %1\nexit 3\n%2\nset ::afterExitInFile 1\n")
                                         .arg(free1, QString("zk_map_inst {_08_} le_X0_Y0")));
        const int messages = dialogs.messageTexts().size();
        // Continue over the placed instances, Yes to the quit question.
        dialogs.answers << paths(file) << button(0) << button(0);
        QVERIFY(key(Qt::Key_P, Qt::ControlModifier));
        QCOMPARE(dialogs.messageTexts().size(), messages + 2);
        QVERIFY(dialogs.messageTexts().at(messages).startsWith("3 instances already placed. What you want to do?"));
        QCOMPARE(dialogs.messageTexts().last(), quitQuestion);
        QCOMPARE(exits.size(), exitsBefore + 1);
        QCOMPARE(exits.last(), 3);
        exits.removeLast();
        QCOMPARE(tclVar("::afterExitInFile"), QString());
        Placement moved = placed;
        moved["_07_"] = free1;
        QCOMPARE(placement(), moved);
        QCOMPARE(consoleCount("ERROR"), errors + 1);
        QCOMPARE(consoleCount("Error"), 0);
        QVERIFY(window->placementFile().isEmpty());

        // _07_ back where it was.
        type("zk_map_inst {_07_} le_X0_Y0");
        QCOMPARE(placement(), placed);
        QCOMPARE(dialogs.messageTexts().size(), messages + 2);
    }

    // Saved (Ctrl+S) or loaded (Ctrl+P): nothing asked. Unmapped after
    // the save: asked; undone back to the saved placement: not.
    void savedOrLoadedPlacementAsksNothing()
    {
        ScriptedDialogs dialogs;
        const QString place = dir.filePath("cnt.place.tcl");
        dialogs.answers << paths(place);
        QVERIFY(key(Qt::Key_S, Qt::ControlModifier));
        QVERIFY(TextFileSupport::read(place).contains("zk_map_inst {_07_} {le_X0_Y0}\n"));
        closesUnasked(dialogs, "saved");

        QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(key(Qt::Key_Delete));
        QVERIFY(placement().isEmpty());
        everyEndRefused(dialogs);
        QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(placement(), placed);
        closesUnasked(dialogs, "undone back to the saved placement");

        // Moved, then the file loaded over it ("Clear and continue").
        drop(inst("_08_"), freeCell("LE"));
        dialogs.answers << paths(place) << button(1);
        QVERIFY(key(Qt::Key_P, Qt::ControlModifier));
        QVERIFY(dialogs.messageTexts().last().startsWith("3 instances already placed. What you want to do?"));
        QCOMPARE(placement(), placed);
        QCOMPARE(window->placementFile(), place);
        closesUnasked(dialogs, "placement file loaded");

        // Yes: the mode switches and the circuit goes.
        drop(inst("_07_"), freeCell("LE"));
        dialogs.answers << button(0);
        a->workModePinPlanner->trigger();
        QCOMPARE(dialogs.messageTexts().last(), switchQuestion("Floor Planner"));
        QVERIFY(pinPlanner());
        QVERIFY(a->workModePinPlanner->isChecked() && !a->workModeDefault->isChecked());
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QCOMPARE(window->windowTitle(), QString("Varlo"));
    }

    // The pin planner's work is held by its inout (and macro) files: the
    // demo project placed by name asks nothing, its automatic placement
    // asks until exported, unmapped ports ask until the inout file is
    // loaded again.
    void pinPlannerWorkInItsFiles()
    {
        ScriptedDialogs dialogs;
        QVERIFY(pinPlanner());
        const QString src = sourcePath("/demo/project/src/");
        window->openFromCommandLine({src + "top.v", src + "counter.v", src + "parity.vhd"}, {}, QString(), QString(),
                                    "top");
        QCOMPARE(window->windowTitle(), QString("Varlo: top"));
        closesUnasked(dialogs, "HDL circuit opened");

        a->autoPlaceIo->trigger();
        QCOMPARE(placement().size(), 8);
        const Placement pads = placement();
        everyEndRefused(dialogs);
        const QString inout = dir.filePath("top.inout.tcl");
        dialogs.answers << paths(inout);
        a->exportPlacement->trigger();   // "Export to inout file"
        QVERIFY(TextFileSupport::read(inout).endsWith("###END\n"));
        closesUnasked(dialogs, "inout file written");

        QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(key(Qt::Key_Delete));
        QVERIFY(placement().isEmpty());
        const int asked = dialogs.messageTexts().size();
        dialogs.answers << button(1);
        a->workModeDefault->trigger();
        QCOMPARE(dialogs.messageTexts().mid(asked), QStringList(switchQuestion("Default")));
        QVERIFY(pinPlanner());
        QVERIFY(a->workModePinPlanner->isChecked() && !a->workModeDefault->isChecked());
        dialogs.answers << paths(inout);
        a->loadInout->trigger();
        QCOMPARE(placement(), pads);
        closesUnasked(dialogs, "inout file loaded");

        // Yes to the switch back.
        drop(inst("clk"), freeCell("IO"));
        QVERIFY(placement() != pads);
        dialogs.answers << button(0);
        a->workModeDefault->trigger();
        QCOMPARE(dialogs.messageTexts().last(), switchQuestion("Default"));
        QVERIFY(!pinPlanner());
        QVERIFY(a->workModeDefault->isChecked() && !a->workModePinPlanner->isChecked());
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QCOMPARE(window->windowTitle(), QString("Varlo"));
    }
};

QTEST_MAIN(UnsavedWorkTest)
#include "tst_unsavedWork.moc"
