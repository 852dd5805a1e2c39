// The information panel, offscreen: the cell and instance it shows and, in
// pin-planner mode, the instance and library boxes that edit a package pin.
#include "varlopanels/InfoWidget.h"
#include "foundation/Rect.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

// Drives the information panel through its accessors and slots, with no window around it. A test
// makes library entries, instances and cells with the helpers, hands them over with feed(), and
// then calls showCell() to fill the panel. The panel answers a choice with signals, so the tests
// play the window: they record the requests and apply them only where that is the point. The
// vectors own all objects, and the panel works on plain pointers into them until cleanup() frees
// them after the test.
class InfoWidgetTest : public QObject
{
    Q_OBJECT

    Locale locale;
    // These three hold everything the helpers create. The helpers return plain pointers, which are
    // valid until cleanup().
    std::vector<std::unique_ptr<InstanceLibData>> libs;
    std::vector<std::unique_ptr<InstanceData>> instances;
    std::vector<std::unique_ptr<CellObject>> cells;

    // Makes an entry with a single external pin that has the entry's own direction. pad names this
    // pin, and the pin has no wire yet.
    InstanceLibData* lib(const char* name, PortType type, const char* pad, const char* cellType = "IO")
    {
        libs.emplace_back(new InstanceLibData());
        InstanceLibData* e = libs.back().get();
        e->name = name;
        e->destCellType = cellType;
        e->type = type;
        e->pins << new InoutData(pad, QString(), PIN_EXTERNAL, type);
        return e;
    }
    // The names are filled in before the library entry is set. The tests expect the instance's
    // port to carry the instance's name as its wire, as in "I|Input|a".
    InstanceData* io(const char* name, PortType type, InstanceLibData* entry)
    {
        instances.emplace_back(new InstanceData());
        InstanceData* i = instances.back().get();
        i->name = i->shownName = name;
        i->cellType = CELL_IO;
        i->bufType = type;
        i->setLibData(entry, false);
        return i;
    }
    // The position is fixed at 7 and -3, so the position fields can be checked, one of them with a
    // negative number. Each alias is an external name and is shown in brackets, as "[P1]".
    CellObject* cell(const char* name, const QStringList& aliases, const char* type = "IO")
    {
        auto* data = new CellData();
        data->name = data->displayText = name;
        data->type = type;
        data->x = 7;
        data->y = -3;
        for (const QString& a : aliases)
            data->addAlias(a);
        cells.emplace_back(new CellObject(new Rect(Point2D(0, 0), Point2D(1, 1), 0), 1, data));
        return cells.back().get();
    }
    // A panel over IBUF, OBUF, IOBUF (entered in that order) and the instances.
    void feed(InfoWidget& info)
    {
        // A cell type has several library names, for example IBUF, OBUF and IOBUF under IO. A
        // plain hash would keep only the last of them.
        QMultiHash<QString, QString> byType;
        QHash<QString, InstanceLibData*> byName;
        for (auto& e : libs) {
            byType.insert(e->destCellType, e->name);
            byName.insert(e->name, e.get());
        }
        // The list keeps the order of creation, which the instance box shows; the hash has no
        // order and serves to find an instance by its shown name.
        QList<InstanceData*> list;
        QHash<QString, InstanceData*> shown;
        for (auto& i : instances) {
            list << i.get();
            shown.insert(i->shownName, i.get());
        }
        info.setInstances(list);
        info.setInstancesByShownName(shown);
        info.setLibNamesByCellType(byType);
        info.setLibDataByName(byName);
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Joins the three columns of a port row, which are pin, direction and wire, so one string
    // comparison covers the row.
    static QStringList rows(const QTreeWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = tree->topLevelItem(i);
            out << it->text(0) + '|' + it->text(1) + '|' + it->text(2);
        }
        return out;
    }

private slots:
    // Runs after each test, when its local InfoWidget is already gone. The cells are reset while
    // their instances still exist, and then each owner is emptied before the objects it pointed
    // at: cells, instances, library entries.
    void cleanup()
    {
        for (auto& c : cells)
            c->reset();
        cells.clear();
        instances.clear();
        libs.clear();
    }

    void defaultModeShowsReadOnlyInstanceAndCell()
    {
        InstanceLibData* ibuf = lib("IBUF", INPUT_PORT, "I");
        InstanceData* a = io("a", INPUT_PORT, ibuf);
        CellObject* c = cell("c1", {"P1"});
        InfoWidget info(&locale, false);
        feed(info);
        c->setInstance(a);
        info.showCell(c);
        QCOMPARE(info.instanceNameEdit()->text(), QString("a"));
        QCOMPARE(info.instanceTypeEdit()->text(), QString("IBUF"));
        QVERIFY(info.instanceNameEdit()->isReadOnly());
        QCOMPARE(rows(info.portList()), QStringList{"I|Input|a"});
        QCOMPARE(info.cellEdit(0)->text(), QString("[P1]"));
        QCOMPARE(info.cellEdit(1)->text(), QString("c1"));
        QCOMPARE(info.cellEdit(3)->text(), QString("7"));
        QCOMPARE(info.cellEdit(4)->text(), QString("-3"));
        QCOMPARE(info.windowTitle(), QString("[P1]"));
        QVERIFY(!info.instanceGroup()->isHidden());
        // Without pin planner mode the name stands in a read-only field and the box for choosing
        // an instance stays hidden.
        QVERIFY(info.instanceBox()->isHidden());

        c->clearInstance();
        // The cell is shown again after the change, and with no instance on it the whole instance
        // group goes away.
        info.showCell(c);
        QVERIFY(info.instanceGroup()->isHidden());
    }

    void pinPlannerOffersInstancesAndFittingLibraries()
    {
        InstanceLibData* ibuf = lib("IBUF", INPUT_PORT, "I");
        lib("OBUF", OUTPUT_PORT, "O");
        lib("IOBUF", INOUT_PORT, "PAD");
        InstanceData* a = io("a", INPUT_PORT, ibuf);
        // Index 1 is OBUF, the second entry made above.
        InstanceData* y = io("y", OUTPUT_PORT, libs[1].get());
        InstanceData* fixed = io("fixed", INPUT_PORT, ibuf);
        fixed->typeCanBeChanged = false;
        CellObject* pin = cell("c1", {"P1"});
        CellObject* bare = cell("c2", {});
        InfoWidget info(&locale, true);
        feed(info);

        // This cell has no external name, so even the pin planner offers no instance for it and
        // shows only the cell's own data.
        info.showCell(bare);
        QVERIFY(info.instanceGroup()->isHidden());
        QVERIFY(!info.cellGroup()->isHidden());

        pin->setInstance(a);
        info.showCell(pin);
        QVERIFY(!info.instanceGroup()->isHidden());
        // The empty entry comes first and stands for no instance; the others follow in the order
        // they were made.
        QCOMPARE(items(info.instanceBox()), (QStringList{"", "a", "y", "fixed"}));
        QCOMPARE(info.instanceBox()->currentText(), QString("a"));
        // a is an input, which IBUF and IOBUF can serve; OBUF only drives out and is left out.
        QCOMPARE(items(info.libraryBox()), (QStringList{"IBUF", "IOBUF"}));
        QVERIFY(info.libraryBox()->isEnabled());

        pin->setInstance(fixed);
        info.showCell(pin);
        // An instance whose type can't be changed still shows its library, but the box is
        // disabled.
        QVERIFY(!info.libraryBox()->isEnabled());
        Q_UNUSED(y)
    }

    // A package pin of a type with input cells only offers the IO instances
    // an input entry fits: not outputs, not instances without a direction.
    void instanceBoxKeepsToFittingBufferTypes()
    {
        InstanceLibData* ibuf = lib("IBUF", INPUT_PORT, "I");
        InstanceLibData* obuf = lib("OBUF", OUTPUT_PORT, "O");
        // The only entry for cell type IN is an input one. It decides what the box offers for the
        // pin: a is an input and z is inout, so both fit, while y and n don't.
        lib("INPAD", INPUT_PORT, "I", "IN");
        io("a", INPUT_PORT, ibuf);
        io("y", OUTPUT_PORT, obuf);
        // z has an input library entry but an inout buffer type, so it shows that the instance's
        // own buffer type counts.
        io("z", INOUT_PORT, ibuf);
        io("n", NONE_PORT, ibuf);
        CellObject* pin = cell("c1", {"P1"}, "IN");
        InfoWidget info(&locale, true);
        feed(info);
        info.showCell(pin);
        QCOMPARE(items(info.instanceBox()), (QStringList{"", "a", "z"}));
    }

    void choicesAskTheWindowToMapAndUnmap()
    {
        InstanceLibData* ibuf = lib("IBUF", INPUT_PORT, "I");
        InstanceLibData* iobuf = lib("IOBUF", INOUT_PORT, "PAD");
        InstanceData* a = io("a", INPUT_PORT, ibuf);
        InstanceData* b = io("b", INPUT_PORT, ibuf);
        CellObject* here = cell("c1", {"P1"});
        CellObject* there = cell("c2", {"P2"});
        here->setInstance(a);
        there->setInstance(b);
        InfoWidget info(&locale, true);
        feed(info);
        info.showCell(here);

        // Both signals write into one list, which also fixes their order. Nothing is really
        // mapped: here keeps a throughout.
        QStringList requests;
        connect(&info, &InfoWidget::removeInstFromCell, this,
                [&](CellObject* c) { requests << "remove " + c->data->name; });
        connect(&info, &InfoWidget::mapInstToCell, this,
                [&](InstanceData* i, CellObject* c) { requests << "map " + i->name + " " + c->data->name; });
        info.slotCbInstanceChanged("b");
        // The removal is asked for first, so the cell is free when b is mapped to it. The cell
        // that b already sits on gets no request of its own.
        QCOMPARE(requests, (QStringList{"remove c1", "map b c1"}));
        QCOMPARE(rows(info.portList()), QStringList{"I|Input|b"});

        requests.clear();
        info.slotCbInstanceChanged("");
        QCOMPARE(requests, QStringList{"remove c1"});
        QCOMPARE(info.portList()->topLevelItemCount(), 0);
        // A name that matches no instance sends nothing, so the count stays at the one removal
        // above.
        info.slotCbInstanceChanged("nobody");
        QCOMPARE(requests.size(), 1);

        // The library box asks the window to change the held instance's entry
        // and changes nothing itself (the window records the change); the
        // ports follow the change.
        QList<QPair<InstanceData*, InstanceLibData*>> chosen;
        // While this is false the signal is only recorded, which proves that the panel leaves the
        // entry alone. Set to true, the handler changes the entry as the window would.
        bool apply = false;
        connect(&info, &InfoWidget::libraryChosen, this, [&](InstanceData* i, InstanceLibData* e) {
            chosen.append({i, e});
            if (apply)
                i->setLibData(e, true);
        });
        // Brings the panel back to a, which the cell still holds because the earlier requests were
        // only recorded.
        info.showCell(here);
        info.slotCbLibTypeChanged("IOBUF");
        QCOMPARE(chosen, (QList<QPair<InstanceData*, InstanceLibData*>>{{a, iobuf}}));
        QCOMPARE(a->libData, ibuf);
        apply = true;
        info.slotCbLibTypeChanged("IOBUF");
        QCOMPARE(a->libData, iobuf);
        QCOMPARE(rows(info.portList()), QStringList{"PAD|Inout|a"});
        // Neither call sends a request: NOLIB isn't a known entry, and a already uses IOBUF. The
        // count stays at 2.
        info.slotCbLibTypeChanged("NOLIB");
        info.slotCbLibTypeChanged("IOBUF");
        QCOMPARE(chosen.size(), 2);

        // A cleared panel (the window clears it before freeing cells)
        // acts on nothing.
        info.clearCell();
        here->reset();
        cells.erase(cells.begin());
        QVERIFY(!info.cell());
        info.slotCbInstanceChanged("b");
        // The one request left is the earlier "remove c1".
        QCOMPARE(requests.size(), 1);
    }

    void showingClearsWireHighlightingAndSelectionSendsWires()
    {
        InstanceLibData* ibuf = lib("IBUF", INPUT_PORT, "I");
        InstanceData* a = io("a", INPUT_PORT, ibuf);
        CellObject* c = cell("c1", {"P1"});
        c->setInstance(a);
        InfoWidget info(&locale, false);
        // The spies are attached before the first showCell(), since the empty wire list it sends
        // is what is counted.
        QSignalSpy wires(&info, &InfoWidget::wiresSelectionChanged);
        QSignalSpy visible(&info, &InfoWidget::visibilityChanged);
        info.showCell(c);
        info.show();
        QCOMPARE(wires.size(), 1);
        QCOMPARE(wires.first().first().toStringList(), QStringList());
        QCOMPARE(visible.first().first().toBool(), true);
        // Selecting a port row sends the wire on that port, here named after the instance.
        info.portList()->topLevelItem(0)->setSelected(true);
        QCOMPARE(wires.last().first().toStringList(), QStringList{"a"});
        info.close();
        QCOMPARE(visible.last().first().toBool(), false);

        // With null as the second argument only the instance part is filled, and the cell group is
        // hidden.
        info.showInstance(a, nullptr);
        QVERIFY(info.cellGroup()->isHidden());
        QCOMPARE(info.instanceNameEdit()->text(), QString("a"));
    }
};

// The panel is made of widgets, so the main() generated here has to create a QApplication.
QTEST_MAIN(InfoWidgetTest)
#include "tst_infoWidget.moc"
