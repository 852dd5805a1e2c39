// The circuit tree and wires docks over a scene without a view: grouping and
// counts, placed marks following the mapping, selection both ways,
// filtering, drag refusals, the wires list's filter and check states.
#include "../scene/SceneFixture.h"

#include "model/IpInstanceData.h"
#include "scene/WireSystem.h"
#include "varlopanels/CircuitTree.h"
#include "varlopanels/CircuitTreeDock.h"
#include "varlopanels/CircuitTreeItem.h"
#include "varlopanels/WiresDock.h"

#include <algorithm>

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Passes the scene's tree requests to the dock.
class DockHost : public RecordingHost
{
public:
    // The base class records the request before the dock acts on it, so a test can check both the
    // recorded call and its effect on the rows. Requests that come while the dock pointer is null
    // are only recorded.
    void selectTreeItems(const QList<InstanceData*>& items) override
    {
        RecordingHost::selectTreeItems(items);
        if (dock)
            dock->selectInstances(items);
    }
    // Not owned. It stays null while the scene is being constructed and is set in the Fixture
    // constructor's body, when the dock exists.
    CircuitTreeDock* dock = nullptr;
};

// Owns the instances and library entries and ties a scene to a dock through the host. The order of
// the members matters: the host and chip must exist before the scene that takes their addresses,
// and destruction runs backwards, so the dock and scene go while the instances they point at are
// still alive.
class Fixture
{
public:
    // The dock gets the scene and its texts here, but no rows: a test creates its instances first
    // and then calls build(). The false asks for the plain tree; the pin planner test calls
    // retranslate() again with true.
    Fixture() : scene(&chip, &host), dock(nullptr, nullptr)
    {
        host.dock = &dock;
        dock.setScene(&scene, &host);
        dock.retranslate(&host.english, false);
    }

    // Adds a square cell two units wide, centred on (x, y). Cells at x = 0 and x = 4 cover -1 to 1
    // and 3 to 5, so the spacing of 4 used by the tests keeps them apart.
    CellObject* cell(const QString& name, double x, double y, const QString& type = "LE")
    {
        auto* data = new CellData();
        data->name = data->displayText = name;
        data->type = type;
        auto* c = new CellObject(new Rect(Point2D(x - 1, y - 1), Point2D(x + 1, y + 1), 0), 1, data);
        chip.addCell(c);
        return c;
    }

    // Creates an instance that the fixture owns, in the class the caller names. Each pin is
    // written as "pin=wire", so "x=CLK" becomes pin x on wire CLK; without "=" the wire is empty.
    // An empty cellType creates no library entry, which is how a test gets a row for the group
    // without library data.
    template <class T = InstanceData>
    T* instance(const QString& name, const QString& cellType, const QStringList& pins = {})
    {
        auto* inst = new T();
        inst->name = inst->shownName = name;
        // The type differs from the name so that a row text such as "a(t_a)" shows which part came
        // from which field.
        inst->type = "t_" + name;
        for (const QString& p : pins)
            inst->inouts.append(new InoutData(p.section('=', 0, 0), p.section('=', 1)));
        if (!cellType.isEmpty()) {
            // Each instance gets an entry of its own. The vector holds pointers, so the address
            // stored in libData stays valid when the vector grows.
            libs.emplace_back(new InstanceLibData());
            libs.back()->name = "lib_" + name;
            libs.back()->destCellType = cellType;
            inst->libData = libs.back().get();
        }
        instances.emplace_back(inst);
        return inst;
    }

    // A soft IP block "ip" on LE cells with its components p0 and p1.
    IpInstanceData* softIp(QList<IpComponentInstanceData*>* parts)
    {
        auto* block = instance<IpInstanceData>("ip", "LE");
        block->instType = INSTANCE_IP;
        for (const char* name : {"p0", "p1"}) {
            auto* part = instance<IpComponentInstanceData>(name, "LE");
            // The link is made in both directions: the part names its block and the block lists
            // its parts. The parts are also in the instances vector, so all() passes them to
            // build() next to their block.
            part->parent = block;
            block->components << part;
            parts->append(part);
        }
        return block;
    }

    // Keeps the order of creation, so instances[2] in a test is the third instance it made.
    QList<InstanceData*> all() const
    {
        QList<InstanceData*> out;
        for (const auto& i : instances)
            out << i.get();
        return out;
    }

    // The pointer is set when the dock builds its rows and is null again after clear(), so call
    // this only between the two.
    CircuitTreeItem* row(InstanceData* i) { return i->treeWidgetItem; }

    // Gives the texts in the dock's own order, so a comparison checks the order of the groups as
    // well as their counts.
    QStringList groupTexts() const
    {
        QStringList out;
        for (QTreeWidgetItem* g : dock.groupItems())
            out << g->text(0);
        return out;
    }

    std::vector<std::unique_ptr<InstanceLibData>> libs;
    std::vector<std::unique_ptr<InstanceData>> instances;
    DockHost host;
    ChipModel chip;
    GraphicScene scene;
    CircuitTreeDock dock;
};

} // namespace

// Each test makes its own Fixture, so no rows, cells or undo records carry over to the next. The
// usual path is to create instances and cells, build the dock, change one side and read the other:
// placing in the scene has to show in the row marks, selecting rows has to select cells, and a
// scene selection comes back to the rows through DockHost. Rows exist only after a build, so that
// call must come before the use of row().
class CircuitTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void groupsCountsAndMarks()
    {
        Fixture f;
        InstanceData* a = f.instance("a", "LE");
        InstanceData* io = f.instance("pad", "IO");
        InstanceData* b = f.instance("b", "LE");
        InstanceData* bare = f.instance("bare", "");
        CellObject* c = f.cell("C1", 0, 0);
        // b is placed before the build and a only later, so the test covers both a mark set while
        // the row is made and one changed on a live row.
        f.scene.placeInstance(c, b, true);
        f.dock.build(f.all(), f.scene.occupiedCells);

        // a and b make up LE, pad is alone in IO, and bare, which has no library entry, falls into
        // the group at the end.
        QCOMPARE(f.groupTexts(), (QStringList{"LE (2)", "IO (1)", "Without library data (1)"}));
        for (QTreeWidgetItem* g : f.dock.groupItems()) {
            QVERIFY(!g->isExpanded());
            // The flags are compared as a whole: a group row is enabled but can be neither
            // selected nor dragged.
            QCOMPARE(g->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        }
        QCOMPARE(f.row(a)->text(0), QString("a(t_a)"));
        QCOMPARE(f.row(a)->iconKind(), CircuitTreeItem::NotPlaced);
        QCOMPARE(f.row(io)->iconKind(), CircuitTreeItem::NotPlaced);
        QCOMPARE(f.row(b)->iconKind(), CircuitTreeItem::Placed);
        QCOMPARE(f.row(bare)->iconKind(), CircuitTreeItem::Warning);

        // The marks follow the mapping and its undo.
        CellObject* d = f.cell("C2", 4, 0);
        // Nothing is rebuilt between the mapping, the undo and the checks, so the existing row
        // itself has to change its mark.
        f.scene.mapInstancesToCells({a}, {d}, false);
        QCOMPARE(f.row(a)->iconKind(), CircuitTreeItem::Placed);
        f.scene.undo();
        QCOMPARE(f.row(a)->iconKind(), CircuitTreeItem::NotPlaced);

        // A rebuild drops the rows; an instance the build skips points at none.
        f.dock.clear();
        // The rows are deleted by now, so a pointer left in an instance would dangle. Both a
        // grouped instance and the one without library data are checked.
        QVERIFY(!a->treeWidgetItem && !bare->treeWidgetItem);
    }

    // The filter looks for the text anywhere in the name and ignores case. With "ab", LE keeps
    // xab, yAB and abc and loses zz, giving 3; IO keeps cab and loses q, giving 1. The counts in
    // the group texts are those of the matching rows.
    void filterCountsPerGroup()
    {
        Fixture f;
        for (const char* name : {"xab", "yAB", "zz", "abc"})
            f.instance(name, "LE");
        f.instance("cab", "IO");
        f.instance("q", "IO");
        f.dock.build(f.all(), {});
        f.dock.filterLine()->setText("ab");
        f.dock.filter("ab");
        QCOMPARE(f.groupTexts(), (QStringList{"LE (3)", "IO (1)"}));
        // Index 2 is zz, which has no "ab"; index 1 is yAB, which matches only because case is
        // ignored.
        QVERIFY(f.row(f.instances[2].get())->isHidden());
        QVERIFY(!f.row(f.instances[1].get())->isHidden());
        f.dock.filter("");
        QCOMPARE(f.groupTexts(), (QStringList{"LE (4)", "IO (2)"}));
        QVERIFY(!f.row(f.instances[2].get())->isHidden());
    }

    void softIpRows()
    {
        Fixture f;
        QList<IpComponentInstanceData*> parts;
        IpInstanceData* block = f.softIp(&parts);
        f.dock.build(f.all(), {});
        // Components only under their block.
        QCOMPARE(f.groupTexts(), (QStringList{"LE (1)"}));
        // The brackets hold the library entry's name for a block, where a plain instance's row has
        // its type.
        QCOMPARE(f.row(block)->text(0), QString("ip(lib_ip)"));
        QCOMPARE(f.row(block)->childCount(), 2);
        QVERIFY(f.row(block)->isExpanded());

        CellObject* c0 = f.cell("C0", 0, 0);
        CellObject* c1 = f.cell("C1", 4, 0);
        f.scene.placeInstance(c0, parts[0], true);
        // The block's mark turns to placed when its last component is placed and back when its
        // last one is removed. Through the steps below, 0, 1, 2, 1 and 0 placed components give
        // not placed, not placed, placed, placed and not placed, so with one component the mark
        // depends on where it came from.
        QCOMPARE(f.row(block)->iconKind(), CircuitTreeItem::NotPlaced);
        f.scene.placeInstance(c1, parts[1], true);
        QCOMPARE(f.row(block)->iconKind(), CircuitTreeItem::Placed);
        f.scene.removeInstance(c0, true);
        QCOMPARE(f.row(block)->iconKind(), CircuitTreeItem::Placed);
        f.scene.removeInstance(c1, true);
        QCOMPARE(f.row(block)->iconKind(), CircuitTreeItem::NotPlaced);

        // Dragging both components drags their block once.
        f.row(parts[0])->setSelected(true);
        f.row(parts[1])->setSelected(true);
        // The empty list names no cell types, and the request still goes through. Each selected
        // component is replaced by its block, and the block is listed once although two rows lead
        // to it.
        const CircuitTreeDock::DragRequest request = f.dock.dragRequest({}, &f.host.english);
        QVERIFY(request.error.isEmpty());
        QCOMPARE(request.instances, QList<InstanceData*>{block});
    }

    // In the pin planner's rows a soft IP's components stand under their
    // block: a component selected in the scene selects the block's row.
    void pinPlannerSelectsTheBlockOfAComponent()
    {
        Fixture f;
        // Replaces the false given in the Fixture constructor, and comes before the rows are
        // built.
        f.dock.retranslate(&f.host.english, true);
        QList<IpComponentInstanceData*> parts;
        IpInstanceData* block = f.softIp(&parts);
        InstanceData* other = f.instance("other", "LE");
        // Only the block and the other instance get a record. The rows of p0 and p1 have to come
        // from the block's own component list.
        PinPlanner::TreeRecord blockRecord;
        blockRecord.name = "ip";
        blockRecord.cellType = CELL_IP;
        blockRecord.instance = block;
        PinPlanner::TreeRecord otherRecord;
        otherRecord.name = "other";
        otherRecord.cellType = CELL_MACRO;
        otherRecord.instance = other;
        f.dock.buildPinPlanner({blockRecord, otherRecord}, {}, {}, {});
        QCOMPARE(static_cast<QTreeWidgetItem*>(f.row(parts[0]))->parent(), static_cast<QTreeWidgetItem*>(f.row(block)));

        f.dock.selectInstances({parts[1]});
        QCOMPARE(f.dock.tree()->selectedItems(), QList<QTreeWidgetItem*>{f.row(block)});
        // Three instances give two rows, because p0 and p1 both lead to the block.
        f.dock.selectInstances({parts[0], parts[1], other});
        QCOMPARE(f.dock.tree()->selectedItems().size(), 2);
        QVERIFY(f.row(block)->isSelected() && f.row(other)->isSelected());
        QVERIFY(!f.row(parts[0])->isSelected() && !f.row(parts[1])->isSelected());
    }

    void selectionBothWays()
    {
        Fixture f;
        InstanceData* a = f.instance("a", "LE");
        InstanceData* b = f.instance("b", "LE");
        InstanceData* loose = f.instance("loose", "LE");
        CellObject* ca = f.cell("CA", 0, 0);
        CellObject* cb = f.cell("CB", 4, 0);
        f.scene.placeInstance(ca, a, true);
        f.scene.placeInstance(cb, b, true);
        f.dock.build(f.all(), f.scene.occupiedCells);
        QSignalSpy status(&f.dock, &CircuitTreeDock::statusMessage);

        // Tree to scene.
        f.dock.slotItemPressed();
        f.row(a)->setSelected(true);
        f.row(b)->setSelected(true);
        QCOMPARE(f.scene.selection.size(), 2);
        QVERIFY(ca->selected && cb->selected);
        QCOMPARE(status.last().at(0).toString(), QString("Selected items: 2"));

        // Unplaced rows select nothing in the scene but are counted.
        f.dock.tree()->clearSelection();
        // loose has no cell, so the scene's selection becomes empty while the status message still
        // counts the row.
        f.row(loose)->setSelected(true);
        QVERIFY(f.scene.selection.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QString("Selected items: 1"));

        // Scene to tree, not mirrored back.
        const int messages = status.size();
        f.scene.setSelection({cb}, false);
        QVERIFY(!f.host.treeDrivesSelection);
        QCOMPARE(f.dock.tree()->selectedItems(), QList<QTreeWidgetItem*>{f.row(b)});
        QCOMPARE(f.scene.selection, QList<CellObject*>{cb});
        QCOMPARE(status.size(), messages);
    }

    void dragRefusals()
    {
        Fixture f;
        InstanceData* fixed = f.instance("fixed", "IO");
        InstanceData* fixed2 = f.instance("fixed2", "IO");
        CellObject* pad = f.cell("PAD1", 0, 0, "IO");
        CellObject* pad2 = f.cell("PAD2", 4, 0, "IO");
        // PAD2 loses its display text but keeps its name, so the refusal has to fall back on the
        // name to list it.
        pad2->data->displayText.clear();
        f.scene.placeInstance(pad, fixed, true);
        f.scene.placeInstance(pad2, fixed2, true);
        // The cells are locked after the instances are put on them, so the refusal concerns
        // instances that already sit on a fixed cell.
        pad->setEditable(false);
        pad2->setEditable(false);
        InstanceData* a = f.instance("a", "A");
        InstanceData* b = f.instance("b", "B");
        f.dock.build(f.all(), f.scene.occupiedCells);

        f.row(fixed)->setSelected(true);
        f.row(fixed2)->setSelected(true);
        CircuitTreeDock::DragRequest r = f.dock.dragRequest({}, &f.host.english);
        // The message names every locked cell, one to a line, and the request carries no instances
        // at all.
        QCOMPARE(r.error, QString("The cell is not editable:<br>\nPAD1\nPAD2"));
        QVERIFY(r.instances.isEmpty());

        f.dock.tree()->clearSelection();
        f.row(a)->setSelected(true);
        f.row(b)->setSelected(true);
        // The list holds the cell types that accept the drop. {"A"} covers a but not b, so the
        // whole drag is refused and both types are named; {"A", "B"} covers both and lets the two
        // instances through.
        r = f.dock.dragRequest({"A"}, &f.host.english);
        QCOMPARE(r.error, QString("Can't move elements with different types.<br>(A, B)"));
        r = f.dock.dragRequest({"A", "B"}, &f.host.english);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.instances.size(), 2);
    }

    void moveWithoutLeftButtonStopsEarly()
    {
        Fixture f;
        f.instance("a", "LE");
        f.dock.build(f.all(), {});
        // Groups start collapsed, and a row inside a collapsed group has no visible rectangle to
        // press on.
        f.dock.groupItems().first()->setExpanded(true);
        f.dock.resize(300, 300);
        f.dock.show();
        CircuitTree* tree = f.dock.tree();
        QSignalSpy moves(tree, &CircuitTree::moveHandled);
        QSignalSpy drags(tree, &CircuitTree::dragRequested);
        // The event carries no pressed button, so the tree must leave its handler before it
        // reports a handled move.
        QMouseEvent hover(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &hover);
        QCOMPARE(moves.size(), 0);
        // A press on the row and a move past the drag distance asks for a drag.
        const QPoint at = tree->visualItemRect(f.row(f.instances[0].get())).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The left button is given as held, and 40 pixels is well beyond Qt's default drag
        // distance of 10.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(40, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QCOMPARE(drags.size(), 1);
        // Releases the button so that the tree isn't left in the middle of a press.
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    void wiresSortedAsTheTextComparesThem()
    {
        // The rows' order is the locale-aware text order the tree sorts by.
        const QStringList names{"n10", "N2", "n_1", "n1", "bus[10]", "bus[9]", "Bus[9]", "\u0444\u0430\u0437\u0430",
                                "\u00e9t\u00e9", "ete", "z", "a.b", "a b", "_x", "9", "10"};
        // No scene is set: building and sorting the list works without one.
        WiresDock wires(nullptr, nullptr);
        wires.build(names);
        QStringList expected = names;
        // The expected order is computed and not written out, because localeAwareCompare() depends
        // on the platform and its locale.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        auto shownOrder = [&] {
            QStringList out;
            for (int i = 0; i < wires.topItem()->childCount(); ++i)
                out << wires.topItem()->child(i)->text(0);
            return out;
        };
        QCOMPARE(shownOrder(), expected);
        wires.tree()->sortByColumn(0, Qt::DescendingOrder);
        // Names added to the list should compare as different, since tied rows have no defined
        // mirror order.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(shownOrder(), expected);
    }

    void wiresFilterAndChecks()
    {
        Fixture f;
        // Wires of two cells each, so the scene knows them.
        const QStringList names{"CLK", "sys_clk", "clk_div", "data0"};
        double x = 0;
        for (const QString& n : names) {
            // Each wire runs from pin x of an "s" cell to pin a of the "d" cell four units from
            // it. CLK joins sCLK and dCLK at x = 0, and the next wire stands at x = 4.
            f.scene.placeInstance(f.cell("s" + n, x, 0), f.instance("s" + n, "LE", {"x=" + n}), true);
            f.scene.placeInstance(f.cell("d" + n, x, 4), f.instance("d" + n, "LE", {"a=" + n}), true);
            x += 4;
        }
        WiresDock wires(nullptr, nullptr);
        wires.setScene(&f.scene);
        wires.retranslate(&f.host.english);
        wires.build(names);
        QTreeWidgetItem* top = wires.topItem();
        QCOMPARE(top->text(0), QString("Wires list(4)"));
        QCOMPARE(top->childCount(), 4);
        // Searches by text at each call and gives null for an unknown name. The cast makes both
        // returns one type, which the deduced return type of the lambda needs.
        auto rowOf = [&](const QString& n) {
            for (int i = 0; i < top->childCount(); ++i)
                if (top->child(i)->text(0) == n)
                    return top->child(i);
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        // Reads the scene's flag, not the row's check mark, as the two can differ. The name must
        // be a wire of the scene, because the result is used without a null check.
        auto shown = [&](const QString& n) { return f.scene.wireSystem()->wireByName(n)->shown; };

        // CLK, sys_clk and clk_div contain the text when case is ignored, which gives 3; data0 is
        // hidden.
        wires.slotFilterWires("clk");
        QCOMPARE(top->text(0), QString("Wires list(3)"));
        QVERIFY(rowOf("data0")->isHidden() && !rowOf("CLK")->isHidden());

        // The top item under a filter: visible rows follow, every wire hides.
        top->setCheckState(0, Qt::Unchecked);
        QCOMPARE(rowOf("CLK")->checkState(0), Qt::Unchecked);
        QCOMPARE(rowOf("data0")->checkState(0), Qt::Checked);
        QVERIFY(!shown("data0") && !shown("CLK"));

        // One row checked under an unchecked top: top checks, others stay.
        rowOf("sys_clk")->setCheckState(0, Qt::Checked);
        QCOMPARE(top->checkState(0), Qt::Checked);
        QVERIFY(shown("sys_clk") && !shown("CLK"));
        QCOMPARE(rowOf("clk_div")->checkState(0), Qt::Unchecked);

        // The last checked rows unchecked: top unchecks (never partial).
        rowOf("sys_clk")->setCheckState(0, Qt::Unchecked);
        // data0 is filtered out but has kept its check mark, so one checked row remains and the
        // top item stays checked. Once that is unchecked too, none is left and the top follows.
        QCOMPARE(top->checkState(0), Qt::Checked);
        rowOf("data0")->setCheckState(0, Qt::Unchecked);
        QCOMPARE(top->checkState(0), Qt::Unchecked);

        // A load keeps unchecked wires hidden.
        f.scene.setAllWiresChecked(true);
        wires.applyCheckStates();
        QVERIFY(!shown("CLK") && !shown("data0"));

        // Selection highlights; a wire picked in the view selects its row only.
        wires.slotFilterWires("");
        rowOf("CLK")->setSelected(true);
        QCOMPARE(f.scene.wireSystem()->highlighted.size(), 1);
        // With false as the second argument the call replaces the selection, so CLK gives way to
        // data0. With true, further down, it adds CLK and two rows are selected.
        wires.selectWire(f.scene.wireSystem()->wireByName("data0"), false, true);
        QCOMPARE(wires.tree()->selectedItems(), QList<QTreeWidgetItem*>{rowOf("data0")});
        QVERIFY(!wires.updating());
        wires.selectWire(f.scene.wireSystem()->wireByName("CLK"), true, false);
        QCOMPARE(wires.tree()->selectedItems().size(), 2);
        QCOMPARE(f.scene.wireSystem()->highlighted.size(), 2);
        wires.clearSelection();
        QVERIFY(f.scene.wireSystem()->highlighted.isEmpty());
        // The wires tree never starts a drag.
        QVERIFY(!wires.tree()->dragEnabled());
    }
};

// Provides the main() with a QApplication, which widgets need. The moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CircuitTreeTest)
#include "tst_circuitTree.moc"
