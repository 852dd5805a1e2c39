// Editing the placement as a user does, on the demo chip under Xvfb: tree
// drops onto cells, rubber band, cut and paste with undo and redo compared
// with the whole mapping, refused drags, the tree's context menu, keys.
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "placement/InstanceData.h"
#include "scene/ActionStack.h"
#include "scene/DragPayload.h"
#include "scene/GraphicScene.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/CircuitTreeItem.h"
#include "view/GraphicView.h"

#include <QAction>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "TextFileSupport.h"
#include "VarloViewSupport.h"

namespace {

const char* netlistText = "zk_inst u1 LUT {A=n1 Y=n2}\n"
                          "zk_inst u2 LUT {A=n2 Y=n3}\n"
                          "zk_inst u3 LUT {A=n3 Y=n4}\n"
                          "zk_inst pin IBUF {PAD=p O=n1} {inp_io=1}\n";
const char* libraryText = "set ZkPinInfo(LE) {A:I Y:O}\n"
                          "set ZkPortInfo(IO) {PAD:B}\n"
                          "zk_lib_cell LUT LE {A=A Y=Y} {}\n"
                          "zk_lib_cell IBUF IO {PAD=PAD O=O} {}\n";

using Mapping = std::map<QString, QString>;

} // namespace

class EditingTest : public QObject
{
    Q_OBJECT

private:
    Placement_GUI* window = nullptr;
    QTemporaryDir dir;

    GraphicScene* scene() { return window->scene(); }
    GraphicView* view() { return window->view(); }
    InstanceData* inst(const QString& name) { return window->circuitRegistry()->instanceByName(name); }
    CellObject* le(int c, int r) { return scene()->cellAt(c, r, "LE"); }

    // The whole mapping: cell name -> instance name.
    Mapping state()
    {
        Mapping out;
        for (CellObject* cell : scene()->occupiedCells)
            out[cell->data->name] = cell->instance->name;
        return out;
    }

    QPoint centre(const CellObject* cell) { return varlo_view::cellPixel(view(), cell); }

    // Drops the instances on the view at a pixel, as the tree's drag does.
    bool drop(const QList<InstanceData*>& instances, const QPoint& at)
    {
        WidgetMimeData data;
        data.instances = instances;
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &dropped);
        return accepted;
    }

    void selectRows(const QStringList& names)
    {
        QTreeWidget* tree = window->circuitDock()->tree();
        tree->clearSelection();
        window->circuitDock()->slotItemPressed();
        for (const QString& n : names)
            inst(n)->treeWidgetItem->setSelected(true);
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->resize(1000, 800);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->setWorkMode(0);
        ScriptedDialogs dialogs;
        window->openFromCommandLine({}, {}, "K1C100", QString(), QString());
        QVERIFY(window->view()->chipLoaded());
        TextFileSupport::write(dir.filePath("c.quilda.tcl"), QString::fromUtf8(netlistText));
        TextFileSupport::write(dir.filePath("c.quilda.lib.tcl"), QString::fromUtf8(libraryText));
        dialogs.answers << DialogAnswer{0}; // Yes: load the paired library
        window->loadTclFile(dir.filePath("c.quilda.tcl"), TCL_FILE_NETLIST);
        QVERIFY(inst("u1") && inst("u1")->libData);
        QVERIFY(window->actions()->cut->isEnabled());
    }

    void cleanupTestCase() { delete window; }

    void treeShowsTheCircuit()
    {
        QStringList groups;
        for (QTreeWidgetItem* g : window->circuitDock()->groupItems())
            groups << g->text(0);
        QCOMPARE(groups, (QStringList{"LE (3)", "IO (1)"}));
        QCOMPARE(inst("u1")->treeWidgetItem->iconKind(), CircuitTreeItem::NotPlaced);
    }

    void dropFromTheTreeAndCutPasteWithUndo()
    {
        CellsGroup* group = window->chipModel()->group("LE");
        QVERIFY(group);
        const int c = group->minColumn + 1, r = group->minRow + 1;
        QVERIFY(le(c, r) && le(c, r + 1) && le(c + 2, r + 3));
        const int records = scene()->actionStack()->size();

        // u1 onto a free cell: placed, one record, the row follows.
        QVERIFY(drop({inst("u1")}, centre(le(c, r))));
        QCOMPARE(inst("u1")->currentCell, le(c, r));
        QCOMPARE(scene()->actionStack()->size(), records + 1);
        QCOMPARE(inst("u1")->treeWidgetItem->iconKind(), CircuitTreeItem::Placed);
        drop({inst("u2")}, centre(le(c, r + 1)));
        QCOMPARE(inst("u2")->currentCell, le(c, r + 1));
        const Mapping placed = state();

        // A band from an empty cell across both.
        const QPoint from = centre(le(c + 1, r - 1 >= group->minRow ? r - 1 : r + 2));
        const QPoint to = centre(le(c, r + 1)) + QPoint(-2, -2);
        QTest::mousePress(view(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        QVERIFY(view()->leftBandActive());
        QTest::mouseRelease(view(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(scene()->selection.size(), 2);

        window->actions()->cut->trigger();
        QVERIFY(state().empty());

        // A click on an empty cell makes it the paste anchor.
        QSignalSpy clicks(view(), &GraphicView::cellClicked);
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, centre(le(c + 2, r + 3)));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(scene()->selection, QList<CellObject*>{le(c + 2, r + 3)});
        window->actions()->paste->trigger();
        // The cut anchor is u2's cell (the larger y): u2 lands on the anchor,
        // u1 one row below it.
        const Mapping pasted{{le(c + 2, r + 2)->data->name, "u1"}, {le(c + 2, r + 3)->data->name, "u2"}};
        QCOMPARE(state(), pasted);

        window->actions()->undo->trigger();
        QVERIFY(state().empty());
        window->actions()->undo->trigger();
        QCOMPARE(state(), placed);
        window->actions()->redo->trigger();
        QVERIFY(state().empty());
        window->actions()->redo->trigger();
        QCOMPARE(state(), pasted);
    }

    void refusedDrags()
    {
        const Mapping before = state();
        ScriptedDialogs dialogs;
        dialogs.answerAll("Can't move elements with different types.", 0); // OK
        dialogs.answerAll("The cell is not editable:", 0);                 // OK
        // Mixed types from the tree.
        selectRows({"u3", "pin"});
        window->slotStartTreeDrag();
        QCOMPARE(dialogs.texts(), QStringList{"Can't move elements with different types.<br>(IO, LE)"});
        // A LE instance over an IO cell: refused, nothing mapped.
        CellObject* io = window->chipModel()->group("IO")->cells.first();
        QVERIFY(!drop({inst("u3")}, centre(io)));
        QCOMPARE(state(), before);
        // An instance on a cell that is not editable.
        CellObject* cell = inst("u2")->currentCell;
        cell->setEditable(false);
        selectRows({"u2"});
        window->slotStartTreeDrag();
        QCOMPARE(dialogs.texts().last(), "The cell is not editable:<br>\n" + cell->data->displayText);
        cell->setEditable(true);
        QCOMPARE(state(), before);
    }

    void contextMenuAndKeys()
    {
        QVERIFY(!window->prepareContextMenu(window->circuitDock()->groupItems().first()));
        QVERIFY(window->prepareContextMenu(inst("u2")->treeWidgetItem));
        QVERIFY(window->actions()->contextUnmap->isEnabled());
        QVERIFY(!window->actions()->contextGroup->isVisible());
        QVERIFY(window->prepareContextMenu(inst("u3")->treeWidgetItem));
        QVERIFY(!window->actions()->contextUnmap->isEnabled());

        // Tree selection drives the scene; the status line counts rows.
        selectRows({"u1", "u3"});
        QCOMPARE(scene()->selection, QList<CellObject*>{inst("u1")->currentCell});
        QCOMPARE(window->statusBar()->currentMessage(), QString("Selected items: 2"));

        // Backspace by its X11 scan code unmaps the selection: one record.
        const int records = scene()->actionStack()->size();
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 22, 0, 0);
        QApplication::sendEvent(view(), &backspace);
        QVERIFY(!inst("u1")->currentCell);
        QCOMPARE(scene()->actionStack()->size(), records + 1);
        // With Control held the view ignores it.
        scene()->undo();
        scene()->setSelection({inst("u1")->currentCell}, false);
        QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier, 22, 0, 0);
        QApplication::sendEvent(view(), &ctrl);
        QVERIFY(inst("u1")->currentCell);

        // Typed in the filter line, the keys edit text and unmap nothing.
        QLineEdit* filter = window->circuitDock()->filterLine();
        filter->setFocus();
        QTest::keyClicks(filter, "uq");
        QTest::keyClick(filter, Qt::Key_Backspace);
        QCOMPARE(filter->text(), QString("u"));
        QVERIFY(inst("u1")->currentCell);
    }

    void keyTable()
    {
        struct Case {
            int key;
            quint32 scan;
            GraphicView::ViewKey want;
        };
        const QList<Case> cases = {
            {Qt::Key_Backspace, 0, GraphicView::KeyBackspace},
            {Qt::Key_Q, 0, GraphicView::KeyQ},
            {Qt::Key_A, 24, GraphicView::KeyQ},   // the physical key wins
            {Qt::Key_F, 41, GraphicView::KeyF},
            {Qt::Key_Up, 111, GraphicView::KeyUp},
            {Qt::Key_Left, 113, GraphicView::KeyLeft},
            {Qt::Key_Right, 114, GraphicView::KeyRight},
            {Qt::Key_Down, 116, GraphicView::KeyDown},
            {Qt::Key_Z, 52, GraphicView::NoViewKey},
        };
        for (const Case& c : cases) {
            QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.scan, 0, 0);
            QCOMPARE(GraphicView::viewKey(&e), c.want);
        }
    }

    void emptyGroundClearsWires()
    {
        ScriptedDialogs dialogs;
        QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(scene()->selection.isEmpty());
        // A right band released where it started does not zoom.
        const double zoom = view()->camera().zoom;
        QTest::mousePress(view(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseRelease(view(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(view()->camera().zoom, zoom);
        QVERIFY(dialogs.requests.isEmpty());
    }

    // A drag resting near the right edge keeps scrolling on each tick of
    // the replay timer (called here); the move itself does not scroll; away
    // from the edge, or after the drag left, nothing moves. A drag that
    // comes in across the edge scrolls there only once it has been further
    // in.
    void dragRestingAtTheEdgeScrolls()
    {
        view()->slotRestoreView();
        view()->slotZoomIn();
        view()->slotZoomIn();
        WidgetMimeData data;
        data.instances = {inst("u3")};
        const QPoint centre(view()->width() / 2, view()->height() / 2);
        const QPoint edge(view()->width() - 2, view()->height() / 2);
        QPoint pointer = edge;
        view()->setPointerSource([&] { return view()->mapToGlobal(pointer); });
        auto left = [&] { return view()->mapToScene(QPoint(0, 0)).x(); };
        const double unitsPerPixel = view()->mapToScene(QPoint(1, 0)).x() - left();

        // Entering at the edge: the ticks there do not scroll.
        QDragEnterEvent atEdge(edge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &atEdge);
        QDragMoveEvent stay(edge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &stay);
        const double entered = left();
        for (int tick = 1; tick <= 3; ++tick)
            view()->slotTimerUpdate();
        QCOMPARE(left(), entered);
        QDragLeaveEvent away;
        QApplication::sendEvent(view(), &away);

        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(edge, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        QVERIFY(view()->replayTimer()->isActive());
        QCOMPARE(view()->replayTimer()->interval(), 20);
        const double start = left();
        for (int tick = 1; tick <= 3; ++tick) {
            view()->slotTimerUpdate();
            QVERIFY2(qAbs(left() - (start + tick * 10 * unitsPerPixel)) < unitsPerPixel / 2,
                     qPrintable(QString::number(left() - start)));
        }
        QVERIFY(view()->replayTimer()->isActive());

        pointer = centre;
        QDragMoveEvent back(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &back);
        const double rested = left();
        view()->slotTimerUpdate();
        QCOMPARE(left(), rested);

        pointer = edge;
        QDragLeaveEvent leave;
        QApplication::sendEvent(view(), &leave);
        QVERIFY(!view()->replayTimer()->isActive());
        view()->slotTimerUpdate();
        QCOMPARE(left(), rested);
        view()->setPointerSource(nullptr);
    }
};

QTEST_MAIN(EditingTest)
#include "tst_editing.moc"
