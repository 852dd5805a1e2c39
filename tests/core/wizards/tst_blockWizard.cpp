// The block wizard, driven offscreen on the demo cell library with two more
// groups: one without cells and modes, one with modes only.
#include "WizardFixture.h"

#include "celllib/CellGroup.h"
#include "celllib/CellPin.h"
#include "celllib/CellWorkMode.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "recovery/RecoveryWriter.h"
#include "wizards/BlockWizardWindow.h"
#include "wizards/CellWorkModeWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The chip's group list gets pointers to members of this struct. The constructor puts them in and
// the destructor takes them out again, while the project in f is still alive because f is declared
// first.
struct BlockFixture {
    WizardFixture f;
    CellGroup empty{QStringLiteral("EMPTY")};
    CellGroup modes{QStringLiteral("ADD")};
    CellWorkMode width{QStringLiteral("WIDTH")};
    KelProjectChip* chip;

    BlockFixture()
    {
        chip = f.project()->getKelProjectChipData();
        empty.shown_name_eng = QStringLiteral("Nothing");
        modes.shown_name_eng = QStringLiteral("Adder");
        modes.output_name = QStringLiteral("%CELL_GROUP%_W%WIDTH%");
        modes.inputPins << new CellPin(QStringLiteral("A"), DIRECTION_INPUT) << new CellPin(QStringLiteral("B"), DIRECTION_INPUT);
        modes.outputPins << new CellPin(QStringLiteral("S"), DIRECTION_OUTPUT);
        width.tcl_name = QStringLiteral("WIDTH");
        width.valueType = QStringLiteral("list");
        width.values = QStringList{"4", "8"};
        // One bit is enough for two rows: row 0 (value 4) is written as WIDTH=0 and row 1 (value
        // 8) as WIDTH=1. The file holds the row index, the name pattern the value, as in ADD_W8.
        width.width = 1;
        modes.workModes << &width;
        // The empty group goes in at the second place and gets no tree row, so from there on a
        // tree row and its group no longer have the same position.
        chip->chip_cell_groups.insert(1, &empty);
        chip->chip_cell_groups << &modes;
        f.project()->workingDirectory = f.tmp.path();
        f.project()->projectName = QStringLiteral("proj");
    }
    // width is a member and not allocated with new, so the mode list is emptied before the group
    // is destroyed; the chip must not keep addresses of the two groups either.
    ~BlockFixture()
    {
        chip->chip_cell_groups.removeAll(&empty);
        chip->chip_cell_groups.removeAll(&modes);
        modes.workModes.clear();
    }
};

// Looks a row up by its shown name, so the result depends on the current language; null when no
// row has that text.
QTreeWidgetItem* groupRow(BlockWizardWindow& w, const QString& shown)
{
    for (int i = 0; i < w.groupTree()->topLevelItemCount(); ++i)
        if (w.groupTree()->topLevelItem(i)->text(0) == shown)
            return w.groupTree()->topLevelItem(i);
    return nullptr;
}

// Creates an Adder of the width row `width` named `name`, as a user does.
void createAdder(BlockWizardWindow& w, int width, const QString& name)
{
    // Selecting Adder presets "create", so Next leads to the page with the mode rows. If OK is
    // refused the wizard keeps its state, and a caller can press OK again without calling this
    // function.
    w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
    w.nextButton()->click();
    qobject_cast<QComboBox*>(w.rows().first()->editor())->setCurrentIndex(width);
    w.nameField()->setText(name);
    w.okButton()->click();
}

// Puts the page and three button states into one string, with 1 for enabled, so one comparison
// checks a whole line of the state table.
QString buttons(const BlockWizardWindow& w)
{
    return QStringLiteral("page %1 back %2 next %3 ok %4")
        .arg(w.pages()->currentIndex())
        .arg(w.backButton()->isEnabled())
        .arg(w.nextButton()->isEnabled())
        .arg(w.okButton()->isEnabled());
}

} // namespace

// Each test builds its own BlockFixture with its own temporary folder, so the tests don't see each
// other's files and can run alone.
class BlockWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void groupTreeAndPresets();
    void stateTableAndNameProposal();
    void libraryCellWrapper();
    void newCellThroughTheRows();
    void userCellFileChangedOnDiskAsksFirst();
    void failedReloadKeepsTheProjectsCells();
    void stubLibraryChangedOutsideAsksFirst();
    void workModeGroupFilterAndReinit();
    void languageSwitchRetextsRows();
    void typedCellIsKeptAndRestored();
};

void BlockWizardTest::groupTreeAndPresets()
{
    BlockFixture b;
    QWidget parent;
    BlockWizardWindow w(b.f.data.get(), &parent);
    w.updateLocale();
    QStringList rows;
    for (int i = 0; i < w.groupTree()->topLevelItemCount(); ++i)
        rows << w.groupTree()->topLevelItem(i)->text(0) + QLatin1Char('|') + w.groupTree()->topLevelItem(i)->text(1);
    QVERIFY2(!rows.join(',').contains("Nothing"), qPrintable(rows.join(',')));
    QVERIFY(rows.contains("Block RAM|BRAM"));
    QVERIFY(rows.contains("Adder|ADD"));
    QCOMPARE(buttons(w), QStringLiteral("page 0 back 0 next 0 ok 0"));

    w.groupTree()->setCurrentItem(groupRow(w, "IO cell"));
    // This group has only cells, Adder only modes; the choice that doesn't apply is disabled.
    // Logic element has both and starts with the use of a library cell.
    QVERIFY(w.useCellButton()->isChecked() && w.useCellButton()->isEnabled());
    QVERIFY(!w.createCellButton()->isEnabled());
    QCOMPARE(buttons(w), QStringLiteral("page 0 back 0 next 1 ok 0"));

    w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
    QVERIFY(w.createCellButton()->isChecked() && w.createCellButton()->isEnabled());
    QVERIFY(!w.useCellButton()->isEnabled());

    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    QVERIFY(w.useCellButton()->isChecked());
    QVERIFY(w.createCellButton()->isEnabled());
    // Reopened after closing: "Create new cell" for a group with both.
    w.show();
    // The open wizard blocks its parent window, and closing frees it again.
    QVERIFY(!parent.isEnabled());
    w.close();
    QVERIFY(parent.isEnabled());
    QVERIFY(w.createCellButton()->isChecked());
    QCOMPARE(buttons(w), QStringLiteral("page 0 back 0 next 1 ok 0"));
}

void BlockWizardTest::stateTableAndNameProposal()
{
    BlockFixture b;
    BlockWizardWindow w(b.f.data.get());
    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    w.nextButton()->click();
    // Page 1 lists the library cells and page 2 holds the mode rows; on both OK takes the place of
    // Next.
    QCOMPARE(buttons(w), QStringLiteral("page 1 back 1 next 0 ok 1"));
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(0));
    QCOMPARE(w.nameField()->text(), QStringLiteral("cell_LUT4"));
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(1));
    QCOMPARE(w.nameField()->text(), QStringLiteral("cell_DFF"));
    w.nameField()->setText(QStringLiteral("mine"));
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(0));
    // A name entered by hand is kept when another cell is chosen; before that the field followed
    // the selection.
    QCOMPARE(w.nameField()->text(), QStringLiteral("mine"));
    w.backButton()->click();
    QCOMPARE(buttons(w), QStringLiteral("page 0 back 0 next 1 ok 0"));
    // Back empties the field and with it the entered name, so the next visit starts with a
    // proposal again.
    QCOMPARE(w.nameField()->text(), QString());
    // Next again proposes the current cell's name.
    w.nextButton()->click();
    QCOMPARE(w.nameField()->text(), QStringLiteral("cell_LUT4"));

    w.backButton()->click();
    w.createCellButton()->setChecked(true);
    w.nextButton()->click();
    QCOMPARE(buttons(w), QStringLiteral("page 2 back 1 next 0 ok 1"));
    // The name field takes only letters, digits and "_".
    QTest::keyClicks(w.nameField(), QStringLiteral("a-b c"));
    // The minus sign and the blank are dropped key by key while the letters go in.
    QCOMPARE(w.nameField()->text(), QStringLiteral("abc"));
}

void BlockWizardTest::libraryCellWrapper()
{
    BlockFixture b;
    // Answers the message boxes in place of a user and records them. It has to exist before OK is
    // pressed, since a box opens inside that click.
    ScriptedDialogs dialogs;
    BlockWizardWindow w(b.f.data.get());
    QSignalSpy created(&w, &BlockWizardWindow::signalCellCreated);
    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    w.nextButton()->click();
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(1));
    w.show();
    w.okButton()->click();
    QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(created.size(), 1);
    const QString file = b.f.path("cell_DFF.v");
    QCOMPARE(created.first().at(0).toString(), file);
    // Argument 2 is false for a library cell and true in the next test, where a new cell is made.
    QCOMPARE(created.first().at(2).toBool(), false);
    QVERIFY(QFileInfo::exists(file));
    // A library cell that is no user cell leaves the stub library alone.
    QVERIFY(!QFileInfo::exists(b.f.path("proj.ulib.v")));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.pages()->currentIndex(), 0);

    // The same name again is refused; the window stays open.
    w.show();
    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    // After the first run the wizard presets "create" for a group with both kinds, so the library
    // cell has to be chosen explicitly.
    w.useCellButton()->setChecked(true);
    w.nextButton()->click();
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(1));
    dialogs.answers << DialogAnswer(); // OK to the refusal
    w.okButton()->click();
    QCOMPARE(dialogs.requests.size(), 1);
    QVERIFY(dialogs.requests.first().text.contains("File already exists"));
    QVERIFY(w.isVisible());
    QCOMPARE(created.size(), 1);
}

void BlockWizardTest::newCellThroughTheRows()
{
    BlockFixture b;
    ScriptedDialogs dialogs;
    BlockWizardWindow w(b.f.data.get());
    QSignalSpy created(&w, &BlockWizardWindow::signalCellCreated);
    w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
    w.nextButton()->click();
    QCOMPARE(w.rows().size(), 1);
    auto* combo = qobject_cast<QComboBox*>(w.rows().first()->editor());
    QVERIFY(combo);
    combo->setCurrentIndex(1);
    QCOMPARE(w.createNameForCell(), QStringLiteral("ADD_W8"));
    w.nameField()->setText(QStringLiteral("adder8"));
    w.okButton()->click();
    QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first().at(2).toBool(), true);
    QCOMPARE(ProjectFixture::read(b.f.path("proj.ulib.tcl")),
             QStringLiteral("zk_lib_cell ADD_W8 ADD {\n\tA=A\n\tB=B\n\tS=S\n} {\n\tWIDTH=1\n} {\n}\n\n"));
    QVERIFY(ProjectFixture::read(b.f.path("proj.ulib.v")).startsWith("module ADD_W8 ("));
    QVERIFY(QFileInfo::exists(b.f.path("adder8.v")));

    // HDL keywords are refused as block names, in either language.
    for (const QString keyword : {"wire", "ENTITY"}) {
        dialogs.requests.clear();
        w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
        w.nextButton()->click();
        // wire is a Verilog keyword and ENTITY a VHDL one; VHDL ignores case, so the capitals make
        // no difference. Both are refused although the wizard is writing Verilog.
        w.nameField()->setText(keyword);
        dialogs.answers << DialogAnswer(); // OK to the refusal
        w.okButton()->click();
        QCOMPARE(dialogs.requests.size(), 1);
        QVERIFY(dialogs.requests.first().text.startsWith("The string contains invalid characters"));
        QVERIFY(!QFileInfo::exists(b.f.path(keyword + ".v")));
    }
    dialogs.requests.clear();

    // An empty name: the information box, nothing written.
    w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
    w.nextButton()->click();
    w.nameField()->clear();
    dialogs.answers << DialogAnswer(); // OK
    w.okButton()->click();

    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().text, QStringLiteral("The cell name is empty. Please enter the name."));
}

// Another program appends a cell to the user-cell file after the wizard
// wrote it. OK asks first: Cancel (Escape) writes nothing and keeps the wizard;
// Reload reads the file's cells again, so the cell defined there is used
// (only its wrapper is written) and the file keeps its line, once.
void BlockWizardTest::userCellFileChangedOnDiskAsksFirst()
{
    BlockFixture b;
    ScriptedDialogs dialogs;
    BlockWizardWindow w(b.f.data.get());
    QSignalSpy created(&w, &BlockWizardWindow::signalCellCreated);
    const auto create = [&w](int width, const QString& name) { createAdder(w, width, name); };
    w.show();
    create(1, QStringLiteral("adder8"));
    QCOMPARE(created.size(), 1);
    QVERIFY(!w.isVisible());
    const QString cells = b.f.path("proj.ulib.tcl");
    const QString ours = ProjectFixture::read(cells);
    QVERIFY(ours.startsWith("zk_lib_cell ADD_W8 ADD {"));

    // The same text the wizard would write for row 0, so after Reload ADD_W4 counts as the same
    // cell and is used instead of refused.
    const QString theirs = QStringLiteral("zk_lib_cell ADD_W4 ADD {\n\tA=A\n\tB=B\n\tS=S\n} {\n\tWIDTH=0\n} {\n}\n\n");
    {
        QFile file(cells);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.write(theirs.toUtf8()) > 0);
    }
    w.show();
    // Queued before the click, because the box runs inside it and takes the next prepared answer.
    dialogs.pressEscape(); // Cancel
    create(0, QStringLiteral("adder4"));
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& asked = dialogs.requests.first();
    QCOMPARE(asked.text, QStringLiteral("The user-cell file has been changed on disk since the project read or wrote "
                                        "it:<br><b>%1</b><br><br><b>Reload</b> - read its cells again, then add this "
                                        "cell to the file as it is on disk;<br><b>Cancel</b> - write nothing.")
                             .arg(cells));
    QCOMPARE(asked.buttons, QStringList({"Reload", "Cancel"}));
    QCOMPARE(asked.defaultButton, 0);
    QCOMPARE(asked.escapeButton, 1);
    QVERIFY(w.isVisible());
    QCOMPARE(created.size(), 1);
    QCOMPARE(ProjectFixture::read(cells), ours + theirs);
    QVERIFY(!QFileInfo::exists(b.f.path("adder4.v")));
    // Cancel must not take over the outside cell either: the project learns of ADD_W4 only through
    // Reload.
    QVERIFY(!b.f.project()->containsUserCell(QStringLiteral("ADD_W4")));

    dialogs.answers << DialogAnswer(); // Reload
    // The wizard still has its group, row and name, so pressing OK alone repeats the attempt. The
    // file is compared again and the question comes a second time.
    w.okButton()->click();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(created.size(), 2);
    QVERIFY(!w.isVisible());
    // ADD_W4 came in with the reload, so there is nothing to append. The stub library, in
    // contrast, is written anew from the project's cells and gains its module.
    QCOMPARE(ProjectFixture::read(cells), ours + theirs);
    QVERIFY(QFileInfo::exists(b.f.path("adder4.v")));
    QVERIFY(b.f.project()->containsUserCell(QStringLiteral("ADD_W4")));
    QVERIFY(ProjectFixture::read(b.f.path("proj.ulib.v")).contains("module ADD_W4 ("));

    // Read again, the file is what the next cell is checked against.
    w.show();
    create(1, QStringLiteral("adder8b"));
    // The count stays at 2: after the reload the project and the file agree, so this OK asks
    // nothing.
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(created.size(), 3);
}

// Reload when the user-cell file cannot be read now (a FIFO in its place,
// which root cannot read either): the box says so, the project keeps its
// cells and its link to the file, and nothing is written.
void BlockWizardTest::failedReloadKeepsTheProjectsCells()
{
    BlockFixture b;
    ScriptedDialogs dialogs;
    BlockWizardWindow w(b.f.data.get());
    const auto create = [&w](int width, const QString& name) { createAdder(w, width, name); };
    w.show();
    create(1, QStringLiteral("adder8"));
    const QString cells = b.f.path("proj.ulib.tcl");
    QCOMPARE(b.f.project()->cellsTclFile, cells);
    QVERIFY(QFile::remove(cells));
    // The name exists but is no regular file, so the change is noticed and the reload then fails.
    QVERIFY(mkfifo(QFile::encodeName(cells).constData(), 0600) == 0);

    w.show();
    dialogs.answers << DialogAnswer(); // Reload
    // Emptied so that the single report counted below is the one from the failed reload; the
    // question itself goes through the dialogs, the failure through the reporter.
    b.f.reports.problems.clear();
    create(0, QStringLiteral("adder4"));
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(b.f.reports.problems.size(), 1);
    QVERIFY2(b.f.reports.problems.first().text.startsWith(
                 QStringLiteral("The user-cell file can't be read again:<br><b>%1</b><br>").arg(cells)),
             qPrintable(b.f.reports.problems.first().text));
    QVERIFY(b.f.reports.problems.first().text.endsWith(
        QStringLiteral("The project keeps the cells it read before and its link to the file; nothing has been written.")));
    QVERIFY(w.isVisible());
    QVERIFY(b.f.project()->containsUserCell(QStringLiteral("ADD_W8")));
    QVERIFY(!b.f.project()->containsUserCell(QStringLiteral("ADD_W4")));
    QVERIFY(!QFileInfo::exists(b.f.path("adder4.v")));
    QCOMPARE(b.f.project()->cellsTclFile, cells);
    QVERIFY(QFileInfo(cells).isFile() == false && QFileInfo::exists(cells));
    QVERIFY(QFile::remove(cells));
}

// A line added outside to the stub library, which the wizard writes from
// the project's cells: OK asks first, as for the user-cell file. Cancel
// (Escape) writes nothing and keeps the wizard; Save over it writes the
// cell and the stubs. A library cell's wrapper leaves the stub library
// alone and asks nothing; a user cell made again (its stub exists) asks.
void BlockWizardTest::stubLibraryChangedOutsideAsksFirst()
{
    BlockFixture b;
    ScriptedDialogs dialogs;
    BlockWizardWindow w(b.f.data.get());
    QSignalSpy created(&w, &BlockWizardWindow::signalCellCreated);
    w.show();
    createAdder(w, 1, QStringLiteral("adder8"));
    QCOMPARE(created.size(), 1);
    const QString stubs = b.f.path("proj.ulib.v");
    const QString cells = b.f.path("proj.ulib.tcl");
    const QString mine = QStringLiteral("module hand_made(input a); endmodule\n");
    // The QFile is closed when the function returns, so the line is on disk at once. A failing
    // QVERIFY in here leaves only this function, not the test.
    const auto addMine = [&] {
        QFile file(stubs);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.write(mine.toUtf8()) > 0);
    };
    addMine();
    const QString outside = ProjectFixture::read(stubs);
    const QString cellsBefore = ProjectFixture::read(cells);
    const QString question = Locale().messages.Question_StubLibraryChangedOutside1.arg(stubs);

    w.show();
    dialogs.pressEscape();   // Cancel
    createAdder(w, 0, QStringLiteral("adder4"));
    QCOMPARE(dialogs.messageTexts(), QStringList{question});
    QCOMPARE(dialogs.requests.first().buttons, QStringList({"Save over it", "Cancel"}));
    // Saving over drops the outside line, and here button 1, Cancel, is the default; in the Reload
    // question above it is button 0.
    QCOMPARE(dialogs.requests.first().defaultButton, 1);
    QVERIFY(w.isVisible());
    QCOMPARE(created.size(), 1);
    QCOMPARE(ProjectFixture::read(stubs), outside);
    // The question comes before anything is written, so the cell file is unchanged too and not
    // ahead of its stubs.
    QCOMPARE(ProjectFixture::read(cells), cellsBefore);
    QVERIFY(!QFileInfo::exists(b.f.path("adder4.v")));
    QVERIFY(!b.f.project()->containsUserCell(QStringLiteral("ADD_W4")));

    // A plain DialogAnswer presses the first button, not the default one, so it saves here
    // although Cancel is the default.
    dialogs.answers << DialogAnswer(); // Save over it
    w.okButton()->click();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(created.size(), 2);
    QVERIFY(QFileInfo::exists(b.f.path("adder4.v")));
    const QString written = ProjectFixture::read(stubs);
    QVERIFY(written.contains("module ADD_W8 (") && written.contains("module ADD_W4 ("));
    // The library is generated from the project's cells and not merged, so the outside module is
    // gone.
    QVERIFY(!written.contains("hand_made"));

    // A library cell: no stubs written, nothing asked.
    addMine();
    w.show();
    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    w.useCellButton()->setChecked(true);
    w.nextButton()->click();
    w.cellTree()->setCurrentItem(w.cellTree()->topLevelItem(1));
    w.okButton()->click();
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(created.size(), 3);
    QCOMPARE(ProjectFixture::read(stubs), written + mine);

    // The cell ADD_W8 again under another name: its wrapper only, asked.
    w.show();
    dialogs.pressEscape();
    // ADD_W8 is already in the project, so no new cell is made, yet the stub library is written
    // again and the outside line is at stake.
    createAdder(w, 1, QStringLiteral("adder8b"));
    QCOMPARE(dialogs.messageTexts().mid(2), QStringList{question});
    QVERIFY(!QFileInfo::exists(b.f.path("adder8b.v")));
    QCOMPARE(ProjectFixture::read(stubs), written + mine);
    dialogs.answers << DialogAnswer();
    w.okButton()->click();
    QCOMPARE(created.size(), 4);
    QVERIFY(QFileInfo::exists(b.f.path("adder8b.v")));
    // The project has the same two cells as before, so the new stub text equals the earlier one,
    // without the outside line.
    QCOMPARE(ProjectFixture::read(stubs), written);
}

void BlockWizardTest::workModeGroupFilterAndReinit()
{
    BlockFixture b;
    BlockWizardWindow w(b.f.data.get());
    w.groupTree()->setCurrentItem(groupRow(w, "Block RAM"));
    QTreeWidgetItem* top = w.workModeGroupTree()->topLevelItem(0);
    QVERIFY(top);
    QCOMPARE(top->text(0), QStringLiteral("All"));
    QStringList children;
    for (int i = 0; i < top->childCount(); ++i)
        children << top->child(i)->text(0);
    // The mode group gets a child in the tree and a group box on the rows page; a mode without a
    // group goes under "Other" as an ungrouped row, as Logic element shows next.
    QCOMPARE(children, QStringList{"Organisation"});
    QCOMPARE(w.groupBoxes().size(), 1);
    QVERIFY(w.ungroupedRows().isEmpty());

    w.groupTree()->setCurrentItem(groupRow(w, "Logic element"));
    top = w.workModeGroupTree()->topLevelItem(0);
    QCOMPARE(top->childCount(), 1);
    QCOMPARE(top->child(0)->text(0), QStringLiteral("Other"));
    w.show();
    w.workModeGroupTree()->setCurrentItem(top->child(0));
    QVERIFY(!w.ungroupedRows().first()->isHidden());

    w.nameField()->setText(QStringLiteral("kept"));
    // reinit drops selection, rows and name together, back to the state of a wizard that was just
    // built.
    w.reinit();
    QCOMPARE(w.nameField()->text(), QString());
    QVERIFY(w.rows().isEmpty());
    QCOMPARE(w.groupTree()->currentItem(), nullptr);
    QCOMPARE(buttons(w), QStringLiteral("page 0 back 0 next 0 ok 0"));
}

void BlockWizardTest::languageSwitchRetextsRows()
{
    BlockFixture b;
    BlockWizardWindow w(b.f.data.get());
    w.updateLocale();
    // Looked up while the English text is still shown. The item is kept across the switch, so the
    // check below relies on the row being given new text rather than being replaced.
    QTreeWidgetItem* ram = groupRow(w, "Block RAM");
    w.groupTree()->setCurrentItem(ram);
    w.createCellButton()->setChecked(true);
    w.nextButton()->click();
    QCOMPARE(w.pages()->currentIndex(), 2);
    b.f.data->getLocale()->setLanguage(1);
    w.updateLocale();
    QCOMPARE(ram->text(0), QStringLiteral("Блочная память"));
    QCOMPARE(w.cellTree()->topLevelItem(0)->text(1), QStringLiteral("ОЗУ 256 x 8"));
    QCOMPARE(w.okButton()->text(), QStringLiteral("ОК"));
    QVERIFY(!w.rows().isEmpty());
    // The labels share one minimum width, here that of the first row's description, and it has to
    // be measured again since the texts changed length.
    const int widest = w.rows().first()->getDescriptionPixWidth();
    for (CellWorkModeWidget* row : w.rows())
        QCOMPARE(row->findChild<QLabel*>()->minimumWidth(), widest);
}

// What the user typed and chose is kept until the wizard closes; a copy an
// ended process left brings the wizard back as it was.
void BlockWizardTest::typedCellIsKeptAndRestored()
{
    BlockFixture b;
    ScriptedDialogs dialogs;
    auto* writer = recovery::RecoveryWriter::install(b.f.data.get(), QStringLiteral("terrant"), b.f.path("recovery"));
    // With both delays at zero a copy is written as soon as the event loop gets to it, which keeps
    // the waits below short.
    writer->setDelays(0, 0);
    // The store belongs to the writer, so this reference is valid until the writer is deleted at
    // the end.
    const recovery::RecoveryStore& store = writer->store();
    QWidget parent;
    recovery::RecoveryCopy kept;
    {
        BlockWizardWindow w(b.f.data.get(), &parent);
        w.show();
        w.groupTree()->setCurrentItem(groupRow(w, "Adder"));
        w.nextButton()->click();
        // Nothing typed yet: nothing kept.
        QTest::qWait(50);
        // Waits for writes under way, so an empty list means that nothing was kept and not that
        // the write was late.
        writer->waitForWrites();
        QVERIFY(store.list(QString()).isEmpty());
        auto* combo = qobject_cast<QComboBox*>(w.rows().first()->editor());
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), 1);
        QTest::keyClicks(w.nameField(), QStringLiteral("adder8"));
        QVERIFY(QTest::qWaitFor([&] { writer->waitForWrites(); return store.list(QString()).size() == 1; }, 5000));
        QVERIFY(store.load(store.list(QString()).first().name, &kept, nullptr));
        QCOMPARE(kept.kind, QStringLiteral("blockcell"));
        QCOMPARE(kept.title, QStringLiteral("adder8"));
        QCOMPARE(kept.project, b.f.project()->fullPath);
        // One field per line, separated by tabs. cell is empty because a new cell is being made,
        // and the mode is stored by row: index:1 is the value 8.
        QCOMPARE(QString::fromUtf8(kept.content), QStringLiteral("group\tADD\nkind\tcreate\nlanguage\tverilog\npage\t2\n"
                                                                 "cell\t\nname\tadder8\nmode\tWIDTH\tindex:1\n"));
        // Cancel: given up, the copy goes.
        w.cancelButton()->click();
        writer->waitForWrites();
        QVERIFY(store.list(QString()).isEmpty());
    }

    // The same work left by a process that ended.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child writes the copy under its own process identity and ends, so the owner named in
        // the copy is a process that no longer runs. _exit skips the exit handlers, which belong
        // to the parent's run.
        kept.owner = filesafety::thisProcess();
        ::_exit(store.write(recovery::RecoveryStore::copyName(kept.program, kept.owner, 1), kept, nullptr) ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    QCOMPARE(status, 0);
    const QList<recovery::RecoveryStore::Entry> left = store.leftBehind(QStringLiteral("terrant"));
    QCOMPARE(left.size(), 1);

    BlockWizardWindow w(b.f.data.get(), &parent);
    QString reason;
    QVERIFY2(w.restoreRecovered(left.first().name, &reason), qPrintable(reason));
    QVERIFY(w.isVisible());
    QCOMPARE(w.pages()->currentIndex(), 2);
    QCOMPARE(w.groupTree()->currentItem(), groupRow(w, "Adder"));
    QCOMPARE(qobject_cast<QComboBox*>(w.rows().first()->editor())->currentIndex(), 1);
    QCOMPARE(w.nameField()->text(), QStringLiteral("adder8"));
    QCOMPARE(w.createNameForCell(), QStringLiteral("ADD_W8"));
    writer->waitForWrites();
    // The restored wizard has taken the copy over: it no longer counts as left behind, but there
    // is still one, now kept for the running process.
    QVERIFY(store.leftBehind(QStringLiteral("terrant")).isEmpty());
    QCOMPARE(store.list(QString()).size(), 1);
    w.close();
    writer->waitForWrites();
    // Closing gives the work up just as Cancel does, so the copy is removed.
    QVERIFY(store.list(QString()).isEmpty());
    QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));
    delete writer;
}

// Creates the QApplication that the widgets need and runs the private slots; the moc file after it
// is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(BlockWizardTest)
#include "tst_blockWizard.moc"
