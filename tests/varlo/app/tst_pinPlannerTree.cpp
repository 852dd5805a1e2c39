// The pin planner's circuit tree in the main window (offscreen): the ports
// of a Verilog top as editable rows; a cell chosen in a row moves the
// instance in the scene and in the information panel as one undo record;
// Group and Ungroup from the tree's context menu unite two input ports on
// one cell and part them, and undo walks back to where they were.
#include "app/Placement_GUI.h"
#include "app/VarloActions.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"
#include "varlopanels/CellComboBox.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/IOTreeWidgetItem.h"
#include "varlopanels/InfoWidget.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include "ComboBoxSupport.h"
#include "DialogTestSupport.h"
#include "TextFileSupport.h"

namespace {

// Single pads, and a pair of input pads two nets can share.
const char* pinLibrary = "set ZkPinInfo(IO) {IPAD:I OPAD:O I:I O:O IP:I IN:I}\n"
                         "set ZkPortInfo(IO) {IPAD:I OPAD:O IP:I IN:I}\n"
                         "zk_lib_cell PIN_IN IO {IPAD=IPAD O=O} {}\n"
                         "zk_lib_cell PIN_OUT IO {I=I OPAD=OPAD} {}\n"
                         "zk_lib_cell PIN_PAIR IO {IP=IP IN=IN O=O} {}\n";

} // namespace

class PinPlannerTreeTest : public QObject
{
    Q_OBJECT

    Placement_GUI* window = nullptr;
    QTemporaryDir dir;
    InstanceData* a = nullptr;
    InstanceData* b = nullptr;
    CellObject* x = nullptr;
    CellObject* y = nullptr;

    CircuitTree* tree() const { return window->circuitDock()->tree(); }
    IOTreeWidgetItem* row(InstanceData* instance) const
    {
        return qobject_cast<IOTreeWidgetItem*>(instance->treeWidgetItem);
    }
    int records() const { return window->scene()->actionStack()->size(); }
    void click(InstanceData* instance, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = tree()->visualRect(tree()->indexFromItem(instance->treeWidgetItem, 0));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // Right click on the row; the context menu's action is triggered as
    // the user picks it.
    void contextAction(InstanceData* instance, QAction* action)
    {
        const QRect rect = tree()->visualRect(tree()->indexFromItem(instance->treeWidgetItem, 0));
        emit tree()->customContextMenuRequested(rect.center());
        QMenu* menu = window->circuitDock()->contextMenu();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(action->isVisible() && action->isEnabled());
        menu->close();
        action->trigger();
    }

private slots:
    void initTestCase()
    {
        window = new Placement_GUI(nullptr);
        window->setExitHandler([](int) {});
        window->setWorkMode(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString top = dir.filePath("top.v");
        TextFileSupport::write(top, "module top(input a, input b, output q);\nendmodule\n");
        const QString pins = dir.filePath("pins.tcl");
        TextFileSupport::write(pins, pinLibrary);
        ScriptedDialogs dialogs;
        window->openFromCommandLine({top}, {}, "K1C100", pins, "top");
        a = window->circuitRegistry()->instanceByName("a");
        b = window->circuitRegistry()->instanceByName("b");
        QVERIFY(a && b);
        // The demo chip names its IO cells' package pins, which the rows offer.
        CellsGroup* io = window->chipModel()->group("IO");
        x = io->cells.at(0);
        y = io->cells.at(1);
        window->buildCircuitTree();
    }
    void cleanupTestCase() { delete window; }

    void portsAreEditableRows()
    {
        QStringList groups;
        for (QTreeWidgetItem* group : window->circuitDock()->groupItems())
            groups << group->text(0);
        QCOMPARE(groups, (QStringList{"Input (2)", "Output (1)"}));
        QVERIFY(row(a));
        // The cells that take an input: the demo core's input and
        // bidirectional buffers, loaded with the chip, then the user's; the
        // core's input buffer, first of the port's own direction, is taken.
        QCOMPARE(ComboBoxSupport::entries(row(a)->typeBox()), (QStringList{"IBUF", "IOBUF", "PIN_IN", "PIN_PAIR"}));
        QCOMPARE(row(a)->typeBox()->currentText(), QString("IBUF"));
        QCOMPARE(row(a)->portBox()->currentText(), QString("I"));
        QCOMPARE(row(a)->cellBox()->count(), 1 + window->chipModel()->group("IO")->cells.size());
        QCOMPARE(tree()->columnCount(), 5);
    }

    // The panel shows cell x; moving a from x to y in its row empties x
    // in the panel; undo puts a back on x in the scene, row and panel.
    void aRowMovesTheInstanceEverywhere()
    {
        ComboBoxSupport::type(row(a)->cellBox(), x->data->displayText);
        QCOMPARE(a->currentCell, x);
        window->slotCellDoubleClicked(x, QPoint(10, 10));
        InfoWidget* panel = window->infoPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->instanceBox()->currentText(), a->shownName);

        const int before = records();
        ComboBoxSupport::type(row(a)->cellBox(), y->data->displayText);
        QCOMPARE(a->currentCell, y);
        QCOMPARE(y->instance, a);
        QVERIFY(!x->instance);
        QCOMPARE(records(), before + 1);
        QCOMPARE(row(a)->iconKind(), CircuitTreeItem::Placed);
        QCOMPARE(panel->cell(), x);
        QCOMPARE(panel->instanceBox()->currentText(), QString());

        window->slotEdit_Undo();
        QCOMPARE(a->currentCell, x);
        QCOMPARE(row(a)->cellBox()->currentText(), x->data->displayText);
        window->slotEdit_Redo();
        QCOMPARE(row(a)->cellBox()->currentText(), y->data->displayText);
        window->slotEdit_Undo();
        QCOMPARE(a->currentCell, x);
        panel->close();
        QCOMPARE(a->currentCell, x);
    }

    // a on x, b on y, both on the pad pair, b's net on pad IN: Group
    // unites them on x; Ungroup parts them; undo steps back to both cells.
    void groupAndUngroupFromTheContextMenu()
    {
        QCOMPARE(a->currentCell, x);
        ComboBoxSupport::type(row(b)->cellBox(), y->data->displayText);
        for (InstanceData* unit : {a, b}) {
            ComboBoxSupport::choose(row(unit)->typeBox(), "PIN_PAIR");
            QVERIFY(!QTest::currentTestFailed());
        }
        QCOMPARE(ComboBoxSupport::entries(row(b)->portBox()), (QStringList{"IP", "IN"}));
        ComboBoxSupport::choose(row(b)->portBox(), "IN");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(a->currentCell, x);
        QCOMPARE(b->currentCell, y);
        QCOMPARE(a->currentCell, x);
        QCOMPARE(b->currentCell, y);
        const int before = records();

        click(a);
        click(b, Qt::ControlModifier);
        QCOMPARE(tree()->selectedItems().size(), 2);
        contextAction(a, window->actions()->contextGroup);
        QVERIFY(!QTest::currentTestFailed());
        InstanceData* united = x->instance;
        QVERIFY(united && united->instType == INSTANCE_UNITED);
        QCOMPARE(united->name, QString("a_b_unite"));
        QVERIFY(!y->instance);
        QVERIFY(!a->currentCell && !b->currentCell);
        for (InstanceData* unit : {a, b}) {
            QCOMPARE(row(unit)->currentInstance(), united);
            QCOMPARE(row(unit)->cellBox()->currentText(), x->data->displayText);
            QCOMPARE(row(unit)->iconKind(), CircuitTreeItem::Placed);
        }
        QCOMPARE(window->circuitRegistry()->instanceByName("a"), united);
        const int afterGroup = records();
        QVERIFY(afterGroup > before);

        click(a);
        contextAction(a, window->actions()->contextUngroup);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!x->instance);
        for (InstanceData* unit : {a, b}) {
            QCOMPARE(row(unit)->currentInstance(), unit);
            QCOMPARE(row(unit)->cellBox()->currentIndex(), 0);
            QCOMPARE(window->circuitRegistry()->instanceByName(unit->name), unit);
        }

        // Undo the parting: united on x again; then back to before Group.
        while (records() > afterGroup && window->scene()->actionStack()->position() > afterGroup)
            window->slotEdit_Undo();
        QCOMPARE(x->instance, united);
        QCOMPARE(row(b)->currentInstance(), united);
        while (window->scene()->actionStack()->position() > before)
            window->slotEdit_Undo();
        QCOMPARE(a->currentCell, x);
        QCOMPARE(b->currentCell, y);
        QCOMPARE(row(a)->currentInstance(), a);
        QCOMPARE(row(b)->cellBox()->currentText(), y->data->displayText);
        QCOMPARE(window->circuitRegistry()->instanceByName("b"), b);
        // Redo all: parted again, both rows on their own instances, no cell.
        while (window->scene()->actionStack()->position() < records())
            window->slotEdit_Redo();
        QVERIFY(!x->instance && !y->instance);
        QCOMPARE(row(a)->currentInstance(), a);
        QCOMPARE(row(b)->currentInstance(), b);
    }
};

QTEST_MAIN(PinPlannerTreeTest)
#include "tst_pinPlannerTree.moc"
