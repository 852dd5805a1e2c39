// The pin planner's editable tree rows driven with keys as a user would:
// choosing a cell (typed, through the completer, refused, emptied), a cell
// group, a library cell and a pad pin; each edit one undo record that undo
// and redo replay into the scene and back into the row's boxes. Uniting
// switches the rows to the united instance and back.
#include "../pinplanner/PlannerWorld.h"

#include "model/CellData.h"
#include "placement/UnitedInstanceData.h"
#include "varlopanels/CellComboBox.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/IOTreeWidgetItem.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QtTest>

#include "ComboBoxSupport.h"

using namespace ComboBoxSupport;

namespace {

// Redirects the rows as the window does.
class RowHost : public RecordingPlannerHost
{
public:
    // The call is recorded first and then carried out: the row starts to show the given instance,
    // which is how two rows can come to share a united one.
    void showOnTreeItem(CircuitTreeItem* item, InstanceData* instance) override
    {
        RecordingPlannerHost::showOnTreeItem(item, instance);
        item->showInstance(instance);
    }
};

} // namespace

// Edits the boxes of real tree rows with keys and checks the instance, the cell and the number of
// undo records after each step. An edit leaves the row as a signal of the dock, which init()
// connects to the scene or the planner. The change then returns from there into the row's boxes,
// and undo and redo take the same way back. init() makes a new World for each test, so the record
// count starts at zero.
class IoRowsTest : public QObject
{
    Q_OBJECT

    struct World : PlannerWorld {
        // planner2 reports to rows, which is declared ahead of it and so already exists when its
        // address is taken.
        World() : planner2(&registry, &scene, &rows), dock(nullptr, nullptr)
        {
            // Two cell types count as IO here, so a row has more than one cell group to choose
            // from.
            config.chip_io_types = QStringList{"IO", "IOB"};
            planner2.setChip(&config);
            dock.setScene(&scene, &sceneHost);
            dock.retranslate(&sceneHost.english, true);
            dock.resize(900, 400);
        }
        RowHost rows;
        PinPlanner planner2;
        CircuitTreeDock dock;
        // While true, the mapping handler set up in init() drops requests, as a window that
        // declines them would.
        bool refuse = false;

        // Collects the cell groups and libraries that the rows choose from, and also passes the
        // occupied cells so that rows of placed instances start on their cell. May be called again
        // with other records.
        void build(const QList<PinPlanner::TreeRecord>& records)
        {
            IOTreeWidgetItem::Tables tables;
            for (CellsGroup* group : chip.groups())
                tables.cellGroups.insert(group->type, group);
            tables.libraries = {registry.libraryNamesByCellType(), registry.librariesByName()};
            dock.buildPinPlanner(records, {config.chip_io_types, {}, {}}, tables, scene.occupiedCells);
        }
        // Gives null if the instance has no row or the row isn't an editable one.
        IOTreeWidgetItem* row(InstanceData* instance)
        {
            return qobject_cast<IOTreeWidgetItem*>(instance->treeWidgetItem);
        }
    };
    // Owns everything the pointers below refer to. init() sets most of them anew with each World,
    // so they must not be used after cleanup().
    std::unique_ptr<World> w;
    InstanceData* a = nullptr;
    InstanceData* y = nullptr;
    CellObject* p1 = nullptr;
    CellObject* p2 = nullptr;
    CellObject* q1 = nullptr;
    InstanceLibData* ibufb = nullptr;

    // Counts the records on the undo stack. A single edit must raise it by one, however many
    // things it changes.
    int records() const { return w->scene.actionStack()->size(); }

private slots:
    // Runs before each test. Libraries, cells and ports must be in place before the ports are
    // bound and the rows built, and the dock is connected before any edit can be made.
    void init()
    {
        w = std::make_unique<World>();
        w->ioLibraries();
        // This is the only library in group IOB and it is an input, so the output y must not be
        // offered that group.
        ibufb = w->library("IBUFB", "IOB", INPUT_PORT, {{"IP", PIN_EXTERNAL, INPUT_PORT}});
        // Two external pins, so the port box has a real choice to offer.
        w->library("DIFF", "IO", INOUT_PORT, {{"A", PIN_EXTERNAL, INOUT_PORT}, {"B", PIN_EXTERNAL, INOUT_PORT}});
        p1 = w->cell("c0", "IO", 0, 0, {"P1"});
        p2 = w->cell("c1", "IO", 1, 0, {"P2"});
        // c2 has no external name and the next cell, c3, isn't editable. Plain rows leave both
        // out, while united rows offer them as "c2" and "[P4]".
        w->cell("c2", "IO", 2, 0);
        w->cell("c3", "IO", 3, 0, {"P4"})->setEditable(false);
        q1 = w->cell("b0", "IOB", 0, 1, {"Q1"});
        a = w->port("a", INPUT_PORT);
        y = w->port("y", OUTPUT_PORT);
        w->bindPorts();
        World* world = w.get();
        // Goes through a lambda so that the refuse flag is read at each request; the other signals
        // are connected directly.
        connect(&w->dock, &CircuitTreeDock::mapInstToCell, [world](InstanceData* i, CellObject* c) {
            if (!world->refuse)
                world->planner2.mapInstToCell(i, c);
        });
        connect(&w->dock, &CircuitTreeDock::removeInstFromCell, &w->scene, &GraphicScene::unmapCell);
        connect(&w->dock, &CircuitTreeDock::libraryChosen, &w->planner2, &PinPlanner::setLibrary);
        connect(&w->dock, &CircuitTreeDock::portChosen, &w->planner2, &PinPlanner::choosePort);
        w->build({{"a", CELL_IO, INPUT_PORT, a}, {"y", CELL_IO, OUTPUT_PORT, y}});
        w->dock.show();
        // Typing needs a window that is really on screen, so the tests start only when it has been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&w->dock));
    }
    void cleanup() { w.reset(); }

    void rowsOfferWhatFitsTheirPort()
    {
        QStringList groups;
        for (QTreeWidgetItem* group : w->dock.groupItems())
            groups << group->text(0);
        QCOMPARE(groups, (QStringList{"Input (1)", "Output (1)"}));
        IOTreeWidgetItem* row = w->row(a);
        QVERIFY(row);
        QCOMPARE(row->text(0), QString("a"));
        QCOMPARE(entries(row->libTypeBox()), (QStringList{"IO", "IOB"}));
        // a is an input: IBUF fits, and so do IOBUF and DIFF, which work both ways. OBUF is left
        // out.
        QCOMPARE(entries(row->typeBox()), (QStringList{"IBUF", "IOBUF", "DIFF"}));
        QCOMPARE(row->typeBox()->currentText(), QString("IBUF"));
        QCOMPARE(entries(row->portBox()), QStringList{"I"});
        // A plain instance: editable cells with external names only.
        QCOMPARE(entries(row->cellBox()), (QStringList{"", "[P1]", "[P2]"}));
        QCOMPARE(entries(w->row(y)->libTypeBox()), QStringList{"IO"});
        QCOMPARE(row->iconKind(), CircuitTreeItem::NotPlaced);
    }

    // Typed, through the completer, unknown, refused and emptied.
    void choosingACell()
    {
        IOTreeWidgetItem* row = w->row(a);
        CellComboBox* box = row->cellBox();
        type(box, "[P2]");
        QCOMPARE(a->currentCell, p2);
        QCOMPARE(records(), 1);
        QCOMPARE(row->iconKind(), CircuitTreeItem::Placed);
        QCOMPARE(row->cell, p2);

        // No cell has this name. The box returns to the text it had, and no record is made.
        type(box, "[ZZ]");
        QCOMPARE(box->currentText(), QString("[P2]"));
        QCOMPARE(a->currentCell, p2);
        QCOMPARE(records(), 1);

        // The completer finds "[P1]" by any part, in any case.
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(box->lineEdit(), "p1");
        QCompleter* completer = box->completer();
        QCOMPARE(completer->completionCount(), 1);
        QCOMPARE(completer->currentCompletion(), QString("[P1]"));
        // The popup may open a little after the last key, so the check is repeated until it shows.
        QTRY_VERIFY(completer->popup()->isVisible());
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(a->currentCell, p1);
        QVERIFY(!completer->popup()->isVisible());
        // Moving from P2 to P1 is one record, although one cell is emptied and another filled.
        QCOMPARE(records(), 2);

        w->scene.undo();
        QCOMPARE(a->currentCell, p2);
        QCOMPARE(box->currentText(), QString("[P2]"));
        w->scene.redo();
        QCOMPARE(box->currentText(), QString("[P1]"));

        // The empty entry unmaps.
        type(box, "");
        QVERIFY(!a->currentCell);
        // The undo and redo above left two records, and unmapping adds the third.
        QCOMPARE(records(), 3);
        QCOMPARE(row->iconKind(), CircuitTreeItem::NotPlaced);
        w->scene.undo();
        QCOMPARE(a->currentCell, p1);
        QCOMPARE(box->currentIndex(), box->findText("[P1]"));
        QCOMPARE(row->iconKind(), CircuitTreeItem::Placed);

        // A mapping the window refuses leaves the row on no cell.
        w->refuse = true;
        // P2 is free at this point, so only the flag stands in the way. The box goes back to index
        // 0, the empty entry.
        type(w->row(y)->cellBox(), "[P2]");
        QVERIFY(!y->currentCell);
        QCOMPARE(w->row(y)->cellBox()->currentIndex(), 0);
    }

    // Another cell group unplaces the instance: one record, which undo
    // replays back onto the cell with every box as it was.
    void choosingACellGroup()
    {
        IOTreeWidgetItem* row = w->row(a);
        type(row->cellBox(), "[P2]");
        QCOMPARE(records(), 1);
        // One choice changes the library entry, takes the instance off its cell and refills the
        // other boxes, yet the count only goes from 1 to 2.
        choose(row->libTypeBox(), "IOB");
        QCOMPARE(a->libData, ibufb);
        QVERIFY(!a->currentCell);
        QVERIFY(!p2->instance);
        QCOMPARE(records(), 2);
        QCOMPARE(row->cellGroup(), w->chip.group("IOB"));
        QCOMPARE(entries(row->cellBox()), (QStringList{"", "[Q1]"}));
        QCOMPARE(entries(row->typeBox()), QStringList{"IBUFB"});
        QCOMPARE(entries(row->portBox()), QStringList{"IP"});
        QCOMPARE(row->iconKind(), CircuitTreeItem::NotPlaced);
        type(row->cellBox(), "[Q1]");
        QCOMPARE(a->currentCell, q1);

        // The first undo takes back the mapping to Q1, the second the change of group together
        // with the loss of P2.
        w->scene.undo();
        w->scene.undo();
        QCOMPARE(a->libData, w->ibuf);
        QCOMPARE(a->currentCell, p2);
        QCOMPARE(row->libTypeBox()->currentText(), QString("IO"));
        QCOMPARE(row->typeBox()->currentText(), QString("IBUF"));
        QCOMPARE(entries(row->cellBox()), (QStringList{"", "[P1]", "[P2]"}));
        QCOMPARE(row->cellBox()->currentText(), QString("[P2]"));
        QCOMPARE(row->iconKind(), CircuitTreeItem::Placed);
        // One redo repeats the change of group but not the later mapping to Q1, so the cell box
        // ends on its empty entry.
        w->scene.redo();
        QCOMPARE(a->libData, ibufb);
        QVERIFY(!a->currentCell);
        QCOMPARE(row->cellBox()->currentIndex(), 0);
    }

    // A library cell of the same group keeps the cell; a pad pin moves the
    // net; each one record.
    void choosingALibraryCellAndAPin()
    {
        IOTreeWidgetItem* row = w->row(a);
        type(row->cellBox(), "[P1]");
        // DIFF belongs to the same group as IBUF, so the instance can stay on P1. Its net goes to
        // the first pad, A.
        choose(row->typeBox(), "DIFF");
        QCOMPARE(a->type, QString("DIFF"));
        QCOMPARE(a->currentCell, p1);
        QCOMPARE(records(), 2);
        QCOMPARE(entries(row->portBox()), (QStringList{"A", "B"}));
        QCOMPARE(row->portBox()->currentText(), QString("A"));
        choose(row->portBox(), "B");
        QCOMPARE(records(), 3);
        // The net has moved from the first pin to the second: A is left without a wire and B
        // carries "a".
        QCOMPARE(a->inouts.at(0)->wire, QString());
        QCOMPARE(a->inouts.at(1)->wire, QString("a"));
        QCOMPARE(a->currentCell, p1);

        w->scene.undo();
        QCOMPARE(a->inouts.at(0)->wire, QString("a"));
        w->scene.undo();
        QCOMPARE(a->type, QString("IBUF"));
        QCOMPARE(row->typeBox()->currentText(), QString("IBUF"));
        QCOMPARE(entries(row->portBox()), QStringList{"I"});
        QCOMPARE(a->currentCell, p1);
        // Repeats only the change of library, so the net is on A again and not on B.
        w->scene.redo();
        QCOMPARE(row->typeBox()->currentText(), QString("DIFF"));
        QCOMPARE(row->portBox()->currentText(), QString("A"));
    }

    // Both rows show the united instance, which is offered every cell of
    // the group; parting them gives each row its own instance back.
    void unitedRows()
    {
        // b doesn't exist when init() binds the ports and builds the rows, so both steps are
        // repeated here.
        InstanceData* b = w->port("b", INPUT_PORT);
        w->bindPorts();
        w->build({{"a", CELL_IO, INPUT_PORT, a}, {"b", CELL_IO, INPUT_PORT, b}});
        w->planner2.uniteInstances(a, b, p1);
        auto* united = static_cast<UnitedInstanceData*>(p1->instance);
        QVERIFY(united && united->instType == INSTANCE_UNITED);
        for (InstanceData* unit : {a, b}) {
            IOTreeWidgetItem* row = w->row(unit);
            QCOMPARE(row->currentInstance(), united);
            QCOMPARE(row->cellBox()->currentText(), QString("[P1]"));
            // A united instance may go on any cell of the group, including c2, which is listed by
            // its own name, and the locked P4. A plain row offers only P1 and P2.
            QCOMPARE(entries(row->cellBox()), (QStringList{"", "[P1]", "[P2]", "c2", "[P4]"}));
            QCOMPARE(row->iconKind(), CircuitTreeItem::Placed);
        }
        // Moving the united instance from one row updates the other.
        type(w->row(b)->cellBox(), "[P2]");
        QCOMPARE(united->currentCell, p2);
        QCOMPARE(w->row(a)->cellBox()->currentText(), QString("[P2]"));

        // Parting leaves the cell empty and places neither unit on it. Each row returns to its own
        // instance and to the shorter list of cells.
        w->planner2.disunite(united);
        for (InstanceData* unit : {a, b}) {
            QCOMPARE(w->row(unit)->currentInstance(), unit);
            QCOMPARE(entries(w->row(unit)->cellBox()), (QStringList{"", "[P1]", "[P2]"}));
        }
        QVERIFY(!p2->instance);
        QCOMPARE(w->row(a)->iconKind(), CircuitTreeItem::NotPlaced);
    }
};

// The rows need a QApplication for their boxes and key events, which the generated main() sets up.
QTEST_MAIN(IoRowsTest)
#include "tst_ioRows.moc"
