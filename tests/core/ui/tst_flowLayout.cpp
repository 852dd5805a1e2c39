// The flow layout's geometry: rows, gaps, overflow, the empty layout and
// item ownership.
#include "ui/FlowLayout.h"

#include <QWidget>
#include <QtTest>

namespace {

// A widget whose size hint is fixed.
class Box : public QWidget
{
public:
    Box(int w, int h) : hint(w, h) {}
    QSize sizeHint() const override { return hint; }
    QSize minimumSizeHint() const override { return hint; }
    QSize hint;
};

int deletedItems = 0;

// A spacer that counts its deletion.
class CountedItem : public QSpacerItem
{
public:
    CountedItem() : QSpacerItem(5, 5) {}
    ~CountedItem() override { ++deletedItems; }
};

} // namespace

class FlowLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsTable_data();
    void rowsTable();
    void emptyLayout();
    void spacingFromParentLayout();
    void indexOutsideGivesNull();
    void deletingTheLayoutDeletesItems();
};

void FlowLayoutTest::rowsTable_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // Hand-derived: area 250 wide, gap 3. Items 100 wide: x 0, 103; 206+100 > 249 closes the row.
    QTest::newRow("three of 100 in 250")
        << QList<QSize>{{100, 20}, {100, 30}, {100, 10}} << 250
        << QList<QPoint>{{0, 0}, {103, 0}, {0, 33}} << 43;
    // The first item of a row is placed even when it is too wide; the next starts a new row.
    QTest::newRow("over-wide first item")
        << QList<QSize>{{300, 20}, {50, 20}} << 250
        << QList<QPoint>{{0, 0}, {0, 23}} << 43;
    // A zero-height first item does not close its row, however wide the next one is.
    QTest::newRow("zero-height first item")
        << QList<QSize>{{100, 0}, {400, 20}, {10, 10}} << 250
        << QList<QPoint>{{0, 0}, {103, 0}, {0, 23}} << 33;
    // Right edge 249 (inclusive): 103 + 146 fits; 103 + 147 crosses and opens a row.
    QTest::newRow("fills to the edge")
        << QList<QSize>{{100, 10}, {146, 10}, {3, 10}} << 250
        << QList<QPoint>{{0, 0}, {103, 0}, {0, 13}} << 23;
    QTest::newRow("one pixel over")
        << QList<QSize>{{100, 10}, {147, 10}} << 250
        << QList<QPoint>{{0, 0}, {0, 13}} << 23;
}

void FlowLayoutTest::rowsTable()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, width);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    QWidget holder;
    auto* layout = new FlowLayout(&holder, 0, 3, 3);
    QList<Box*> boxes;
    for (const QSize& s : sizes) {
        boxes << new Box(s.width(), s.height());
        layout->addWidget(boxes.last());
    }
    QCOMPARE(layout->heightForWidth(width), height);
    layout->setGeometry(QRect(0, 0, width, 500));
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes[i]->pos(), positions[i]);
        QCOMPARE(boxes[i]->size(), sizes[i]);
    }
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->expandingDirections(), Qt::Orientations());
}

void FlowLayoutTest::emptyLayout()
{
    FlowLayout layout(0, 3, 3);
    QCOMPARE(layout.minimumSize(), QSize(-1, -1));
    QCOMPARE(layout.sizeHint(), QSize(-1, -1));
    QCOMPARE(layout.heightForWidth(100), 0);

    FlowLayout margins(5, 3, 3);
    QCOMPARE(margins.minimumSize(), QSize(9, 9));
    QCOMPARE(margins.heightForWidth(100), 10);

    // Items: the largest minimum of each dimension plus the margins.
    QWidget holder;
    auto* filled = new FlowLayout(&holder, 2, 3, 3);
    filled->addWidget(new Box(40, 10));
    filled->addWidget(new Box(20, 30));
    QCOMPARE(filled->minimumSize(), QSize(44, 34));
    // Margins move the items: (2, 2) and, with area 200, the second beside the first.
    filled->setGeometry(QRect(0, 0, 200, 100));
    QCOMPARE(filled->itemAt(0)->geometry().topLeft(), QPoint(2, 2));
    QCOMPARE(filled->itemAt(1)->geometry().topLeft(), QPoint(45, 2));
    QCOMPARE(filled->heightForWidth(200), 34);
}

void FlowLayoutTest::spacingFromParentLayout()
{
    FlowLayout orphan(0, -1, -1);
    QCOMPARE(orphan.horizontalSpacing(), -1);
    QCOMPARE(orphan.verticalSpacing(), -1);

    QWidget holder;
    auto* outer = new QVBoxLayout(&holder);
    outer->setSpacing(7);
    auto* inner = new FlowLayout(0, -1, -1);
    outer->addLayout(inner);
    QCOMPARE(inner->horizontalSpacing(), 7);
    QCOMPARE(inner->verticalSpacing(), 7);

    FlowLayout fixed(0, 4, 0);
    QCOMPARE(fixed.horizontalSpacing(), 4);
    QCOMPARE(fixed.verticalSpacing(), 0);
}

void FlowLayoutTest::indexOutsideGivesNull()
{
    QWidget holder;
    auto* layout = new FlowLayout(&holder, 0, 3, 3);
    Box* box = new Box(10, 10);
    layout->addWidget(box);
    QCOMPARE(layout->count(), 1);
    QVERIFY(!layout->itemAt(layout->count()));
    QVERIFY(!layout->itemAt(-1));
    QVERIFY(!layout->takeAt(-1));
    QVERIFY(!layout->takeAt(1));
    QLayoutItem* item = layout->takeAt(0);
    QVERIFY(item);
    QCOMPARE(item->widget(), box);
    QCOMPARE(layout->count(), 0);
    delete item;   // takeAt does not delete: the box is still there
    QVERIFY(box->parent() == &holder);
}

void FlowLayoutTest::deletingTheLayoutDeletesItems()
{
    QWidget holder;
    auto* layout = new FlowLayout(&holder, 0, 3, 3);
    layout->addItem(new CountedItem);
    layout->addItem(new CountedItem);
    delete layout->takeAt(0);
    QCOMPARE(deletedItems, 1);
    delete layout;
    QCOMPARE(deletedItems, 2);
    QVERIFY(!holder.layout());
}

QTEST_MAIN(FlowLayoutTest)
#include "tst_flowLayout.moc"
