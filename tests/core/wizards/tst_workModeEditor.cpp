// The work-mode spin box and the work-mode rows, as value tables.
#include "celllib/CellWorkMode.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "wizards/CellWorkModeSpinBox.h"
#include "wizards/CellWorkModeWidget.h"

#include <QComboBox>
#include <QtTest>

#include <memory>

// Checks the spin box on its own first, then inside the row widget that picks an editor for a
// mode. Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once
// per table row, so column names and types must match the QFETCH lines there. The row test fills a
// mode, builds the widget on it, finds the editor by cast, makes a choice and reads back index,
// value and output lines. The last two slots use no table: one covers modes without values, the
// other a language switch on a living row.
class WorkModeEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void spinBoxNames_data();
    void spinBoxNames();
    void spinBoxGrid_data();
    void spinBoxGrid();
    void rows_data();
    void rows();
    void rowWithoutValuesHasNoEditor();
    void languageSwitchKeepsShownTexts();
};

void WorkModeEditorTest::spinBoxNames_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("read");
    QTest::newRow("named") << QStringList{"0:Off", "1:On"} << 1 << "On" << "On" << 1;
    // A value that no entry names is shown as its digits and reads back the same way.
    QTest::newRow("plain") << QStringList{"0:Off", "1:On"} << 2 << "2" << "2" << 2;
    // Names match by exact case: "on" is not "On", and text that matches nothing reads as 0 rather
    // than 1.
    QTest::newRow("case differs") << QStringList{"0:Off", "1:On"} << 0 << "Off" << "on" << 0;
    // With several colons the number stands before the first and the shown name after the last, so
    // "1:a:b" shows "b".
    QTest::newRow("last part") << QStringList{"1:a:b"} << 1 << "b" << "b" << 1;
    // Only the shown part can be typed back; "a:b" is neither a name nor a number and reads as 0.
    QTest::newRow("middle text") << QStringList{"1:a:b"} << 1 << "b" << "a:b" << 0;
    QTest::newRow("no names") << QStringList{} << -3 << "-3" << "-3" << -3;
}

void WorkModeEditorTest::spinBoxNames()
{
    QFETCH(QStringList, accepted);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(int, read);
    CellWorkModeSpinBox spin;
    // The range holds every value of the table, including -3 from the row without names.
    spin.setRange(-5, 3);
    spin.setAcceptedValues(accepted);
    QCOMPARE(spin.textFromValue(value), shown);
    QCOMPARE(spin.valueFromText(typed), read);
}

// Validation and repair: the grid is anchored at the minimum and a repair
// never leaves the range.
void WorkModeEditorTest::spinBoxGrid_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("acceptable");
    QTest::addColumn<QString>("fixed");
    // The name passes validation, but the repair yields the plain number "0", not the 1 that
    // valueFromText gives for "On".
    QTest::newRow("names 0..3 On") << 0 << 3 << 1 << "On" << true << "0";
    QTest::newRow("names 0..3 on") << 0 << 3 << 1 << "on" << true << "0";
    QTest::newRow("above range") << 0 << 3 << 1 << "7" << false << "3";
    // The grid is 0, 2, 4 and so on; 3 lies halfway between two points and the repair goes up.
    QTest::newRow("off grid") << 0 << 10 << 2 << "3" << false << "4";
    QTest::newRow("on grid") << 0 << 10 << 2 << "4" << true << "4";
    QTest::newRow("9 rounds up to 10") << 0 << 10 << 2 << "9" << false << "10";
    // Rounding 9 up would give 10, past the maximum of 9, so the repair takes the last grid point
    // inside the range, 8. The row above has the same input with room for 10.
    QTest::newRow("9 stays in 0..9") << 0 << 9 << 2 << "9" << false << "8";
    // Counted from -10, the value -3 is 7 away, halfway between 6 and 8; going up means 8, which
    // gives -2.
    QTest::newRow("negative") << -10 << 10 << 2 << "-3" << false << "-2";
    QTest::newRow("odd grid") << 1 << 9 << 2 << "1" << true << "1";
    // Anchored at 1 the grid is 1, 3, 5, 7, 9, so an even number is off it and 4 becomes 5.
    QTest::newRow("odd grid repair") << 1 << 9 << 2 << "4" << false << "5";
    QTest::newRow("step 0 is 1") << 0 << 5 << 0 << "3" << true << "3";
    QTest::newRow("below range") << 2 << 5 << 1 << "-1" << false << "2";
}

void WorkModeEditorTest::spinBoxGrid()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, step);
    QFETCH(QString, input);
    QFETCH(bool, acceptable);
    QFETCH(QString, fixed);
    CellWorkModeSpinBox spin;
    spin.setRange(minimum, maximum);
    spin.setSingleStep(step);
    spin.setAcceptedValues({"0:Off", "1:On"});
    QString text = input;
    int pos = 0;
    // A refused text is Intermediate, not Invalid, so Qt lets the user go on typing and leaves the
    // repair to fixup.
    QCOMPARE(spin.validate(text, pos), acceptable ? QValidator::Acceptable : QValidator::Intermediate);
    QCOMPARE(text, input);
    // The repair runs on accepted inputs too, so the table also fixes what it does to text that
    // needs none.
    spin.fixup(text);
    QCOMPARE(text, fixed);
}

// (valueType, values, width, indices, defaults, choice) -> index, value, lines.
void WorkModeEditorTest::rows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("defaultBin");
    QTest::addColumn<int>("choice"); // combo index, or spin value (-1: keep)
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    const QStringList eight{"a", "b", "c", "d", "e", "f", "g", "h"};
    // The index is written in binary over the mode's width, highest bit first: 5 is 101.
    QTest::newRow("list width 3 index 5") << "list" << eight << QStringList{} << 3 << QList<int>{} << -1 << -1 << 5 << 5
                                          << "f" << QStringList{"MODE<2>=1", "MODE<1>=0", "MODE<0>=1"};
    // With width 1 there is one line without a bit number, and it carries the whole index in
    // binary, not cut to one digit: 2 gives 10.
    QTest::newRow("list width 1 index 2") << "list" << eight << QStringList{} << 1 << QList<int>{} << -1 << -1 << 2 << 2
                                          << "c" << QStringList{"MODE=10"};
    QTest::newRow("list width 1 index 0") << "list" << eight << QStringList{} << 1 << QList<int>{} << -1 << -1 << 0 << 0
                                          << "a" << QStringList{"MODE=0"};
    // Given indices replace the bit numbers, the first taking the highest bit: index 1 is 01, so
    // bit 7 gets 0 and bit 4 gets 1.
    QTest::newRow("list indices 7,4 index 1") << "list" << eight << QStringList{} << 2 << QList<int>{7, 4} << -1 << -1 << 1
                                              << 1 << "b" << QStringList{"MODE<7>=0", "MODE<4>=1"};
    // Three values mean first, step and last, so 6 has index (6 - 0) / 2 = 3, written 011.
    QTest::newRow("int 0,2,14 value 6") << "int" << QStringList{"0", "2", "14"} << QStringList{} << 3 << QList<int>{} << -1
                                        << -1 << 6 << 3 << "6" << QStringList{"MODE<2>=0", "MODE<1>=1", "MODE<0>=1"};
    QTest::newRow("int descending value 14") << "int" << QStringList{"14", "0"} << QStringList{} << 4 << QList<int>{} << -1
                                             << -1 << 14 << 0 << "14"
                                             << QStringList{"MODE<3>=0", "MODE<2>=0", "MODE<1>=0", "MODE<0>=0"};
    // The index counts from the first value, also downwards: from 14 to 0 is 14 steps, binary
    // 1110.
    QTest::newRow("int descending value 0") << "int" << QStringList{"14", "0"} << QStringList{} << 4 << QList<int>{} << -1
                                            << -1 << 0 << 14 << "0"
                                            << QStringList{"MODE<3>=1", "MODE<2>=1", "MODE<1>=1", "MODE<0>=0"};
    QTest::newRow("int default bin 2 rising") << "int" << QStringList{"4", "10"} << QStringList{} << 3 << QList<int>{}
                                              << -1 << 2 << -1 << 2 << "6" << QStringList{"MODE<2>=0", "MODE<1>=1", "MODE<0>=0"};
    // A default bin is an index, not a value: two steps down from 10 gives 8, while the rising row
    // above gets 4 + 2 = 6.
    QTest::newRow("int default bin 2 falling") << "int" << QStringList{"10", "4"} << QStringList{} << 3 << QList<int>{}
                                               << -1 << 2 << -1 << 2 << "8" << QStringList{"MODE<2>=0", "MODE<1>=1", "MODE<0>=0"};
    QTest::newRow("int default value") << "int" << QStringList{"0", "7"} << QStringList{} << 3 << QList<int>{} << 5 << -1
                                       << -1 << 5 << "5" << QStringList{"MODE<2>=1", "MODE<1>=0", "MODE<0>=1"};
    QTest::newRow("int step 0 reads as 1") << "int" << QStringList{"0", "0", "3"} << QStringList{} << 2 << QList<int>{}
                                           << -1 << -1 << 3 << 3 << "3" << QStringList{"MODE<1>=1", "MODE<0>=1"};
    // Here the index is the number after the colon, not the position in the combo box: position 1
    // gives index 3, and the value is the label without its parentheses.
    QTest::newRow("alist label and number") << "alist" << QStringList{"(slow):0", "(fast):3"} << QStringList{} << 2
                                            << QList<int>{} << -1 << -1 << 1 << 3 << "fast"
                                            << QStringList{"MODE<1>=1", "MODE<0>=1"};
    // One shown text for three values must not shorten the combo box, and the value is the part
    // before the colon.
    QTest::newRow("list shown shorter") << "list" << QStringList{"x:one", "y:two", "z:three"} << QStringList{"One"} << 1
                                        << QList<int>{} << -1 << -1 << 2 << 2 << "z" << QStringList{"MODE=10"};
    QTest::newRow("other type") << "float" << QStringList{"1"} << QStringList{} << 1 << QList<int>{} << -1 << -1 << -1
                                << -1 << "" << QStringList{};
}

void WorkModeEditorTest::rows()
{
    QFETCH(QString, type);
    QFETCH(QStringList, values);
    QFETCH(QStringList, shown);
    QFETCH(int, width);
    QFETCH(QList<int>, indices);
    QFETCH(int, defaultValue);
    QFETCH(int, defaultBin);
    QFETCH(int, choice);
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);

    ProgramData data(sourcePath("/demo/bin"));
    CellWorkMode mode(QStringLiteral("MODE"));
    mode.tcl_name = QStringLiteral("MODE");
    mode.valueType = type;
    mode.values = values;
    mode.shown_values_eng = shown;
    mode.width = width;
    mode.indices = indices;
    mode.default_value = defaultValue;
    mode.default_bin_value = defaultBin;
    // The mode is filled completely before the row is built, because the row is asked for its
    // editor straight away.
    CellWorkModeWidget row(&mode, &data);
    // A type without an editor gives null, both casts fail, and the checks below see the untouched
    // row.
    if (auto* spin = qobject_cast<CellWorkModeSpinBox*>(row.editor())) {
        if (choice >= 0)
            spin->setValue(choice);
    } else if (auto* combo = qobject_cast<QComboBox*>(row.editor())) {
        QCOMPARE(combo->count(), values.size());
        combo->setCurrentIndex(choice);
    }
    QCOMPARE(row.getCurrentIndex(), index);
    QCOMPARE(row.getCurrentValue(), value);
    QCOMPARE(row.toText(), lines);
}

void WorkModeEditorTest::rowWithoutValuesHasNoEditor()
{
    ProgramData data(sourcePath("/demo/bin"));
    for (const QString type : {"int", "list", "alist"}) {
        CellWorkMode mode(QStringLiteral("M"));
        mode.valueType = type;
        CellWorkModeWidget row(&mode, &data);
        QVERIFY(!row.editor());
        QCOMPARE(row.getCurrentIndex(), -1);
        QCOMPARE(row.getCurrentValue(), QString());
        QVERIFY(row.toText().isEmpty());
    }
}

void WorkModeEditorTest::languageSwitchKeepsShownTexts()
{
    ProgramData data(sourcePath("/demo/bin"));
    CellWorkMode mode(QStringLiteral("M"));
    mode.valueType = QStringLiteral("list");
    mode.values = QStringList{"0", "1"};
    mode.shown_name_eng = QStringLiteral("Mode");
    mode.shown_name_rus = QStringLiteral("Режим");
    mode.shown_values_eng = QStringList{"  slow   mode ", "fast"};
    mode.shown_values_rus = QStringList{"  медленно ", "быстро"};
    CellWorkModeWidget row(&mode, &data);
    // The same pointer is read again after the switch, so updateLocale must change the texts in
    // place and keep the combo box.
    auto* combo = qobject_cast<QComboBox*>(row.editor());
    QVERIFY(combo);
    // The first texts come with their spaces collapsed and trimmed; after updateLocale, below, the
    // text is expected exactly as the mode holds it.
    QCOMPARE(combo->itemText(0), QStringLiteral("slow mode"));
    data.getLocale()->setLanguage(1);
    row.updateLocale();
    QCOMPARE(combo->itemText(0), QStringLiteral("  медленно "));
    QVERIFY(row.getDescriptionPixWidth() > 5);

    CellWorkMode named(QStringLiteral("N"));
    named.valueType = QStringLiteral("int");
    named.values = QStringList{"0", "3"};
    named.shown_values_eng = QStringList{"0:off", "1:on"};
    named.shown_values_rus = QStringList{"0:выкл", "1:вкл"};
    // The locale belongs to the shared model and still has language 1 from the first row, so it is
    // set back before the second is built.
    data.getLocale()->setLanguage(0);
    CellWorkModeWidget spinRow(&named, &data);
    auto* spin = qobject_cast<CellWorkModeSpinBox*>(spinRow.editor());
    QVERIFY(spin);
    QCOMPARE(spin->text(), QStringLiteral("off"));
    data.getLocale()->setLanguage(1);
    spinRow.updateLocale();
    // The value stays 0 while its name changes, so the box has to renew its text without any
    // change of value.
    QCOMPARE(spin->text(), QStringLiteral("выкл"));
}

// Widgets need the application object that this macro creates; the moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WorkModeEditorTest)
#include "tst_workModeEditor.moc"
