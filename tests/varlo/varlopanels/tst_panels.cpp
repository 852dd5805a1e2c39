// The chip information window and the cell box, offscreen.
#include "varlopanels/CellComboBox.h"
#include "varlopanels/ChipInfoWidget.h"
#include "model/ChipModel.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

// Drives the chip information panel and the editable cell box directly, with no main window around
// them. The panel gets its chip from a callback and its counts from a ChipModel, so the test
// changes both and then calls slotChipChanged itself to compare the labels and tree before and
// after. The box gets key, focus and wheel events sent straight to it, and the test reads back its
// text, index and signals. The two slots share no state.
class PanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void chipInfoWithoutAndWithAChip()
    {
        Locale locale;
        ChipModel chip;
        const KelProjectChip* current = nullptr;
        // The lambda holds current by reference, so pointing it at a chip later reaches this same
        // widget.
        ChipInfoWidget info([&current] { return current; }, &chip, &locale);
        QCOMPARE(info.groupTree()->headerItem()->text(0), QString("Cells type"));
        QCOMPARE(info.groupTree()->headerItem()->text(1), QString("Amount"));
        QCOMPARE(info.allItem()->text(0), QString("All"));
        QCOMPARE(info.allItem()->text(1), QString("0"));
        QCOMPARE(info.allItem()->childCount(), 0);
        QVERIFY(info.nameLabel()->text().isEmpty());

        // 100 cells of type A and 20 of type B must give two child rows, with the sum of 120 in
        // the top row.
        for (int i = 0; i < 100; ++i)
            chip.placeCell(ChipModel::IoCell, QString("a%1").arg(i), i, 0, 0, i, 0, "A");
        for (int i = 0; i < 20; ++i)
            chip.placeCell(ChipModel::MacroCell, QString("b%1").arg(i), i, 9, 0, i, 1, "B");
        KelProjectChip k;
        k.chip_name = "C1";
        k.chip_family = "F";
        k.chip_manufacturer = "M";
        current = &k;
        info.slotChipChanged(QString());
        QCOMPARE(info.nameLabel()->text(), QString("C1"));
        QCOMPARE(info.familyLabel()->text(), QString("F"));
        QCOMPARE(info.manufacturerLabel()->text(), QString("M"));
        QCOMPARE(info.allItem()->childCount(), 2);
        QCOMPARE(info.allItem()->child(0)->text(0), QString("A"));
        QCOMPARE(info.allItem()->child(0)->text(1), QString("100"));
        QCOMPARE(info.allItem()->child(1)->text(1), QString("20"));
        QCOMPARE(info.allItem()->text(1), QString("120"));
        QVERIFY(info.allItem()->isExpanded());
    }

    // Enter on a text that is no item restores the last chosen one; leaving
    // on the first item does the same; the wheel changes nothing unless the
    // box takes wheel focus.
    void cellComboBox()
    {
        QWidget parent;
        auto* box = new CellComboBox(&parent);
        box->addItems({"-", "io_L0", "io_L1"});
        connect(box, SIGNAL(currentIndexChanged(int)), box, SLOT(slotCurrentIndexChanged(int)));
        // Qt offers an object's events to its filters first, so the box sees each event sent below
        // in its own eventFilter.
        box->installEventFilter(box);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        box->setCurrentIndex(1);
        QCOMPARE(box->lastText, QString("io_L0"));

        QSignalSpy activated(box, &QComboBox::textActivated);
        // Setting the line edit's text leaves the index at 1, so there is still a chosen item to
        // go back to.
        box->lineEdit()->setText("nonsense");
        QTest::keyRelease(box, Qt::Key_Return);
        QCOMPARE(box->currentText(), QString("io_L0"));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), QString("io_L0"));
        // The activation carries io_L1 while the index stays at 1, which is why the focus-out
        // check below expects io_L0 back.
        box->lineEdit()->setText("io_L1");
        QTest::keyRelease(box, Qt::Key_Enter);
        QCOMPARE(activated.at(1).at(0).toString(), QString("io_L1"));

        box->lineEdit()->setText("-");
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
        QCOMPARE(box->currentText(), QString("io_L0"));

        // StrongFocus lacks the wheel bit that WheelFocus adds. The same notch down (-120) must
        // first leave index 1 alone and stay unaccepted, so that a parent can have it, and then
        // move the box to index 2.
        box->setFocusPolicy(Qt::StrongFocus);
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(!wheel.isAccepted());
        box->setFocusPolicy(Qt::WheelFocus);
        QWheelEvent wheel2(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel2);
        QCOMPARE(box->currentIndex(), 2);
    }
};

QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
