// The main window's Tcl file loading on the offscreen platform: the checks
// and console texts, a file that stops part-way, the counted errors, the
// standard libraries, chip opening from the Chip menu and from files, the
// external names and the placement offer after a library. Boxes are
// answered through the dialog seam; the demo installation provides K1C100.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "varlopanels/ChipInfoWidget.h"
#include "scene/GraphicScene.h"
#include "view/GraphicView.h"
#include "app/MovieWidget.h"
#include "app/Placement_GUI.h"
#include "config/KelProjectChip.h"
#include "config/KelProjectData.h"
#include "console/qtclconsole.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "programdata/ProgramData.h"

#include <sys/stat.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "DialogTestSupport.h"
#include "FileAccessSupport.h"
#include "TestSupport.h"
#include "TextFileSupport.h"

namespace {

QString consoleText()
{
    return Placement_GUI::getInstance()->tclConsole()->toPlainText();
}

QString demoFile(const QString& name)
{
    return QCoreApplication::applicationDirPath() + "/configs/lib/" + name;
}

DialogAnswer openFile(const QString& path)
{
    DialogAnswer answer;
    answer.paths = QStringList(path);
    return answer;
}

DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

// A small library and netlist for the demo chip's LE and IO cells.
const char* netlistText = "zk_inst u1 LUT {A=n1 Y=n2}\n"
                          "zk_inst u2 LUT {A=n2 Y=n3}\n"
                          "zk_inst pin IBUF {PAD=p O=n1} {inp_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I Y:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n";

} // namespace

class LoadingTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    // Opens the demo chip through the command line's road.
    void openDemoChip()
    {
        if (window->chip() && window->view()->chipLoaded())
            return;
        ScriptedDialogs dialogs;
        dialogs.answerAll("Load data from standard chip libraries?", 1); // No
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QVERIFY(window->view()->chipLoaded());
    }

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWorkMode(0);
        // Open to the user a write-only file switches to.
        QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                         | QFileDevice::ExeOther);
    }

    void emptyPathWritesTheErrorAndClosesTheDialog()
    {
        window->slotClearConsole(true);
        window->loadTclFile(QString(), TCL_FILE_LIBRARY);
        QVERIFY(consoleText().contains("Error: No input files selected.\n"));
        QVERIFY(!window->loadingDialog()->isVisible());
        QVERIFY(window->isEnabled());
        // A folder or a pipe where a file belongs: refused, never waited on.
        const QString fifo = dir.filePath("pipe.tcl");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString& path : {fifo, dir.path()}) {
            window->loadTclFile(path, TCL_FILE_NETLIST);
            QVERIFY(consoleText().contains("Error: Can't open file: " + path + "\n"));
        }
        QVERIFY(!consoleText().contains("source"));
        QVERIFY(window->isEnabled());
    }

    // A library that stops at its third line: the records of the first two
    // are undone, the error names the file line once, the post-load step
    // reports the failure and the summary counts it.
    void libraryErrorLeavesTheCircuitAsBefore()
    {
        // No question comes; OK to the error box.
        ScriptedDialogs dialogs;
        dialogs.answerAll("Executions failed:", 0);
        window->loadTclFile(write("c.quilda.tcl", netlistText), TCL_FILE_NETLIST);
        QCOMPARE(window->circuitRegistry()->instances().size(), 3);
        QCOMPARE(window->circuit(), QString("c"));
        window->slotClearConsole(true);
        const QString lib = write("bad.tcl", "zk_lib_cell LUT LE {A=A Y=Y} {}\nset x 1\nzk_lib_cell IBUF IO\n");
        window->loadTclFile(lib, TCL_FILE_LIBRARY);
        QCOMPARE(window->lastResult(), 1);
        QVERIFY(!window->circuitRegistry()->libraryByName("LUT"));
        QVERIFY(window->circuitRegistry()->hasInstancesWithoutLibrary());
        QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + lib));
        const QString text = consoleText();
        QVERIFY(text.contains("Error: zk_lib_cell - wrong command arguments number. Should be 5 or 6.\n"
                              "zk_lib_cell IBUF IO \n    (file \"" + lib + "\" line 3)\n"));
        QCOMPARE(text.count("wrong command arguments number"), 1);
        QVERIFY(text.contains("Error: " + lib + " was not loaded; the circuit is as it was before (1 errors, "
                              "0 warnings).\n"));
        QVERIFY(!window->loadingDialog()->isVisible());
        QVERIFY(window->isEnabled());
    }

    // A netlist that stops keeps nothing of itself either; a command
    // unknown to Tcl is located the same way.
    void netlistErrorKeepsNothing()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAll("Executions failed:", 0); // OK
        window->slotClearConsole(true);
        const QString netlist = write("broken.quilda.tcl", "zk_inst a LUT {}\nzk_inst b LUT {}\nnot_a_command\n");
        window->loadTclFile(netlist, TCL_FILE_NETLIST);
        QCOMPARE(window->circuitRegistry()->instances().size(), 3);   // those of c.quilda.tcl
        QVERIFY(!window->circuitRegistry()->instanceByName("a"));
        QVERIFY(consoleText().contains("Error: invalid command name \"not_a_command\"\n    (file \"" + netlist
                                       + "\" line 3)"));
        QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + netlist));
        // The circuit and the title are still those of c.quilda.tcl.
        QCOMPARE(window->circuit(), QString("c"));
        QCOMPARE(window->windowTitle(), QString("Varlo: c"));
    }

    // What the commands report is counted and summed up after the file.
    void errorsAndWarningsAreCounted()
    {
        window->slotClearConsole(true);
        const QString lib = write("counted.tcl", "zk_lib_ip IP1 {} {\n zk_inst c NOSUCH {a=b}\n} {}\n"
                                                 "zk_map_inst ghost le_X0_Y0\n");
        window->loadTclFile(lib, TCL_FILE_LIBRARY);
        QCOMPARE(window->lastResult(), 0);
        const QString text = consoleText();
        QVERIFY(text.contains("Error: zk_lib_ip - component c of IP1 has the unknown library cell NOSUCH and is "
                              "left out.\n    (file \"" + lib + "\" line 1)\n"));
        QVERIFY(text.contains("Warning: Instance ghost not found!\n"));
        QVERIFY(text.contains("Info: " + lib + " loaded with 1 errors and 1 warnings.\n"));
        QVERIFY(window->circuitRegistry()->libraryByName("IP1"));
    }

    // Three standard libraries, two of which fail: one box with their count
    // and paths; the good one stays loaded.
    void standardLibrariesReportTheFailedOnes()
    {
        openDemoChip();
        KelProjectData* core = window->core();
        QVERIFY(core);
        const QString io = core->core_io_tcl, le = core->core_le_tcl;
        const QStringList another = core->core_another_tcls;
        core->core_io_tcl = write("io.tcl", "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\nerror boom\n");
        core->core_le_tcl = write("le.tcl", "zk_lib_cell LUT LE {A=A Y=Y} {}\n");
        core->core_another_tcls = QStringList(write("ram.tcl", "zk_lib_cell\n"));
        ScriptedDialogs dialogs;
        dialogs.answerAll("Several files (2) have occured errors while executing", 0); // OK
        window->loadStandardLibraries();
        core->core_io_tcl = io;
        core->core_le_tcl = le;
        core->core_another_tcls = another;
        QCOMPARE(dialogs.messageTexts(), QStringList("Several files (2) have occured errors while executing:<br>"
                                                + dir.filePath("io.tcl") + "<br>" + dir.filePath("ram.tcl")));
        QCOMPARE(dialogs.requests.first().title, QString("Warning"));
        QVERIFY(window->circuitRegistry()->libraryByName("LUT"));
        QVERIFY(!window->circuitRegistry()->libraryByName("IBUF"));
        QVERIFY(!window->loadingDialog()->isVisible());
    }

    // The Chip menu: one family submenu with the chip; choosing the current
    // chip asks first; No keeps everything and unchecks the action; a chip
    // whose index cannot be read is refused and the chip stays.
    void chipFromTheMenu()
    {
        openDemoChip();
        QCOMPARE(window->chipActionList().size(), 1);
        QAction* action = window->chipActionList().first();
        QCOMPARE(action->text(), QString("K1C100"));
        QVERIFY(action->isChecked());
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{1}; // No
            action->trigger();
            QCOMPARE(dialogs.messageTexts(),
                     QStringList("Do you really want to load K1C100? All unsaved changes will be lost."));
            QVERIFY(!action->isChecked());
            QCOMPARE(window->chipModel()->cellCount(), 118);
        }
        KelProjectChip* chip = window->chip();
        const QString index = chip->chip_index;
        chip->chip_index = dir.filePath("missing.index.tcl");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0} << DialogAnswer{0}; // Yes, then OK to the refusal
            action->trigger();
            QCOMPARE(dialogs.messageTexts().size(), 2);
            QCOMPARE(dialogs.messageTexts().at(1), "Can't open file: <br><b>" + chip->chip_index + "</b>");
            QCOMPARE(window->chipModel()->cellCount(), 118);
            QVERIFY(action->isChecked());
            QVERIFY(window->view()->chipLoaded());
        }
        chip->chip_index = index;
        {
            // Yes: the same chip again; in the default mode the circuit stays.
            const int before = window->circuitRegistry()->instances().size();
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{0} << DialogAnswer{0}; // Yes; Yes to the standard libraries
            action->trigger();
            QCOMPARE(window->chip(), chip);
            QVERIFY(action->isChecked());
            QVERIFY(window->view()->chipLoaded());
            QCOMPARE(window->chipModel()->cellCount(), 118);
            QCOMPARE(window->circuitRegistry()->instances().size(), before);
            QVERIFY(!window->loadingDialog()->isVisible());
        }
    }

    // Chip files: a place file whose index is missing loads alone; an index
    // that cannot be read stops with a box naming it; a Tcl error in the
    // place file is reported and the external names still load; any other
    // suffix loads as a place file on top; a missing place file keeps the
    // chip.
    void chipFromFiles()
    {
        const QString place = TextFileSupport::read(demoFile("k1c100.place.tcl"));
        const QString index = TextFileSupport::read(demoFile("k1c100.index.tcl"));
        // Without the index no logic element can be placed: IO and RAM only.
        QStringList ioAndRam;
        for (const QString& line : place.split('\n')) {
            if (!line.startsWith("zk_place "))
                ioAndRam << line;
        }
        TextFileSupport::write(dir.filePath("chips/a.place.tcl"), ioAndRam.join('\n'));
        {
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(dir.filePath("chips/a.place.tcl"));
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(), QStringList());
            QVERIFY(!window->chip());
            QCOMPARE(window->chipModel()->cellCount(), 18);
            QVERIFY(window->view()->chipLoaded());
            QVERIFY(window->circuitRegistry()->instances().isEmpty());
            QVERIFY(window->circuitRegistry()->librariesByName().isEmpty());
            for (QAction* action : window->chipActionList())
                QVERIFY(!action->isChecked());
        }
        TextFileSupport::write(dir.filePath("chips/b.index.tcl"), index);
        TextFileSupport::write(dir.filePath("chips/b.place.tcl"), place + "\nerror {late}\n");
        TextFileSupport::write(dir.filePath("chips/b.ext.tcl"), "set ZkExtMap(io_L0) P1\n");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(dir.filePath("chips/b.index.tcl")) << DialogAnswer(); // the file; OK
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + dir.filePath("chips/b.place.tcl")));
            QCOMPARE(window->chipModel()->group("IO")->byName.value("io_L0")->data->displayText, QString("[P1]"));
            QVERIFY(!window->view()->chipLoaded());
        }
        {
            WriteOnlyFile locked(dir.filePath("chips/b.index.tcl"));
            QVERIFY(locked.ok);
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(dir.filePath("chips/b.place.tcl")) << DialogAnswer(); // the file; OK
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(),
                     QStringList("Can't open file: <br><b>" + dir.filePath("chips/b.index.tcl") + "</b>"));
        }
        TextFileSupport::write(dir.filePath("chips/c.index.tcl"), index);
        {
            // The place file is missing: nothing is loaded, the chip stays.
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(dir.filePath("chips/c.index.tcl")) << DialogAnswer(); // the file; OK
            const int cells = window->chipModel()->cellCount();
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(),
                     QStringList("Can't open file: <br><b>" + dir.filePath("chips/c.place.tcl") + "</b>"));
            QCOMPARE(window->chipModel()->cellCount(), cells);
        }
        {
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(write("extra.tcl", "zk_place_io io_X 0 0 0 9 9 IO\n"));
            const int cells = window->chipModel()->cellCount();
            window->slotChip_OpenChipFromFile();
            QCOMPARE(window->chipModel()->cellCount(), cells + 1);
        }
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer(); // no path: cancelled
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(), QStringList());
        }
    }

    // External names: one alias per element (blanks and all), a name two
    // groups hold goes to the first group's cell, loading twice lists it
    // twice, a file without the array applies nothing, and the array of an
    // earlier chip's file never reaches another chip.
    void externalNames()
    {
        const QString place = TextFileSupport::read(demoFile("k1c100.place.tcl"));
        TextFileSupport::write(dir.filePath("ext/d.index.tcl"), TextFileSupport::read(demoFile("k1c100.index.tcl")));
        TextFileSupport::write(dir.filePath("ext/d.place.tcl"), place + "zk_place_macro io_T0 0 200 0 11 0 RAM\n");
        TextFileSupport::write(dir.filePath("ext/d.ext.tcl"), "set ZkExtMap(io_L0) P1\n"
                                                              "set ZkExtMap(io_T0) {pin T 0}\n"
                                                              "set ZkExtMap(nosuch) X\n");
        ScriptedDialogs dialogs;
        dialogs.answers << openFile(dir.filePath("ext/d.index.tcl"));
        window->slotChip_OpenChipFromFile();
        QCOMPARE(dialogs.messageTexts(), QStringList());
        const ChipModel* chip = window->chipModel();
        CellsGroup* io = chip->group("IO");
        QCOMPARE(io->byName.value("io_L0")->data->displayText, QString("[P1]"));
        QCOMPARE(io->byAlias.value("P1"), io->byName.value("io_L0"));
        QCOMPARE(io->byText.value("[P1]"), io->byName.value("io_L0"));
        QCOMPARE(io->byName.value("io_T0")->data->aliases, QStringList("pin T 0"));
        QVERIFY(chip->group("RAM")->byName.value("io_T0")->data->aliases.isEmpty());

        window->loadTclFile(dir.filePath("ext/d.ext.tcl"), TCL_FILE_EXT_MAP);
        QCOMPARE(io->byName.value("io_L0")->data->displayText, QString("[P1 | P1]"));

        TextFileSupport::write(dir.filePath("ext/e.index.tcl"), TextFileSupport::read(demoFile("k1c100.index.tcl")));
        TextFileSupport::write(dir.filePath("ext/e.place.tcl"), place);
        TextFileSupport::write(dir.filePath("ext/e.ext.tcl"), "set unrelated 1\n");
        dialogs.answers << openFile(dir.filePath("ext/e.index.tcl"));
        window->slotChip_OpenChipFromFile();
        QVERIFY(window->chipModel()->group("IO")->byName.value("io_L0")->data->aliases.isEmpty());
        QVERIFY(!window->loadingDialog()->isVisible());
        QVERIFY(window->isEnabled());
    }

    // After a library load the circuit's placement file is offered; with
    // cells already holding instances the three-button question decides:
    // Cancel leaves the placement as it is, Continue loads the file.
    void placementOfferedAfterTheLibrary()
    {
        {
            ScriptedDialogs dialogs;
            window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        }
        QVERIFY(window->chip());
        const QString netlist = write("p/top.quilda.tcl", netlistText);
        const QString library = write("p/top.quilda.lib.tcl", libraryText);
        write("p/top.place.tcl", "zk_map_inst u2 le_X1_Y0\nzk_map_inst pin io_L1\n");
        ScriptedDialogs dialogs;
        dialogs.answers << button(0) << button(1);   // library found: Yes; placement found: No
        window->openFromCommandLine({netlist}, {}, QString(), QString(), QString());
        QCOMPARE(window->circuit(), QString("top"));
        QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
        QCOMPARE(dialogs.messageTexts(), QStringList({"Library found. Load it?<br>" + library,
                                                 "Placement found. Load it?<br>" + dir.filePath("p/top.place.tcl")}));
        QVERIFY(window->scene()->occupiedCells.isEmpty());
        window->scene()->mapInstanceToCellByName(window->circuitRegistry()->instanceByName("u1"), "le_X0_Y0", true);
        QCOMPARE(window->scene()->occupiedCells.size(), 1);

        dialogs.requests.clear();
        dialogs.answers.clear();
        dialogs.answers << button(0) << button(2);   // placement found: Yes; already placed: Cancel
        window->loadTclFile(library, TCL_FILE_LIBRARY);
        QCOMPARE(dialogs.messageTexts(), QStringList({"Placement found. Load it?<br>" + dir.filePath("p/top.place.tcl"),
                                                 "1 instances already placed. What you want to do?<br><br><b>"
                                                 "'Continue'</b> - insatnces with same names will be replaced. Other "
                                                 "instances will stay in its current cells.<br><b>'Clear and "
                                                 "continue'</b> - All mapped instances will be unmapped and then new "
                                                 "placement data will be loaded.<br><b>'Cancel'</b> - new placement "
                                                 "will not be loaded."}));
        QCOMPARE(dialogs.requests.at(1).buttons, QStringList({"Continue", "Clear and continue", "Cancel"}));
        QCOMPARE(window->scene()->occupiedCells.size(), 1);
        QVERIFY(window->placementFile().isEmpty());

        dialogs.requests.clear();
        dialogs.answers << button(0) << button(0);   // Yes; Continue
        window->loadTclFile(library, TCL_FILE_LIBRARY);
        QCOMPARE(window->scene()->occupiedCells.size(), 3);
        QCOMPARE(window->placementFile(), dir.filePath("p/top.place.tcl"));
        QCOMPARE(window->circuitRegistry()->instanceByName("pin")->currentCell->data->name, QString("io_L1"));
        QVERIFY(!window->loadingDialog()->isVisible());
    }

    // A netlist that maps its own instances and then stops: the cells let
    // them go before they are freed.
    void failedNetlistLetsItsPlacedInstancesGo()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAll("Executions failed:", 0); // OK
        const int occupied = window->scene()->occupiedCells.size();
        window->loadTclFile(write("placed.quilda.tcl", "zk_inst z9 LUT2 {A=q}\nzk_lib_cell LUT2 LE {A=A} {}\n"
                                                       "zk_map_inst z9 le_X5_Y5\nerror stop\n"),
                            TCL_FILE_NETLIST);
        CellObject* cell = window->chipModel()->group("LE")->byName.value("le_X5_Y5");
        QVERIFY(!cell->instance);
        QCOMPARE(window->scene()->occupiedCells.size(), occupied);
        QVERIFY(!window->scene()->occupiedCells.contains(cell));
        QVERIFY(!window->circuitRegistry()->instanceByName("z9"));
        QVERIFY(!window->circuitRegistry()->libraryByName("LUT2"));
    }

    void chipInfoWindow()
    {
        window->slotChip_CurrentChipInfo();
        ChipInfoWidget* info = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<ChipInfoWidget*>(w))
                info = candidate;
        }
        QVERIFY(info);
        QCOMPARE(info->nameLabel()->text(), QString("K1C100"));
        QCOMPARE(info->familyLabel()->text(), QString("K1"));
        QCOMPARE(info->manufacturerLabel()->text(), QString("Example"));
        QCOMPARE(info->allItem()->text(1), QString("118"));
        QCOMPARE(info->allItem()->childCount(), 3);
        QCOMPARE(info->allItem()->child(0)->text(0), QString("LE"));
        QCOMPARE(info->allItem()->child(0)->text(1), QString("100"));
        info->close();
    }

    // A file nested deeper than Tcl's parser takes runs none of its commands
    // and names its line, whichever road reads it (`source` for circuit
    // files, the chip runner for chip files), at once; 900 levels load.
    void filesNestedTooDeep()
    {
        const QByteArray deep = QByteArray(25000, '[') + "list" + QByteArray(25000, ']');
        const QByteArray cell = "zk_lib_cell DEEP LE {A=A Y=Y} {}\n";
        const QString refused = "Error: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); the file is "
                                "not evaluated\n    (file \"%1\" line 2)\n";
        const struct {
            const char* name;
            TclFileType type;
        } loads[] = {{"deep.lib.tcl", TCL_FILE_LIBRARY}, {"deep.quilda.tcl", TCL_FILE_NETLIST}};
        for (const auto& load : loads) {
            ScriptedDialogs dialogs;
            dialogs.answerAll("Executions failed:", 0);
            window->slotClearConsole(true);
            const QString path = write(load.name, cell + "set x " + deep + "\n");
            QElapsedTimer timer;
            timer.start();
            window->loadTclFile(path, load.type);
            QVERIFY(timer.elapsed() < 5000);
            QCOMPARE(window->lastResult(), 1);
            QVERIFY2(consoleText().contains(refused.arg(path)), qPrintable(consoleText()));
            QVERIFY(!window->circuitRegistry()->libraryByName("DEEP"));
            QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + path));
        }
        {
            TextFileSupport::write(dir.filePath("chips/d.index.tcl"), QString::fromUtf8("set a 1\nset x " + deep + "\n"));
            TextFileSupport::write(dir.filePath("chips/d.place.tcl"), TextFileSupport::read(demoFile("k1c100.place.tcl")));
            window->slotClearConsole(true);
            ScriptedDialogs dialogs;
            // The file; OK; Yes where the earlier steps left placement work
            // unsaved (the open chip's circuit goes).
            dialogs.answers << openFile(dir.filePath("chips/d.index.tcl"));
            dialogs.answerAll("Executions failed:", 0);
            dialogs.answerAll("Do you really want to load", 0);
            window->slotChip_OpenChipFromFile();
            QStringList told = dialogs.messageTexts();
            told.erase(std::remove_if(told.begin(), told.end(),
                                      [](const QString& text) { return text.startsWith("Do you really want to load"); }),
                       told.end());
            QCOMPARE(told, QStringList("Executions failed:<br>" + dir.filePath("chips/d.index.tcl")));
            QVERIFY(consoleText().contains(refused.arg(dir.filePath("chips/d.index.tcl"))));
        }
        window->slotClearConsole(true);
        const QString shallow = write("shallow.lib.tcl", cell + "set x " + QByteArray("[list ").repeated(900) + "a"
                                                              + QByteArray(900, ']') + "\n");
        window->loadTclFile(shallow, TCL_FILE_LIBRARY);
        QCOMPARE(window->lastResult(), 0);
        QVERIFY(window->circuitRegistry()->libraryByName("DEEP"));
    }

    // Values a file builds while it runs, nested deeper than Tcl's parser
    // or its regular expression compiler takes: each road that reads a file
    // (source for circuit, placement, inout and macro files, the chip
    // runner for chip files) stops at the command with its file and line,
    // and so does a command typed into the console; the window goes on.
    void valuesBuiltTooDeep()
    {
        const QByteArray deep = "set a 1\ncatch [string repeat {[} 30000]\nset b 2\n";
        const QByteArray groups = "set a 1\nregexp [string repeat ( 30000]a[string repeat ) 30000] a\n";
        const QByteArray inRow = "set a 1\nregexp [string repeat (a) 5000] [string repeat a 5000]\n";
        const QByteArray self = "set a 1\ncatch {C destroy}; oo::class create C; set ::d [string repeat {[} 30000]; "
                                "oo::define C {self $::d}\n";
        const QByteArray braces =
            "set a 1\nglob -nocomplain [string repeat \"{a,\" 30000]b[string repeat \"}\" 30000]\n";
        const QString refusal = "catch: brackets, braces or array indices nested more than 1000 deep (a brace counts "
                                "twice); the script is not evaluated";
        const QString compiler = "couldn't compile regular expression pattern: the regular expression would take "
                                 "Tcl's compiler more than 1 MB of stack ";
        const struct {
            const char* name;
            TclFileType type;
        } loads[] = {{"v.lib.tcl", TCL_FILE_LIBRARY},
                     {"v.quilda.tcl", TCL_FILE_NETLIST},
                     {"v.place.tcl", TCL_FILE_PLACEMENT},
                     {"v.inout.tcl", TCL_FILE_INOUT},
                     {"v.macro.tcl", TCL_FILE_MACRO}};
        for (const auto& load : loads) {
            const std::pair<QByteArray, QString> texts[] = {
                {deep, refusal},
                {groups, compiler + "(its groups nest too deep)"},
                {inRow, compiler + "(too long a chain of groups and states)"},
                {self, "self: brackets, braces or array indices nested more than 1000 deep (a brace counts twice); "
                       "the script is not evaluated"},
                {braces, "glob: the pattern holds more than 256 brace groups and directory separators; the pattern "
                         "is not matched"},
            };
            for (const auto& text : texts) {
                ScriptedDialogs dialogs;
                dialogs.answerAll("Executions failed:", 0);
                window->slotClearConsole(true);
                const QString path = write(load.name, text.first);
                window->loadTclFile(path, load.type);
                QCOMPARE(window->lastResult(), 1);
                QVERIFY2(consoleText().contains(text.second + "\n"), qPrintable(consoleText()));
                QVERIFY2(consoleText().contains(QStringLiteral("(file \"%1\" line 2)").arg(path)),
                         qPrintable(consoleText()));
            }
        }
        {
            TextFileSupport::write(dir.filePath("chips/v.index.tcl"), QString::fromUtf8(deep));
            TextFileSupport::write(dir.filePath("chips/v.place.tcl"), TextFileSupport::read(demoFile("k1c100.place.tcl")));
            window->slotClearConsole(true);
            ScriptedDialogs dialogs;
            dialogs.answers << openFile(dir.filePath("chips/v.index.tcl")) << DialogAnswer(); // the file; OK
            window->slotChip_OpenChipFromFile();
            QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + dir.filePath("chips/v.index.tcl")));
            QVERIFY2(consoleText().contains(refusal), qPrintable(consoleText()));
            QVERIFY(consoleText().contains(QStringLiteral("(file \"%1\" line 2)").arg(dir.filePath("chips/v.index.tcl"))));
        }
        QtclConsole* console = Placement_GUI::getInstance()->tclConsole();
        window->slotClearConsole(true);
        QTest::keyClicks(console, "catch [string repeat {[} 100000]");
        QTest::keyClick(console, Qt::Key_Return);
        QVERIFY2(consoleText().contains("[ERROR]: " + refusal), qPrintable(consoleText()));
        QTest::keyClicks(console, "expr {6 * 7}");
        QTest::keyClick(console, Qt::Key_Return);
        QVERIFY2(consoleText().contains("\n42\n"), qPrintable(consoleText()));
    }

    void cleanupTestCase()
    {
        delete window;
    }
};

QTEST_MAIN(LoadingTest)
#include "tst_loading.moc"
