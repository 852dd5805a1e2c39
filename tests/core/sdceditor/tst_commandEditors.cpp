// The editors of the eleven commands besides create_clock, driven as a user
// drives them: Add from the window, a row changed in place, Cancel undoing
// a change; the refusals naming the missing field; values kept as written
// until edited; the clock lists; the mode switches; the generated clock's
// two waveform views. Expected lines are derived by hand from each
// command's written form.
#include "SdcEditorFixture.h"

#include "constraints/GeneratedClockRecord.h"
#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/WaveformView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include "sdceditor/SpinBoxWithCorrectState.h"
#include <QTableWidget>
#include <QtTest>

#include <functional>

namespace {

using F = SdcEditorFixture;
using Fill = std::function<void(QWidget*)>;

// Select-all makes the typed keys replace the old text. An empty text would send no key and leave
// the old one standing, so emptying a field needs a Delete key, as in
// rowsReadWithoutAFieldStillSave.
void type(QWidget* editor, const char* name, const QString& text)
{
    QLineEdit* edit = F::child<QLineEdit>(editor, name);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

void choose(QWidget* editor, const char* name, const QString& text)
{
    F::chooseByKeys(F::child<QComboBox>(editor, name), text);
}

// Ten significant digits keep the typed text exact: the default of six would turn 12345.67 into
// 12345.7 before the editor saw it, and the test could not tell whose rounding it was.
void number(QWidget* editor, const char* name, double value)
{
    F::typeNumber(F::child<QAbstractSpinBox>(editor, name), QString::number(value, 'g', 10));
}

// Toggles only when the state differs, so asking for a state the box already has changes nothing.
void check(QWidget* editor, const char* name, bool on = true)
{
    QCheckBox* box = F::child<QCheckBox>(editor, name);
    if (box->isChecked() != on)
        F::toggle(box);
}

void clickGroup(QWidget* editor, const char* name)
{
    F::clickGroup(F::child<QGroupBox>(editor, name));
}

// One command's full cycle, run by addChangeCancel: "existing" is loaded as row 0, "fill" makes
// the new row 1, and "change" is applied to row 0 twice, first cancelled and then saved. The lines
// are compared exactly, trailing and double blanks included, because those are part of each
// command's written form.
struct EditorCase {
    const char* tag;
    SdcCommand command;
    Fill fill;          // on a fresh form
    const char* added;  // the line Add writes
    const char* existing; // a line of the file
    Fill change;        // on the existing line's form
    const char* changed; // the line Save writes
    const char* cells;   // its table row, every column, split by '|'
};

// Put before the line under test so that the clock lists have entries. The first one, clk, is what
// a fresh form preselects. These two lines also fix the position of what follows: in the file,
// index 2 is the existing line and index 3 the added one.
const QByteArray clocks = "create_clock -name clk -period 10 [get_ports clk]\ncreate_clock -name vclk -period 8\n";

// Built once on first use and handed out by reference, so the index stored in a data row means the
// same case when the test fetches it.
const std::vector<EditorCase>& cases()
{
    static const std::vector<EditorCase> all = {
        {"false path", SdcCommand::SetFalsePath,
         [](QWidget* e) {
             // Choosing "rise" beside From turns "-from" into "-rise_from", while To keeps its
             // plain form. The existing line gives "-to" before "-from"; once changed, it is
             // written in the fixed order from, through, to.
             type(e, "from", QStringLiteral("a"));
             choose(e, "transition1", QStringLiteral("rise"));
             type(e, "to", QStringLiteral("b"));
             choose(e, "sethold", QStringLiteral("-hold"));
             check(e, "resetPathCheckBox");
         },
         "set_false_path -hold -rise_from a -to b -reset_path", "set_false_path -to y -from x",
         [](QWidget* e) { type(e, "through", QStringLiteral("[get_pins u1/a]")); },
         "set_false_path -from x -through [get_pins u1/a] -to y", "x|[get_pins u1/a]|y|"},
        {"max delay", SdcCommand::SetMaxDelay,
         [](QWidget* e) {
             // The typed number comes first in the written line, even where the file had it last.
             // The existing 5.0 is not edited and keeps its ".0" both in the changed line and in
             // its table cell.
             number(e, "delayValue", 2.5);
             type(e, "from", QStringLiteral("a"));
             choose(e, "transition1", QStringLiteral("rise"));
             type(e, "to", QStringLiteral("b"));
             check(e, "resetPath");
         },
         "set_max_delay 2.5 -reset_path -rise_from a -to b ",
         "set_max_delay -from [get_ports a] -to [get_ports b] 5.0",
         [](QWidget* e) { check(e, "ignoreLatency"); },
         "set_max_delay 5.0 -ignore_clock_latency -from [get_ports a] -to [get_ports b] ",
         "5.0|[get_ports a]||[get_ports b]|"},
        {"min delay", SdcCommand::SetMinDelay,
         [](QWidget* e) {
             // Delays may be negative, and a through point alone is enough to save.
             number(e, "delayValue", -0.25);
             type(e, "through", QStringLiteral("t"));
         },
         "set_min_delay -0.25 -through t ", "set_min_delay 54.2534 -to q",
         [](QWidget* e) { choose(e, "transition3", QStringLiteral("fall")); }, "set_min_delay 54.2534 -fall_to q ",
         "54.2534|||q|"},
        {"input delay", SdcCommand::SetInputDelay,
         [](QWidget* e) {
             // Options the line does not give appear in the cells as the neutral choices "min/max"
             // and "rise/fall", and those texts are not written to the line.
             type(e, "clockRef", QStringLiteral("clk"));
             type(e, "objectPorts", QStringLiteral("[get_ports a]"));
             number(e, "delayValue", 1.5);
             choose(e, "minOrMaxSpecifies", QStringLiteral("-max"));
         },
         "set_input_delay 1.5 -clock clk -max [get_ports a]", "set_input_delay -clock clk 2 [get_ports a]",
         [](QWidget* e) { choose(e, "riseOrFall", QStringLiteral("fall")); },
         "set_input_delay 2 -clock clk -clock_fall [get_ports a]",
         "clk|min/max|2|[get_ports a]|fall|rise/fall|"},
        {"output delay", SdcCommand::SetOutputDelay,
         [](QWidget* e) {
             // No clock is typed, so the line has no "-clock". The number 12345.67 has seven
             // digits and is written with six, as 12345.7.
             type(e, "objectPorts", QStringLiteral("q"));
             number(e, "delayValue", 12345.67);
             choose(e, "riseOrFallSpecifies", QStringLiteral("-fall"));
         },
         "set_output_delay 12345.7 -fall q", "set_output_delay 1 -clock c o",
         [](QWidget* e) { check(e, "addDelayCheck"); }, "set_output_delay 1 -clock c -add_delay o",
         "c|min/max|1|o|rise|rise/fall|"},
        {"clock latency", SdcCommand::SetClockLatency,
         [](QWidget* e) {
             // The clock is not chosen here: the form preselects the first clock of the file,
             // which gives "-clock clk". The existing row has no "-clock"; it gets none when
             // changed, and its first cell is empty.
             number(e, "delaySpinBox", 0.5);
             check(e, "sourceCheckBox");
             type(e, "objectsEdit", QStringLiteral("p"));
         },
         "set_clock_latency 0.5 -source -clock clk p", "set_clock_latency -source 1.0 [get_clocks clk]",
         [](QWidget* e) { choose(e, "earlyLateComboBox", QStringLiteral("-late")); },
         "set_clock_latency 1.0 -late -source [get_clocks clk]",
         "|1.0|rise/fall|min/max|-late|[get_clocks clk]|"},
        {"input transition", SdcCommand::SetInputTransition,
         [](QWidget* e) {
             // The objects field takes plain names as well as bracketed commands, and both are
             // written as typed.
             number(e, "transitionValue", 0.3);
             choose(e, "minMaxCombo", QStringLiteral("-max"));
             type(e, "objectsEdit", QStringLiteral("[all_inputs]"));
         },
         "set_input_transition 0.3 -max [all_inputs]", "set_input_transition 0.5 in1",
         [](QWidget* e) { choose(e, "riseFallCombo", QStringLiteral("-rise")); }, "set_input_transition 0.5 -rise in1",
         "0.5|-rise|min/max|in1|"},
        {"clock uncertainty", SdcCommand::SetClockUncertainty,
         [](QWidget* e) {
             // A fresh form accepts From and To without a click on their group, whereas the
             // existing line, which names objects, opens in the other mode. Its changed line has
             // two blanks before the objects.
             number(e, "uncertaintySpinBox", 0.2);
             choose(e, "setupHoldBox", QStringLiteral("-setup"));
             type(e, "fromEdit", QStringLiteral("a"));
             type(e, "toEdit", QStringLiteral("b"));
             choose(e, "transition2", QStringLiteral("-to_clock"));
         },
         "set_clock_uncertainty 0.2 -setup -from a -to_clock b", "set_clock_uncertainty -setup 0.2 [get_clocks clk]",
         [](QWidget* e) { choose(e, "setupHoldBox", QStringLiteral("-hold")); },
         "set_clock_uncertainty 0.2 -hold  [get_clocks clk]",
         "0.2|rise/fall|-hold|[get_clocks clk]|||"},
        {"clock transition", SdcCommand::SetClockTransition,
         [](QWidget* e) {
             // The neutral choice "min/max" removes an option: the existing "-min" disappears and
             // "-fall" stays.
             number(e, "transitionValue", 0.12);
             choose(e, "riseFallCombo", QStringLiteral("-rise"));
             type(e, "objectsEdit", QStringLiteral("clk"));
         },
         "set_clock_transition 0.12 -rise clk ", "set_clock_transition 0.1 -min -fall clk",
         [](QWidget* e) { choose(e, "minMaxCombo", QStringLiteral("min/max")); }, "set_clock_transition 0.1 -fall clk ",
         "0.1|-fall|min/max|clk|"},
        {"multicycle path", SdcCommand::SetMulticyclePath,
         [](QWidget* e) {
             // The count is typed, but unlike the delays it is a whole number. The existing line
             // has its option before the count, and the changed one is written with the count
             // first.
             number(e, "ncycles", 2);
             choose(e, "sethold", QStringLiteral("-setup"));
             type(e, "from", QStringLiteral("a"));
             type(e, "to", QStringLiteral("b"));
         },
         "set_multicycle_path 2 -setup -from a -to b ", "set_multicycle_path -setup 3 -from a -to b",
         [](QWidget* e) { choose(e, "startEnd", QStringLiteral("-end")); },
         "set_multicycle_path 3 -setup -end -from a -to b ",
         "3|a||b|"},
        {"generated clock", SdcCommand::CreateGeneratedClock,
         [](QWidget* e) {
             // The source is not typed and comes from the first clock of the file. Multiply stays
             // at 1 and is left out of the line, though the table shows it next to the divide
             // value: 2 and 1.
             type(e, "nameEdit", QStringLiteral("g"));
             number(e, "devideSpinBox", 2);
             type(e, "objectsEdit", QStringLiteral("p1"));
         },
         "create_generated_clock -name g -source clk -divide_by 2 p1",
         "create_generated_clock -name g1 -source clk -divide_by 2 [get_pins div/q]",
         [](QWidget* e) { check(e, "addBox"); },
         "create_generated_clock -name g1 -source clk -divide_by 2 -add [get_pins div/q]",
         "g1||clk|2|1|||Add|[get_pins div/q]|"},
    };
    return all;
}

// A line of the file, one field edited through the editor, and the line
// Save writes: every number the user did not type is written as the file
// gave it.
struct KeptCase {
    // The case's name in the test output.
    const char* tag;
    SdcCommand command;
    const char* line;
    // Control letter, object name, value. In the table below 'c' steps go to check boxes, 'n'
    // steps to number boxes, 'o' steps to option lists and 't' steps to text fields, where the
    // text is added at the end: "g" with "x" gives "gx".
    F::Step step;
    const char* saved;
};

const std::vector<KeptCase>& keptCases()
{
    using C = SdcCommand;
    // The numbers are ones that rewriting would alter: in six significant digits 20000000 becomes
    // 2e+07 and -0.0000005 becomes -5e-07, 2.000 would lose its zeros and 0.15ns its unit. Each
    // step edits one field, and everything else has to survive. In "fall" the period goes from 10
    // to 20 while the edge stays at 5, because the line gave its edges itself.
    static const std::vector<KeptCase> all = {
        {"divide", C::CreateGeneratedClock, "create_generated_clock -name g -source clk -divide_by 1000 [get_pins d/q]",
         {'c', "addBox", ""}, "create_generated_clock -name g -source clk -divide_by 1000 -add [get_pins d/q]"},
        {"multiply", C::CreateGeneratedClock,
         "create_generated_clock -name g -source clk -multiply_by 1250 [get_pins m/q]", {'t', "nameEdit", "x"},
         "create_generated_clock -name gx -source clk -multiply_by 1250 [get_pins m/q]"},
        {"duty cycle", C::CreateGeneratedClock,
         "create_generated_clock -name g -source clk -multiply_by 3 -duty_cycle 33.33333333 [get_pins m/q]",
         {'c', "invertCheckBox", ""},
         "create_generated_clock -name g -source clk -multiply_by 3 -duty_cycle 33.33333333 -invert [get_pins m/q]"},
        {"multiply without duty", C::CreateGeneratedClock,
         "create_generated_clock -name g -source clk -multiply_by 2 [get_pins m/q]", {'n', "multiplySpinBox", "3"},
         "create_generated_clock -name g -source clk -multiply_by 3 [get_pins m/q]"},
        {"divide with duty", C::CreateGeneratedClock,
         "create_generated_clock -name g -source clk -divide_by 2 -duty_cycle 40 [get_pins d/q]",
         {'n', "devideSpinBox", "3"}, "create_generated_clock -name g -source clk -divide_by 3 -duty_cycle 40 [get_pins d/q]"},
        {"duty of a divided clock", C::CreateGeneratedClock,
         "create_generated_clock -name g -source clk -divide_by 2 [get_pins d/q]", {'n', "dutyCycleSpinBox", "40"},
         "create_generated_clock -name g -source clk -divide_by 2 -duty_cycle 40 [get_pins d/q]"},
        {"edges", C::CreateGeneratedClock, "create_generated_clock -name g -source clk -edges {1 3 50000001} [get_pins e/q]",
         {'t', "nameEdit", "x"}, "create_generated_clock -name gx -source clk -edges {1 3 50000001} [get_pins e/q]"},
        {"count", C::SetMulticyclePath, "set_multicycle_path -1 -hold -from [get_cells a] -to [get_cells b]",
         {'c', "resetPath", ""}, "set_multicycle_path -1 -hold -reset_path -from [get_cells a] -to [get_cells b] "},
        {"period", C::CreateClock, "create_clock -name c -period 20000000 -waveform {0 10000000} [get_ports c]",
         {'n', "riseEdit", "1"}, "create_clock -name c -period 20000000 -waveform {1 10000000} [get_ports c]"},
        {"period decimals", C::CreateClock, "create_clock -name c -period 6.6666667 -waveform {0 3.3333333} [get_ports c]",
         {'n', "riseEdit", "1"}, "create_clock -name c -period 6.6666667 -waveform {1 3.3333333} [get_ports c]"},
        {"rise", C::CreateClock, "create_clock -name c -period 10 -waveform {2.1234567 8} [get_ports c]",
         {'n', "fallEdit", "7"}, "create_clock -name c -period 10 -waveform {2.1234567 7} [get_ports c]"},
        {"fall", C::CreateClock, "create_clock -name c -period 10 -waveform {0 5} [get_ports c]",
         {'n', "periodEdit", "20"}, "create_clock -name c -period 20 -waveform {0 5} [get_ports c]"},
        {"max delay", C::SetMaxDelay, "set_max_delay 20000000 -from [get_ports a] -to [get_ports b]",
         {'c', "ignoreLatency", ""}, "set_max_delay 20000000 -ignore_clock_latency -from [get_ports a] -to [get_ports b] "},
        {"min delay", C::SetMinDelay, "set_min_delay -0.0000005 -through [get_pins u/a]", {'t', "from", "x"},
         "set_min_delay -0.0000005 -from x -through [get_pins u/a] "},
        {"input delay", C::SetInputDelay, "set_input_delay 2.000 -clock clk -max [get_ports {d[*]}]",
         {'c', "addDelayCheck", ""}, "set_input_delay 2.000 -clock clk -max -add_delay [get_ports {d[*]}]"},
        {"output delay", C::SetOutputDelay, "set_output_delay -12.3456789 -clock clk [get_ports q]",
         {'o', "minOrMaxSpecifies", "-min"}, "set_output_delay -12.3456789 -clock clk -min [get_ports q]"},
        {"latency", C::SetClockLatency, "set_clock_latency -source 1.0 -clock clk [get_ports clk]",
         {'o', "earlyLateComboBox", "-late"}, "set_clock_latency 1.0 -late -source -clock clk [get_ports clk]"},
        {"uncertainty", C::SetClockUncertainty, "set_clock_uncertainty -setup 0.125000 [get_clocks clk]",
         {'o', "riseFallBox", "-rise"}, "set_clock_uncertainty 0.125000 -setup -rise  [get_clocks clk]"},
        {"input transition", C::SetInputTransition, "set_input_transition 0.15ns [all_inputs]",
         {'o', "riseFallCombo", "-rise"}, "set_input_transition 0.15ns -rise [all_inputs]"},
        {"clock transition", C::SetClockTransition, "set_clock_transition 20000000 [get_clocks clk]",
         {'o', "minMaxCombo", "-max"}, "set_clock_transition 20000000 -max [get_clocks clk] "},
    };
    return all;
}

} // namespace

// Each data row gets a new fixture, window and file path. The usual path of a test is load(), then
// open(), which also sets `editor`, then edits by object name, then click() on a button. Results
// are read from the editor's preview, the document, the table and the saved bytes, so a fault
// between any two of them shows.
class CommandEditorsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesWrittenAsRead_data();
    void valuesWrittenAsRead();
    void addChangeCancel_data();
    void addChangeCancel();
    void refusalsNameTheMissingField_data();
    void refusalsNameTheMissingField();
    void rowsReadWithoutAFieldStillSave();
    void valuesKeptUntilEdited();
    void valuesOutOfRangeShownMarked();
    void clockListsShowTheFileClocks();
    void generatedClockDrawnFromItsSource();
    void uncertaintyModeSwitch();
    void generatedClockModesAndWaveforms();
    void generatedClockWaveformArithmetic_data();
    void generatedClockWaveformArithmetic();

private:
    void load(const QByteArray& text);
    QByteArray fileBytes() const;
    ConstraintEditor* open(SdcCommand command, int row);
    // Acts on the editor last opened through open(). valuesWrittenAsRead opens its row without
    // open() and therefore presses the button itself.
    void click(const char* name) const { QTest::mouseClick(F::child<QPushButton>(editor, name), Qt::LeftButton); }

    // Has to outlive the window, which holds on to its data; the declaration order ensures this.
    std::unique_ptr<SdcEditorFixture> f;
    std::unique_ptr<SdcEditor> window;
    // Owned by the window, so it is valid from open() until cleanup().
    ConstraintEditor* editor = nullptr;
    QString file;
};

void CommandEditorsTest::init()
{
    f = std::make_unique<SdcEditorFixture>();
    window = std::make_unique<SdcEditor>(f->data(), nullptr);
    // The window has to be visible, because open() clicks on positions taken from the laid-out
    // tree.
    window->show();
    file = f->fx->path(QStringLiteral("constraints.sdc"));
}

void CommandEditorsTest::cleanup()
{
    // Same order as the dependency: the window first, then the data under it.
    window.reset();
    f.reset();
}

void CommandEditorsTest::load(const QByteArray& text)
{
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
    // The bytes have to be on disk before parseSdc() reads the file by its path.
    out.close();
    QVERIFY(window->parseSdc(file));
}

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison in the test that asked.
QByteArray CommandEditorsTest::fileBytes() const
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QByteArray();
    return in.readAll();
}

// Opens the editor of `command` from the window: Add for row -1, else the
// row as a double click does.
ConstraintEditor* CommandEditorsTest::open(SdcCommand command, int row)
{
    // Set on both paths before the editor opens, so that click() aims at the right form.
    editor = window->editor(command);
    if (row >= 0) {
        F::openRow(window.get(), command, row);
        return editor;
    }
    QTreeWidget* tree = window->tree();
    // Add works on the command selected in the tree, so the item is clicked first. The click goes
    // to the viewport, since visualItemRect() gives viewport coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(window->treeItem(command)).center());
    QTest::mouseClick(F::child<QPushButton>(window.get(), "btnAdd"), Qt::LeftButton);
    return editor;
}

void CommandEditorsTest::valuesWrittenAsRead_data()
{
    // The data row carries only an index into the table, which spares registering the case type
    // with Qt's meta-object system.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(keptCases().size()); ++i)
        QTest::newRow(keptCases().at(i).tag) << i;
}

void CommandEditorsTest::valuesWrittenAsRead()
{
    QFETCH(int, index);
    const KeptCase& c = keptCases().at(index);
    const bool clock = c.command == SdcCommand::CreateClock;
    // A create_clock case is loaded alone, because the two common clocks would take rows 0 and 1
    // and the case's own line would no longer be row 0.
    const QByteArray text = (clock ? QByteArray() : clocks) + c.line + "\n";
    load(text);
    const int row = 0;
    F::openRow(window.get(), c.command, row);
    ConstraintEditor* e = window->editor(c.command);
    QVERIFY(e->isVisible());
    QCOMPARE(F::child<QPushButton>(e, "insertBt")->text(), QStringLiteral("Save"));
    F::apply(e, c.step);
    QTest::mouseClick(F::child<QPushButton>(e, "insertBt"), Qt::LeftButton);
    QVERIFY(!e->isVisible());
    QVERIFY(window->isFileChanged());
    // Saves by the keyboard shortcut with the focus widget a table, not by calling save(). The
    // changed flag goes from true to false around it, which shows that the shortcut reached the
    // window.
    QTest::keyClick(window->table(c.command), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->isFileChanged());
    QByteArray expected = text;
    // The expected file is the loaded text with just the one line replaced, so the check also
    // covers the clocks before it and the line ends.
    expected.replace(QByteArray(c.line), QByteArray(c.saved));
    QCOMPARE(QString::fromUtf8(fileBytes()), QString::fromUtf8(expected));
}

void CommandEditorsTest::addChangeCancel_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(cases().size()); ++i)
        QTest::newRow(cases().at(i).tag) << i;
}

// The three stages build on each other: Add leaves a saved file with two rows, Cancel has to leave
// exactly that file, and Save then changes row 0 in it. Each stage compares with what the one
// before it left, so their order matters.
void CommandEditorsTest::addChangeCancel()
{
    QFETCH(int, index);
    const EditorCase& c = cases().at(index);
    load(clocks + c.existing + "\n");
    ConstraintEditor* e = open(c.command, -1);
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QVERIFY(!window->isEnabled());
    QCOMPARE(F::child<QPushButton>(e, "insertBt")->text(), QStringLiteral("Add"));
    c.fill(e);
    // The preview is compared before Save, so a wrong line is traced to the form and not to the
    // storing of the row.
    QCOMPARE(e->previewText(), QString::fromUtf8(c.added));
    click("insertBt");
    QVERIFY(!e->isVisible());
    QVERIFY(window->isEnabled());
    // The existing line and the added one. The document and the table are counted separately
    // because the table is a view that has to follow.
    QCOMPARE(window->document().rowCount(c.command), 2);
    QCOMPARE(window->document().rowText(c.command, 1), QString::fromUtf8(c.added));
    QCOMPARE(window->table(c.command)->rowCount(), 2);
    QVERIFY(window->save());
    const QByteArray added = fileBytes();
    QVERIFY(added.split('\n').contains(QByteArray(c.added)));

    // Cancel after a change leaves the row and the file as they were.
    const QString before = window->document().rowText(c.command, 0);
    // The returned pointer can be ignored: the window keeps one editor per command, so `e` is the
    // same form, now showing row 0.
    open(c.command, 0);
    QCOMPARE(F::child<QPushButton>(e, "insertBt")->text(), QStringLiteral("Save"));
    c.change(e);
    QCOMPARE(e->previewText(), QString::fromUtf8(c.changed));
    click("cancelBt");
    QCOMPARE(window->document().rowText(c.command, 0), before);
    // The file was saved after Add, so the flag was clear before this edit. The cancelled change
    // must not leave it set.
    QVERIFY(!window->isFileChanged());
    QVERIFY(window->save());
    QCOMPARE(fileBytes(), added);

    // Save replaces the row in place.
    open(c.command, 0);
    // The same change again, now kept, so what differs from the cancelled run is the button alone.
    c.change(e);
    click("insertBt");
    QVERIFY(!e->isVisible());
    QCOMPARE(window->document().rowCount(c.command), 2);
    QCOMPARE(window->document().rowText(c.command, 0), QString::fromUtf8(c.changed));
    const QStringList cells = QString::fromUtf8(c.cells).split(QLatin1Char('|'));
    QTableWidget* table = window->table(c.command);
    // The split keeps empty parts, so a trailing '|' stands for an empty last column: "x|[get_pins
    // u1/a]|y|" gives four cells.
    QCOMPARE(table->columnCount(), cells.size());
    for (int column = 0; column < table->columnCount(); ++column)
        QCOMPARE(table->item(0, column)->text(), cells.at(column));
    QVERIFY(window->save());
    const QList<QByteArray> lines = fileBytes().split('\n');
    QCOMPARE(lines.value(2), QByteArray(c.changed));
    QCOMPARE(lines.value(3), QByteArray(c.added));
}

void CommandEditorsTest::refusalsNameTheMissingField_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("field");
    // The command is stored as its integer index, and the test turns it back with sdcCommandAt().
    const auto row = [](const char* tag, SdcCommand command, const char* field) {
        QTest::newRow(tag) << sdcIndex(command) << QString::fromUtf8(field);
    };
    row("generated clock", SdcCommand::CreateGeneratedClock, "Source");
    row("false path", SdcCommand::SetFalsePath, "From / Through / To");
    // "To" is missing from this text, unlike that of the other path commands: a new multicycle
    // path needs From or Through.
    row("multicycle path", SdcCommand::SetMulticyclePath, "From / Through");
    row("max delay", SdcCommand::SetMaxDelay, "From / Through / To");
    row("min delay", SdcCommand::SetMinDelay, "From / Through / To");
    row("input delay", SdcCommand::SetInputDelay, "Objects(ports)");
    row("output delay", SdcCommand::SetOutputDelay, "Objects(ports)");
    row("clock latency", SdcCommand::SetClockLatency, "Clock");
    row("input transition", SdcCommand::SetInputTransition, "Objects(ports)");
    row("clock uncertainty", SdcCommand::SetClockUncertainty, "From / To");
    row("clock transition", SdcCommand::SetClockTransition, "Objects(ports)");
}

void CommandEditorsTest::refusalsNameTheMissingField()
{
    QFETCH(int, command);
    QFETCH(QString, field);
    const SdcCommand kind = sdcCommandAt(command);
    // A file without clocks matters for the generated clock and the latency: with one present the
    // form would preselect it, and the Source or Clock field would not be missing.
    load("# no clocks\n");
    ConstraintEditor* e = open(kind, -1);
    // Queued before the click, because the message box asks for its answer while the click is
    // still being handled.
    f->dialogs->answers << f->button(0); // OK to the refusal
    click("insertBt");
    QVERIFY(e->isVisible());
    // A refused form must not have added its row; the form stays open so that the user can
    // complete it.
    QCOMPARE(window->document().rowCount(kind), 0);
    const QList<DialogRequest> boxes = f->requests(DialogRequest::MessageBox);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Wrong Parametes"));
    QCOMPARE(boxes.first().text, QStringLiteral("You must set all parameters\n") + field);
    click("cancelBt");
}

void CommandEditorsTest::rowsReadWithoutAFieldStillSave()
{
    // Legal lines the form would not make (a multicycle path to a point
    // alone) are saved when changed; a row the user empties is refused.
    load(clocks + "set_multicycle_path 2 -to [get_ports o]\nset_false_path -from a\n");
    // The form would refuse this row if it were new, since it has neither From nor Through. The
    // rule has to be looser for a row that came from the file without them.
    ConstraintEditor* e = open(SdcCommand::SetMulticyclePath, 0);
    number(e, "ncycles", 3);
    click("insertBt");
    QVERIFY(!e->isVisible());
    QCOMPARE(window->document().rowText(SdcCommand::SetMulticyclePath, 0),
             QStringLiteral("set_multicycle_path 3 -to [get_ports o] "));

    e = open(SdcCommand::SetFalsePath, 0);
    F::child<QLineEdit>(e, "from")->selectAll();
    QTest::keyClick(F::child<QLineEdit>(e, "from"), Qt::Key_Delete);
    // With its one point removed, the line is the bare command. Nothing was missing when the row
    // was read, so now the refusal applies.
    QCOMPARE(e->previewText(), QStringLiteral("set_false_path"));
    f->dialogs->answers << f->button(0); // OK to the refusal
    click("insertBt");

    QVERIFY(e->isVisible());
    const QList<DialogRequest> boxes = f->requests(DialogRequest::MessageBox);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().text, QStringLiteral("You must set all parameters\nFrom / Through / To"));
    click("cancelBt");
    // The emptied field had already reached the row; after the refusal Cancel still brings back
    // the line as loaded.
    QCOMPARE(window->document().rowText(SdcCommand::SetFalsePath, 0), QStringLiteral("set_false_path -from a"));
}

void CommandEditorsTest::valuesKeptUntilEdited()
{
    // A value of more digits than a box shows is written as the file gave
    // it while other fields change; a number the user sets is written with
    // six significant digits.
    load(clocks + "set_max_delay 54.2534567 -to b\nset_clock_latency 1e-9 -clock clk p\n");
    // Seven decimals are more than the box shows. Editing From makes the whole line be written
    // anew, and the number has to come from the text of the file, not from the box.
    ConstraintEditor* e = open(SdcCommand::SetMaxDelay, 0);
    type(e, "from", QStringLiteral("a"));
    QCOMPARE(e->previewText(), QStringLiteral("set_max_delay 54.2534567 -from a -to b "));
    number(e, "delayValue", 1234567);
    // 1234567 has seven digits, and in six significant digits it takes the exponent form.
    QCOMPARE(e->previewText(), QStringLiteral("set_max_delay 1.23457e+06 -from a -to b "));
    click("cancelBt");
    e = open(SdcCommand::SetClockLatency, 0);
    type(e, "objectsEdit", QStringLiteral("q"));
    QCOMPARE(e->previewText(), QStringLiteral("set_clock_latency 1e-9 -clock clk q"));
    // Enter on the box (which shows 0) is no change of its number.
    QTest::keyClick(F::child<QAbstractSpinBox>(e, "delaySpinBox"), Qt::Key_Return);
    QCOMPARE(e->previewText(), QStringLiteral("set_clock_latency 1e-9 -clock clk q"));
    // The "-source" box alone changes the line at once.
    check(e, "sourceCheckBox");
    QCOMPARE(e->previewText(), QStringLiteral("set_clock_latency 1e-9 -source -clock clk q"));
    // The row in the document already equals the preview while the form is open, so edits go
    // straight into it and Cancel has to undo them.
    QCOMPARE(window->document().rowText(SdcCommand::SetClockLatency, 0), e->previewText());
    click("cancelBt");
}

void CommandEditorsTest::valuesOutOfRangeShownMarked()
{
    // A number beyond a box's range is shown as it is, marked; typing a
    // number in range clears the mark.
    load(clocks + "create_generated_clock -name g -source clk -divide_by 1000 p\n"
                  "set_multicycle_path -1 -hold -from a\n"
                  "set_max_delay 1e300 -from a\n");
    ConstraintEditor* e = open(SdcCommand::CreateGeneratedClock, 0);
    // The same box object serves later openings of this editor, so the pointer stays valid and is
    // used again after the next Add.
    auto* divide = F::child<SpinBoxWithCorrectState>(e, "devideSpinBox");
    QCOMPARE(divide->value(), 1000.0);
    QCOMPARE(divide->text(), QStringLiteral("1000"));
    // 1000 is one above the box's usual maximum of 999. The multiply box beside it is within range
    // and stays unmarked, so the mark belongs to the single box.
    QVERIFY(!divide->textIsCorrect());
    QVERIFY(F::child<SpinBoxWithCorrectState>(e, "multiplySpinBox")->textIsCorrect());
    number(e, "devideSpinBox", 3);
    QVERIFY(divide->textIsCorrect());
    QCOMPARE(e->previewText(), QStringLiteral("create_generated_clock -name g -source clk -divide_by 3 p"));
    click("cancelBt");
    // The next row in range is shown within the box's own range.
    e = open(SdcCommand::CreateGeneratedClock, -1);
    // The box had to hold 1000 for the row before. Its bound must return to 999, or a new clock
    // could be given a number outside the usual range without a mark.
    QCOMPARE(divide->maximum(), 999.0);
    QVERIFY(divide->textIsCorrect());
    click("cancelBt");

    e = open(SdcCommand::SetMulticyclePath, 0);
    auto* count = F::child<SpinBoxWithCorrectState>(e, "ncycles");
    QCOMPARE(count->value(), -1.0);
    // -1 is shown as it is and not raised to the lowest count the box accepts, so the user sees
    // what the file says.
    QVERIFY(!count->textIsCorrect());
    click("cancelBt");
    QCOMPARE(window->document().rowText(SdcCommand::SetMulticyclePath, 0),
             QStringLiteral("set_multicycle_path -1 -hold -from a "));

    // An absurd number is shown at a bound, marked, and kept.
    e = open(SdcCommand::SetMaxDelay, 0);
    auto* delay = F::child<SpinBoxWithCorrectState>(e, "delayValue");
    QVERIFY(!delay->textIsCorrect());
    QVERIFY(delay->value() <= 1e15);
    // Written out in full, 1e300 has 301 digits; a box sized to such a number would stretch the
    // form far beyond the screen.
    QVERIFY(e->width() < 4000);
    type(e, "to", QStringLiteral("b"));
    // The box shows a bound and not 1e300. Return without a change must not write that bound into
    // the line, and neither must the edit of To.
    QTest::keyClick(delay, Qt::Key_Return);
    QCOMPARE(e->previewText(), QStringLiteral("set_max_delay 1e300 -from a -to b "));
    click("cancelBt");
}

void CommandEditorsTest::clockListsShowTheFileClocks()
{
    load(clocks);
    // The two forms name their clock list differently but fill it from the same clocks, so both go
    // through the same checks.
    for (SdcCommand command : {SdcCommand::SetClockLatency, SdcCommand::CreateGeneratedClock}) {
        ConstraintEditor* e = open(command, -1);
        auto* box = F::child<QComboBox>(e, command == SdcCommand::SetClockLatency ? "clockEdit" : "existClocks");
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), QStringLiteral("vclk"));
        QCOMPARE(box->currentText(), QStringLiteral("clk"));
        click("cancelBt");
    }
    // The preselected clock is already part of the new record: the preview names it although the
    // user has touched nothing.
    QCOMPARE(open(SdcCommand::SetClockLatency, -1)->previewText(), QStringLiteral("set_clock_latency 0 -clock clk"));
    click("cancelBt");

    // A clock added later is offered on the next Add.
    open(SdcCommand::CreateClock, -1);
    type(editor, "nameEdit", QStringLiteral("late"));
    type(editor, "targetsEdit", QStringLiteral("p"));
    click("insertBt");
    ConstraintEditor* e = open(SdcCommand::SetClockLatency, -1);
    // Index 2 comes right after the two clocks of the file: the list follows the order of the rows
    // and is filled again at each opening.
    QCOMPARE(F::child<QComboBox>(e, "clockEdit")->itemText(2), QStringLiteral("late"));
    click("cancelBt");

    // Clocks without "-name" carry the name of their first object; a
    // period that is a variable does not hide a clock; no entry is empty.
    load("set P 8.0\n"
         "create_clock -period 10 [get_ports sys_clk]\n"
         "create_clock -name vclk -period $P\n"
         "create_clock -period 5 [get_ports {ref[0] ref[1]}]\n");
    for (SdcCommand command : {SdcCommand::SetClockLatency, SdcCommand::CreateGeneratedClock}) {
        e = open(command, -1);
        auto* box = F::child<QComboBox>(e, command == SdcCommand::SetClockLatency ? "clockEdit" : "existClocks");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The third name keeps its braces, since square brackets would otherwise start a command
        // substitution in Tcl. Of that clock's two ports the first gives the name.
        QCOMPARE(items, QStringList({"sys_clk", "vclk", "{ref[0]}"}));
        QCOMPARE(box->currentText(), QStringLiteral("sys_clk"));
        click("cancelBt");
    }
    // Add takes the first clock; the line reads back with that clock.
    e = open(SdcCommand::SetClockLatency, -1);
    type(e, "objectsEdit", QStringLiteral("[get_ports sys_clk]"));
    number(e, "delaySpinBox", 0.4);
    click("insertBt");
    QVERIFY(!e->isVisible());
    QVERIFY(window->save());
    // The new row goes to the end of the file, after the last clock.
    QVERIFY(fileBytes().endsWith("set_clock_latency 0.4 -clock sys_clk [get_ports sys_clk]\n"));
    e = open(SdcCommand::SetClockLatency, -1);
    F::chooseByKeys(F::child<QComboBox>(e, "clockEdit"), QStringLiteral("{ref[0]}"));
    // The braces reach the written line too, not just the list entry.
    QCOMPARE(e->previewText(), QStringLiteral("set_clock_latency 0 -clock {ref[0]}"));
    click("cancelBt");
}

void CommandEditorsTest::generatedClockDrawnFromItsSource()
{
    load("create_clock -name sys -period 10 -waveform {0 4} [get_ports sys_clk]\n"
         "create_clock -name v -period $P [get_ports v_clk]\n"
         "create_generated_clock -name div2 -source [get_ports sys_clk] -divide_by 2 [get_pins d/q]\n"
         "create_generated_clock -name e -source [get_ports sys_clk] -edges {1 3 5} [get_pins e/q]\n"
         "create_generated_clock -name m -source [get_ports sys_clk] -multiply_by 2 -duty_cycle 25 [get_pins m/q]\n"
         "create_generated_clock -name pll -source [get_pins pll/clkin] -multiply_by 4 [get_pins pll/o]\n"
         "create_generated_clock -name vg -source [get_ports v_clk] -divide_by 2 [get_pins vg/q]\n");
    // The table shows no duty cycle where the line gives none.
    QTableWidget* table = window->table(SdcCommand::CreateGeneratedClock);
    // Column 5 holds the duty cycle. Row 0 only divides, and its cell stays empty although the
    // waveform view works out 40 % for it.
    QCOMPARE(table->item(0, 5)->text(), QString());
    QCOMPARE(table->item(2, 5)->text(), QStringLiteral("25"));

    // The numbers stand in the order in which the comparison below collects them. In row 0 the
    // source is high from 0 to 4 of 10, which is 40 %; divided by 2 that gives a fall at 8 in a
    // period of 20. In row 1 edge 1 is at 0, edge 3 at 10 and edge 5 at 20. The repeats make both
    // views span the same time: 2 x 10 = 1 x 20 and 1 x 10 = 2 x 5.
    const struct {
        int row;
        // source: period, repeats; derived: rise, fall, period, duty, repeats
        QVector<double> shape;
    } known[] = {
        {0, {10, 2, 0, 8, 20, 40, 1}},   // divide 2 keeps the source's 40 %
        {1, {10, 2, 0, 10, 20, 50, 1}},  // edges 1, 3, 5: rises at 0 and 20
        {2, {10, 1, 0, 2, 5, 25, 2}},    // multiply 2 with its own duty cycle
    };
    for (const auto& k : known) {
        ConstraintEditor* e = open(SdcCommand::CreateGeneratedClock, k.row);
        const WaveformView::Shape s = F::child<WaveformView>(e, "waveformV")->shape();
        const WaveformView::Shape d = F::child<WaveformView>(e, "waveformV2")->shape();
        QVERIFY(s.known && d.known);
        // The line names the port sys_clk, yet the view shows "sys": the source clock is found
        // through the object it is defined on.
        QCOMPARE(s.name, QStringLiteral("sys"));
        QCOMPARE(QVector<double>({s.period, s.repeats, d.rise, d.fall, d.period, d.dutyCycle, d.repeats}), k.shape);
        click("cancelBt");
    }
    // A source that is no clock's object, or a clock of unknown period:
    // no waveform is made up.
    for (int row : {3, 4}) {
        // Row 3 has a pin as source on which no clock is defined; row 4 has a clock whose period
        // is the variable $P. Both views have to report an unknown shape.
        ConstraintEditor* e = open(SdcCommand::CreateGeneratedClock, row);
        auto* derived = F::child<WaveformView>(e, "waveformV2");
        QVERIFY(!F::child<WaveformView>(e, "waveformV")->shape().known);
        QVERIFY(!derived->shape().known);
        // Also checks the painted picture: an unknown shape must leave no pixel of wave colour,
        // whatever else the view draws.
        int wave = 0;
        const QImage image = derived->grab().toImage();
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y)
                wave += image.pixelColor(x, y) == WaveformView::waveColor ? 1 : 0;
        }
        QCOMPARE(wave, 0);
        // Naming a known clock as source draws it.
        QLineEdit* source = F::child<QComboBox>(e, "existClocks")->lineEdit();
        QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(source, QStringLiteral("sys"));
        // The view follows the typed text at once, without Save; Cancel then drops the edit.
        QVERIFY(derived->shape().known);
        click("cancelBt");
    }
}

// The two groups act like a pair of radio buttons: exactly one is checked, and it decides which
// fields are enabled and which part of the command is written.
void CommandEditorsTest::uncertaintyModeSwitch()
{
    load(clocks + "set_clock_uncertainty 0.1 -hold [get_clocks clk]\n");
    ConstraintEditor* e = open(SdcCommand::SetClockUncertainty, 0);
    QGroupBox* objects = F::child<QGroupBox>(e, "objectsGroup");
    QGroupBox* toFrom = F::child<QGroupBox>(e, "toFromGroup");
    QVERIFY(objects->isChecked() && !toFrom->isChecked());
    QVERIFY(F::child<QLineEdit>(e, "objectsEdit")->isEnabled());
    QVERIFY(!F::child<QLineEdit>(e, "fromEdit")->isEnabled());

    // Clicking the active group keeps it checked.
    clickGroup(e, "objectsGroup");
    // A checkable group box would normally uncheck on a click. Here that would leave no mode at
    // all, so the click has to be without effect.
    QVERIFY(objects->isChecked() && !toFrom->isChecked());

    clickGroup(e, "toFromGroup");
    QVERIFY(!objects->isChecked() && toFrom->isChecked());
    QVERIFY(F::child<QLineEdit>(e, "fromEdit")->isEnabled());
    QVERIFY(!F::child<QLineEdit>(e, "objectsEdit")->isEnabled());
    type(e, "fromEdit", QStringLiteral("clk"));
    // The objects are out of the line once From is in use, although their field was not emptied.
    QCOMPARE(e->previewText(), QStringLiteral("set_clock_uncertainty 0.1 -hold -from clk "));

    // Cancel brings the mode back.
    click("cancelBt");
    QCOMPARE(window->document().rowText(SdcCommand::SetClockUncertainty, 0),
             QStringLiteral("set_clock_uncertainty 0.1 -hold  [get_clocks clk]"));
    open(SdcCommand::SetClockUncertainty, 0);
    // Opening the row sets the groups from the record. Were they left as the last user of the form
    // had them, this row would open in From / To mode.
    QVERIFY(objects->isChecked() && !toFrom->isChecked());
    click("cancelBt");
}

void CommandEditorsTest::generatedClockModesAndWaveforms()
{
    load(clocks + "create_generated_clock -name g -source clk -edges {1 3 5} p\n");
    ConstraintEditor* e = open(SdcCommand::CreateGeneratedClock, 0);
    QGroupBox* frequency = F::child<QGroupBox>(e, "frequencyGroupBox");
    QGroupBox* edges = F::child<QGroupBox>(e, "edgesGroupBox");
    QVERIFY(edges->isChecked() && !frequency->isChecked());
    QVERIFY(!F::child<SpinBoxWithCorrectState>(e, "devideSpinBox")->isEnabled());
    // The second of the three edge numbers 1, 3, 5 lands in the second edge box.
    QCOMPARE(F::child<SpinBoxWithCorrectState>(e, "shiftEdgeBox2")->value(), 3.0);

    clickGroup(e, "frequencyGroupBox");
    QVERIFY(frequency->isChecked() && !edges->isChecked());
    QVERIFY(F::child<SpinBoxWithCorrectState>(e, "devideSpinBox")->isEnabled());
    // In frequency mode with divide and multiply both at 1 there is nothing to write, so neither
    // factor appears.
    QCOMPARE(e->previewText(), QStringLiteral("create_generated_clock -name g -source clk p"));
    number(e, "devideSpinBox", 3);
    number(e, "multiplySpinBox", 2);
    // Both factors are written when both differ from 1.
    QCOMPARE(e->previewText(), QStringLiteral("create_generated_clock -name g -source clk -divide_by 3 -multiply_by 2 p"));
    number(e, "devideSpinBox", 1);
    // A divide of 1 drops out again. What is left is a plain multiplication, and for that the form
    // adds its duty cycle of 50.
    QCOMPARE(e->previewText(),
             QStringLiteral("create_generated_clock -name g -source clk -multiply_by 2 -duty_cycle 50 p"));
    clickGroup(e, "edgesGroupBox");
    // The edge numbers survived the stay in the other mode, so switching back and forth loses
    // nothing.
    QCOMPARE(e->previewText(), QStringLiteral("create_generated_clock -name g -source clk -edges {1 3 5} p"));
    click("cancelBt");
    QCOMPARE(window->document().rowText(SdcCommand::CreateGeneratedClock, 0),
             QStringLiteral("create_generated_clock -name g -source clk -edges {1 3 5} p"));

    // The views draw: the derived clock of divide 2 shows one long period
    // under two periods of its source.
    e = open(SdcCommand::CreateGeneratedClock, -1);
    number(e, "devideSpinBox", 2);
    auto* source = F::child<WaveformView>(e, "waveformV");
    auto* derived = F::child<WaveformView>(e, "waveformV2");
    // Source clk has period 10, so two of its periods cover the 20 ns of the divided clock.
    QCOMPARE(source->shape().repeats, 2.0);
    QCOMPARE(derived->shape().period, 20.0);
    const QImage image = derived->grab().toImage();
    int wave = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            wave += image.pixelColor(x, y) == WaveformView::waveColor ? 1 : 0;
    }
    // The shape can be right while nothing is drawn, so the pixels are counted too. The bound is
    // low on purpose, since the number depends on the size of the view.
    QVERIFY(wave > 50);
    click("cancelBt");
}

void CommandEditorsTest::generatedClockWaveformArithmetic_data()
{
    QTest::addColumn<QByteArray>("sourceClock");
    QTest::addColumn<int>("multiply");
    QTest::addColumn<int>("divide");
    // source view: duty, repeats; derived view: rise, fall, period, repeats
    QTest::addColumn<QVector<double>>("expected");
    // Without a waveform the source is high from 0 to 5. Divide 2 doubles its times: fall 10,
    // period 20. The source is drawn twice to match.
    QTest::newRow("divide 2") << QByteArray("create_clock -name s -period 10 p") << 1 << 2
                              << QVector<double>{50, 2, 0, 10, 20, 1};
    // Multiply 2 halves every time, the offset of the rise edge included: 2 becomes 1, 7 becomes
    // 3.5 and 10 becomes 5. The source's duty cycle is (7 - 2) / 10 = 50 %.
    QTest::newRow("multiply 2") << QByteArray("create_clock -name s -period 10 -waveform {2 7} p") << 2 << 1
                                << QVector<double>{50, 1, 1, 3.5, 5, 2};
    // A fall before the rise means the high part wraps into the next period: from 8 to 10 and from
    // 0 to 2, so 4 of 10, or 40 %.
    QTest::newRow("rise after fall") << QByteArray("create_clock -name s -period 10 -waveform {8 2} p") << 1 << 1
                                     << QVector<double>{40, 1, 8, 2, 10, 1};
    // The duty cycle is a share of the period, so period 0 needs a case of its own: it is 0 and
    // not a division by zero. The repeats still follow the factor 3.
    QTest::newRow("period 0 draws no division") << QByteArray("create_clock -name s -period 0 p") << 3 << 1
                                                 << QVector<double>{0, 1, 0, 0, 0, 3};
}

void CommandEditorsTest::generatedClockWaveformArithmetic()
{
    QFETCH(QByteArray, sourceClock);
    QFETCH(int, multiply);
    QFETCH(int, divide);
    QFETCH(QVector<double>, expected);
    load(sourceClock + "\n");
    // The one clock of the file is preselected as source, so no source has to be typed.
    ConstraintEditor* e = open(SdcCommand::CreateGeneratedClock, -1);
    number(e, "multiplySpinBox", multiply);
    number(e, "devideSpinBox", divide);
    const WaveformView::Shape s = F::child<WaveformView>(e, "waveformV")->shape();
    const WaveformView::Shape d = F::child<WaveformView>(e, "waveformV2")->shape();
    QCOMPARE(s.name, QStringLiteral("s"));
    QCOMPARE(s.dutyCycle, expected.at(0));
    QCOMPARE(s.repeats, expected.at(1));
    QCOMPARE(d.rise, expected.at(2));
    QCOMPARE(d.fall, expected.at(3));
    QCOMPARE(d.period, expected.at(4));
    QCOMPARE(d.repeats, expected.at(5));
    // grab() makes the view paint itself, which runs the drawing code for period 0 as well.
    QVERIFY(!F::child<WaveformView>(e, "waveformV2")->grab().isNull());
    click("cancelBt");
}

QTEST_MAIN(CommandEditorsTest)
#include "tst_commandEditors.moc"
