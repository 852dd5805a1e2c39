// The pin-planner road of the main window on the offscreen platform: the
// demo chip, a pin library and a Verilog top from the command line; ports
// become IO instances, are placed automatically, exported to an inout file
// and read back; a reader error refuses the circuit; the demo project's
// sources open on the demo chip with its own libraries without an error,
// also after a save of one of them stopped while it wrote it in place; a
// library loaded after the circuit reads the HDL files again and keeps what
// the user made of the circuit; a long reading leaves the window alive.
#include "app/CommandLine.h"
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "config/KelProjectChip.h"
#include "console/qtclconsole.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "pinplanner/InoutFiles.h"
#include "pinplanner/PinPlanner.h"
#include "placement/InstanceData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"
#include "scene/GraphicScene.h"
#include "scene/ActionStack.h"
#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"
#include "varlopanels/CellComboBox.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/IOTreeWidgetItem.h"
#include "varlopanels/InfoWidget.h"
#include "varlopanels/WiresDock.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>

#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ComboBoxSupport.h"
#include "DialogTestSupport.h"
#include "StoppedSaveSupport.h"
#include "TextFileSupport.h"

namespace {

// Pad pins IPAD and OPAD: an input and an output pin cell.
const char* pinLibrary = "set ZkPinInfo(IO) {IPAD:I OPAD:O I:I O:O}\n"
                         "set ZkPortInfo(IO) {IPAD:I OPAD:O}\n"
                         "zk_lib_cell PIN_IN IO {IPAD=IPAD O=O} {}\n"
                         "zk_lib_cell PIN_OUT IO {I=I OPAD=OPAD} {}\n";

// Single pads, a pair of input pads two nets can share, and a macro cell
// of the chip's RAM cells that the chip's own libraries lack.
const char* pairLibrary = "set ZkPinInfo(IO) {IPAD:I OPAD:O I:I O:O IP:I IN:I}\n"
                          "set ZkPortInfo(IO) {IPAD:I OPAD:O IP:I IN:I}\n"
                          "zk_lib_cell PIN_IN IO {IPAD=IPAD O=O} {}\n"
                          "zk_lib_cell PIN_OUT IO {I=I OPAD=OPAD} {}\n"
                          "zk_lib_cell PIN_PAIR IO {IP=IP IN=IN O=O} {}\n";
const char* fifoLibrary = "zk_lib_cell FIFO16 RAM {\n\tCLK=CLK\n\tWE=WE\n\tDO<7:0>=DO<7:0>\n} {\n} {\n}\n";

QMap<QString, QString> placement(Placement_GUI* window)
{
    QMap<QString, QString> out;
    for (const InstanceData* instance : window->circuitRegistry()->instances())
        out.insert(instance->name,
                   (instance->currentCell ? instance->currentCell->data->name : QString()) + '/' + instance->type);
    return out;
}

DialogAnswer paths(const QString& chosen)
{
    DialogAnswer answer;
    answer.paths = QStringList{chosen};
    return answer;
}

} // namespace

class PinPlannerWindowTest : public QObject
{
    Q_OBJECT

    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }
    void open(const QStringList& hdl, const QString& top)
    {
        // The chip named again is asked about: "No" keeps it.
        ScriptedDialogs dialogs;
        dialogs.answerAll("Do you really want to load K1C100?", 1);
        window->openFromCommandLine(hdl, {}, "K1C100", write("pins.tcl", pinLibrary), top);
    }
    // A top with the ports a, b and y, placed by Edit > Auto place on named
    // IO cells; the placement.
    QMap<QString, QString> openPlaced()
    {
        open({write("top.v", "module top(input a, input b, output y);\nendmodule\n")}, "top");
        ScriptedDialogs dialogs;
        window->actions()->autoPlaceIo->trigger();
        const QMap<QString, QString> placed = placement(window);
        for (const QString& where : placed)
            if (where.startsWith('/'))
                return {};
        return placed;
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->setFileClock([] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)); });
        window->setWorkMode(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanupTestCase() { delete window; }

    // The demo project's sources with the arguments Terrant's pin-planner
    // launch gives, in the window as the program starts it: the chip's
    // standard libraries load without a complaint and every port of top.v
    // gets the buffer of its direction.
    void demoProjectOnTheDemoChip()
    {
        const QString src = sourcePath("/demo/project/src/");
        ScriptedDialogs dialogs;
        const CommandLine line = parseCommandLine({"-i", src + "top.v", "-i", src + "counter.v", "-i",
                                                   src + "parity.vhd", "-top", "top", "-c", "K1C100", "-pp"});
        window->setWorkMode(line.pinPlanner ? 1 : 0);
        window->openFromCommandLine(line.inputFiles, line.placementFiles, line.chipName, line.libraryFile,
                                    line.topModule);
        QCOMPARE(dialogs.texts(), QStringList());
        QStringList complaints;
        for (const QString& text : window->tclConsole()->toPlainText().split('\n')) {
            if (text.startsWith("Error") || text.startsWith("Warning"))
                complaints << text;
        }
        QCOMPARE(complaints, QStringList());
        // The ports of top.v, read by hand.
        QMap<QString, QString> types;
        for (const InstanceData* instance : window->circuitRegistry()->instances())
            types.insert(instance->name, instance->type);
        QCOMPARE(types, (QMap<QString, QString>{{"clk", "IBUF"}, {"rst", "IBUF"}, {"en", "IBUF"},
                                                {"count[0]", "OBUF"}, {"count[1]", "OBUF"}, {"count[2]", "OBUF"},
                                                {"count[3]", "OBUF"}, {"odd", "OBUF"}}));
        // The soft IP of the libraries keeps its component.
        const auto* add2 = dynamic_cast<const IpInstanceLibData*>(window->circuitRegistry()->libraryByName("ADD2"));
        QVERIFY(add2);
        QCOMPARE(add2->components.size(), 1);
        QVERIFY(window->circuitRegistry()->libraryByName("IOBUF"));
        QVERIFY(window->isEnabled());
    }

    // A save of counter.v that was killed while it wrote the file in place
    // left it cut beside its marks: the pin planner's read puts the content
    // before that save back, and says so, before it reads the design.
    void sourceCutByAStoppedSaveIsPutBackBeforeItIsRead()
    {
        const QString src = sourcePath("/demo/project/src/");
        QStringList files;
        for (const char* name : {"top.v", "counter.v", "parity.vhd"})
            files << write(QStringLiteral("cut/%1").arg(name), TextFileSupport::read(src + name).toUtf8());
        const QString counter = files.at(1);
        const QString before = TextFileSupport::read(counter);
        // The save's new text: its output renamed, the lines moved down.
        QString renamed = "// Output renamed to value.\n" + before;
        renamed.replace(QLatin1String(" q"), QLatin1String(" value")).replace(QLatin1String("(q"), QLatin1String("(value"));
        QVERIFY(stoppedsave::leave(QFile::encodeName(counter).toStdString(), renamed.toStdString()));
        QVERIFY(TextFileSupport::read(counter) != before);

        window->slotClearConsole(true);
        ScriptedDialogs dialogs;
        dialogs.answerAll("A save of ", 0); // OK
        dialogs.answerAll("Do you really want to load K1C100?", 1);
        window->openFromCommandLine(files, {}, "K1C100", QString(), "top");
        QTRY_COMPARE(dialogs.messageTexts().filter("A save of "),
                     QStringList("A save of <b>" + counter + "</b> stopped before it was done and left the file cut; "
                                 "its content before that save has been put back, and what the file held is kept in <b>"
                                 + counter + ".after-stopped-save</b>: check that copy, then remove it or put it in "
                                 "the file's place."));
        QCOMPARE(TextFileSupport::read(counter), before);
        QStringList left = QDir(dir.filePath("cut")).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".counter.v.repair.lock");
        QCOMPARE(left, (QStringList{"counter.v", "counter.v.after-stopped-save", "parity.vhd", "top.v"}));
        QStringList complaints;
        for (const QString& text : window->tclConsole()->toPlainText().split('\n')) {
            if (text.startsWith("Error") || text.startsWith("Warning"))
                complaints << text;
        }
        QCOMPARE(complaints, QStringList());
        QMap<QString, QString> types;
        for (const InstanceData* instance : window->circuitRegistry()->instances())
            types.insert(instance->name, instance->type);
        QCOMPARE(types, (QMap<QString, QString>{{"clk", "IBUF"}, {"rst", "IBUF"}, {"en", "IBUF"},
                                                {"count[0]", "OBUF"}, {"count[1]", "OBUF"}, {"count[2]", "OBUF"},
                                                {"count[3]", "OBUF"}, {"odd", "OBUF"}}));
    }

    void portsArePlacedExportedAndReadBack()
    {
        const QString top = write("top.v", "module top(input a, input b, output y);\nendmodule\n");
        open({top}, "top");
        QVERIFY(window->view()->chipLoaded());
        QMap<QString, QString> now = placement(window);
        QCOMPARE(now.keys(), (QStringList{"a", "b", "y"}));
        // The chip's standard libraries load before the -l library: their
        // buffers of the ports' directions are found first.
        QCOMPARE(now.value("a"), QString("/IBUF"));
        QCOMPARE(now.value("y"), QString("/OBUF"));
        QCOMPARE(window->windowTitle(), QString("Varlo: top"));

        // The demo chip names its IO cells' package pins.
        CellsGroup* io = window->chipModel()->group("IO");
        QVERIFY(io);
        {
            ScriptedDialogs dialogs;
            window->slotEdit_AutoPlace();
            QVERIFY(dialogs.requests.isEmpty());   // no IO type missing
        }
        const QMap<QString, QString> placed = placement(window);
        for (const QString& where : placed)
            QVERIFY2(!where.startsWith('/'), qPrintable(where));

        // In the pin planner the placement export's action writes the inout
        // file and the inout export's action the placement file.
        const QString inout = dir.filePath("top.inout.tcl");
        const QString place = dir.filePath("top.place.tcl");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(inout) << paths(place);
            window->slotFile_ExportPlacement();
            window->slotFile_ExportInout();
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(dialogs.requests[0].title, QString("Export Inout"));
            QCOMPARE(dialogs.requests[0].directory, dir.filePath("top.inout.tcl"));
            QCOMPARE(dialogs.requests[0].details, QString("Tcl inout (*.inout.tcl);;Tcl (*.tcl);;All (*)"));
            QCOMPARE(dialogs.requests[1].title, QString("Export As"));
        }
        const QString inoutText = TextFileSupport::read(inout);
        QVERIFY(inoutText.contains("###   File type     Inout file"));
        QVERIFY(inoutText.contains("###   Date/Time     02.01.2025 / 03:04:05"));
        QVERIFY(inoutText.contains("\t{ a PIN_"));
        // The placement file names the IO instances by their buffers.
        const QString placeText = TextFileSupport::read(place);
        QVERIFY(placeText.contains("###   File type     Placement file"));
        QVERIFY(placeText.contains("zk_map_inst {ZK_BUF_a} "));
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(dir.filePath("top.macro.tcl"));
            window->slotFile_ExportMacro();
            QCOMPARE(dialogs.requests.first().title, QString("Export Macro"));
            QVERIFY(TextFileSupport::read(dir.filePath("top.macro.tcl")).contains("set zk(macro) {\n}\n###END\n"));
        }
        window->view()->resetCells(true);
        QCOMPARE(placement(window).value("a"), QString("/IBUF"));
        window->loadTclFile(inout, TCL_FILE_INOUT);
        QCOMPARE(placement(window), placed);
        QVERIFY(window->isEnabled());
        QVERIFY(!window->tclConsole()->toPlainText().contains("Executions failed"));
    }

    // The pin planner's exports over an inout or macro file changed on disk
    // since this window read or wrote it ask first: Cancel writes nothing,
    // Save over it writes, Reload loads the file as the File menu does.
    void exportsOverChangedPinFilesAsk()
    {
        const QMap<QString, QString> placed = openPlaced();
        QCOMPARE(placed.keys(), (QStringList{"a", "b", "y"}));
        const QString inout = dir.filePath("changed.inout.tcl");
        const QString macro = dir.filePath("changed.macro.tcl");
        {
            // Written here first: what this window knows of them.
            ScriptedDialogs dialogs;
            dialogs.answers << paths(inout) << paths(macro);
            window->actions()->exportPlacement->trigger();
            window->actions()->exportMacro->trigger();
            QCOMPARE(dialogs.requests.size(), 2);
        }
        const QString ours = TextFileSupport::read(inout);
        const QString oursMacro = TextFileSupport::read(macro);
        QVERIFY(ours.contains("\t{ a PIN_"));
        QVERIFY(oursMacro.contains("set zk(macro) {"));
        const QByteArray theirs = "set zk(inout) {\n}\nset zk(inout_type) {\n}\n###END\n";
        write("changed.inout.tcl", theirs);
        write("changed.macro.tcl", "# theirs\n");
        const auto asked = [](const ScriptedDialogs& dialogs, const QString& path) {
            const DialogRequest& r = dialogs.requests.at(1);
            QVERIFY2(r.text.startsWith("The file has been changed on disk since it was last read or written here:<br><b>"
                                       + path + "</b>"),
                     qPrintable(r.text));
            QCOMPARE(r.buttons, QStringList({"Save over it", "Reload", "Cancel"}));
        };
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(inout) << DialogAnswer();
            dialogs.answers.last().result = 2; // Cancel
            window->actions()->exportPlacement->trigger();
            QCOMPARE(dialogs.requests.size(), 2);
            QCOMPARE(dialogs.requests.first().title, QString("Export Inout"));
            asked(dialogs, inout);
            QCOMPARE(TextFileSupport::read(inout), QString::fromUtf8(theirs));
        }
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(macro) << DialogAnswer(); // Save over it
            window->actions()->exportMacro->trigger();
            QCOMPARE(dialogs.requests.size(), 2);
            asked(dialogs, macro);
            QCOMPARE(TextFileSupport::read(macro), oursMacro);
        }
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(inout) << DialogAnswer() << DialogAnswer();
            dialogs.answers[1].result = 1; // Reload
            dialogs.answers[2].result = 1; // Clear and continue
            window->actions()->exportPlacement->trigger();
            QCOMPARE(dialogs.requests.size(), 3);
            asked(dialogs, inout);
            QCOMPARE(TextFileSupport::read(inout), QString::fromUtf8(theirs));
            for (const QString& where : placement(window))
                QVERIFY2(where.startsWith('/'), qPrintable(where));
        }
        // The placement before comes back from its file.
        write("changed.inout.tcl", ours.toUtf8());
        window->loadTclFile(inout, TCL_FILE_INOUT);
        QCOMPARE(placement(window), placed);
    }

    // A double click shows the cell in the information panel; choosing
    // another instance there moves it onto the cell (unmap, then map: one
    // undo record each) and undo puts both back. Clearing the circuit
    // empties the panel.
    void informationPanelMapsThroughTheWindow()
    {
        QVERIFY(!openPlaced().isEmpty());
        InstanceData* a = window->circuitRegistry()->instanceByName("a");
        InstanceData* b = window->circuitRegistry()->instanceByName("b");
        QVERIFY(a && b && a->currentCell && b->currentCell);
        CellObject* cellOfA = a->currentCell;
        CellObject* cellOfB = b->currentCell;
        InfoWidget* panel = window->infoPanel();
        window->slotCellDoubleClicked(cellOfA, QPoint(20, 20));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->cell(), cellOfA);
        QCOMPARE(panel->instanceBox()->currentText(), a->shownName);

        const int before = window->scene()->actionStack()->size();
        panel->slotCbInstanceChanged(b->shownName);
        QCOMPARE(b->currentCell, cellOfA);
        QVERIFY(!a->currentCell);
        QCOMPARE(window->scene()->actionStack()->size(), before + 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(window->actions()->undo->isEnabled());
            window->actions()->undo->trigger();
        }
        QCOMPARE(a->currentCell, cellOfA);
        QCOMPARE(b->currentCell, cellOfB);

        // The library box changes the shown instance's library cell as one
        // undo record (the planner's), keeping it on its cell.
        window->slotCellDoubleClicked(cellOfA, QPoint(20, 20));
        InstanceLibData* entryOfA = a->libData;
        QString other;
        for (const QString& name : ComboBoxSupport::entries(panel->libraryBox()))
            if (name != a->type && other.isEmpty())
                other = name;
        QVERIFY(!other.isEmpty());
        const int beforeLibrary = window->scene()->actionStack()->position();
        ComboBoxSupport::choose(panel->libraryBox(), other);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(a->type, other);
        QCOMPARE(a->currentCell, cellOfA);
        QCOMPARE(window->scene()->actionStack()->position(), beforeLibrary + 1);
        QCOMPARE(window->scene()->actionStack()->size(), beforeLibrary + 1);
        QVERIFY(window->actions()->undo->isEnabled());
        window->actions()->undo->trigger();
        QCOMPARE(a->libData, entryOfA);
        QCOMPARE(a->currentCell, cellOfA);

        // A single click follows while the panel is shown.
        window->slotCellClicked(cellOfB, QPoint());
        QCOMPARE(panel->cell(), cellOfB);
        panel->close();
        window->slotCellClicked(cellOfA, QPoint());
        QCOMPARE(panel->cell(), cellOfB);

        window->setWorkMode(1);
        QVERIFY(!panel->cell());
    }

    void readerErrorsRefuseTheCircuit()
    {
        const QString cycle = write("cycle.v", "module a(input x);\n b u(.x(x));\nendmodule\n"
                                               "module b(input x);\n a u(.x(x));\nendmodule\n");
        window->slotClearConsole(true);
        open({cycle}, "a");
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QVERIFY(window->tclConsole()->toPlainText().contains("Error: Cyclic module hierarchy"));
        QVERIFY(window->isEnabled());

        // A top module that no file defines: the box, nothing read, the
        // title as it was.
        const QString title = window->windowTitle();
        const QString top = write("named.v", "module top(input a, output y);\nendmodule\n");
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1}; // OK
        window->openFromCommandLine({top}, {}, QString(), QString(), "nosuchtop");
        QCOMPARE(dialogs.messageTexts(), QStringList("Top module <b>nosuchtop</b> not found."));
        QCOMPARE(dialogs.requests.last().icon, int(QMessageBox::Critical));
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QCOMPARE(window->windowTitle(), title);
    }

    // A library loaded after the circuit: the HDL files are read again, so
    // that the instance of the library's macro cell FIFO16, a module the
    // first reading did not know, becomes a macro instance with the
    // library's entry; what the user made of the circuit through the tree's
    // rows stays (a port on its pad, a port's buffer, two ports united on
    // one pad with a unit's net on its pin IN, the RAM on the second RAM
    // cell, a port the name pass placed and the user unmapped, a wire
    // unchecked in the wires dock). A port taken out of the file is named on the console; a
    // reading that fails leaves the circuit as it was.
    void libraryLoadReadsTheCircuitAgain()
    {
        const QString top = write("lib_top.v", "module top(input clk, input a, input b, input c, input d, input PIN_9);\n"
                                               "  RAM256X8 ram (.CLK(clk), .WE(a));\n"
                                               "  FIFO16 fifo (.CLK(clk), .WE(b));\n"
                                               "endmodule\n");
        window->slotClearConsole(true);
        {
            ScriptedDialogs dialogs;
            dialogs.answerAll("Do you really want to load K1C100?", 1);
            window->openFromCommandLine({top}, {}, "K1C100", write("pairs.tcl", pairLibrary), "top");
        }
        CircuitRegistry* circuit = window->circuitRegistry();
        CircuitTree* tree = window->circuitDock()->tree();
        auto find = [&](const char* name) { return circuit->instanceByName(name); };
        auto row = [&](const char* name) { return qobject_cast<IOTreeWidgetItem*>(find(name)->treeWidgetItem); };
        auto groups = [&] {
            QStringList out;
            for (QTreeWidgetItem* group : window->circuitDock()->groupItems())
                out << group->text(0);
            return out;
        };
        auto click = [&](const char* name, Qt::KeyboardModifiers modifiers = {}) {
            const QRect rect = tree->visualRect(tree->indexFromItem(find(name)->treeWidgetItem, 0));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, rect.center());
        };
        QVERIFY(find("ram") && !find("fifo"));
        QCOMPARE(groups(), (QStringList{"Input (6)", "MACRO (1)"}));

        CellsGroup* io = window->chipModel()->group("IO");
        CellObject* x = io->cells.at(0);
        CellObject* y = io->cells.at(1);
        CellObject* z = io->cells.at(2);
        CellObject* ram1 = window->chipModel()->cellByName("ram1");
        QVERIFY(ram1);
        // PIN_9 is placed on its package pin by name; the user unmaps it.
        CellObject* pin9 = io->byAlias.value("PIN_9");
        QVERIFY(pin9 && pin9 != x && pin9 != y && pin9 != z);
        QCOMPARE(find("PIN_9")->currentCell, pin9);
        click("PIN_9");
        QCOMPARE(window->scene()->selection, QList<CellObject*>{pin9});
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 22, 0, 0);
        QApplication::sendEvent(window->view(), &backspace);
        QVERIFY(!find("PIN_9")->currentCell);
        // A row of the wires dock unchecked (the dock is hidden in this
        // mode; the window's dock menu shows it).
        auto wireRow = [&](const QString& name) -> QTreeWidgetItem* {
            QTreeWidgetItem* rows = window->wiresDock()->topItem();
            for (int i = 0; rows && i < rows->childCount(); ++i)
                if (rows->child(i)->text(0) == name)
                    return rows->child(i);
            return nullptr;
        };
        QTreeWidgetItem* wires = window->wiresDock()->topItem();
        QVERIFY(wires && wires->childCount() > 0);
        const QString unchecked = wires->child(0)->text(0);
        wires->child(0)->setCheckState(0, Qt::Unchecked);
        ComboBoxSupport::type(row("a")->cellBox(), x->data->displayText);
        ComboBoxSupport::choose(row("b")->typeBox(), "PIN_IN");
        for (const char* unit : {"c", "d"})
            ComboBoxSupport::choose(row(unit)->typeBox(), "PIN_PAIR");
        ComboBoxSupport::type(row("c")->cellBox(), y->data->displayText);
        ComboBoxSupport::type(row("d")->cellBox(), z->data->displayText);
        ComboBoxSupport::choose(row("d")->portBox(), "IN");
        QVERIFY(!QTest::currentTestFailed());
        // The RAM cells have no pad names, which the rows offer: the RAM
        // goes onto ram1 through File > Load macro file.
        QVERIFY(window->actions()->loadMacro->isVisible() && window->actions()->loadMacro->isEnabled());
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(write("lib_top.macro.tcl", "set zk(macro) {\n\t{ ram ram1 }\n}\n###END\n"));
            dialogs.answerAll("already placed", 0); // Continue
            window->actions()->loadMacro->trigger();
        }
        click("c");
        click("d", Qt::ControlModifier);
        const QRect rect = tree->visualRect(tree->indexFromItem(find("c")->treeWidgetItem, 0));
        emit tree->customContextMenuRequested(rect.center());
        QMenu* menu = window->circuitDock()->contextMenu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(window->actions()->contextGroup->isVisible() && window->actions()->contextGroup->isEnabled());
        menu->close();
        window->actions()->contextGroup->trigger();
        InstanceData* united = y->instance;
        QVERIFY(united && united->instType == INSTANCE_UNITED);
        auto madeByTheUser = [&](bool withA) {
            if (withA) {
                QCOMPARE(find("a")->currentCell, x);
                QCOMPARE(row("a")->cellBox()->currentText(), x->data->displayText);
            }
            QCOMPARE(find("b")->libData->name, QString("PIN_IN"));
            QCOMPARE(row("b")->typeBox()->currentText(), QString("PIN_IN"));
            InstanceData* pair = y->instance;
            QVERIFY(pair && pair->instType == INSTANCE_UNITED);
            QCOMPARE(find("c"), pair);
            QCOMPARE(find("d"), pair);
            QVERIFY(!z->instance);
            QString pinOfD;
            for (const InoutData* pin : pair->inouts)
                if (pin->wire == "d")
                    pinOfD = pin->name;
            QCOMPARE(pinOfD, QString("IN"));
            QCOMPARE(find("ram")->currentCell, ram1);
            QVERIFY(!find("PIN_9")->currentCell);
            QVERIFY(!pin9->instance);
            QVERIFY(wireRow(unchecked));
            QCOMPARE(wireRow(unchecked)->checkState(0), Qt::Unchecked);
        };
        madeByTheUser(true);
        if (QTest::currentTestFailed())
            return;

        // File > Load library.
        QAction* load = window->actions()->loadLibrary;
        QVERIFY(load->isEnabled());
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(write("fifo.tcl", fifoLibrary));
            load->trigger();
            QCOMPARE(dialogs.requests.size(), 1);
        }
        QVERIFY(window->isEnabled());
        InstanceData* fifo = find("fifo");
        QVERIFY(fifo);
        QCOMPARE(fifo->cellType, CELL_MACRO);
        QCOMPARE(fifo->libData, circuit->libraryByName("FIFO16"));
        // The entry's pins; the instance has the external one (the RAM
        // cells' port list names DO).
        QStringList pins;
        for (const InoutData* pin : fifo->libData->pins)
            pins << pin->name;
        QCOMPARE(pins, (QStringList{"CLK", "WE", "DO<7:0>"}));
        QCOMPARE(fifo->inouts.size(), 1);
        QCOMPARE(fifo->inouts.first()->name, QString("DO<7:0>"));
        QCOMPARE(groups(), (QStringList{"Input (6)", "MACRO (2)"}));
        QCOMPARE(row("fifo")->typeBox()->currentText(), QString("FIFO16"));
        madeByTheUser(true);
        QCOMPARE(window->scene()->actionStack()->size(), 0);
        for (QAction* action : window->fileActionList())
            QVERIFY2(action->isEnabled() == action->isVisible(), qPrintable(action->objectName()));
        QCOMPARE(window->windowTitle(), QString("Varlo: lib_top"));
        QVERIFY2(!window->tclConsole()->toPlainText().contains("Error"), qPrintable(window->tclConsole()->toPlainText()));

        // Port a taken out of the file meanwhile: the console names it, the
        // rest stays.
        write("lib_top.v", "module top(input clk, input b, input c, input d, input PIN_9);\n"
                           "  RAM256X8 ram (.CLK(clk), .WE(b));\n"
                           "  FIFO16 fifo (.CLK(clk), .WE(b));\n"
                           "endmodule\n");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(dir.filePath("fifo.tcl"));
            load->trigger();
        }
        QVERIFY(!find("a"));
        QVERIFY2(window->tclConsole()->toPlainText().contains(
                     QString("Warning: a is not placed on %1 again: the circuit no longer has it.").arg(x->data->name)),
                 qPrintable(window->tclConsole()->toPlainText()));
        madeByTheUser(false);
        fifo = find("fifo");
        QVERIFY(fifo && fifo->libData);

        // The files no longer read: the circuit stays as it was.
        write("lib_top.v", "module top(input a);\n sub u(.x(a));\nendmodule\n"
                           "module sub(input x);\n top u(.a(x));\nendmodule\n");
        {
            ScriptedDialogs dialogs;
            dialogs.answers << paths(dir.filePath("fifo.tcl"));
            load->trigger();
        }
        QVERIFY(window->tclConsole()->toPlainText().contains("Error: Cyclic module hierarchy"));
        QCOMPARE(find("fifo"), fifo);
        madeByTheUser(false);
        QVERIFY(window->isEnabled());
    }

    // 20,000 localparams, each the one before plus one, the last one less
    // the count sizing the port: the reading runs off the window's thread,
    // so the window's 20 ms timer goes on while the window is busy with it
    // (a reading on that thread stopped the timer until it was done), and
    // the port comes out 4 bits wide.
    void longReadingKeepsTheWindowAlive()
    {
        const int length = 20000;
        QByteArray text = "module top (a, y);\n localparam P0 = 3;\n";
        for (int i = 1; i < length; ++i)
            text += " localparam P" + QByteArray::number(i) + " = P" + QByteArray::number(i - 1) + " + 1;\n";
        const QByteArray last = QByteArray::number(length - 1);
        text += " input [P" + last + " - " + last + ":0] a;\n output y;\n assign y = a[0];\nendmodule\n";
        const QString file = write("sums.v", text);

        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        int busyTicks = 0;
        QTimer tick;
        tick.setInterval(20);
        connect(&tick, &QTimer::timeout, this, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            if (!window->isEnabled())
                ++busyTicks;
        });
        sinceTick.start();
        tick.start();
        open({file}, "top");
        tick.stop();
        QVERIFY2(busyTicks >= 5, qPrintable(QStringLiteral("%1 ticks while the window read").arg(busyTicks)));
        QVERIFY2(longestStall < 2000, qPrintable(QStringLiteral("the window's thread stopped for %1 ms").arg(longestStall)));
        QStringList ports;
        for (const InstanceData* instance : window->circuitRegistry()->instances())
            ports << instance->name;
        ports.sort();
        QCOMPARE(ports, (QStringList{"a[0]", "a[1]", "a[2]", "a[3]", "y"}));
        QVERIFY(window->isEnabled());
    }
};

QTEST_MAIN(PinPlannerWindowTest)
#include "tst_pinPlanner.moc"
