// Quilda's files are Varlo's input: the built quilda maps the demo counter
// (the demo map script itself, NF on a 3-input LUT netlist made by yosys)
// and DES; Varlo opens each from its command line on the demo chip K1C100. A
// plain Tcl interpreter with recording procedures reads the same files and
// is the oracle for every instance, pin, flag and library entry.
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CircuitRegistry.h"
#include "app/CommandLine.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"
#include "tclfiles/FileHeader.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "view/GraphicView.h"
#include "model/IpInstanceData.h"
#include "app/MovieWidget.h"
#include "app/VarloActions.h"
#include "varlopanels/WiresDock.h"
#include "app/Placement_GUI.h"
#include "config/KelProjectChip.h"
#include "console/qtclconsole.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStatusBar>
#include <QToolBar>
#include <QTemporaryDir>
#include <QtTest>

#include <tcl.h>

#include "DialogTestSupport.h"
#include "TextFileSupport.h"
#include "VarloViewSupport.h"

namespace {

// Records every library and instance command as Tcl itself reads it: pins
// as "name=wire" (an instance takes the second part, a library pin the
// last, a library bus pin d[a:b]=D<c:d> its bits).
const char* recorder = R"tcl(
set ::insts {}
set ::libs {}
set ::ips {}
proc zk_inst {name type pins {flags {}}} {
    set out {}
    foreach item $pins {
        set p [split $item =]
        lappend out "[lindex $p 0]=[lindex $p 1]"
    }
    lappend ::insts [list $name $type $out $flags]
}
proc zk_ip {args} { zk_inst {*}$args }
proc zk_lib_cell {name cell pins flags {functions {}}} {
    set out {}
    foreach item $pins {
        set p [split $item =]
        set n [lindex $p 0]
        set w [lindex $p end]
        if {[regexp {^(\w+)\[(\d+):(\d+)\]$} $n -> nb a b] && [regexp {^(\w+)<(\d+):(\d+)>$} $w -> wb c d]} {
            set step [expr {$a <= $b ? 1 : -1}]
            set wstep [expr {$c <= $d ? 1 : -1}]
            set bits {}
            for {set i $a; set j $c} {1} {incr i $step; incr j $wstep} {
                lappend bits [list $i "$nb\[$i\]=$wb<$j>"]
                if {$i == $b} break
            }
            foreach bit [lsort -integer -index 0 $bits] { lappend out [lindex $bit 1] }
        } else {
            lappend out "$n=$w"
        }
    }
    set lines {}
    foreach line [split $functions "\n\r"] {
        if {$line ne ""} { lappend lines $line }
    }
    lappend ::libs [list $name $cell $out $flags $lines]
}
proc zk_lib_ip {name ports components positions} {
    set comps {}
    foreach line [split $components \n] {
        set line [string trim $line]
        if {[llength $line] > 3} { lappend comps [list [lindex $line 1] [lindex $line 2]] }
    }
    lappend ::ips [list $name $comps]
}
)tcl";

struct Written {
    QList<QStringList> instances;   // name, type, pins (list), flags
    QList<QStringList> libraries;   // name, cell, pins (list), flags (list), functions (list)
    QList<QStringList> ips;         // name, components (list of {name type})
};

QStringList elements(Tcl_Interp* interp, const QString& list)
{
    int count = 0;
    const char** parts = nullptr;
    QStringList out;
    const QByteArray utf8 = list.toUtf8();
    if (Tcl_SplitList(interp, utf8.constData(), &count, &parts) != TCL_OK)
        return out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(parts[i]);
    Tcl_Free(reinterpret_cast<char*>(parts));
    return out;
}

bool source(Tcl_Interp* interp, const QString& path)
{
    Tcl_Obj* words[2] = {Tcl_NewStringObj("source", -1), Tcl_NewStringObj(path.toUtf8().constData(), -1)};
    Tcl_IncrRefCount(words[0]);
    Tcl_IncrRefCount(words[1]);
    const int code = Tcl_EvalObjv(interp, 2, words, 0);
    Tcl_DecrRefCount(words[0]);
    Tcl_DecrRefCount(words[1]);
    return code == TCL_OK;
}

Written readWithTcl(const QString& netlist, const QString& library)
{
    Written w;
    Tcl_Interp* interp = Tcl_CreateInterp();
    const bool ok = Tcl_Eval(interp, recorder) == TCL_OK && source(interp, netlist) && source(interp, library);
    if (!ok)
        qWarning("oracle: %s", Tcl_GetStringResult(interp));
    for (const QString& record : elements(interp, QString::fromUtf8(Tcl_GetVar(interp, "insts", TCL_GLOBAL_ONLY))))
        w.instances << elements(interp, record);
    for (const QString& record : elements(interp, QString::fromUtf8(Tcl_GetVar(interp, "libs", TCL_GLOBAL_ONLY))))
        w.libraries << elements(interp, record);
    for (const QString& record : elements(interp, QString::fromUtf8(Tcl_GetVar(interp, "ips", TCL_GLOBAL_ONLY))))
        w.ips << elements(interp, record);
    Tcl_DeleteInterp(interp);
    return w;
}

QStringList pins(const QList<InoutData*>& list)
{
    QStringList out;
    for (const InoutData* p : list)
        out << p->name + "=" + p->wire;
    return out;
}

PortType flagsDirection(const QString& flags)
{
    if (flags == "inp_io=1" || flags == "clk_inp_io=1")
        return INPUT_PORT;
    if (flags == "out_io=1" || flags == "clk_out_io=1")
        return OUTPUT_PORT;
    if (flags == "inout_io=1")
        return INOUT_PORT;
    return NONE_PORT;
}

QString consoleText()
{
    return Placement_GUI::getInstance()->tclConsole()->toPlainText();
}

} // namespace

class QuildaFilesTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    // Runs quilda in the work folder; false (with its output) on failure.
    bool map(const QString& mode, const QString& settings, const QString& netlist, const QString& out)
    {
        QProcess quilda;
        quilda.setWorkingDirectory(dir.path());
        quilda.setProcessChannelMode(QProcess::MergedChannels);
        quilda.start(QUILDA_PROGRAM, {sourcePath("/tests/varlo/app/quilda/quilda_map.tcl"), mode,
                                      settings, netlist, dir.filePath(out)});
        const bool done = quilda.waitForFinished(120000);
        const QByteArray output = quilda.readAll();
        if (!done || quilda.exitCode() != 0 || !output.contains("mapped: "))
            qWarning("%s", output.constData());
        return done && quilda.exitCode() == 0 && QFile::exists(dir.filePath(out + ".quilda.tcl"));
    }

    // Opens the files as the command line does.
    void open(const QStringList& words)
    {
        const CommandLine line = parseCommandLine(words);
        window->setWorkMode(line.pinPlanner ? 1 : 0);
        window->openFromCommandLine(line.inputFiles, line.placementFiles, line.chipName, line.libraryFile,
                                    line.topModule);
    }

    // Every instance, pin, flag and library entry the files hold is in the
    // registry as written, each instance bound to its entry.
    void compare(const QString& base)
    {
        const Written w = readWithTcl(dir.filePath(base + ".quilda.tcl"), dir.filePath(base + ".quilda.lib.tcl"));
        QVERIFY(!w.instances.isEmpty());
        const CircuitRegistry* circuit = window->circuitRegistry();
        int components = 0;
        for (const QStringList& ip : w.ips)
            components += elements(nullptr, ip.value(1)).size();
        int expectedCount = w.instances.size();
        for (const QStringList& inst : w.instances) {
            for (const QStringList& ip : w.ips) {
                if (ip.value(0) == inst.value(1))
                    expectedCount += elements(nullptr, ip.value(1)).size();
            }
        }
        QCOMPARE(circuit->instances().size(), expectedCount);
        for (const QStringList& inst : w.instances) {
            const InstanceData* found = circuit->instanceByName(inst.value(0));
            QVERIFY2(found, qPrintable(inst.value(0)));
            QCOMPARE(found->shownName, inst.value(0));
            QCOMPARE(found->type, inst.value(1));
            QCOMPARE(pins(found->inouts), elements(nullptr, inst.value(2)));
            QCOMPARE(found->bufType, flagsDirection(inst.value(3)));
            QVERIFY2(found->libData, qPrintable(inst.value(0)));
            QCOMPARE(found->libData->name, inst.value(1));
            if (found->instType == INSTANCE_IP) {
                const auto* block = static_cast<const IpInstanceData*>(found);
                for (const IpComponentInstanceData* c : block->components)
                    QCOMPARE(circuit->instanceByName(c->name), c);
            }
        }
        for (const QStringList& lib : w.libraries) {
            const InstanceLibData* entry = circuit->libraryByName(lib.value(0));
            QVERIFY2(entry, qPrintable(lib.value(0)));
            QCOMPARE(entry->destCellType, lib.value(1));
            QCOMPARE(pins(entry->pins), elements(nullptr, lib.value(2)));
            QCOMPARE(entry->flags, elements(nullptr, lib.value(3)));
            QCOMPARE(entry->functions, elements(nullptr, lib.value(4)));
        }
        for (const QStringList& ip : w.ips) {
            const auto* entry = static_cast<const IpInstanceLibData*>(circuit->libraryByName(ip.value(0)));
            QVERIFY(entry && entry->dataType == CELL_IP);
            const QStringList comps = elements(nullptr, ip.value(1));
            QCOMPARE(entry->components.size(), comps.size());
            for (int i = 0; i < comps.size(); ++i)
                QCOMPARE(entry->components[i]->name, elements(nullptr, comps[i]).value(0));
        }
    }

private slots:
    void initTestCase()
    {
        // The demo's own files, not the outputs a demo run left beside them.
        for (const char* name : {"map_sketch.tcl", "sketch_lib.tcl", "cnt.gate.v", "cnt.v"})
            QVERIFY2(QFile::copy(sourcePath("/demo/quilda/") + name, dir.filePath(name)), name);
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    // The demo as a user runs it: quilda on the demo map script, then Varlo
    // with -c, -l, -i and a placement (-p) that puts every instance on a
    // cell of its type: the chip, every instance bound and placed, and no
    // error on the console.
    void demoMap()
    {
        QProcess quilda;
        quilda.setWorkingDirectory(dir.path());
        quilda.setProcessChannelMode(QProcess::MergedChannels);
        quilda.start(QUILDA_PROGRAM, {dir.filePath("map_sketch.tcl")});
        QVERIFY(quilda.waitForFinished(120000));
        const QByteArray mapped = quilda.readAll();
        QVERIFY2(quilda.exitStatus() == QProcess::NormalExit && quilda.exitCode() == 0, mapped.constData());
        QVERIFY2(!mapped.contains("Error") && !mapped.contains("Warning"), mapped.constData());
        const Written w = readWithTcl(dir.filePath("cnt.quilda.tcl"), dir.filePath("cnt.quilda.lib.tcl"));
        // Logic elements on the LE cells of the first row, IO buffers on the
        // IO cells in the place file's order.
        const QStringList ioCells = {"io_B0", "io_B1", "io_B2", "io_B3", "io_T0", "io_T1", "io_T2", "io_T3",
                                     "io_L0", "io_L1", "io_L2", "io_L3", "io_R0", "io_R1", "io_R2", "io_R3"};
        QString placement;
        QStringList placed;
        int le = 0, io = 0;
        for (const QStringList& inst : w.instances) {
            const QString name = inst.value(0);
            const bool buffer = flagsDirection(inst.value(3)) != NONE_PORT;
            QVERIFY2(!buffer || io < ioCells.size(), qPrintable(name));
            const QString cell = buffer ? ioCells.at(io++) : QString("le_X%1_Y0").arg(le++);
            placement += QString("zk_map_inst {%1} %2\n").arg(name, cell);
            placed << name + "@" + cell;
        }
        // cnt.v: 8 logic elements; 5 input and 5 output ports.
        QCOMPARE(le, 8);
        QCOMPARE(io, 10);
        placement += "zk_map_inst ghost le_X9_Y9\n";
        TextFileSupport::write(dir.filePath("cnt.place.tcl"), placement);

        ScriptedDialogs dialogs;
        open({"-c", "K1C100", "-l", dir.filePath("cnt.quilda.lib.tcl"), "-i", dir.filePath("cnt.quilda.tcl"), "-p",
              dir.filePath("cnt.place.tcl")});
        QCOMPARE(dialogs.texts(), QStringList());
        QVERIFY(window->chip());
        QVERIFY(window->view()->chipLoaded());
        QCOMPARE(window->circuit(), QString("cnt"));
        QCOMPARE(window->windowTitle(), QString("Varlo: cnt"));
        QCOMPARE(window->circuitDock()->tree()->headerItem()->text(0), QString("cnt"));
        compare("cnt");
        for (const QString& p : placed) {
            const InstanceData* inst = window->circuitRegistry()->instanceByName(p.section('@', 0, 0));
            QVERIFY2(inst->currentCell, qPrintable(p));
            QCOMPARE(inst->currentCell->data->name, p.section('@', 1));
        }
        QCOMPARE(window->scene()->occupiedCells.size(), 18);
        QCOMPARE(window->placementFile(), dir.filePath("cnt.place.tcl"));
        // The pin directions of the library's ZkPinInfo reach the instances.
        const InstanceData* lut = window->circuitRegistry()->instanceByName("_07_");
        QVERIFY(lut);
        for (const InoutData* pin : lut->inouts)
            QCOMPARE(pin->ioType, pin->name == "O" ? OUTPUT_PORT : INPUT_PORT);
        // The one complaint is the placement line of an instance the circuit
        // lacks.
        QStringList complaints;
        for (const QString& line : consoleText().split('\n')) {
            if (line.startsWith("Error") || line.startsWith("Warning"))
                complaints << line;
        }
        QCOMPARE(complaints, QStringList({"Warning: Instance ghost not found!"}));
        QVERIFY(!window->loadingDialog()->isVisible());
        QVERIFY(window->isEnabled());
    }

    // The placed counter exported, unmapped and loaded back: every instance
    // on its cell again. tclsh with a recording zk_map_inst reads the
    // written file as the oracle of what it says.
    void demoPlacementRoundTrip()
    {
        QStringList placed;
        for (const InstanceData* inst : window->circuitRegistry()->instances()) {
            if (inst->currentCell)
                placed << inst->name + "@" + inst->currentCell->data->name;
        }
        QCOMPARE(placed.size(), 18);
        placed.sort();
        const QDateTime when(QDate(2025, 6, 7), QTime(8, 9, 10));
        window->setFileClock([when] { return when; });
        const QString out = dir.filePath("cnt.out.place.tcl");
        QVERIFY(window->writePlacementFile(out));
        const QString text = TextFileSupport::read(out);
        QVERIFY(text.startsWith(fileHeader(HEADER_PLACEMENT, "cnt", when) + "#LE:\nzk_map_inst {"));
        QVERIFY(text.endsWith("#RAM:\n###END\n"));
        // The inout and macro exports name the circuit in their headers too.
        {
            ScriptedDialogs dialogs;
            const QString inout = dir.filePath("cnt.out.inout.tcl");
            const QString macro = dir.filePath("cnt.out.macro.tcl");
            DialogAnswer toInout;
            toInout.paths = QStringList{inout};
            DialogAnswer toMacro;
            toMacro.paths = QStringList{macro};
            dialogs.answers << toInout << toMacro;
            window->actions()->exportInout->trigger();
            window->actions()->exportMacro->trigger();
            QCOMPARE(dialogs.messageTexts(), QStringList());
            QVERIFY(TextFileSupport::read(inout).startsWith(fileHeader(HEADER_INOUT, "cnt", when) + "\nset zk(inout) {\n"));
            QVERIFY(TextFileSupport::read(macro).startsWith(fileHeader(HEADER_MACRO, "cnt", when) + "\nset zk(macro) {\n"));
        }

        QProcess tclsh;
        tclsh.start("tclsh8.6", QStringList());
        tclsh.write("proc zk_map_inst {i c} { puts $i@$c }\nsource " + out.toUtf8() + "\nexit\n");
        tclsh.closeWriteChannel();
        QVERIFY(tclsh.waitForFinished(20000));
        QStringList written = QString::fromUtf8(tclsh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        written.sort();
        QCOMPARE(written, placed);

        window->scene()->unmapAllCells();
        QVERIFY(window->scene()->occupiedCells.isEmpty());
        ScriptedDialogs dialogs;
        window->loadTclFile(out, TCL_FILE_PLACEMENT);
        QStringList restored;
        for (const InstanceData* inst : window->circuitRegistry()->instances()) {
            if (inst->currentCell)
                restored << inst->name + "@" + inst->currentCell->data->name;
        }
        restored.sort();
        QCOMPARE(restored, placed);
        QCOMPARE(window->placementFile(), out);
        QCOMPARE(window->scene()->actionStack()->size(), 0);
    }

    // Quilda's library of the counter opened as a circuit over the placed
    // counter (File > Open circuit, Yes to the reload): it makes no
    // instance, so it is refused and the counter stays as it was.
    void libraryOpenedAsACircuitIsRefused()
    {
        QCOMPARE(window->circuitRegistry()->instances().size(), 18);
        QCOMPARE(window->scene()->occupiedCells.size(), 18);
        QTreeWidgetItem* wires = window->wiresDock()->topItem();
        QVERIFY(wires);
        const QString wiresHeader = wires->text(0);
        const int wireCount = wires->childCount();
        QVERIFY(wireCount > 0);
        const QString library = dir.filePath("cnt.quilda.lib.tcl");
        ScriptedDialogs dialogs;
        DialogAnswer chosen;
        chosen.paths = QStringList{library};
        DialogAnswer yes; // also OK: the first button
        yes.result = 0;
        dialogs.answers << chosen << yes << yes;
        QAction* open = window->actions()->openCircuit;
        QVERIFY(open->isEnabled());
        open->trigger();
        QCOMPARE(dialogs.messageTexts(),
                 QStringList({"Do you really want to load " + library + "? All unsaved changes will be lost.",
                              "The file <b>" + library + "</b> defines no circuit: it creates no instance (a "
                              "circuit file makes its instances with zk_inst or zk_ip). It was not loaded."}));
        QCOMPARE(window->circuitRegistry()->instances().size(), 18);
        QCOMPARE(window->scene()->occupiedCells.size(), 18);
        QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
        QCOMPARE(window->circuit(), QString("cnt"));
        QCOMPARE(window->circuitFile(), dir.filePath("cnt.quilda.tcl"));
        QCOMPARE(window->windowTitle(), QString("Varlo: cnt"));
        QCOMPARE(window->circuitDock()->tree()->headerItem()->text(0), QString("cnt"));
        wires = window->wiresDock()->topItem();
        QVERIFY(wires);
        QCOMPARE(wires->text(0), wiresHeader);
        QCOMPARE(wires->childCount(), wireCount);
        // The nine file actions stay on (a hidden one reads off).
        for (QAction* action : window->fileActionList())
            QVERIFY2(action->isEnabled() || !action->isVisible(), qPrintable(action->objectName()));
        QVERIFY(consoleText().contains("Error: " + library
                                       + " was not loaded; the circuit is as it was before (1 errors, 0 warnings)."));
    }

    // Unmap (Edit menu, tool button, Delete, Backspace) follows the
    // selection; a context menu's row decides only while its menu is open.
    // The counter's IO buffers placed automatically; a right click on an
    // unplaced logic element, Escape, a click on a placed IO cell, then the
    // key: the cell is unmapped; undo selects it again, so the key unmaps it
    // again. The action's state after every step.
    void unmapFollowsTheSelection()
    {
        VarloActions* a = window->actions();
        GraphicScene* scene = window->scene();
        GraphicView* view = window->view();
        CircuitTree* tree = window->circuitDock()->tree();
        QMenu* menu = window->circuitDock()->contextMenu();
        QWidget* button = a->editToolBar->widgetForAction(a->contextUnmap);
        QVERIFY(button);
        auto unmapOn = [&](bool on) {
            return a->contextUnmap->isEnabled() == on && button->isEnabled() == on;
        };
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Wires off, so that a click on a cell hits the cell.
        if (a->showWires->isChecked())
            a->showWires->trigger();
        a->zoomOriginal->trigger();

        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)); // empty ground
        QVERIFY(scene->selection.isEmpty());
        QVERIFY(unmapOn(false));
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(unmapOn(true));
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(scene->occupiedCells.isEmpty());
        QVERIFY(unmapOn(false));
        a->autoPlaceIo->trigger();
        QList<CellObject*> io;
        for (CellObject* cell : scene->occupiedCells)
            io << cell;
        QCOMPARE(io.size(), 10);
        QVERIFY(unmapOn(scene->selectionHoldsInstance()));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(unmapOn(false));

        InstanceData* le = window->circuitRegistry()->instanceByName("_07_");
        QVERIFY(le && !le->currentCell);
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
            tree->scrollToItem(le->treeWidgetItem);
            const QPoint row = tree->visualItemRect(le->treeWidgetItem).center();
            QTest::mouseMove(tree->viewport(), row);
            QTRY_VERIFY(tree->viewport()->underMouse());
            QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, row);
            QVERIFY(le->treeWidgetItem->isSelected());
            QVERIFY(scene->selection.isEmpty());
            QContextMenuEvent request(QContextMenuEvent::Mouse, row, tree->viewport()->mapToGlobal(row));
            QApplication::sendEvent(tree->viewport(), &request);
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(menu->actions().contains(a->contextUnmap));
            QVERIFY(unmapOn(false));
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!menu->isVisible());
            QVERIFY(unmapOn(false));

            CellObject* cell = io.first();
            InstanceData* held = cell->instance;
            QVERIFY(held);
            const QPoint at = varlo_view::cellPixel(view, cell);
            QTest::mouseMove(view, at);
            QTRY_VERIFY(view->underMouse());
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
            QCOMPARE(scene->selection, QList<CellObject*>{cell});
            QVERIFY2(window->statusBar()->currentMessage().contains(held->name),
                     qPrintable(window->statusBar()->currentMessage()));
            QVERIFY(unmapOn(true));
            QTest::keyClick(view, key);
            QVERIFY2(!cell->instance && !held->currentCell, qPrintable(QTest::toString(key)));
            QVERIFY(unmapOn(false));

            // Undone: the instance is back on its cell, which is selected
            // again in the view and the tree; the key unmaps it again, and
            // a second undo puts it back once more.
            for (int round = 0; round < 2; ++round) {
                QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(cell->instance, held);
                QCOMPARE(scene->selection, QList<CellObject*>{cell});
                QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{held->treeWidgetItem});
                QVERIFY(unmapOn(true));
                if (round == 0) {
                    QTest::keyClick(view, key);
                    QVERIFY2(!cell->instance && !held->currentCell, qPrintable(QTest::toString(key)));
                    QVERIFY(unmapOn(false));
                }
            }
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
            QVERIFY(unmapOn(false));
        }
        a->showWires->trigger();
    }

    // The counter on 3-input LUTs in the NF working mode.
    void counterInAnotherWorkingMode()
    {
        QProcess yosys;
        yosys.setWorkingDirectory(dir.path());
        yosys.start("yosys", {"-q", "-p",
                              "read_verilog cnt.v; synth -top cnt -flatten -noabc; "
                              "dfflegalize -cell $_DFF_?_ 01 -cell $_DFF_???_ 01; abc -fast -lut 3; opt_clean; "
                              "write_verilog -noexpr -noattr cnt3.v"});
        QVERIFY(yosys.waitForFinished(120000));
        QCOMPARE(yosys.exitCode(), 0);
        QVERIFY(map("NF", sourcePath("/tests/quilda/writers/data/modes/map_lut3.tcl"),
                    dir.filePath("cnt3.v"), "cnt3"));
        QVERIFY(TextFileSupport::read(dir.filePath("cnt3.quilda.tcl")) != TextFileSupport::read(dir.filePath("cnt.quilda.tcl")));
        ScriptedDialogs dialogs;
        open({"-i", dir.filePath("cnt3.quilda.tcl"), "-l", dir.filePath("cnt3.quilda.lib.tcl")});
        QCOMPARE(window->circuit(), QString("cnt3"));
        QCOMPARE(window->circuitDock()->tree()->headerItem()->text(0), QString("cnt3"));
        compare("cnt3");
    }

    void des()
    {
        QFile packed(sourcePath("/tests/quilda/reader/data/des_lut4.v.gz"));
        QVERIFY(packed.open(QIODevice::ReadOnly));
        QProcess gunzip;
        gunzip.start("gzip", {"-dc"});
        gunzip.write(packed.readAll());
        gunzip.closeWriteChannel();
        QVERIFY(gunzip.waitForFinished(60000));
        QFile plain(dir.filePath("des.v"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(gunzip.readAllStandardOutput());
        plain.close();
        QVERIFY(map("SKETCH", dir.filePath("map_sketch.tcl"), dir.filePath("des.v"), "des"));
        ScriptedDialogs dialogs;
        dialogs.answerAll("Do you really want to load K1C100?", 1); // No: the chip stays
        open({"-c", "K1C100", "-i", dir.filePath("des.quilda.tcl"), "-l", dir.filePath("des.quilda.lib.tcl")});
        compare("des");
        QVERIFY(window->circuitRegistry()->instances().size() > 4000);
    }

    void cleanupTestCase()
    {
        delete window;
    }
};

QTEST_MAIN(QuildaFilesTest)
#include "tst_quildaFiles.moc"
