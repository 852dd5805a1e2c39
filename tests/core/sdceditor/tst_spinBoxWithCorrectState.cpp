// The validity-marking spin box: the property, the look it selects (own
// sheet only without an application sheet) and what marking leaves alone.
#include "sdceditor/SpinBoxWithCorrectState.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The colour inside the box's text field.
QColor fieldColour(SpinBoxWithCorrectState& box)
{
    // The box is never shown, so it is polished here to have the style sheet in effect before it
    // is rendered.
    box.ensurePolished();
    const QImage image = box.grab().toImage();
    // Near the left edge at half height, so the sample avoids the frame and the digits; a box 30
    // high is read at y = 15.
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

class SpinBoxWithCorrectStateTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function, even a failed one. The application sheet is shared by the
    // whole process and affects boxes built later, so a leftover would change the next test.
    void cleanup() { qApp->setStyleSheet(QString()); }

    void markSelectsTheLightCoralRule()
    {
        SpinBoxWithCorrectState box;
        box.resize(120, 30);
        QVERIFY(box.property("textIsCorrect").toBool());
        QCOMPARE(box.styleSheet(),
                 QStringLiteral("SpinBoxWithCorrectState[textIsCorrect=false] {background-color: lightcoral; }"));
        const QColor valid = fieldColour(box);
        QVERIFY(valid != QColor(QStringLiteral("lightcoral")));

        // The argument becomes the value of textIsCorrect, so false marks the text as wrong and
        // true clears the mark.
        box.setTextIsIncorrect(false);
        QCOMPARE(box.property("textIsCorrect").toBool(), false);
        QCOMPARE(fieldColour(box), QColor(QStringLiteral("lightcoral")));
        box.setTextIsIncorrect(true);
        QCOMPARE(fieldColour(box), valid);
    }

    void applicationSheetWinsOnlyWhenThereAtConstruction()
    {
        // Must be built before the application sheet is set, so that it takes its own sheet.
        SpinBoxWithCorrectState early;
        qApp->setStyleSheet(QStringLiteral("SpinBoxWithCorrectState[textIsCorrect=false] "
                                           "{ background-color: rgb(242, 192, 192); }"));
        SpinBoxWithCorrectState late;
        QVERIFY(late.styleSheet().isEmpty());
        QVERIFY(!early.styleSheet().isEmpty());
        late.resize(120, 30);
        late.setTextIsIncorrect(false);
        QCOMPARE(fieldColour(late), QColor(242, 192, 192));
        early.resize(120, 30);
        early.setTextIsIncorrect(false);
        // In Qt a widget's own sheet overrides the application's, so this box stays lightcoral
        // although both rules match.
        QCOMPARE(fieldColour(early), QColor(QStringLiteral("lightcoral")));
    }

    void markingLeavesValueAndRange()
    {
        SpinBoxWithCorrectState box;
        // Comes before setValue because a double spin box rounds to its decimals: the default of 2
        // would store 6.67.
        box.setDecimals(3);
        box.setRange(0, 100);
        box.setValue(6.667);
        // Created after the setup so that only signals caused by marking are counted.
        QSignalSpy changes(&box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
        box.setTextIsIncorrect(false);
        box.setTextIsIncorrect(true);
        QCOMPARE(box.value(), 6.667);
        QCOMPARE(box.minimum(), 0.0);
        QCOMPARE(box.maximum(), 100.0);
        QCOMPARE(changes.count(), 0);
        // Decimals without trailing zeros.
        QCOMPARE(box.text(), QStringLiteral("6.667"));
        box.setValue(10);
        QCOMPARE(box.text(), QStringLiteral("10"));
    }

    void valuesOutsideTheLegalRangeShownMarked()
    {
        SpinBoxWithCorrectState box;
        box.setDecimals(0);
        box.setLegalRange(1, 999);
        // 1000 is above the legal 999, yet it is shown unclamped and marked.
        box.showValue(1000);
        QCOMPARE(box.text(), QStringLiteral("1000"));
        QVERIFY(!box.textIsCorrect());
        QVERIFY(!box.inLegalRange());
        // Typing stays within the legal range and the value shown.
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        // Replaces the selected text. Only the upper bound is checked, not which value the typing
        // leaves.
        QTest::keyClicks(&box, QStringLiteral("1001"));
        QVERIFY(box.value() <= 1000);
        box.showValue(5);
        QVERIFY(box.textIsCorrect());
        // A legal value brings the maximum back to 999 after 1000 was shown.
        QCOMPARE(box.maximum(), 999.0);
        box.showValue(-3);
        // The minimum drops from 1 to -3 so that the value fits.
        QCOMPARE(box.minimum(), -3.0);
        QVERIFY(!box.textIsCorrect());
    }
};

QTEST_MAIN(SpinBoxWithCorrectStateTest)
#include "tst_spinBoxWithCorrectState.moc"
