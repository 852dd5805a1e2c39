// The clock editor on the editor base: the editing cycle (add, change,
// cancel), modality, the name validator, clamping and validity marks, the
// unit switch, the save rule, the waveform previews, language switches that
// never write a record, and the one page the clock name "SWBWR" opens.
#include "SdcEditorFixture.h"

#include "constraints/ClockRecord.h"
#include "locale/Locale.h"
#include "sdceditor/ClockEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"
#include "sdceditor/WaveformView.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

using F = SdcEditorFixture;

// Left columns of the tall runs of wave colour in a view.
int edgeCount(QWidget* view)
{
    // Works column by column: a column is tall when more than a third of its pixels have exactly
    // the wave colour, and the count rises only where a tall column follows one that is not. A
    // vertical edge two pixels wide therefore counts once, and the horizontal parts of the wave, a
    // few pixels high, do not count.
    const QImage image = view->grab().toImage();
    int count = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y)
            run += image.pixelColor(x, y) == WaveformView::waveColor ? 1 : 0;
        const bool tall = run > image.height() / 3;
        // Two edges in touching columns would merge into one, so the view must be wide enough to
        // leave a gap between them; waveformViewsShowTheClock checks the width before it counts.
        count += tall && !inside ? 1 : 0;
        inside = tall;
    }
    return count;
}

// Types text that QTest's key tables cannot spell, one key event per
// character.
void typeText(QWidget* target, const QString& text)
{
    // The characters travel in the text of the event with key code 0, so no key table is needed.
    // sendEvent returns after the target has handled the event, so each character has been
    // accepted or refused before the next one is sent.
    for (const QChar c : text) {
        // sendEvent does not take ownership, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

} // namespace

// Every test function, and every data row of one, runs between init() and cleanup() with its own
// fixture, window and file path, so no record or dialog answer carries over. Tests act on the
// widgets by object name through the small lookups below and then read the result from three
// places: the boxes, the command line shown in "commandEdit", and the document's record.
class ClockEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addChangeCancelCycle();
    void closingInAnyWayEnablesTheWindow();
    void validatorRefusesCyrillic();
    void clampingAndMarks_data();
    void clampingAndMarks();
    void marksOfAClockReadFromAFile();
    void keystrokesNeverClamp();
    void percentChangesOnlyTheEditedEdge();
    void unitSwitchKeepsNanoseconds();
    void saveRefusedWithoutPeriodOrObjects();
    void waveformViewsShowTheClock();
    void languageSwitchNeverWritesARecord();
    void magicNameOnlyWhenTyped();

private:
    void load(const QByteArray& text);
    SpinBoxWithCorrectState* box(const char* name) const { return F::child<SpinBoxWithCorrectState>(editor, name); }
    QLineEdit* line(const char* name) const { return F::child<QLineEdit>(editor, name); }
    QGroupBox* edgesBox() const { return F::child<QGroupBox>(editor, "fallNrise"); }
    QComboBox* unit() const { return F::child<QComboBox>(editor, "comboBoxRnF"); }
    // QPushButton::click() does nothing on a disabled button, so a test that relies on it also
    // needs the button to be enabled.
    void click(const char* name) const { F::child<QPushButton>(editor, name)->click(); }
    ClockRecord* row(int index) const
    {
        // The record belongs to the document, and an open editor writes each edit into it at once.
        // A test can therefore see a change before Save and see it undone after Cancel. The cast
        // is unchecked and relies on create_clock rows holding ClockRecord.
        return static_cast<ClockRecord*>(window->document().record(SdcCommand::CreateClock, index));
    }

    // The window is built on the fixture's data, so the fixture has to outlive it. Members are
    // destroyed in reverse order, which keeps this true even without cleanup().
    std::unique_ptr<SdcEditorFixture> f;
    std::unique_ptr<SdcEditor> window;
    // Not owned: it comes from the window in init() and dangles once cleanup() has reset the
    // window.
    ClockEditor* editor = nullptr;
    QString file;
};

void ClockEditorTest::init()
{
    // The fixture comes first because both the window's data and the file path are taken from it.
    f = std::make_unique<SdcEditorFixture>();
    window = std::make_unique<SdcEditor>(f->data(), nullptr);
    window->show();
    editor = static_cast<ClockEditor*>(window->editor(SdcCommand::CreateClock));
    file = f->fx->path(QStringLiteral("clocks.sdc"));
}

void ClockEditorTest::cleanup()
{
    // The window goes before the fixture whose data it was given.
    window.reset();
    f.reset();
}

void ClockEditorTest::load(const QByteArray& text)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    // Closing flushes the buffered bytes; parseSdc() opens the file by its path and could
    // otherwise read a shorter text.
    out.close();
    // A second load in the same test replaces the rows, so row 0 then means the first clock of the
    // new text.
    QVERIFY(window->parseSdc(file));
}

void ClockEditorTest::addChangeCancelCycle()
{
    // The two rows differ on purpose: "a" has no waveform and opens with the edges group
    // unchecked, "b" has one and opens with it checked.
    load("create_clock -name a -period 10 [get_ports a]\ncreate_clock -name b -period 20 -waveform {0 10} [get_ports b]\n");
    QTableWidget* table = editor->getTableWidget();
    QCOMPARE(table->rowCount(), 2);

    // Add: caption "Add", a successful save appends the last row.
    window->showEditor(true);
    QVERIFY(editor->isVisible());
    QCOMPARE(F::child<QPushButton>(editor, "insertBt")->text(), QStringLiteral("Add"));
    QTest::keyClicks(line("nameEdit"), QStringLiteral("c"));
    QTest::keyClicks(line("targetsEdit"), QStringLiteral("[get_ports c]"));
    click("insertBt");
    QVERIFY(!editor->isVisible());
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("c"));
    // The period was not typed: a fresh form starts at 10. With the edges group unchecked the line
    // carries no "-waveform".
    QCOMPARE(window->document().rowText(SdcCommand::CreateClock, 2),
             QStringLiteral("create_clock -name c -period 10 [get_ports c]"));
    QVERIFY(window->isFileChanged());

    // A double-clicked row opens with "Save"; Cancel brings every field back.
    emit table->cellDoubleClicked(1, 0);
    QVERIFY(editor->isVisible());
    QCOMPARE(F::child<QPushButton>(editor, "insertBt")->text(), QStringLiteral("Save"));
    QCOMPARE(line("nameEdit")->text(), QStringLiteral("b"));
    QVERIFY(edgesBox()->isChecked());
    QTest::keyClicks(line("nameEdit"), QStringLiteral("x"));
    F::typeNumber(box("periodEdit"), QStringLiteral("40"));
    F::toggle(F::child<QCheckBox>(editor, "addCheck"));
    // The open editor has already changed the document's record, with no Save yet. This is why
    // Cancel has to put the old values back instead of merely closing.
    QCOMPARE(row(1)->name, QStringLiteral("bx"));
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name bx -period 40 -waveform {0 10} -add  [get_ports b]"));
    click("cancelBt");
    // All three edits are undone together: the name, the period (40 back to 20) and the "-add"
    // flag.
    QCOMPARE(row(1)->command(), QStringLiteral("create_clock -name b -period 20 -waveform {0 10} [get_ports b]"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("b"));

    // Another record opens and saves; the cancelled one stays as it was.
    emit table->cellDoubleClicked(0, 0);
    QCOMPARE(line("nameEdit")->text(), QStringLiteral("a"));
    QVERIFY(!edgesBox()->isChecked());
    F::typeNumber(box("periodEdit"), QStringLiteral("8"));
    click("insertBt");
    QCOMPARE(row(0)->command(), QStringLiteral("create_clock -name a -period 8 [get_ports a]"));
    QCOMPARE(row(1)->command(), QStringLiteral("create_clock -name b -period 20 -waveform {0 10} [get_ports b]"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("8"));
    // Without a waveform the fall edge is half the period, so the new period 8 moves it to 8 / 2 =
    // 4 in the table as well.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("4"));
    // Cancelling a new record adds nothing.
    window->showEditor(true);
    QTest::keyClicks(line("targetsEdit"), QStringLiteral("d"));
    click("cancelBt");
    // Still the two loaded rows and the one added above.
    QCOMPARE(table->rowCount(), 3);
}

void ClockEditorTest::closingInAnyWayEnablesTheWindow()
{
    load("create_clock -name a -period 10 [get_ports a]\n");
    // Cancel, the window's own close and Save are separate ways out, and each has to enable the
    // main window again; a path that missed it would leave the user with a window that takes no
    // input. Each round reopens the same row, which Save leaves in place.
    const std::function<void()> closings[] = {
        [this] { click("cancelBt"); },
        [this] { editor->close(); },
        [this] { click("insertBt"); },
    };
    for (const auto& closeEditor : closings) {
        window->OpenConstraint(0);
        QVERIFY(editor->isVisible());
        // Modality has two halves: the main window takes no input while the editor, opened from
        // it, still does.
        QVERIFY(!window->isEnabled());
        QVERIFY(editor->isEnabled());
        closeEditor();
        QVERIFY(!editor->isVisible());
        QVERIFY(window->isEnabled());
    }
}

void ClockEditorTest::validatorRefusesCyrillic()
{
    window->showEditor(true);
    typeText(line("nameEdit"), QStringLiteral("аб"));
    // Each letter is refused as it arrives, so nothing is left in the field, and the Latin letters
    // typed next start from an empty text.
    QCOMPARE(line("nameEdit")->text(), QString());
    QTest::keyClicks(line("nameEdit"), QStringLiteral("ab"));
    QCOMPARE(line("nameEdit")->text(), QStringLiteral("ab"));
    typeText(line("targetsEdit"), QStringLiteral("ёЁ[get_ports x]"));
    // Refusal works per character: the two Cyrillic letters are dropped and the rest of the same
    // input goes in.
    QCOMPARE(line("targetsEdit")->text(), QStringLiteral("[get_ports x]"));
}

void ClockEditorTest::clampingAndMarks_data()
{
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("percent");
    // A negative step means the box is not typed in. The order matters because each finished edge
    // is limited by the period that stands at that moment.
    QTest::addColumn<QList<double>>("steps"); // period, rise, fall typed in this order
    QTest::addColumn<QList<double>>("boxes");  // period, rise, fall shown
    QTest::addColumn<QList<double>>("record"); // period, rise, fall in ns
    QTest::addColumn<QList<bool>>("valid");
    QTest::addColumn<QString>("waveform");

    // The fall edge 12 lies beyond the period 10 and is pulled back to 10. The marks are all valid
    // because they are read after the clamping.
    QTest::newRow("fall above the period") << true << false << QList<double>{10, 2, 12} << QList<double>{10, 2, 10}
                                           << QList<double>{10, 2, 10} << QList<bool>{true, true, true}
                                           << "-waveform {2 10}";
    // Only the period limits an edge: rise 11 becomes 10, and the fall edge 5 may stay below the
    // rise edge.
    QTest::newRow("rise above the period") << true << false << QList<double>{10, 11, 5} << QList<double>{10, 10, 5}
                                           << QList<double>{10, 10, 5} << QList<bool>{true, true, true}
                                           << "-waveform {10 5}";
    QTest::newRow("decimals") << true << false << QList<double>{6.667, 0, 3.333} << QList<double>{6.667, 0, 3.333}
                              << QList<double>{6.667, 0, 3.333} << QList<bool>{true, true, true}
                              << "-period 6.667 -waveform {0 3.333}";
    // With period 0 both edges are clamped to 0. They count as valid there, and the period alone
    // is marked.
    QTest::newRow("period 0") << true << false << QList<double>{0, 2, 5} << QList<double>{0, 0, 0}
                              << QList<double>{0, 0, 0} << QList<bool>{false, true, true} << "-waveform {0 0}";
    // With the edges group unchecked the rise edge is 0 and the fall edge half of 15, which is
    // 7.5. The "[" right after the period in the expected text shows that no "-waveform" was
    // written.
    QTest::newRow("fixed edges follow the period") << false << false << QList<double>{15, -1, -1}
                                                   << QList<double>{15, 0, 7.5} << QList<double>{15, 0, 7.5}
                                                   << QList<bool>{true, true, true} << "-period 15 [";
    // The boxes keep the percentages while the record holds nanoseconds: 25 % of 8 is 2 and 75 %
    // of 8 is 6.
    QTest::newRow("percent") << true << true << QList<double>{8, 25, 75} << QList<double>{8, 25, 75}
                             << QList<double>{8, 2, 6} << QList<bool>{true, true, true} << "-waveform {2 6}";
    // Any percentage of period 0 is 0 ns, yet the boxes go on showing 25 and 75, so the
    // percentages are not worked back from the record.
    QTest::newRow("percent, period 0") << true << true << QList<double>{0, 25, 75} << QList<double>{0, 25, 75}
                                       << QList<double>{0, 0, 0} << QList<bool>{false, true, true}
                                       << "-waveform {0 0}";
}

void ClockEditorTest::clampingAndMarks()
{
    QFETCH(bool, changeable);
    QFETCH(bool, percent);
    QFETCH(QList<double>, steps);
    QFETCH(QList<double>, boxes);
    QFETCH(QList<double>, record);
    QFETCH(QList<bool>, valid);
    QFETCH(QString, waveform);

    window->showEditor(true);
    QTest::keyClicks(line("targetsEdit"), QStringLiteral("[get_ports c]"));
    if (changeable)
        F::clickGroup(edgesBox());
    // A new record opens with the group unchecked, so a single click is what turns the edges on.
    QCOMPARE(edgesBox()->isChecked(), changeable);
    // The unit is chosen before any number is typed; otherwise 25 would be taken as 25 ns and
    // clamped to the period 8.
    if (percent)
        F::chooseByKeys(unit(), QStringLiteral("%"));
    const char* names[] = {"periodEdit", "riseEdit", "fallEdit"};
    for (int i = 0; i < 3; ++i) {
        if (steps.at(i) >= 0)
            F::typeNumber(box(names[i]), QString::number(steps.at(i)));
    }
    // A new record is not yet a row of the document, so it is read from the editor and not through
    // row().
    auto* clock = static_cast<ClockRecord*>(editor->currentRecord());
    const double kept[] = {clock->period, clock->rise, clock->fall};
    for (int i = 0; i < 3; ++i) {
        // The values are compared within 1e-9, since percentages and decimals such as 3.333 need
        // not be exact in binary. The box and the record are checked separately because in percent
        // they hold different numbers.
        QVERIFY2(qAbs(box(names[i])->value() - boxes.at(i)) < 1e-9, names[i]);
        QVERIFY2(qAbs(kept[i] - record.at(i)) < 1e-9, names[i]);
        QCOMPARE(box(names[i])->property("textIsCorrect").toBool(), valid.at(i));
    }
    QVERIFY2(line("commandEdit")->text().contains(waveform), qPrintable(line("commandEdit")->text()));
    click("cancelBt");
}

void ClockEditorTest::marksOfAClockReadFromAFile()
{
    load("create_clock -name w -period 10 -waveform {12 15} [get_ports w]\n");
    window->OpenConstraint(0);
    // Both edges, 12 and 15, lie beyond the period 10. Values read from a file are marked but not
    // clamped, so opening a row does not change it.
    QCOMPARE(box("periodEdit")->property("textIsCorrect").toBool(), true);
    QCOMPARE(box("riseEdit")->property("textIsCorrect").toBool(), false);
    QCOMPARE(box("fallEdit")->property("textIsCorrect").toBool(), false);
    // Loading wrote nothing.
    QCOMPARE(row(0)->rise, 12.0);
    click("cancelBt");

    // A period beyond the box's range is shown as it is, marked, and kept.
    load("create_clock -name w -period 20000000 [get_ports w]\n");
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    QCOMPARE(box("periodEdit")->value(), 20000000.0);
    QVERIFY(!box("periodEdit")->textIsCorrect());
    QTest::keyClicks(line("nameEdit"), QStringLiteral("x"));
    // Editing the name leaves the period in the form the file gave it; written anew in six
    // significant digits it would read 2e+07.
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name wx -period 20000000 [get_ports w]"));
    F::typeNumber(box("periodEdit"), QStringLiteral("8"));
    QVERIFY(box("periodEdit")->textIsCorrect());
    click("cancelBt");
}

void ClockEditorTest::keystrokesNeverClamp()
{
    load("create_clock -name k -period 10 -waveform {0 5} [get_ports k]\n");
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    SpinBoxWithCorrectState* period = box("periodEdit");
    // "20" typed: after the "2" the fall edge lies beyond the period, marked
    // but kept; finishing at 20 leaves it.
    QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(period, Qt::Key_2);
    // Select-all lets the "2" replace the old "10", and the record follows at once: period 2 with
    // fall 5. Clamping here would cut the fall edge to 2 on the way to a period of 20.
    QCOMPARE(row(0)->period.value, 2.0);
    QCOMPARE(row(0)->fall.value, 5.0);
    QCOMPARE(box("fallEdit")->value(), 5.0);
    QVERIFY(!box("fallEdit")->textIsCorrect());
    QTest::keyClick(period, Qt::Key_0);
    // Return finishes the edit, and this is the moment of clamping. Since 5 is within 20, the fall
    // edge stays and loses its mark.
    QTest::keyClick(period, Qt::Key_Return);
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name k -period 20 -waveform {0 5} [get_ports k]"));
    QVERIFY(box("fallEdit")->textIsCorrect());
    // A period finished below the fall edge moves it to the period.
    F::typeNumber(period, QStringLiteral("3"));
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name k -period 3 -waveform {0 3} [get_ports k]"));
    QCOMPARE(box("fallEdit")->value(), 3.0);
    // Finishing a box the user did not change clamps nothing.
    load("create_clock -name k -period 10 -waveform {5 15} [get_ports k]\n");
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    // The fall edge 15 lies beyond the period 10, but Return on untouched boxes is no edit, so 15
    // stays as the file gave it.
    QTest::keyClick(box("fallEdit"), Qt::Key_Return);
    QTest::keyClick(box("periodEdit"), Qt::Key_Return);
    QCOMPARE(row(0)->fall.value, 15.0);
    click("cancelBt");
}

void ClockEditorTest::percentChangesOnlyTheEditedEdge()
{
    load("create_clock -name p -period 3 -waveform {1 2} [get_ports p]\n");
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    F::chooseByKeys(unit(), QStringLiteral("%"));
    F::typeNumber(box("fallEdit"), QStringLiteral("50"));
    // Half of 3 is 1.5 for the edited edge. The rise edge stays exactly 1, although its share of
    // the period, 33.33... %, has no exact decimal form; converting it back from the box could
    // shift it.
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name p -period 3 -waveform {1 1.5} [get_ports p]"));
    // A third of the period in six significant digits.
    F::typeNumber(box("riseEdit"), QStringLiteral("33.333333"));
    // 33.333333 % of 3 is 0.99999999, which is 1 in six significant digits.
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name p -period 3 -waveform {1 1.5} [get_ports p]"));
    click("insertBt");
    QVERIFY(window->save());
    QCOMPARE(ProjectFixture::read(file), QStringLiteral("create_clock -name p -period 3 -waveform {1 1.5} [get_ports p]\n"));
}

void ClockEditorTest::unitSwitchKeepsNanoseconds()
{
    load("create_clock -name u -period 10 -waveform {2 7} [get_ports u]\n");
    window->OpenConstraint(0);
    F::chooseByKeys(unit(), QStringLiteral("%"));
    // Edges 2 and 7 of period 10 are shown as 20 % and 70 %. The switch changes what the boxes
    // show and their upper bound, not the record.
    QCOMPARE(box("riseEdit")->value(), 20.0);
    QCOMPARE(box("fallEdit")->value(), 70.0);
    QCOMPARE(box("riseEdit")->maximum(), 100.0);
    QCOMPARE(row(0)->rise, 2.0);
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name u -period 10 -waveform {2 7} [get_ports u]"));
    F::typeNumber(box("riseEdit"), QStringLiteral("30"));
    // 30 % of 10 is 3 ns. The untouched fall edge is still 7 after the switch back to nanoseconds.
    QCOMPARE(row(0)->rise, 3.0);
    F::chooseByKeys(unit(), QStringLiteral("nS"));
    QCOMPARE(box("riseEdit")->value(), 3.0);
    QCOMPARE(box("fallEdit")->value(), 7.0);
    click("cancelBt");
    QCOMPARE(row(0)->rise, 2.0);
    // Every opening starts in nanoseconds, with their range: a row left in
    // "%" gives the next one no 100 ns ceiling.
    window->OpenConstraint(0);
    QCOMPARE(unit()->currentIndex(), 0);
    F::chooseByKeys(unit(), QStringLiteral("%"));
    click("cancelBt");
    load("create_clock -name v -period 1000 -waveform {500 700} [get_ports v]\n");
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    QCOMPARE(unit()->currentIndex(), 0);
    // Under a leftover upper bound of 100 from percent, 500 would be cut or marked; typing 600
    // below tests the same bound for input.
    QCOMPARE(box("riseEdit")->value(), 500.0);
    QVERIFY(box("riseEdit")->textIsCorrect());
    QVERIFY(box("fallEdit")->textIsCorrect());
    F::typeNumber(box("riseEdit"), QStringLiteral("600"));
    QCOMPARE(line("commandEdit")->text(), QStringLiteral("create_clock -name v -period 1000 -waveform {600 700} [get_ports v]"));
    click("cancelBt");
}

void ClockEditorTest::saveRefusedWithoutPeriodOrObjects()
{
    f->dialogs->answerAll(QStringLiteral("You must set all parameters"), 0); // OK
    window->showEditor(true);
    // First refusal: the objects are given but the period is 0. After it the period is set and the
    // objects are emptied, so each message has just one field to name.
    F::typeNumber(box("periodEdit"), QStringLiteral("0"));
    QTest::keyClicks(line("targetsEdit"), QStringLiteral("clk"));
    click("insertBt");
    QVERIFY(editor->isVisible());
    F::typeNumber(box("periodEdit"), QStringLiteral("5"));
    line("targetsEdit")->selectAll();
    QTest::keyClick(line("targetsEdit"), Qt::Key_Delete);
    click("insertBt");
    QVERIFY(editor->isVisible());
    QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 0);
    const QList<DialogRequest> boxes = f->requests(DialogRequest::MessageBox);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.first().title, QStringLiteral("Wrong Parametes"));
    QCOMPARE(boxes.first().text, QStringLiteral("You must set all parameters\nPeriod"));
    QCOMPARE(boxes.last().text, QStringLiteral("You must set all parameters\nObjects(ports)"));
    QTest::keyClicks(line("targetsEdit"), QStringLiteral("clk"));
    click("insertBt");
    // With both fields filled the same open form saves, so a refusal does not block a later
    // attempt.
    QCOMPARE(window->document().rowCount(SdcCommand::CreateClock), 1);
}

void ClockEditorTest::waveformViewsShowTheClock()
{
    load("create_clock -name v -period 10 [get_ports v]\n");
    window->OpenConstraint(0);
    QWidget* one = F::child<QWidget>(editor, "waveformV");
    QWidget* five = F::child<QWidget>(editor, "waveformV2");
    QVERIFY(one->width() > 100 && five->width() > 100);
    // One period shows one rise and one fall, so 2 edges; the second view shows five periods, so
    // 10.
    QCOMPARE(edgeCount(one), 2);
    QCOMPARE(edgeCount(five), 10);
    // Rise equal to fall draws no wave.
    F::clickGroup(edgesBox());
    F::typeNumber(box("fallEdit"), QStringLiteral("0"));
    // Checking the group leaves rise at 0, and a fall of 0 then equals it.
    QCOMPARE(edgeCount(one), 0);
    click("cancelBt");
}

void ClockEditorTest::languageSwitchNeverWritesARecord()
{
    load("create_clock -name l -period 10 -waveform {1 4} [get_ports l]\n");
    const QString line0 = row(0)->command();
    window->OpenConstraint(0);
    F::chooseByKeys(unit(), QStringLiteral("%"));
    QTest::keyClicks(line("nameEdit"), QStringLiteral("zz"));
    // 50 % of 10 would make the rise edge 5; after Cancel the record must read as it did before,
    // and the language switches below start from that state.
    F::typeNumber(box("riseEdit"), QStringLiteral("50"));
    click("cancelBt");
    QCOMPARE(row(0)->command(), line0);

    Locale* texts = f->data()->getLocale();
    texts->setLanguage(1);
    // Changing the language re-texts the unit list and the labels, also in an editor that is
    // closed. A re-text taken for a user's edit would write stale box values into the record.
    window->updateLocale();
    texts->setLanguage(0);
    window->updateLocale();
    QCOMPARE(row(0)->command(), line0);

    // A switch while the editor is open in percent re-texts it in ns.
    window->OpenConstraint(0);
    F::chooseByKeys(unit(), QStringLiteral("%"));
    texts->setLanguage(1);
    window->updateLocale();
    QCOMPARE(unit()->currentText(), QStringLiteral("нС"));
    // The box showed 10 (percent) before the switch and shows 1 (ns) after it. Reading the 10 as
    // nanoseconds would have moved the rise edge, so the record is checked next.
    QCOMPARE(box("riseEdit")->value(), 1.0);
    QCOMPARE(row(0)->command(), line0);
    texts->setLanguage(0);
    window->updateLocale();
    click("cancelBt");

    QVERIFY(window->saveFile(file));
    QCOMPARE(ProjectFixture::read(file), QStringLiteral("create_clock -name l -period 10 -waveform {1 4} [get_ports l]\n"));
}

void ClockEditorTest::magicNameOnlyWhenTyped()
{
    load("create_clock -name SWBWR -period 10 [get_ports s]\n");
    window->OpenConstraint(0);
    click("cancelBt");
    // Filling the field with the name from a record is not typing, so no page is requested.
    QVERIFY(f->requests(DialogRequest::OpenUrl).isEmpty());

    window->showEditor(true);
    f->dialogs->answers << DialogAnswer(); // the desktop opens the page
    QTest::keyClicks(line("nameEdit"), QStringLiteral("SWBWR"));

    QTest::keyClicks(line("targetsEdit"), QStringLiteral("x"));
    F::typeNumber(box("periodEdit"), QStringLiteral("12"));
    QTest::keyClicks(line("nameEdit"), QStringLiteral("x"));
    line("nameEdit")->clear();
    // By now the name has stood unchanged during edits of other fields, been extended by a letter,
    // been cleared and been typed in lower case. None of these may request the page again, hence
    // the single request below.
    QTest::keyClicks(line("nameEdit"), QStringLiteral("swbwr"));

    const QList<DialogRequest> urls = f->requests(DialogRequest::OpenUrl);
    QCOMPARE(urls.size(), 1);
    QCOMPARE(urls.first().url, ClockEditor::magicPage);
    click("cancelBt");
}

QTEST_MAIN(ClockEditorTest)
#include "tst_clockEditor.moc"
