// Varlo's main window frame on the offscreen platform: the console and its
// commands, the loading dialog and console routing, the demo chip, the
// window state at close.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/CellIndex.h"
#include "config/KelProjectChip.h"
#include "app/MovieWidget.h"
#include "app/Placement_GUI.h"
#include "programdata/ProgramData.h"
#include "console/qtclconsole.h"

#include <QDockWidget>
#include <cmath>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "DialogTestSupport.h"

namespace {

// Reads through the window singleton, so a Placement_GUI must exist first. It returns everything
// the console holds, including output from earlier tests. A check that something is absent
// therefore needs the console cleared beforehand.
QString consoleText()
{
    return Placement_GUI::getInstance()->tclConsole()->toPlainText();
}

// A failed QVERIFY here marks the test as failed but returns only from this helper; the calling
// test runs on.
void writeFile(const QString& path, const QByteArray& text)
{
    // QFile::open does not create folders, so a path with a new subfolder needs its parent made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Tcl command: the console-map flag at the moment it runs.
int probeFlag(ClientData, Tcl_Interp* interp, int, const char**)
{
    // TCL_STATIC tells Tcl to keep the pointer without copying or freeing it, which suits string
    // literals. The cast is there because Tcl_SetResult takes a non-const char*.
    Tcl_SetResult(interp, const_cast<char*>(Placement_GUI::getInstance()->consoleMapFlag() ? "1" : "0"), TCL_STATIC);
    return TCL_OK;
}

} // namespace

// The slots run in the order they are declared, on one window made in initTestCase, and state
// passes from one to the next. The clear test looks for text the arity test printed,
// commandLineAfterTheChip expects the K1C100 chip that demoChip opened, and the test that closes
// the window comes last. Moving a slot, or running one alone, changes what it starts from.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    // Codes passed to the exit handler, in order. The closing test expects exactly one entry, 0.
    QList<int> exits;

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([this](int code) { exits << code; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void frame()
    {
        QCOMPARE(window->windowTitle(), QString("Varlo"));
        QCOMPARE(window->statusBar()->currentMessage(), QString("Varlo Ready"));
        QCOMPARE(window->consoleDock()->objectName(), QString("ConsoleDock"));
        QCOMPARE(window->consoleDock()->windowTitle(), QString("Tcl console"));
        // The pattern stops after 8.6 with the bracket left open, so any patch level such as
        // 8.6.13 matches.
        QVERIFY(consoleText().contains("Tcl console (Tcl ver 8.6"));
        QVERIFY(!window->loadingDialog()->isVisible());
    }

    void helpListsTheCommands()
    {
        window->tclConsole()->execCommand("help", true, true);
        const QString text = consoleText();
        // Each name must start a line and be followed by at least one space and a description. The
        // names hold no regular expression metacharacters, so they go into the pattern unescaped,
        // and a failure prints the name that is missing.
        for (const char* line : {"zk_set_param:", "zk_box:", "zk_place:", "zk_place_io:", "zk_place_macro:",
                                 "zk_place_internal_macro:", "zk_inst:", "zk_ip:", "zk_lib_cell:", "zk_lib_ip:",
                                 "zk_map_inst:", "clear:"})
            QVERIFY2(text.contains(QRegularExpression(QString("\\n%1 +\\S").arg(line))), line);
        QVERIFY(text.contains(QRegularExpression("\\nzk_place_internal_macro: +places macro\\n")));
        QVERIFY(!text.contains("zk_get_cells"));   // Terrant's query commands are not Varlo's
    }

    void arityMessageInTheConsole()
    {
        // The expected code 1 is the value of TCL_ERROR.
        const int code = window->tclConsole()->execCommand("zk_map_inst u1", true, true);
        QCOMPARE(code, 1);
        // The echoed command ends with a space before the line break, and the comparison includes
        // it.
        QVERIFY(consoleText().contains(
            "Error: zk_map_inst - wrong command arguments number. Should be 3.\nzk_map_inst u1 \n"));
    }

    void clearEmptiesTheConsole()
    {
        // The command takes surplus words without an error. The check below means something
        // because the arity test left zk_map_inst in the console.
        QCOMPARE(window->tclConsole()->execCommand("clear x y", false, false), 0);
        QVERIFY(!consoleText().contains("zk_map_inst"));
    }

    void tclTimersRunOnTheQtLoop()
    {
        Tcl_Interp* interp = window->interpreter();
        // The variable is set to 0 before the timer is armed, so Tcl_GetVar has a value to return
        // from the first poll on.
        QCOMPARE(Tcl_Eval(interp, "set ::fired 0; after 50 {set ::fired 1}"), TCL_OK);
        // Tcl runs `after` scripts only when its events are serviced, and nothing here calls Tcl's
        // own event loop. The macro merely spins the Qt loop while it polls, so the change to 1
        // shows that the Qt loop drives Tcl's timers. The limit of 2000 ms is generous for a 50 ms
        // timer.
        QTRY_COMPARE_WITH_TIMEOUT(QString(Tcl_GetVar(interp, "::fired", TCL_GLOBAL_ONLY)), QString("1"), 2000);
    }

    void consoleMapFlagOnlyWhileTheCommandRuns()
    {
        Tcl_CreateCommand(window->interpreter(), "probe_flag", probeFlag, nullptr, nullptr);
        window->tclConsole()->displayPrompt();
        // Here zk_map_inst is only a quoted string assigned to x, not a command that runs, and yet
        // the probe must see the flag as 1.
        QTest::keyClicks(window->tclConsole(), "set ::seen [probe_flag]; set x \"zk_map_inst\"");
        QTest::keyClick(window->tclConsole(), Qt::Key_Return);
        QCOMPARE(QString(Tcl_GetVar(window->interpreter(), "::seen", TCL_GLOBAL_ONLY)), QString("1"));
        QVERIFY(!window->consoleMapFlag());
        // This run has to overwrite the 1 left in ::seen with 0, so a stale value cannot pass the
        // check.
        window->tclConsole()->execCommand("set ::seen [probe_flag]", true, true);
        QCOMPARE(QString(Tcl_GetVar(window->interpreter(), "::seen", TCL_GLOBAL_ONLY)), QString("0"));
    }

    void loadingTextEveryFiveHundred()
    {
        // In each recorded signal, argument 1 is the element count and argument 2 the text below
        // the title.
        QSignalSpy spy(window, &Placement_GUI::signalSetMovieWidgetText);
        QTemporaryDir dir;
        // A load of 1499 elements (the counter restarts with every load).
        writeFile(dir.filePath("many.tcl"),
                  "for {set i 0} {$i < 1499} {incr i} {zk_place_io c$i $i 0 0 $i 0 PAD}\n");
        window->loadTclFile(dir.filePath("many.tcl"), TCL_FILE_CHIP_PLACE);
        // The start of the file (0), two progress reports, the end.
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0).at(1).toUInt(), 0u);
        QCOMPARE(spy.at(1).at(1).toUInt(), 500u);
        QCOMPARE(spy.at(2).at(1).toUInt(), 1000u);
        // The names count from 0, so the 1000th element is c999.
        QCOMPARE(spy.at(2).at(2).toString(), QString("\n(c999)"));
        // The last report carries the full total although 1499 is no multiple of 500. One more
        // element would reach 1500.
        QCOMPARE(spy.at(3).at(1).toUInt(), 1499u);
        QCOMPARE(spy.at(3).at(2).toString(), QString("\n(Finished)"));
        QCOMPARE(window->loadingDialog()->titleText(), QString("Place: 1499 elements\n(Finished)"));
        QVERIFY(!window->loadingDialog()->isVisible());
        QVERIFY(window->isEnabled());
        window->chipModel()->reset();
    }

    void titlesByFileKind()
    {
        // Five kinds show the count, Verilog leaves it out, and the last four give an empty title
        // even though a suffix is passed.
        const struct {
            TclFileType kind;
            const char* title;
        } cases[] = {
            {TCL_FILE_NETLIST, "Netlist: 7 elements(x)"}, {TCL_FILE_LIBRARY, "Library: 7 elements(x)"},
            {TCL_FILE_CHIP_PLACE, "Place: 7 elements(x)"}, {TCL_FILE_CHIP_INDEX, "Index: 7 elements(x)"},
            {TCL_FILE_PLACEMENT, "Placement: 7 elements(x)"}, {TCL_FILE_HDL, "Verilog: (x)"},
            {TCL_FILE_NONE, ""}, {TCL_FILE_EXT_MAP, ""}, {TCL_FILE_INOUT, ""}, {TCL_FILE_MACRO, ""},
        };
        for (const auto& k : cases)
            QCOMPARE(MovieWidget::titleText(k.kind, 7, "(x)"), QString(k.title));
        QCOMPARE(MovieWidget::titleText(TCL_FILE_LIBRARY, 3, "\n(Finished)"), QString("Library: 3 elements\n(Finished)"));
        // The user's style (Fusion on a first start) brings a style sheet,
        // which the dialog keeps.
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(window->loadingDialog()->styleSheet(), QString());
        const QString sheet = qApp->styleSheet();
        // A MovieWidget built while the application has no style sheet sets its own white
        // background. The inner block destroys that widget before the saved sheet is put back for
        // the later tests.
        qApp->setStyleSheet(QString());
        {
            MovieWidget plain;
            QCOMPARE(plain.styleSheet(), QString("QWidget { background : white }"));
            QCOMPARE(plain.objectName(), QString("LoadingWidget"));
        }
        qApp->setStyleSheet(sheet);
    }

    // Messages that arrive while the loading dialog shows wait for the end of
    // the load and then appear in their order.
    void messagesHeldDuringALoad()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("warn.tcl"), "zk_place_io a 0 0 0 0 0 NOBOX1\nzk_place_io b 0 0 0 0 0 NOBOX2\n");
        // The dialog is raised by its signal alone, before any load starts, so the message sent
        // next is certain to arrive while it is visible.
        emit window->signalShowMovieWidget(window);
        QVERIFY(window->loadingDialog()->isVisible());
        window->slotMessageToConsole("Info: held <b>first</b>");
        QVERIFY(!consoleText().contains("held"));
        window->loadTclFile(dir.filePath("warn.tcl"), TCL_FILE_CHIP_PLACE);
        const QString text = consoleText();
        // The message was sent with bold tags, but the console's plain text shows only the words
        // between them.
        const int first = text.indexOf("Info: held first");
        const int second = text.indexOf("[WARNING]: Box for data type \"NOBOX1\" not found.");
        const int third = text.indexOf("[WARNING]: Box for data type \"NOBOX2\" not found.");
        // indexOf gives -1 for text that is absent. With the first position at 0 or more, the two
        // strict comparisons prove both the order and that the warnings are present.
        QVERIFY(first >= 0);
        QVERIFY(second > first);
        QVERIFY(third > second);
        window->chipModel()->reset();
    }

    // Paths are handed to `source` as one quoted word.
    void filesInFoldersWithTclCharacters()
    {
        QTemporaryDir dir;
        // Unquoted, Tcl would run [b] as a command, substitute $c and split the path at its
        // spaces.
        const QString path = dir.filePath("a[b]$c {d}/x y.tcl");
        // `info script` returns the name of the file being sourced, so comparing it with the path
        // shows that every character arrived unchanged.
        writeFile(path, "set ::loadedFrom [info script]\n");
        window->loadTclFile(path, TCL_FILE_LIBRARY);
        QCOMPARE(window->lastResult(), 0);
        QCOMPARE(QString::fromUtf8(Tcl_GetVar(window->interpreter(), "::loadedFrom", TCL_GLOBAL_ONLY)), path);
        // Emptied so that the check for the word source sees only what the missing file prints.
        window->slotClearConsole(true);
        window->loadTclFile(dir.filePath("missing.tcl"), TCL_FILE_LIBRARY);
        QVERIFY(consoleText().contains("Error: File doesn't exist: " + dir.filePath("missing.tcl") + "\n"));
        QVERIFY(!consoleText().contains("source"));
    }

    // The only configured chip opens without a chip name.
    void demoChip()
    {
        window->slotClearConsole(true);
        window->setWorkMode(0);
        window->openFromCommandLine({}, {}, QString(), QString(), QString());
        QVERIFY(window->chip());
        QCOMPARE(window->chip()->chip_name, QString("K1C100"));
        const ChipModel* chip = window->chipModel();
        QCOMPARE(chip->groups().size(), 3);
        QCOMPARE(chip->group("LE")->cells.size(), 100);
        QCOMPARE(chip->group("IO")->cells.size(), 16);
        QCOMPARE(chip->group("RAM")->cells.size(), 2);
        QCOMPARE(chip->description().max_le_size, 1);
        QVERIFY(chip->cellIndex());
        // 100 LE, 16 IO and 2 RAM cells make 118.
        QCOMPARE(chip->cellIndex()->cellCount(), 118);
        QCOMPARE(chip->cellAt(24, 24)->data->name, QString("le_X0_Y0"));
        QCOMPARE(chip->cellAt(158, 32)->data->name, QString("io_R0"));   // orientation 4: left of its anchor
        QCOMPARE(chip->cellAt(138, 100)->data->name, QString("ram1"));
        QVERIFY(!chip->cellAt(19, 19));
        // Each IO cell has one package pin, PIN_1 .. PIN_16 anticlockwise
        // round the chip's centre from the top of the left side.
        const CellsGroup* io = chip->group("IO");
        for (const CellObject* cell : io->cells)
            QCOMPARE(cell->data->aliases.size(), 1);
        // The sum of all steps between neighbouring pins, and the angle of the pin before.
        double turned = 0, previous = 0;
        for (int pin = 1; pin <= 16; ++pin) {
            const CellObject* cell = io->byAlias.value(QStringLiteral("PIN_%1").arg(pin));
            QVERIFY2(cell, qPrintable(QString::number(pin)));
            // The angle of the cell's anchor as seen from the chip's centre at (83, 65).
            const double angle = std::atan2(cell->data->y - 65.0, cell->data->x - 83.0);
            if (pin == 1) {
                QCOMPARE(cell->data->name, QString("io_L3"));
            } else {
                // Brings the difference into the range from -pi to pi, so that passing the jump of
                // atan2 from pi to -pi still counts as a small step forward. From 3.0 to -3.0 the
                // plain difference is -6.0, and the remainder is about 0.28.
                const double step = std::remainder(angle - previous, 2 * M_PI);
                QVERIFY2(step > 0, qPrintable(cell->data->name));
                turned += step;
            }
            previous = angle;
        }
        // Positive steps alone would also allow pins that leap around the centre several times. A
        // sum below a full turn means the 16 pins go round once.
        QVERIFY(turned < 2 * M_PI);
        QVERIFY(chip->group("LE")->cells.first()->data->aliases.isEmpty());
        QVERIFY(!consoleText().contains("not found"));
    }

    void commandLineAfterTheChip()
    {
        // The chip named again: asked first; "No" keeps everything.
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1}; // No
        KelProjectChip* chip = window->chip();
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QCOMPARE(dialogs.texts(), QStringList("Do you really want to load K1C100? All unsaved changes will be lost."));
        // Compares pointers: the very same chip object must remain, not a reloaded one of the same
        // name.
        QCOMPARE(window->chip(), chip);
        QCOMPARE(window->chipModel()->cellCount(), 118);

        // Default mode: a netlist that makes no instance is refused (OK to
        // the box) and the circuit stays as it was.
        QTemporaryDir dir;
        // Kept from before the refused netlist, to compare with afterwards.
        const QString circuit = window->circuit(), title = window->windowTitle();
        writeFile(dir.filePath("cnt.quilda.tcl"), "");
        dialogs.answers << DialogAnswer{0};
        window->openFromCommandLine({dir.filePath("cnt.quilda.tcl")}, {dir.filePath("missing.place.tcl")}, QString(),
                                    QString(), QString());
        QVERIFY(dialogs.texts().last().contains("defines no circuit"));
        QCOMPARE(window->circuit(), circuit);
        QCOMPARE(window->windowTitle(), title);
        // The circuit's name and suffix from its file name.
        writeFile(dir.filePath("cnt.quilda.tcl"), "zk_inst a LUT2 {A=n1}\nzk_lib_cell LUT2 LE {A=A} {}\n");
        window->openFromCommandLine({dir.filePath("cnt.quilda.tcl")}, {dir.filePath("missing.place.tcl")}, QString(),
                                    QString(), QString());
        // From cnt.quilda.tcl the name is the part before the first dot and the suffix the part
        // after the last.
        QCOMPARE(window->circuit(), QString("cnt"));
        QCOMPARE(window->circuitFileSuffix(), QString("tcl"));
        QVERIFY(window->offersPlacementAfterLibrary());

        // Pin-planner mode: files that cannot be read are reported and dropped.
        window->setWorkMode(1);
        window->slotClearConsole(true);
        window->openFromCommandLine({}, {}, QString(), QString(), QString());
        QVERIFY(consoleText().contains("Info: No input files selected.\n"));
        // Both entries drop out, the missing file and the null name. A list emptied this way ends
        // in an Error, whereas the call above, given no files at all, prints only an Info.
        window->openFromCommandLine({"/no/such/top.v", QString()}, {}, QString(), QString(), "top");
        const QString text = consoleText();
        const int missing = text.indexOf("Warning: File doesn't exist: /no/such/top.v\n");
        QVERIFY(missing > 0);
        QVERIFY(text.indexOf("Error: No input files selected.\n") > missing);
        window->setWorkMode(0);
    }

    void closeSavesTheLayout()
    {
        // removeDockWidget also hides the dock, hence the show() after it is added at the top. The
        // top area is what close() should write to the state file.
        window->removeDockWidget(window->consoleDock());
        window->addDockWidget(Qt::TopDockWidgetArea, window->consoleDock());
        window->consoleDock()->show();
        window->close();
        QCOMPARE(exits, QList<int>{0});
        QFile file(window->programData()->getWindowStateFilePath());
        QVERIFY(file.fileName().endsWith("/TERRANT/win_state_p.ws"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray state = file.readAll();
        QVERIFY(!state.isEmpty());
        // Moved to the bottom first, so that finding the dock at the top again can only come from
        // the saved state.
        window->removeDockWidget(window->consoleDock());
        window->addDockWidget(Qt::BottomDockWidgetArea, window->consoleDock());
        // restoreState returns false unless the version, here 0, equals the one the state was
        // saved with.
        QVERIFY(window->restoreState(state, 0));
        QCOMPARE(window->dockWidgetArea(window->consoleDock()), Qt::TopDockWidgetArea);
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainWindow.moc"
