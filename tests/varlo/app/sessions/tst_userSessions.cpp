// Varlo as a user drives it, under Xvfb: only menus, actions, keys, drops on
// the view, drags from the tree, the console and the dialog seam. The pin
// planner starts with the arguments Terrant's launch window builds for the
// demo project; then the default mode opens a Quilda netlist and its
// library. After every step each
// named action's enabled state is compared with the table of the finishing
// steps, and each tool button with its action. Openings that fail leave the
// window with the circuit open before them (or none), drawn as it was, and
// say so.
#include "app/CommandLine.h"
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "config/KelProjectChip.h"
#include "console/qtclconsole.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "placement/InstanceData.h"
#include "programdata/ProgramData.h"
#include "scene/DragPayload.h"
#include "scene/GraphicScene.h"
#include "app/OpenFilesWidget.h"
#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"
#include "scene/ActionStack.h"
#include "scene/Wire.h"
#include "scene/WireSystem.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/IOTreeWidgetItem.h"
#include "varlopanels/WiresDock.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <algorithm>
#include <optional>

#include "DialogTestSupport.h"
#include "TextFileSupport.h"
#include "VarloViewSupport.h"
#include "VarloWindowSupport.h"

namespace {

// A mapped netlist of the demo chip's cell types and its library.
const char* netlistText = "set zk_input {a b}\n"
                          "set zk_output {y}\n"
                          "zk_inst ia IBUF {PAD=a O=n1} {inp_io=1}\n"
                          "zk_inst ib IBUF {PAD=b O=n2} {inp_io=1}\n"
                          "zk_inst u1 LUT {A=n1 B=n2 Y=n3}\n"
                          "zk_inst u2 LUT {A=n3 B=n1 Y=n4}\n"
                          "zk_inst u3 LUT {A=n4 B=n2 Y=n5}\n"
                          "zk_inst u4 LUT {A=n5 B=n3 Y=n6}\n"
                          "zk_inst oy OBUF {I=n6 PAD=y} {out_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I B:I Y:O}\n"
                          "set ZkPinInfo(IO) {PAD:B I:I O:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A B=B Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n"
                          "zk_lib_cell OBUF IO {I=I PAD=PAD} {}\n";

// A mapped netlist whose line 61 lacks its closing brace: Tcl stops there,
// after the 60 lines before it made their instances.
QByteArray netlistStoppingAtLine61()
{
    QByteArray text;
    for (int i = 1; i <= 60; ++i)
        text += "zk_inst w" + QByteArray::number(i) + " LUT {A=n1 B=n2 Y=w" + QByteArray::number(i) + "}\n";
    text += "zk_inst w61 LUT {A=n1 B=n2 Y=w61\nzk_inst w62 LUT {A=n1 B=n2 Y=w62}\n";
    return text;
}

DialogAnswer paths(const QString& chosen)
{
    DialogAnswer answer;
    answer.paths = QStringList{chosen};
    return answer;
}

DialogAnswer button(int position)
{
    DialogAnswer answer;
    answer.result = position;
    return answer;
}

// What the finishing steps make of the actions: when each named action is
// on.
enum class On {
    Always,
    Circuit,     // the circuit has instances
    ChipLoad,    // the chip's last load ended without a Tcl error
    OpenCircuit, // ChipLoad; before any chip load: default mode or a chip current
    AutoPlace,   // ChipLoad and a configured chip current
    DefaultMode, // the wires list
    Unmap,       // ChipLoad and a cell selected in the view holds an instance
};

const QMap<QString, On>& actionTable()
{
    static const QMap<QString, On> table = {
        {"File_OpenCircuit", On::OpenCircuit},
        {"File_LoadLibrary", On::Circuit},
        {"File_LoadPlacement", On::Circuit},
        {"File_LoadInout", On::Circuit},
        {"File_LoadMacro", On::Circuit},
        {"File_LoadIp", On::Circuit},
        {"File_ExportPlacement", On::Circuit},
        {"File_ExportInout", On::Circuit},
        {"File_ExportMacro", On::Circuit},
        {"File_ExportIp", On::Circuit},
        {"File_Quit", On::Always},
        {"Edit_Undo", On::ChipLoad},
        {"Edit_Redo", On::ChipLoad},
        {"Edit_Cut", On::ChipLoad},
        {"Edit_Paste", On::ChipLoad},
        {"Edit_SelectAll", On::ChipLoad},
        {"Edit_AutoPlaceIo", On::AutoPlace},
        {"Chip_OpenChipFromFile", On::Always},
        {"Chip_CurrentChipInfo", On::Always},
        {"Help_LibraryReference", On::Always},
        {"View_CellInfo", On::ChipLoad},
        {"View_ZoomIn", On::ChipLoad},
        {"View_ZoomOut", On::ChipLoad},
        {"View_ZoomOriginal", On::ChipLoad},
        {"View_Visibility_CellsWithInstances", On::ChipLoad},
        {"View_Visibility_Chip", On::ChipLoad},
        {"View_Visibility_Wires", On::ChipLoad},
        {"View_Visibility_HighlightedWiresOfSelectedObjects", On::ChipLoad},
        {"View_Visibility_Legend", On::Always},
        {"View_WiresPaintMode_DirectPaint", On::Always},
        {"View_WiresPaintMode_CenteredPaint", On::Always},
        {"View_InstanceWiresHighlightMode_ConnectedLines", On::Always},
        {"View_InstanceWiresHighlightMode_FullWires", On::Always},
        {"View_HighlightHoveredWires", On::Always},
        {"View_PaintWiresOfDraggingObjects", On::Always},
        {"View_DynamicSelectionByFrame", On::Always},
        {"View_Interface_Console", On::Always},
        {"View_Interface_CircuitStructureDock", On::Always},
        {"View_Interface_WiresDock", On::DefaultMode},
        {"View_Interface_FileToolBar", On::Always},
        {"View_Interface_ChipToolBar", On::Always},
        {"View_Interface_EditToolBar", On::Always},
        {"View_Interface_ViewToolBar", On::Always},
        {"View_TakeScreenshot", On::Always},
        {"Preferences_ApplicationFont", On::Always},
        {"Fusion", On::Always},
        {"Light", On::Always},
        {"Dark", On::Always},
        {"Dark Neon", On::Always},
        {"Preferences_CustomStyle", On::Always},
        {"Preferences_Language_English", On::Always},
        {"Preferences_Language_Russian", On::Always},
        {"Preferences_WorkMode_Default", On::Always},
        {"Preferences_WorkMode_PinPlanner", On::Always},
        {"Help_UserManual", On::Always},
        {"Help_AboutProgram", On::Always},
        {"Help_AboutQt", On::Always},
        {"Context_Unmap", On::Unmap},
        {"Context_Group", On::Always},
        {"Context_Ungroup", On::Always},
        {"Context_Focus", On::Always},
        {"Context_Info", On::Always},
    };
    return table;
}

} // namespace

class UserSessionsTest : public QObject
{
    Q_OBJECT

    Placement_GUI* window = nullptr;
    VarloActions* a = nullptr;
    QTemporaryDir dir;
    // What the user has done so far, as the table reads it.
    std::optional<bool> chipLoad;
    QMap<QString, QString> pinPlannerPads;
    QMap<QString, QString> defaultPlacement;

    QString write(const QString& name, const QByteArray& text)
    {
        TextFileSupport::write(dir.filePath(name), QString::fromUtf8(text));
        return dir.filePath(name);
    }

    bool expected(On rule) const
    {
        const bool pinPlanner = window->programData()->getWorkMode() == ProgramData::PIN_PLANNER_MODE;
        switch (rule) {
        case On::Always: return true;
        case On::Circuit: return !window->circuitRegistry()->instances().isEmpty();
        case On::ChipLoad: return chipLoad.value_or(false);
        case On::OpenCircuit: return chipLoad ? *chipLoad : (!pinPlanner || window->chip());
        case On::AutoPlace: return chipLoad.value_or(false) && window->chip();
        case On::DefaultMode: return !pinPlanner;
        case On::Unmap:
            return chipLoad.value_or(false)
                && std::any_of(window->scene()->selection.begin(), window->scene()->selection.end(),
                               [](const CellObject* cell) { return cell->instance; });
        }
        return false;
    }

    // Every named action against the table; every tool button with its
    // action; the guide shown only for a chip that names one.
    bool actionsAsTheTableSays(const char* step)
    {
        QStringList wrong;
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->objectName().isEmpty())
                continue;
            if (!actionTable().contains(action->objectName())) {
                wrong << action->objectName() + " is not in the table";
                continue;
            }
            // A hidden action reads off; it takes its state when shown.
            const bool on = action->isVisible() && expected(actionTable().value(action->objectName()));
            if (action->isEnabled() != on)
                wrong << QStringLiteral("%1 %2").arg(action->objectName(), on ? "off" : "on");
        }
        for (QToolBar* bar : {a->fileToolBar, a->editToolBar, a->chipToolBar, a->viewToolBar}) {
            for (QAction* action : bar->actions()) {
                QWidget* button = bar->widgetForAction(action);
                if (button && button->isEnabled() != action->isEnabled())
                    wrong << "tool button of " + action->objectName();
            }
        }
        const bool guide = window->chip() && !window->chip()->chip_library_reference.isEmpty();
        if (a->libraryReference->isVisible() != guide)
            wrong << "Help_LibraryReference shown wrongly";
        if (!wrong.isEmpty())
            qWarning("%s: %s", step, qPrintable(wrong.join(", ")));
        return wrong.isEmpty();
    }

    // The menu entry the user reaches by its titles, if it is shown and on.
    QAction* entry(const QStringList& titles)
    {
        QList<QAction*> level = window->menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& title : titles) {
            found = nullptr;
            for (QAction* action : level) {
                if (!action->isSeparator() && action->isVisible() && action->text() == title) {
                    found = action;
                    break;
                }
            }
            if (!found)
                return nullptr;
            if (found->menu())
                level = found->menu()->actions();
        }
        return found && found->isEnabled() ? found : nullptr;
    }
    bool choose(const QStringList& titles)
    {
        QAction* action = entry(titles);
        if (!action) {
            qWarning("no enabled menu entry %s", qPrintable(titles.join(" > ")));
            return false;
        }
        action->trigger();
        return true;
    }
    bool key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        return varlo_window::key(window, k, modifiers);
    }
    QMap<QString, QString> placement() const { return varlo_window::placement(window->circuitRegistry()); }
    QPoint centre(const CellObject* cell) { return varlo_view::cellPixel(window->view(), cell); }
    void drop(InstanceData* instance, const CellObject* cell) { varlo_window::drop(window->view(), instance, cell); }

    // The entries of a Tcl list variable after tclsh sources the file.
    QStringList tclsh(const QString& file, const QString& variable)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("tclsh"));
        if (program.isEmpty())
            return {"<no tclsh>"};
        QProcess run;
        run.start(program, QStringList());
        run.write(QStringLiteral("source -encoding utf-8 {%1}\nforeach e $%2 { puts [join $e |] }\nputs END\n")
                      .arg(file, variable)
                      .toUtf8());
        run.closeWriteChannel();
        if (!run.waitForFinished(20000))
            return {"<tclsh did not end>"};
        QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty() || lines.takeLast() != QLatin1String("END"))
            return {"<tclsh stopped: " + QString::fromUtf8(run.readAllStandardError()) + ">"};
        return lines;
    }

    QString consoleText() const { return window->tclConsole()->toPlainText(); }
    QStringList wireRows() const
    {
        QStringList out;
        QTreeWidgetItem* top = window->wiresDock()->topItem();
        for (int i = 0; top && i < top->childCount(); ++i)
            out << top->child(i)->text(0) + (top->child(i)->checkState(0) == Qt::Unchecked ? "-" : "+");
        return out;
    }
    QString wiresHeader() const
    {
        QTreeWidgetItem* top = window->wiresDock()->topItem();
        return top ? top->text(0) : QString();
    }

    // The circuit tree's header: the texts of its shown columns.
    QString treeHeader() const
    {
        QStringList out;
        QTreeWidget* tree = window->circuitDock()->tree();
        for (int column = 0; column < tree->columnCount(); ++column)
            if (!tree->isColumnHidden(column))
                out << tree->headerItem()->text(column);
        return out.join('|');
    }

    // The lines the view draws for each shown wire in its paint mode.
    QMap<QString, QList<QLineF>> drawnWires() const
    {
        QMap<QString, QList<QLineF>> out;
        GraphicScene* scene = window->scene();
        for (const Wire* wire : scene->wireSystem()->wires) {
            if (!wire->shown)
                continue;
            QList<QLineF>& lines = out[wire->name];
            for (const Line& line : wire->layout(scene->wirePaintMode))
                lines << QLineF(line.p1, line.p2);
            sortLines(lines);
        }
        return out;
    }
    // n3 runs from its driver u1 to u2 and u4: each drain's line in two
    // halves that meet midway (sorted as drawnWires sorts).
    QList<QLineF> n3Lines() const
    {
        const CircuitRegistry* circuit = window->circuitRegistry();
        const CellObject* source = circuit->instanceByName("u1")->currentCell;
        QList<QLineF> out;
        for (const char* name : {"u2", "u4"}) {
            const CellObject* cell = circuit->instanceByName(name)->currentCell;
            if (!source || !cell)
                return {};
            const QPointF driver = varlo_view::cellCentre(source), drain = varlo_view::cellCentre(cell);
            out << QLineF((driver + drain) / 2, driver) << QLineF((driver + drain) / 2, drain);
        }
        sortLines(out);
        return out;
    }
    static void sortLines(QList<QLineF>& lines)
    {
        std::sort(lines.begin(), lines.end(), [](const QLineF& a, const QLineF& b) {
            return std::make_tuple(a.x1(), a.y1(), a.x2(), a.y2()) < std::make_tuple(b.x1(), b.y1(), b.x2(), b.y2());
        });
    }

    // The view's pixels in a wire colour (or the selected frames' green), read
    // back from its frame buffer with no wire under the pointer.
    QImage wirePixels()
    {
        GraphicView* view = window->view();
        QTest::mouseMove(view, QPoint(1, 1));
        if (!QTest::qWaitFor([this] { return !window->scene()->hoveredWire; }))
            return QImage();
        const QImage image = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const WireColors& c = view->wires();
        const QRgb colours[] = {c.source.rgb(), c.drain.rgb(), c.sourceSelected.rgb(), c.drainSelected.rgb()};
        QImage mask(image.size(), QImage::Format_Mono);
        mask.fill(0);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (std::find(std::begin(colours), std::end(colours), line[x]) != std::end(colours))
                    mask.setPixel(x, y, 1);
        }
        return mask;
    }

    struct Camera {
        double x, y, zoom;
        bool operator==(const Camera& o) const { return x == o.x && y == o.y && zoom == o.zoom; }
    };
    Camera camera() const
    {
        const ViewCamera& c = window->view()->camera();
        return {c.centerX, c.centerY, c.zoom};
    }

    // Drags the instance's row from the tree onto the view's pixel as a hand
    // moves the pointer: into the view across its left edge, then on to the
    // pixel, a step every 40 ms (the platform's drag and drop under Xvfb).
    bool dragFromTree(InstanceData* instance, const QPoint& to)
    {
        CircuitTree* tree = window->circuitDock()->tree();
        QWindow* w = window->windowHandle();
        auto* row = static_cast<QTreeWidgetItem*>(instance->treeWidgetItem);
        if (!row || !row->parent())
            return false;
        // The group's branch mark opens it.
        if (!row->parent()->isExpanded()) {
            const QRect group = tree->visualItemRect(row->parent());
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                              tree->viewport()->mapTo(window, QPoint(tree->indentation() / 2, group.center().y())));
            if (!row->parent()->isExpanded())
                return false;
        }
        const QRect rowRect = tree->visualItemRect(row);
        if (!tree->viewport()->rect().contains(rowRect.center()))
            return false;
        GraphicView* view = window->view();
        const QPoint from = tree->viewport()->mapTo(window, rowRect.center());
        const QPoint start = from + QPoint(30, 0);
        const QPoint edge = view->mapTo(window, QPoint(3, to.y()));
        const QPoint target = view->mapTo(window, to);
        auto moveTo = [w](const QPoint& p) {
            QCursor::setPos(w->mapToGlobal(p));
            QTest::mouseMove(w, p);
            QTest::qWait(40);
        };
        // A click selects the row alone, a press on it starts the drag.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, from);
        if (tree->selectedItems() != QList<QTreeWidgetItem*>{row})
            return false;
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        // The drag runs its own event loop from the next move on.
        QTimer::singleShot(0, window, [&] {
            for (int i = 1; i <= 3; ++i)
                moveTo(start + (edge - start) * i / 3);
            for (int i = 1; i <= 4; ++i)
                moveTo(edge + (target - edge) * i / 4);
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, target);
        });
        moveTo(start);
        return true;
    }

    int treeRows() const
    {
        int rows = 0;
        QTreeWidget* tree = window->circuitDock()->tree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g)
            rows += tree->topLevelItem(g)->childCount();
        return rows;
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->resize(1000, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        a = window->actions();
        QVERIFY(actionsAsTheTableSays("built"));
    }

    void cleanupTestCase() { delete window; }

    // Terrant's launch window: one "-i" per source of the demo project,
    // "-top", "-c" and "-pp"; Varlo applies them as its start does.
    void pinPlannerStartedAsTerrantStartsIt()
    {
        const QString src = sourcePath("/demo/project/src/");
        const CommandLine line = parseCommandLine({"-i", src + "top.v", "-i", src + "counter.v", "-i",
                                                   src + "parity.vhd", "-top", "top", "-c", "K1C100", "-pp"});
        QVERIFY(line.pinPlanner);
        ScriptedDialogs dialogs;
        window->setWorkMode(line.pinPlanner ? 1 : 0);
        // No chip yet: Open circuit waits for one.
        QVERIFY(!a->openCircuit->isEnabled());
        QVERIFY(actionsAsTheTableSays("pin planner without a chip"));
        window->openFromCommandLine(line.inputFiles, line.placementFiles, line.chipName, line.libraryFile,
                                    line.topModule);
        QCOMPARE(window->lastResult(), 0);
        chipLoad = true;
        QCOMPARE(window->windowTitle(), QString("Varlo: top"));
        // The pin planner's tree keeps its column names.
        QCOMPARE(treeHeader(), QString("Name|Cell group|Cell type|Pin|Cell"));
        QCOMPARE(dialogs.messageTexts(), QStringList());
        QVERIFY(a->openCircuit->isEnabled());
        QVERIFY(actionsAsTheTableSays("pin planner started"));
    }

    void pinPlannerPlacesExportsResetsAndReloads()
    {
        ScriptedDialogs dialogs;
        QVERIFY(choose({"Edit", "Automatic I/O placement"}));
        QVERIFY(actionsAsTheTableSays("auto-placed"));
        const QStringList ports{"clk", "rst", "en", "count[3]", "count[2]", "count[1]", "count[0]", "odd"};
        pinPlannerPads = placement();
        QCOMPARE(pinPlannerPads.size(), ports.size());
        for (const QString& port : ports)
            QVERIFY2(pinPlannerPads.contains(port), qPrintable(port));
        QCOMPARE(QSet<QString>(pinPlannerPads.begin(), pinPlannerPads.end()).size(), ports.size());

        // In the pin planner the first export entry writes the inout file.
        const QString inout = dir.filePath("top.inout.tcl");
        const QString macro = dir.filePath("top.macro.tcl");
        dialogs.answers << paths(inout) << paths(macro);
        QVERIFY(choose({"File", "Export to inout file"}));
        QVERIFY(choose({"File", "Export to macro file"}));
        QVERIFY(actionsAsTheTableSays("exported"));
        // What a flow script reads: every port on its own package pin.
        const QStringList entries = tclsh(inout, "zk(inout)");
        QCOMPARE(entries.size(), ports.size());
        QSet<QString> pins;
        for (const QString& e : entries)
            pins.insert(e.section('|', 1));
        QCOMPARE(pins.size(), ports.size());
        // Input ports read their pad through an input buffer, output ports
        // drive it through an output buffer.
        const QStringList types = tclsh(inout, "zk(inout_type)");
        QCOMPARE(types.size(), ports.size());
        for (const QString& e : types) {
            const QString port = e.section('|', 0, 0);
            const bool output = port == "odd" || port.startsWith("count[");
            QCOMPARE(e.section('|', 1), QString(output ? "OBUF|O" : "IBUF|I"));
        }
        QCOMPARE(tclsh(macro, "zk(macro)"), QStringList());

        QVERIFY(choose({"Edit", "Select All"}));
        QVERIFY(choose({"Edit", "Unmap instance"}));
        QVERIFY(placement().isEmpty());
        QVERIFY(actionsAsTheTableSays("reset"));

        dialogs.answers << paths(inout);
        QVERIFY(choose({"File", "Load inout file"}));
        QCOMPARE(placement(), pinPlannerPads);
        QCOMPARE(dialogs.messageTexts(), QStringList());
        QVERIFY(actionsAsTheTableSays("inout file loaded"));
    }

    // HDL files the reader refuses, opened over the placed circuit: the
    // circuit stays as it was, pads, title, tree and actions.
    void pinPlannerFailedOpenKeepsTheCircuit()
    {
        ScriptedDialogs dialogs;
        const int rows = treeRows();
        const QString top = window->circuitFile();
        const QString broken = write("broken.v", "module top(input a, output b);\nassign b = a;\n");
        dialogs.answers << paths(broken);
        QVERIFY(choose({"File", "Open circuit"}));
        OpenFilesWidget* files = window->openFilesDialog();
        QVERIFY(files->isVisible());
        dialogs.answers << button(0);   // Yes, drop the open circuit
        files->okButton()->click();
        QCOMPARE(dialogs.messageTexts(),
                 QStringList("Do you really want to load " + broken + "? All unsaved changes will be lost."));
        QVERIFY(consoleText().contains("Error"));
        QCOMPARE(window->windowTitle(), QString("Varlo: top"));
        QCOMPARE(treeHeader(), QString("Name|Cell group|Cell type|Pin|Cell"));
        QCOMPARE(window->circuitFile(), top);
        QCOMPARE(placement(), pinPlannerPads);
        QCOMPARE(treeRows(), rows);
        QVERIFY(actionsAsTheTableSays("HDL open failed"));
    }

    // An inout file written before the buffers followed the pad pin's
    // direction gives the output ports the input buffer; one port's pad row
    // is gone. Each such type row is one warning with its file line; the
    // outputs take the output buffer, which the tree shows with its pad pin;
    // the export carries every port or names it.
    void pinPlannerLoadsAnInoutFileGivingOutputsAnInputBuffer()
    {
        ScriptedDialogs dialogs;
        const QStringList outputs{"count[3]", "count[2]", "count[1]", "count[0]", "odd"};
        const QStringList inputs{"clk", "rst", "en"};
        QStringList lines = TextFileSupport::read(dir.filePath("top.inout.tcl")).split('\n');
        QMap<QString, int> typeLine;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].endsWith(" OBUF O }")) {
                lines[i].replace(" OBUF O }", lines[i].contains("odd") ? " IBUF PAD }" : " IBUF I }");
                typeLine.insert(lines[i].section(' ', 1, 1).remove('{').remove('}'), i + 1);
            }
        }
        // odd's pad row goes.
        const int odd = lines.indexOf(QRegularExpression("^\t\\{ odd \\S+ \\}$"));
        QVERIFY(odd > 0);
        lines.removeAt(odd);
        for (auto it = typeLine.begin(); it != typeLine.end(); ++it)
            --it.value();
        QCOMPARE(typeLine.keys(), QStringList({"count[0]", "count[1]", "count[2]", "count[3]", "odd"}));
        const QString old = write("old.inout.tcl", lines.join('\n').toUtf8());

        QVERIFY(choose({"Edit", "Select All"}));
        QVERIFY(choose({"Edit", "Unmap instance"}));
        window->slotClearConsole(true);
        dialogs.answers << paths(old);
        QVERIFY(choose({"File", "Load inout file"}));
        QCOMPARE(dialogs.messageTexts(), QStringList());
        const QString text = consoleText();
        for (const QString& port : outputs) {
            const QString warning = QStringLiteral("Warning: Port %1 is an output port, but IBUF has no pad pin for an "
                                                   "output, which would leave the port without its net: OBUF is used "
                                                   "instead.\n    (file \"%2\" line %3)\n")
                                        .arg(port, old)
                                        .arg(typeLine.value(port));
            QVERIFY2(text.count(warning) == 1, qPrintable(port + " in:\n" + text));
        }
        QCOMPARE(text.count("Warning"), outputs.size());
        QMap<QString, QString> pads = pinPlannerPads;
        pads.remove("odd");
        QCOMPARE(placement(), pads);

        // The model and the tree's library and pin columns agree.
        for (const QString& port : outputs + inputs) {
            InstanceData* instance = window->circuitRegistry()->instanceByName(port);
            const bool output = outputs.contains(port);
            QCOMPARE(instance->libData->name, QString(output ? "OBUF" : "IBUF"));
            QStringList wired;
            for (const InoutData* pin : instance->inouts)
                if (pin->wire == port)
                    wired << pin->name;
            QCOMPARE(wired, QStringList(output ? "O" : "I"));
            auto* row = qobject_cast<IOTreeWidgetItem*>(instance->treeWidgetItem);
            QVERIFY(row);
            QCOMPARE(row->typeBox()->currentText(), instance->libData->name);
            QCOMPARE(row->portBox()->currentText(), wired.first());
        }
        QVERIFY(actionsAsTheTableSays("old inout file loaded"));

        // Every port is in the export, or the console names it and why.
        window->slotClearConsole(true);
        const QString again = dir.filePath("again.inout.tcl");
        dialogs.answers << paths(again);
        QVERIFY(choose({"File", "Export to inout file"}));
        const QString exported = consoleText();
        QStringList nets;
        for (const QString& e : tclsh(again, "zk(inout)"))
            nets << e.section('|', 0, 0);
        for (const QString& port : outputs + inputs) {
            const bool named = exported.contains("Port " + port + " is left out of " + again + ": ");
            QVERIFY2(nets.contains(port) != named, qPrintable(port + " in:\n" + exported));
        }
        QCOMPARE(nets.size(), outputs.size() + inputs.size() - 1);
        QVERIFY(exported.contains("Warning: Port odd is left out of " + again + ": it is not placed on a pad.\n"));
        for (const QString& e : tclsh(again, "zk(inout_type)")) {
            const QString port = e.section('|', 0, 0);
            QCOMPARE(e.section('|', 1), QString(outputs.contains(port) ? "OBUF|O" : "IBUF|I"));
        }
    }

    // Work mode > Default: the circuit goes, the chip is read again.
    void defaultModeChipFromAFileThatFailsThenFromTheMenu()
    {
        ScriptedDialogs dialogs;
        QVERIFY(choose({"Work mode", "Default"}));
        QCOMPARE(window->programData()->getWorkMode(), ProgramData::DEFAULT_MODE);
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QCOMPARE(treeHeader(), QString("Circuit"));
        QVERIFY(actionsAsTheTableSays("default mode"));

        // A chip file that stops at an error: nothing needing a chip is on.
        const QString broken = write("broken.place.tcl", "zk_place_io io_x 10 10 0 0 0 IO\nerror broken\n");
        dialogs.answers << paths(broken) << button(0); // the file; OK to the error
        QVERIFY(choose({"Chip", "Open chip from file"}));
        QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + broken));
        chipLoad = false;
        QVERIFY(!window->chip());
        QVERIFY(actionsAsTheTableSays("chip file failed"));
        QVERIFY(!entry({"File", "Open circuit"}));

        // The configured chip, whose installation names a cells guide.
        const QString guide = write("k1_guide.pdf", "%PDF-1.4\n");
        window->programData()->getKelProjectChipByName("K1C100")->chip_library_reference = guide;
        QVERIFY(choose({"Chip", "K1", "K1C100"}));
        chipLoad = true;
        QCOMPARE(window->chip()->chip_name, QString("K1C100"));
        QCOMPARE(treeHeader(), QString("Circuit"));
        QVERIFY(actionsAsTheTableSays("chip chosen"));
        dialogs.answers << DialogAnswer(); // the desktop opens the guide
        QVERIFY(choose({"Help", "Cells Library Guide"}));
        QCOMPARE(dialogs.requests.last().kind, DialogRequest::OpenUrl);
        QCOMPARE(dialogs.requests.last().url, QUrl::fromLocalFile(guide));
    }

    // A netlist that stops at its line 61 while no circuit is open: none is
    // open after it, and the title, tree, wires, actions and console agree.
    void defaultModeFailedOpenWithoutACircuit()
    {
        ScriptedDialogs dialogs;
        QVERIFY(window->circuitFile().isEmpty());
        QCOMPARE(window->windowTitle(), QString("Varlo"));
        window->slotClearConsole(true);
        const QString broken = write("stops.quilda.tcl", netlistStoppingAtLine61());
        dialogs.answers << paths(broken) << button(0); // the file; OK to the error
        QVERIFY(choose({"File", "Open circuit"}));
        QCOMPARE(dialogs.messageTexts(), QStringList("Executions failed:<br>" + broken));
        const QString text = consoleText();
        QVERIFY2(text.contains("(file \"" + broken + "\" line 61)\n"), qPrintable(text));
        QVERIFY2(text.contains("Error: " + broken + " was not loaded; no circuit is loaded (1 errors, 0 warnings).\n"),
                 qPrintable(text));
        QCOMPARE(window->windowTitle(), QString("Varlo"));
        QCOMPARE(treeHeader(), QString("Circuit"));
        QVERIFY(window->circuitFile().isEmpty());
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QCOMPARE(treeRows(), 0);
        QCOMPARE(wireRows(), QStringList());
        QVERIFY(window->isEnabled());
        QVERIFY(actionsAsTheTableSays("failed open without a circuit"));
        // A file that makes no instance is refused the same way.
        window->slotClearConsole(true);
        const QString empty = write("empty.tcl", "set x 1\n");
        dialogs.answers << paths(empty) << button(0); // the file; OK to the refusal
        QVERIFY(choose({"File", "Open circuit"}));
        QCOMPARE(dialogs.messageTexts().last(), "The file <b>" + empty + "</b> defines no circuit: it creates no "
                                                "instance (a circuit file makes its instances with zk_inst or "
                                                "zk_ip). It was not loaded.");
        QVERIFY2(consoleText().contains("Error: " + empty + " was not loaded; no circuit is loaded (1 errors, 0 "
                                        "warnings).\n"),
                 qPrintable(consoleText()));
        QCOMPARE(window->windowTitle(), QString("Varlo"));
        QCOMPARE(treeHeader(), QString("Circuit"));
        QVERIFY(window->circuitFile().isEmpty());
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QVERIFY(actionsAsTheTableSays("circuit file without a circuit"));
        // With no circuit the header is the language's word for it. (The
        // language is stored: a failure here must not leave it for the
        // next run.)
        auto english = qScopeGuard([this] { a->english->trigger(); });
        QVERIFY(choose({"Window", "Language", "Russian"}));
        QCOMPARE(treeHeader(), QString::fromUtf8("Схема"));
        QVERIFY(choose({QString::fromUtf8("Окно"), QString::fromUtf8("Язык"), QString::fromUtf8("Английский")}));
        QCOMPARE(treeHeader(), QString("Circuit"));
        english.dismiss();
    }

    void defaultModeDropsExportsUnmapsAndReloads()
    {
        ScriptedDialogs dialogs;
        const QString netlist = write("design.quilda.tcl", netlistText);
        write("design.quilda.lib.tcl", libraryText);
        dialogs.answers << paths(netlist) << button(0);   // the file; Yes to its library
        QVERIFY(key(Qt::Key_O, Qt::ControlModifier));
        QCOMPARE(dialogs.messageTexts(),
                 QStringList("Library found. Load it?<br>" + dir.filePath("design.quilda.lib.tcl")));
        QCOMPARE(window->windowTitle(), QString("Varlo: design"));
        QCOMPARE(treeHeader(), QString("design"));
        QCOMPARE(window->circuitRegistry()->instances().size(), 7);
        QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
        QVERIFY(actionsAsTheTableSays("circuit opened"));
        // Another language keeps the circuit's name in the title and header.
        auto english = qScopeGuard([this] { a->english->trigger(); });
        QVERIFY(choose({"Window", "Language", "Russian"}));
        QCOMPARE(window->windowTitle(), QString("Varlo: design"));
        QCOMPARE(treeHeader(), QString("design"));
        QVERIFY(choose({QString::fromUtf8("Окно"), QString::fromUtf8("Язык"), QString::fromUtf8("Английский")}));
        QCOMPARE(treeHeader(), QString("design"));
        english.dismiss();
        QVERIFY(actionsAsTheTableSays("language changed"));

        // Dropped from the tree onto cells.
        const ChipModel* chip = window->chipModel();
        const QList<CellObject*> les = chip->group("LE")->cells;
        const QList<CellObject*> ios = chip->group("IO")->cells;
        auto inst = [this](const char* name) { return window->circuitRegistry()->instanceByName(name); };
        drop(inst("u1"), les.at(11));
        drop(inst("u2"), les.at(12));
        drop(inst("u3"), les.at(23));
        drop(inst("u4"), les.at(34));
        drop(inst("ia"), ios.at(0));
        drop(inst("ib"), ios.at(1));
        drop(inst("oy"), ios.at(5));
        defaultPlacement = placement();
        QCOMPARE(defaultPlacement.size(), 7);
        QCOMPARE(defaultPlacement.value("u3"), les.at(23)->data->name);
        QVERIFY(actionsAsTheTableSays("dropped"));

        // Ctrl+S offers the circuit's placement file beside the netlist.
        const QString place = dir.filePath("design.place.tcl");
        dialogs.answers << paths(place);
        QVERIFY(key(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(dialogs.requests.last().kind, DialogRequest::SaveFileName);
        QCOMPARE(dialogs.requests.last().directory, place);
        QVERIFY(TextFileSupport::read(place).endsWith("###END\n"));
        // Ctrl+E is the same export.
        const QString again = dir.filePath("again.place.tcl");
        dialogs.answers << paths(again);
        QVERIFY(key(Qt::Key_E, Qt::ControlModifier));
        QCOMPARE(TextFileSupport::read(again).section('\n', 11), TextFileSupport::read(place).section('\n', 11));

        QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(key(Qt::Key_Delete));
        QVERIFY(placement().isEmpty());
        QVERIFY(actionsAsTheTableSays("unmapped"));

        dialogs.answers << paths(place);
        QVERIFY(key(Qt::Key_P, Qt::ControlModifier));
        QCOMPARE(placement(), defaultPlacement);
        // The loaded placement's wires are drawn.
        QCOMPARE(n3Lines().size(), 4);
        QCOMPARE(drawnWires().value("n3"), n3Lines());
        QCOMPARE(window->placementFile(), place);
        QVERIFY(actionsAsTheTableSays("placement loaded"));
    }

    // An instance typed in the console gets its tree row; a circuit that
    // cannot be read leaves the window with the circuit open before it:
    // instances, cells, tree, hidden wires, selection, undo history, title
    // and actions.
    void consoleInstanceAndAFailedOpen()
    {
        ScriptedDialogs dialogs;
        QtclConsole* console = window->tclConsole();
        console->setFocus();
        QTest::keyClicks(console, "zk_inst extra LUT {A=n6 B=n1 Y=n7}");
        QTest::keyClick(console, Qt::Key_Return);
        QCOMPARE(window->circuitRegistry()->instances().size(), 8);
        QCOMPARE(treeRows(), 8);
        InstanceData* extra = window->circuitRegistry()->instanceByName("extra");
        QVERIFY(extra->treeWidgetItem);
        QVERIFY(!extra->libData);
        QVERIFY(actionsAsTheTableSays("typed instance"));
        // A library entry typed for it: its row moves to its cell type.
        QTest::keyClicks(console, "zk_lib_cell LUT LE {A=A B=B Y=Y} {}");
        QTest::keyClick(console, Qt::Key_Return);
        QVERIFY(extra->libData);
        QCOMPARE(static_cast<QTreeWidgetItem*>(extra->treeWidgetItem)->parent()->text(0), QString("LE (5)"));
        QCOMPARE(treeRows(), 8);

        // What the user made of the circuit since the placement loaded: the
        // typed instance dropped on a cell (one undo record), a wire hidden
        // in the dock, everything selected.
        drop(extra, window->chipModel()->group("LE")->cells.at(50));
        QVERIFY(extra->currentCell);
        QTreeWidgetItem* wires = window->wiresDock()->topItem();
        for (int i = 0; i < wires->childCount(); ++i) {
            if (wires->child(i)->text(0) == "n6")
                wires->child(i)->setCheckState(0, Qt::Unchecked);
        }
        QVERIFY(key(Qt::Key_A, Qt::ControlModifier));
        const QMap<QString, QString> placed = placement();
        const QStringList wireList = wireRows();
        QVERIFY(wireList.contains("n6-"));
        const int selected = window->scene()->selection.size();
        QCOMPARE(selected, 8);
        const QString netlist = window->circuitFile();
        const QString place = window->placementFile();
        QVERIFY(!place.isEmpty());
        // What the view draws: every shown wire (n3 as it should be, the
        // hidden n6 not at all) and the frame buffer's wire pixels.
        const QMap<QString, QList<QLineF>> drawn = drawnWires();
        QCOMPARE(drawn.value("n3"), n3Lines());
        QVERIFY(!drawn.contains("n6"));
        const QImage pixels = wirePixels();
        QVERIFY(!pixels.isNull());
        for (const QLineF& line : n3Lines()) {
            const QPoint p = varlo_view::pixel(window->view(), line.pointAt(0.5));
            bool found = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    found = found || pixels.pixelIndex(p + QPoint(dx, dy)) == 1;
            QVERIFY2(found, qPrintable(QStringLiteral("no wire drawn at %1,%2").arg(p.x()).arg(p.y())));
        }

        // A netlist that stops at its line 61, and 10 MB of an image file
        // taken for one: the circuit open before stays, as the console says.
        QByteArray garbage("\x89PNG\r\n\x1a\n");
        garbage.resize(10 * 1024 * 1024);
        for (int i = 8; i < garbage.size(); ++i)
            garbage[i] = char(quint32(i) * 7919u % 251u);
        for (const QString& bad : {write("stops.quilda.tcl", netlistStoppingAtLine61()),
                                   write("garbage.quilda.tcl", garbage)}) {
            window->slotClearConsole(true);
            // The file; Yes, drop the open circuit; OK to the error.
            dialogs.answers << paths(bad) << button(0) << button(0);
            QVERIFY(choose({"File", "Open circuit"}));
            QCOMPARE(dialogs.messageTexts().last(), "Executions failed:<br>" + bad);
            QVERIFY2(consoleText().contains("Error: " + bad + " was not loaded; the circuit is as it was before ("),
                     qPrintable(consoleText()));
            QCOMPARE(window->windowTitle(), QString("Varlo: design"));
            QCOMPARE(treeHeader(), QString("design"));
            QCOMPARE(window->circuit(), QString("design"));
            QCOMPARE(window->circuitFile(), netlist);
            QCOMPARE(window->placementFile(), place);
            QCOMPARE(window->circuitRegistry()->instances().size(), 8);
            QCOMPARE(placement(), placed);
            QCOMPARE(treeRows(), 8);
            QCOMPARE(wireRows(), wireList);
            QCOMPARE(drawnWires(), drawn);
            QVERIFY(wirePixels() == pixels);
            QCOMPARE(window->scene()->selection.size(), selected);
            QVERIFY(window->isEnabled());
            QVERIFY(actionsAsTheTableSays("failed open"));
        }
        // The undo history came back too: the drop is undone.
        QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        QVERIFY(!extra->currentCell);
        QCOMPARE(placement().size(), 7);
    }

    // Instances dragged from the tree onto cells, the pointer crossing the
    // view's edge on its way in: each lands on the cell it is let go over
    // and the view stays where it was, so the same place on the screen
    // still shows that cell.
    void dragsFromTheTreeLeaveTheViewWhereItIs()
    {
        ScriptedDialogs dialogs;
        GraphicView* view = window->view();
        const QList<CellObject*> les = window->chipModel()->group("LE")->cells;
        InstanceData* extra = window->circuitRegistry()->instanceByName("extra");
        InstanceData* u1 = window->circuitRegistry()->instanceByName("u1");
        CellObject* before = u1->currentCell;
        QVERIFY(!extra->currentCell && before);
        const Camera still = camera();
        const QList<QPair<InstanceData*, CellObject*>> drags = {{extra, les.at(77)}, {u1, les.at(78)}};
        for (const auto& drag : drags) {
            QVERIFY(!drag.second->instance);
            const QPoint at = centre(drag.second);
            QVERIFY(dragFromTree(drag.first, at));
            QTRY_COMPARE(drag.first->currentCell, drag.second);
            QVERIFY2(camera() == still, qPrintable(QStringLiteral("the view moved by %1, %2")
                                                       .arg(camera().x - still.x)
                                                       .arg(camera().y - still.y)));
            QCOMPARE(window->scene()->cellAtPoint(view->mapToScene(at)), drag.second);
        }
        QVERIFY(!view->dragUnderway());
        QCOMPARE(dialogs.requests.size(), 0);
        QVERIFY(actionsAsTheTableSays("dragged from the tree"));
        // Each drop is one undo step.
        QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(u1->currentCell, before);
        QCOMPARE(extra->currentCell, les.at(77));
    }

    // A drag started in the view, on a cell inside the view's right margin,
    // scrolls while it rests there (it did not come in across the edge) and
    // lands on the cell it is let go over.
    void dragStartedInTheViewScrollsAtTheEdge()
    {
        ScriptedDialogs dialogs;
        GraphicView* view = window->view();
        QWindow* w = window->windowHandle();
        auto moveTo = [w](const QPoint& p) {
            QCursor::setPos(w->mapToGlobal(p));
            QTest::mouseMove(w, p);
            QTest::qWait(40);
        };
        // The rightmost placed LE instance; no wire is hit on its cell.
        InstanceData* moved = nullptr;
        for (InstanceData* instance : window->circuitRegistry()->instances())
            if (instance->currentCell && instance->currentCell->data->type == "LE"
                && (!moved || centre(instance->currentCell).x() > centre(moved->currentCell).x()))
                moved = instance;
        QVERIFY(moved);
        CellObject* from = moved->currentCell;
        QVERIFY(choose({"View", "Visibility", "Wires"}));
        QVERIFY(!a->showWires->isChecked());
        // The middle button carries the view until that cell lies in the margin.
        const QPoint edge(view->width() - 6, centre(from).y());
        QTest::mousePress(w, Qt::MiddleButton, Qt::NoModifier, view->mapTo(window, centre(from)));
        QTest::mouseMove(w, view->mapTo(window, edge));
        QTest::mouseRelease(w, Qt::MiddleButton, Qt::NoModifier, view->mapTo(window, edge));
        QVERIFY2(qAbs(centre(from).x() - edge.x()) <= 1, qPrintable(QString::number(centre(from).x())));
        const QPoint start = view->mapTo(window, edge);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, start);
        QCOMPARE(window->scene()->selection, QList<CellObject*>{from});

        const Camera before = camera();
        Camera rested{};
        CellObject* target = nullptr;
        QPoint release;
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, start);
        // The drag runs its own event loop from the next move on.
        QTimer::singleShot(0, window, [&] {
            // 200 ms in the margin, then out of it: the scrolling stops.
            for (int i = 0; i < 5; ++i)
                moveTo(start + QPoint(0, 14));
            const QPoint out = start + (view->mapTo(window, view->rect().center()) - start) / 4;
            moveTo(out);
            rested = camera();
            // A free LE cell well inside the view.
            const QRect inside = view->rect().adjusted(view->width() / 4, view->height() / 4, -view->width() / 4,
                                                       -view->height() / 4);
            for (CellObject* cell : window->chipModel()->group("LE")->cells)
                if (!cell->instance && inside.contains(centre(cell))) {
                    target = cell;
                    break;
                }
            release = target ? view->mapTo(window, centre(target)) : out;
            for (int i = 1; i <= 3; ++i)
                moveTo(out + (release - out) * i / 3);
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, release);
        });
        moveTo(start + QPoint(0, 14));
        QTRY_VERIFY(!view->dragUnderway());
        QVERIFY(target);
        QVERIFY2(rested.x > before.x, qPrintable(QStringLiteral("the view moved by %1").arg(rested.x - before.x)));
        QVERIFY(camera() == rested);
        QCOMPARE(moved->currentCell, target);
        QCOMPARE(dialogs.requests.size(), 0);
        QVERIFY(actionsAsTheTableSays("dragged in the view"));
        QVERIFY(key(Qt::Key_Z, Qt::ControlModifier));
        QCOMPARE(moved->currentCell, from);
        QVERIFY(choose({"View", "Visibility", "Wires"}));
        QVERIFY(a->showWires->isChecked());
    }

    // Files opened as a circuit over the placed one: those that make no
    // instance are refused with a box that says so, as a file that stops is
    // refused with its own; the circuit open before stays as it was, drawn,
    // with its undo history. A real netlist opens after them.
    void defaultModeFilesThatHoldNoCircuitAreRefused()
    {
        ScriptedDialogs dialogs;
        const QString netlist = window->circuitFile();
        const QString place = window->placementFile();
        QVERIFY(!netlist.isEmpty() && !place.isEmpty());
        const int instances = window->circuitRegistry()->instances().size();
        const QMap<QString, QString> placed = placement();
        QVERIFY(!placed.isEmpty());
        const QStringList wireList = wireRows();
        const QString wireCount = wiresHeader();
        const QMap<QString, QList<QLineF>> drawn = drawnWires();
        const int undo = window->scene()->actionStack()->size();
        QVERIFY(undo > 0);
        const QString noCircuit = "The file <b>%1</b> defines no circuit: it creates no instance (a circuit file "
                                  "makes its instances with zk_inst or zk_ip). It was not loaded.";
        struct Case {
            const char* file;
            QByteArray text;
            bool holdsNoCircuit;
        };
        const QList<Case> cases = {
            {"empty.tcl", "", true},
            {"variable.tcl", "set x 1\n", true},
            {"comments.quilda.tcl", "# zk_inst a LUT {A=n1}\n\n   # the end\n", true},
            // The circuit's library, and its placement, taken for a netlist.
            {"lib_only.quilda.tcl", libraryText, true},
            {"placement_only.quilda.tcl", TextFileSupport::read(place).toUtf8(), true},
            {"brace.quilda.tcl", "zk_inst a LUT {A=n1 Y=n2\n", false},
            {"command.quilda.tcl", "zk_inst a LUT {A=n1 Y=n2}\nzk_no_such_command\n", false},
        };
        for (const Case& c : cases) {
            const QString file = write(c.file, c.text);
            window->slotClearConsole(true);
            // The file; Yes, drop the open circuit; OK to the refusal.
            dialogs.answers << paths(file) << button(0) << button(0);
            QVERIFY(choose({"File", "Open circuit"}));
            QCOMPARE(dialogs.messageTexts().mid(dialogs.messageTexts().size() - 2),
                     QStringList({"Do you really want to load " + file + "? All unsaved changes will be lost.",
                                  c.holdsNoCircuit ? noCircuit.arg(file) : "Executions failed:<br>" + file}));
            QCOMPARE(dialogs.requests.last().title, QString("Error"));
            const QString text = consoleText();
            if (c.holdsNoCircuit)
                QVERIFY2(text.contains("Error: " + QString(noCircuit).remove("<b>").remove("</b>").arg(file) + "\n"),
                         qPrintable(text));
            QVERIFY2(text.contains("Error: " + file + " was not loaded; the circuit is as it was before (1 errors, "),
                     qPrintable(text));
            QCOMPARE(window->windowTitle(), QString("Varlo: design"));
            QCOMPARE(treeHeader(), QString("design"));
            QCOMPARE(window->circuit(), QString("design"));
            QCOMPARE(window->circuitFile(), netlist);
            QCOMPARE(window->placementFile(), place);
            QCOMPARE(window->circuitRegistry()->instances().size(), instances);
            QCOMPARE(treeRows(), instances);
            QCOMPARE(placement(), placed);
            QCOMPARE(wiresHeader(), wireCount);
            QCOMPARE(wireRows(), wireList);
            QCOMPARE(drawnWires(), drawn);
            QCOMPARE(window->scene()->actionStack()->size(), undo);
            QVERIFY(!window->circuitRegistry()->hasInstancesWithoutLibrary());
            QVERIFY(window->isEnabled());
            QVERIFY(actionsAsTheTableSays(c.file));
        }

        // The circuit's own netlist opens: Yes to the reload, to its library
        // and to its placement.
        dialogs.answers << paths(netlist) << button(0) << button(0) << button(0);
        QVERIFY(choose({"File", "Open circuit"}));
        QCOMPARE(dialogs.messageTexts().mid(dialogs.messageTexts().size() - 3),
                 QStringList({"Do you really want to load " + netlist + "? All unsaved changes will be lost.",
                              "Library found. Load it?<br>" + dir.filePath("design.quilda.lib.tcl"),
                              "Placement found. Load it?<br>" + place}));
        QCOMPARE(window->windowTitle(), QString("Varlo: design"));
        QCOMPARE(window->circuitRegistry()->instances().size(), 7);
        QCOMPARE(treeRows(), 7);
        QVERIFY(!window->circuitRegistry()->instanceByName("extra"));
        QCOMPARE(placement(), defaultPlacement);
        QCOMPARE(window->scene()->actionStack()->size(), 0);
        QVERIFY(actionsAsTheTableSays("real netlist after the refusals"));
    }

    // A chip opened from its files drops the circuit: the title and the
    // tree's header say that none is open.
    void chipFromItsFilesDropsTheCircuit()
    {
        ScriptedDialogs dialogs;
        const QString index = window->chip()->chip_index;
        dialogs.answers << paths(index);
        QVERIFY(choose({"Chip", "Open chip from file"}));
        QCOMPARE(dialogs.messageTexts(), QStringList());
        QVERIFY(window->circuitRegistry()->instances().isEmpty());
        QVERIFY(!window->chip());
        QVERIFY(window->view()->chipLoaded());
        QCOMPARE(window->windowTitle(), QString("Varlo"));
        QCOMPARE(treeHeader(), QString("Circuit"));
        QVERIFY(actionsAsTheTableSays("chip from its files"));
    }
};

QTEST_MAIN(UserSessionsTest)
#include "tst_userSessions.moc"
