// The SDC editor window on a copy of the demo project: rows by category,
// adding a clock and saving it, reopening, the protection of unsaved work
// (open, drop, close, project change), outside changes, drops, keys,
// search and failed reads and writes.
#include "SdcEditorFixture.h"

#include "constraints/ClockRecord.h"
#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/SpinBoxWithCorrectState.h"
#include "locale/Locale.h"

#include <QApplication>
#include <QStyleFactory>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <dlfcn.h>

namespace {

using F = SdcEditorFixture;

const QString demoText = QStringLiteral(
    "# Timing constraints of the demo design (top.v): a 100 MHz clock on clk.\n"
    "set_units -time ns\n"
    "\n"
    "create_clock -name clk -period 10 [get_ports clk]\n"
    "set_clock_uncertainty 0.2 -setup  [get_clocks clk]\n"
    "\n"
    "set_input_delay 2 -clock clk -max [get_ports {rst en}]\n"
    "set_output_delay 3 -clock clk -max [get_ports {count[*] odd}]\n"
    "\n"
    "# The reset is synchronised inside the counter.\n"
    "set_false_path -from [get_ports rst]\n");

void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, k, modifiers);
}

void activate(QWidget* window)
{
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window);
}

void drop(QWidget* window, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window: no drag is under way for the application.
    static_cast<QObject*>(window)->event(&event);
}

} // namespace

class SdcEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void demoProjectListsConstraintsByCategory();
    void addedClockIsSavedAndReopened();
    void keys();
    void navigationKeysMoveInTablesAndTree();
    void unsavedWorkQuestions_data();
    void unsavedWorkQuestions();
    void unsavedWorkWithoutAFile();
    void projectChangeAsksBeforeDroppingEdits();
    void outsideChangesAskOnActivation();
    void outsideChangeOverEditsNamesThem_data();
    void outsideChangeOverEditsNamesThem();
    void saveOverAnOutsideChangeAsks_data();
    void saveOverAnOutsideChangeAsks();
    void saveOverAnOutsideChangeAsksLongAfterOpeningUnderPreload();
    void saveThroughAnotherNameAsks();
    void drops();
    void search();
    void failedReadAndWriteChangeNothing();
    void savedWithTheFolderUnsyncedUnderPreload();
    void mainWindowStaysDisabledUntilClosed();
    void tablesLookEnabledInEveryStyle_data();
    void tablesLookEnabledInEveryStyle();
    void realFilesEditOneField_data();
    void realFilesEditOneField();

private:
    void open();
    QString editedAndChangedOutside();
    void askedToSaveOver(int at);
    int rows(SdcCommand command) const { return window->document().rowCount(command); }
    QStringList messageTexts() const { return f->dialogs->texts(); }

    std::unique_ptr<SdcEditorFixture> f;
    std::unique_ptr<SdcEditor> window;
    QString other;
};

void SdcEditorTest::init()
{
    f = std::make_unique<SdcEditorFixture>();
    window = std::make_unique<SdcEditor>(f->data(), nullptr);
    other = f->fx->path(QStringLiteral("other.sdc"));
    ProjectFixture::write(other, QStringLiteral("create_clock -name o -period 4 [get_ports o]\n"));
}

void SdcEditorTest::cleanup()
{
    window.reset();
    f.reset();
}

void SdcEditorTest::open()
{
    window->show();
    window->applyProject();
    QCOMPARE(window->filePath(), f->demoSdc());
}

void SdcEditorTest::demoProjectListsConstraintsByCategory()
{
    open();
    QCOMPARE(window->windowTitle(), QStringLiteral("SDC Editor: ") + f->demoSdc());
    QVERIFY(!window->isFileChanged());
    QVERIFY(!F::child<QPushButton>(window.get(), "btnSave")->isEnabled());
    QVERIFY(!f->project()->projectChanged);
    const QPair<SdcCommand, QString> expected[] = {
        {SdcCommand::CreateClock, "Clock"},         {SdcCommand::SetClockUncertainty, "Clock"},
        {SdcCommand::SetInputDelay, "Inputs"},      {SdcCommand::SetOutputDelay, "Output"},
        {SdcCommand::SetFalsePath, "Exception"},
    };
    for (const auto& e : expected) {
        QCOMPARE(rows(e.first), 1);
        QCOMPARE(window->table(e.first)->rowCount(), 1);
        QCOMPARE(window->treeItem(e.first)->parent()->text(0), e.second);
    }
    QCOMPARE(window->table(SdcCommand::CreateClock)->item(0, 0)->text(), QStringLiteral("clk"));
    QCOMPARE(window->table(SdcCommand::SetFalsePath)->item(0, 0)->text(), QStringLiteral("[get_ports rst]"));
    QCOMPARE(window->tree()->topLevelItemCount(), 4);
    QCOMPARE(window->treeItem(SdcCommand::SetMinDelay)->parent()->indexOfChild(window->treeItem(SdcCommand::SetMinDelay)), 3);
    // Reading and saving unchanged gives the file back.
    QVERIFY(window->saveFile(window->filePath()));
    QCOMPARE(ProjectFixture::read(f->demoSdc()), demoText);
}

void SdcEditorTest::addedClockIsSavedAndReopened()
{
    open();
    window->tree()->setFocus();
    key(window->tree(), Qt::Key_P, Qt::ControlModifier);
    ConstraintEditor* editor = window->editor(SdcCommand::CreateClock);
    QVERIFY(editor->isVisible());
    QTest::keyClicks(F::child<QLineEdit>(editor, "nameEdit"), QStringLiteral("sys"));
    F::child<SpinBoxWithCorrectState>(editor, "periodEdit")->setValue(6.667);
    F::child<QGroupBox>(editor, "fallNrise")->setChecked(true);
    F::child<SpinBoxWithCorrectState>(editor, "fallEdit")->setValue(3.333);
    QTest::keyClicks(F::child<QLineEdit>(editor, "targetsEdit"), QStringLiteral("[get_ports sys]"));
    F::child<QPushButton>(editor, "insertBt")->click();
    QVERIFY(window->isFileChanged());
    key(window->tree(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->isFileChanged());
    QString expected = demoText;
    expected.replace(QStringLiteral("[get_ports clk]\n"),
                     QStringLiteral("[get_ports clk]\ncreate_clock -name sys -period 6.667 -waveform {0 3.333} [get_ports sys]\n"));
    QCOMPARE(ProjectFixture::read(f->demoSdc()), expected);
    QVERIFY(f->dialogs->requests.isEmpty());

    SdcEditor again(f->data(), nullptr);
    again.applyProject();
    QTableWidget* clocks = again.table(SdcCommand::CreateClock);
    QCOMPARE(clocks->rowCount(), 2);
    const QStringList cells = {"sys", "6.667", "0", "3.333", "[get_ports sys]"};
    for (int c = 0; c < cells.size(); ++c)
        QCOMPARE(clocks->item(1, c)->text(), cells.at(c));
    again.OpenConstraint(1);
    ConstraintEditor* reopened = again.editor(SdcCommand::CreateClock);
    QCOMPARE(F::child<SpinBoxWithCorrectState>(reopened, "periodEdit")->value(), 6.667);
    QCOMPARE(F::child<SpinBoxWithCorrectState>(reopened, "fallEdit")->value(), 3.333);
    QVERIFY(F::child<QGroupBox>(reopened, "fallNrise")->isChecked());
    reopened->close();
}

void SdcEditorTest::keys()
{
    window->show();
    QTreeWidget* tree = window->tree();
    // Without a file Ctrl+S asks for one, proposing <project>/<name>.sdc.
    const QString saved = f->fx->path(QStringLiteral("demo/new.sdc"));
    f->dialogs->answers << f->path(saved);
    key(tree, Qt::Key_S, Qt::ControlModifier);
    QList<DialogRequest> saves = f->requests(DialogRequest::SaveFileName);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().title, QStringLiteral("Save Sdc Files"));
    QCOMPARE(saves.first().directory, f->project()->workingDirectory + QStringLiteral("/demo.sdc"));
    QCOMPARE(window->filePath(), saved);
    QCOMPARE(f->project()->currentConstraintFile, saved);
    QVERIFY(f->project()->projectChanged);

    f->dialogs->answers << DialogAnswer() << DialogAnswer(); // Save As and Open, both cancelled
    key(tree, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f->requests(DialogRequest::SaveFileName).size(), 2);
    key(tree, Qt::Key_O, Qt::ControlModifier);
    QList<DialogRequest> opens = f->requests(DialogRequest::OpenFileName);
    QCOMPARE(opens.size(), 1);
    QCOMPARE(opens.first().title, QStringLiteral("Open SDC file"));
    QCOMPARE(opens.first().details,
             QStringLiteral("SDC Files (*.sdc);;Text Files (*.txt);;Text and SDC Files (*.txt *.sdc);;All Files (*)"));

    QVERIFY(window->parseSdc(f->demoSdc()));
    // Ctrl+A selects all rows, Delete removes them with the focus on the tree.
    window->clickedTreeItem(window->treeItem(SdcCommand::SetInputDelay));
    QCOMPARE(window->shownCommand(), SdcCommand::SetInputDelay);
    key(tree, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(window->currentTable()->selectionModel()->selectedRows().size(), 1);
    key(tree, Qt::Key_Delete);
    QCOMPARE(rows(SdcCommand::SetInputDelay), 0);
    QVERIFY(window->isFileChanged());
    QVERIFY(F::child<QPushButton>(window.get(), "btnSave")->isEnabled());

    // Enter on a row opens its record for a change.
    window->clickedTreeItem(window->treeItem(SdcCommand::CreateClock));
    QTableWidget* clocks = window->currentTable();
    clocks->setCurrentCell(0, 1);
    key(clocks, Qt::Key_Return);
    ConstraintEditor* editor = window->editor(SdcCommand::CreateClock);
    QVERIFY(editor->isVisible());
    QVERIFY(editor->isChanging());
    QCOMPARE(F::child<QPushButton>(editor, "insertBt")->text(), QStringLiteral("Save"));
    editor->close();
    QCOMPARE(rows(SdcCommand::CreateClock), 1);
}

void SdcEditorTest::navigationKeysMoveInTablesAndTree()
{
    ProjectFixture::write(f->demoSdc(), QStringLiteral("create_clock -name a -period 10 [get_ports a]\n"
                                                       "create_clock -name b -period 20 [get_ports b]\n"
                                                       "create_clock -name c -period 30 [get_ports c]\n"
                                                       "set_false_path -from a\n"));
    open();
    F::clickRow(window.get(), SdcCommand::CreateClock, 0);
    QTableWidget* clocks = window->currentTable();
    QCOMPARE(clocks->currentRow(), 0);
    key(clocks, Qt::Key_Down);
    QCOMPARE(clocks->currentRow(), 1);
    key(clocks, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(clocks->currentRow(), 2);
    key(clocks, Qt::Key_Up);
    QCOMPARE(clocks->currentRow(), 1);
    key(clocks, Qt::Key_PageUp);
    QCOMPARE(clocks->currentRow(), 0);
    key(clocks, Qt::Key_PageDown);
    QCOMPARE(clocks->currentRow(), 2);
    key(clocks, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(clocks->currentRow(), 0);
    // Enter opens the row the keys went to.
    key(clocks, Qt::Key_Down);
    key(clocks, Qt::Key_Return);
    ConstraintEditor* editor = window->editor(SdcCommand::CreateClock);
    QVERIFY(editor->isVisible());
    QCOMPARE(F::child<QLineEdit>(editor, "nameEdit")->text(), QStringLiteral("b"));
    editor->close();
    QVERIFY(!window->isFileChanged());

    // Arrows move through the tree and show each command's rows; Tab
    // leaves the tree.
    QTreeWidget* tree = window->tree();
    tree->setCurrentItem(window->treeItem(SdcCommand::CreateClock));
    key(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), window->treeItem(SdcCommand::CreateGeneratedClock));
    QCOMPARE(window->shownCommand(), SdcCommand::CreateGeneratedClock);
    key(tree, Qt::Key_End);
    QCOMPARE(window->shownCommand(), SdcCommand::SetMinDelay);
    QVERIFY(tree->currentItem() != window->treeItem(SdcCommand::CreateGeneratedClock));
    activate(window.get());
    tree->setFocus();
    QVERIFY(tree->hasFocus());
    key(tree, Qt::Key_Tab);
    QVERIFY(!tree->hasFocus());
    QCOMPARE(rows(SdcCommand::SetFalsePath), 1);
    QVERIFY(!window->isFileChanged());
}

void SdcEditorTest::unsavedWorkQuestions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer"); // 0 Yes, 1 No, 2 Cancel
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("visible");
    for (const char* action : {"open", "drop"}) {
        QTest::addRow("%s, yes", action) << action << 0 << true << "other" << false << true;
        QTest::addRow("%s, no", action) << action << 1 << false << "other" << false << true;
        QTest::addRow("%s, cancel", action) << action << 2 << false << "demo" << true << true;
    }
    QTest::newRow("close, yes") << "close" << 0 << true << "demo" << false << false;
    QTest::newRow("close, no") << "close" << 1 << false << "demo" << false << false;
    QTest::newRow("close, cancel") << "close" << 2 << false << "demo" << true << true;
    QTest::newRow("close, Escape") << "close" << -1 << false << "demo" << true << true;
}

void SdcEditorTest::unsavedWorkQuestions()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(QString, file);
    QFETCH(bool, changed);
    QFETCH(bool, visible);

    open();
    window->clickedTreeItem(window->treeItem(SdcCommand::SetFalsePath));
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    QVERIFY(window->isFileChanged());
    if (answer < 0)
        f->dialogs->pressEscape();
    else
        f->dialogs->answers << f->button(answer);
    f->dialogs->answers << f->path(other);
    if (action == QLatin1String("open"))
        window->open(true);
    else if (action == QLatin1String("drop"))
        drop(window.get(), other);
    else
        window->close();

    QCOMPARE(f->dialogs->requests.first().text,
             QStringLiteral("Changes have been made. Do you want to save file?"));
    QCOMPARE(f->dialogs->requests.first().buttons, QStringList({"Yes", "No", "Cancel"}));
    QCOMPARE(f->dialogs->requests.first().escapeButton, 2);
    QCOMPARE(ProjectFixture::read(f->demoSdc()).contains(QStringLiteral("set_false_path")), !saved);
    QCOMPARE(window->filePath(), file == QLatin1String("other") ? other : f->demoSdc());
    QCOMPARE(window->isFileChanged(), changed);
    QCOMPARE(F::child<QPushButton>(window.get(), "btnSave")->isEnabled(), changed);
    QCOMPARE(window->isVisible(), visible);
    if (file == QLatin1String("demo"))
        QCOMPARE(rows(SdcCommand::SetFalsePath), changed || saved ? 0 : 1);
    // A cancelled question asks for no file.
    if (answer == 2 || answer < 0)
        QCOMPARE(f->dialogs->requests.size(), 1);
}

void SdcEditorTest::unsavedWorkWithoutAFile()
{
    window->show();
    window->document().append(std::make_unique<ClockRecord>());
    window->setChangedFileFlag(true);
    // Yes with a cancelled save dialog stops both the open and the close.
    f->dialogs->answers << f->button(0) << DialogAnswer();
    window->open(true);
    QCOMPARE(f->requests(DialogRequest::OpenFileName).size(), 0);
    f->dialogs->answers << f->button(0) << DialogAnswer();
    window->close();
    QVERIFY(window->isVisible());
    QVERIFY(window->isFileChanged());
    // No without a file empties the window.
    f->dialogs->answers << f->button(1);
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(rows(SdcCommand::CreateClock), 0);
    QVERIFY(!window->isFileChanged());
}

void SdcEditorTest::projectChangeAsksBeforeDroppingEdits()
{
    open();
    const auto edit = [&](SdcCommand command) {
        window->clickedTreeItem(window->treeItem(command));
        window->currentTable()->selectAll();
        window->deleteConstraints(true);
        QVERIFY(window->isFileChanged());
    };
    edit(SdcCommand::SetFalsePath);
    // No: the project's file is read again.
    f->dialogs->answers << f->button(1);
    window->applyProject();
    QCOMPARE(f->dialogs->requests.last().buttons, QStringList({"Yes", "No", "Cancel"}));
    QCOMPARE(f->dialogs->requests.last().escapeButton, 2);
    QCOMPARE(rows(SdcCommand::SetFalsePath), 1);
    QVERIFY(!window->isFileChanged());

    // Yes: the edits go to their own file before it is read.
    edit(SdcCommand::SetFalsePath);
    f->dialogs->answers << f->button(0);
    window->applyProject();
    QCOMPARE(rows(SdcCommand::SetFalsePath), 0);
    QVERIFY(!ProjectFixture::read(f->demoSdc()).contains(QStringLiteral("set_false_path")));
    QVERIFY(!f->project()->projectChanged);
    // Cancel: the edits stay and the file is not read over them.
    edit(SdcCommand::CreateClock);
    f->dialogs->pressEscape();
    window->applyProject();
    QVERIFY(window->isFileChanged());
    QCOMPARE(rows(SdcCommand::CreateClock), 0);
    QCOMPARE(window->filePath(), f->demoSdc());

    // Before the project goes (the main window's guard): Cancel keeps it,
    // No drops the edits at once (the file is read again).
    f->dialogs->answers << f->button(2);
    QVERIFY(!window->mayCloseProject());
    QVERIFY(window->isFileChanged());
    f->dialogs->answers << f->button(1);
    QVERIFY(window->mayCloseProject());
    QVERIFY(!window->isFileChanged());
    QCOMPARE(rows(SdcCommand::CreateClock), 1);
    QCOMPARE(window->filePath(), f->demoSdc());
    QVERIFY(window->mayCloseProject()); // nothing to ask

    // The project goes: the window lets go of its file once the edits are
    // saved (Yes) or given up (No).
    for (int answer : {1, 0}) {
        window->applyProject();
        edit(SdcCommand::CreateClock);
        f->dialogs->answers << f->button(answer);
        window->projectClosing();
        QVERIFY(window->filePath().isEmpty());
        QCOMPARE(rows(SdcCommand::CreateClock), 0);
        QVERIFY(!window->isFileChanged());
        QCOMPARE(ProjectFixture::read(f->demoSdc()).contains(QStringLiteral("create_clock")), answer == 1);
    }

    // Yes, then Cancel to the save over a change on disk: nothing is
    // written and the edits stay with their file.
    ProjectFixture::write(f->demoSdc(), demoText);
    window->applyProject();
    edit(SdcCommand::SetFalsePath);
    const QString theirs = demoText + QStringLiteral("set_false_path -to [get_ports odd]\n");
    ProjectFixture::write(f->demoSdc(), theirs);
    f->dialogs->requests.clear();
    f->dialogs->answers << f->button(0);
    f->dialogs->pressEscape();
    window->projectClosing();
    QCOMPARE(f->dialogs->requests.size(), 2);
    QVERIFY(f->dialogs->requests.last().text.startsWith(QStringLiteral("The file has been changed on disk")));
    QCOMPARE(ProjectFixture::read(f->demoSdc()), theirs);
    QVERIFY(window->isFileChanged());
    QCOMPARE(window->filePath(), f->demoSdc());
    QCOMPARE(rows(SdcCommand::SetFalsePath), 0);
    window->setChangedFileFlag(false); // nothing asks at the end
}

void SdcEditorTest::outsideChangesAskOnActivation()
{
    open();
    activate(window.get());
    QVERIFY(window->isActiveWindow());
    // The window's own save is no outside change.
    window->deleteConstraints(true);
    window->clickedTreeItem(window->treeItem(SdcCommand::CreateClock));
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    QVERIFY(window->save(true));
    QTest::qWait(300);
    QVERIFY(!window->changedOutside());
    // Another program writing the same bytes (a checkout, an editor saving
    // unchanged) changes nothing either.
    const QByteArray same = ProjectFixture::read(f->demoSdc()).toUtf8();
    {
        QFile file(f->demoSdc());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(same), qint64(same.size()));
    }
    QTest::qWait(300);
    QVERIFY(!window->changedOutside());
    activate(window.get());
    QVERIFY(messageTexts().isEmpty());

    ProjectFixture::write(f->demoSdc(), QStringLiteral("create_clock -name n -period 3 [get_ports n]\n"));
    QTRY_VERIFY(window->changedOutside());
    f->dialogs->answers << f->button(0);
    activate(window.get());
    activate(window.get());
    const QString question = QStringLiteral("The file was changed outside the program. Do you want to reload it?<br><br><b>%1</b>")
                                 .arg(f->demoSdc());
    QCOMPARE(messageTexts().count(question), 1);
    QCOMPARE(rows(SdcCommand::CreateClock), 1); // Yes reloads
    QCOMPARE(window->document().rowText(SdcCommand::CreateClock, 0), QStringLiteral("create_clock -name n -period 3 [get_ports n]"));

    // No keeps the rows and marks them unsaved; a save then asks before it
    // writes over the change (Save over it).
    ProjectFixture::write(f->demoSdc(), QStringLiteral("create_clock -name m -period 3 [get_ports m]\n"));
    QTRY_VERIFY(window->changedOutside());
    f->dialogs->answers << f->button(1);
    activate(window.get());
    QCOMPARE(messageTexts().count(question), 2);
    QVERIFY(window->isFileChanged());
    QCOMPARE(window->document().rowText(SdcCommand::CreateClock, 0), QStringLiteral("create_clock -name n -period 3 [get_ports n]"));
    f->dialogs->answers << f->button(0);
    QVERIFY(window->save(true));
    QVERIFY(messageTexts().last().startsWith(QStringLiteral("The file has been changed on disk since this window read")));
    QCOMPARE(ProjectFixture::read(f->demoSdc()), QStringLiteral("create_clock -name n -period 3 [get_ports n]\n"));

    // A deleted file is reported and empties a window without edits.
    QVERIFY(QFile::remove(f->demoSdc()));
    QTRY_VERIFY(window->changedOutside());
    f->dialogs->answers << f->button(0); // OK
    activate(window.get());
    QCOMPARE(messageTexts().last(),
             QStringLiteral("File not found. It has been excluded from project: <br><b>%1</b>").arg(f->demoSdc()));
    QCOMPARE(rows(SdcCommand::CreateClock), 0);
    QVERIFY(window->filePath().isEmpty());
}

void SdcEditorTest::outsideChangeOverEditsNamesThem_data()
{
    QTest::addColumn<int>("answer"); // Save over it, Reload, Cancel
    QTest::newRow("save over it") << 0;
    QTest::newRow("reload") << 1;
    QTest::newRow("cancel") << 2;
}

// Another program writes the file while the window holds unsaved edits: the
// activation asks Ctrl+S's question (a reload drops the edits for good),
// Cancel the default and Escape's answer.
void SdcEditorTest::outsideChangeOverEditsNamesThem()
{
    QFETCH(int, answer);
    open();
    activate(window.get());
    window->clickedTreeItem(window->treeItem(SdcCommand::SetFalsePath));
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    QVERIFY(window->isFileChanged());
    const QString theirs = QStringLiteral("create_clock -name n -period 3 [get_ports n]\n");
    ProjectFixture::write(f->demoSdc(), theirs);
    QTRY_VERIFY(window->changedOutside());
    f->dialogs->answers << f->button(answer);
    activate(window.get());
    activate(window.get());
    QCOMPARE(f->dialogs->requests.size(), 1);
    const DialogRequest& asked = f->dialogs->requests.first();
    QCOMPARE(asked.text,
             QStringLiteral("The file has been changed on disk since this window read or wrote it:<br><b>%1</b><br><br>"
                            "<b>Save over it</b> - replace the changes on disk with this window's constraints;<br>"
                            "<b>Reload</b> - drop the edits here for good and read the file again;<br>"
                            "<b>Cancel</b> - keep both as they are.")
                 .arg(f->demoSdc()));
    QCOMPARE(asked.buttons, QStringList({"Save over it", "Reload", "Cancel"}));
    QCOMPARE(asked.defaultButton, 2);
    QCOMPARE(asked.escapeButton, 2);

    const QString onDisk = ProjectFixture::read(f->demoSdc());
    QCOMPARE(window->isFileChanged(), answer == 2);
    QCOMPARE(rows(SdcCommand::SetFalsePath), 0); // the edits deleted it; their file has none
    QCOMPARE(rows(SdcCommand::CreateClock), 1);
    if (answer == 1)
        QCOMPARE(window->document().rowText(SdcCommand::CreateClock, 0), theirs.trimmed());
    else
        QVERIFY(window->document().rowText(SdcCommand::CreateClock, 0).startsWith("create_clock -name clk"));
    // Only Save over it writes; the window's file stays the project's.
    QCOMPARE(onDisk == theirs, answer != 0);
    if (answer == 0)
        QVERIFY(onDisk.contains(QStringLiteral("create_clock -name clk")) && !onDisk.contains("set_false_path"));
    QCOMPARE(window->filePath(), f->demoSdc());
    window->setChangedFileFlag(false); // nothing asks at the end
}

void SdcEditorTest::saveOverAnOutsideChangeAsks_data()
{
    QTest::addColumn<bool>("closing"); // Ctrl+S, or Escape to it and then the window's close with Yes
    QTest::addColumn<int>("answer");   // Save over it, Reload, Cancel
    const char* names[] = {"save over it", "reload", "cancel"};
    for (bool closing : {false, true})
        for (int answer : {0, 1, 2})
            QTest::addRow("%s, %s", closing ? "close" : "Ctrl+S", names[answer]) << closing << answer;
}

// The demo file open, a clock's period changed and not saved; another
// program appends a line to the file while the window stays active, so
// the activation's question never comes. Gives the disk's text.
QString SdcEditorTest::editedAndChangedOutside()
{
    open();
    F::openRow(window.get(), SdcCommand::CreateClock, 0);
    ConstraintEditor* editor = window->editor(SdcCommand::CreateClock);
    F::typeNumber(F::child<SpinBoxWithCorrectState>(editor, "periodEdit"), QStringLiteral("12"));
    QTest::mouseClick(F::child<QPushButton>(editor, "insertBt"), Qt::LeftButton);
    [&] {
        QVERIFY(window->isFileChanged());
        QVERIFY(window->document().rowText(SdcCommand::CreateClock, 0).contains(QStringLiteral("-period 12 ")));
        QVERIFY(!editor->isVisible());
    }();
    // The window system's activation of the editor's window, queued before
    // its close, is through; then this window is the active one.
    QCoreApplication::processEvents();
    activate(window.get());
    const QString outside = QStringLiteral("set_false_path -to [get_ports odd]\n");
    [&] {
        QVERIFY(window->isActiveWindow());
        QVERIFY(f->dialogs->requests.isEmpty());
        QFile file(f->demoSdc());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.write(outside.toUtf8()) > 0);
    }();
    [&] {
        QTRY_VERIFY(window->changedOutside());
        QVERIFY(window->isActiveWindow());
        QVERIFY(f->dialogs->requests.isEmpty());
    }();
    return demoText + outside;
}

// The request `at` is the question before a save over the change on disk.
void SdcEditorTest::askedToSaveOver(int at)
{
    const QString question =
        QStringLiteral("The file has been changed on disk since this window read or wrote it:<br><b>%1</b>").arg(f->demoSdc());
    QVERIFY(f->dialogs->requests.size() > at);
    const DialogRequest& r = f->dialogs->requests.at(at);
    QVERIFY2(r.text.startsWith(question), qPrintable(r.text));
    QCOMPARE(r.buttons, QStringList({"Save over it", "Reload", "Cancel"}));
    QCOMPARE(r.defaultButton, 2);
    QCOMPARE(r.escapeButton, 2);
}

// Ctrl+S over an outside change asks before it writes; after Escape to it,
// closing the window with Yes asks the same.
void SdcEditorTest::saveOverAnOutsideChangeAsks()
{
    QFETCH(bool, closing);
    QFETCH(int, answer);
    const QString theirs = editedAndChangedOutside();
    if (QTest::currentTestFailed())
        return;
    const QString outside = theirs.mid(demoText.size());
    QTreeWidget* tree = window->tree();
    if (closing) {
        f->dialogs->pressEscape();
        key(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->dialogs->requests.size(), 1);
        askedToSaveOver(0);
        QCOMPARE(ProjectFixture::read(f->demoSdc()), theirs);
        f->dialogs->answers << f->button(0) << f->button(answer); // Yes to saving, then the question's answer
        window->close();
        QCOMPARE(f->dialogs->requests.size(), 3);
        QCOMPARE(f->dialogs->requests.at(1).text, QStringLiteral("Changes have been made. Do you want to save file?"));
        askedToSaveOver(2);
    } else {
        f->dialogs->answers << f->button(answer);
        key(tree, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f->dialogs->requests.size(), 1);
        askedToSaveOver(0);
    }

    const QString onDisk = ProjectFixture::read(f->demoSdc());
    const QString clock = window->document().rowText(SdcCommand::CreateClock, 0);
    // Only Save over it writes: the edits, the outside line gone. Reload
    // shows the disk; Cancel keeps both. The window closes only once written.
    QCOMPARE(onDisk == theirs, answer != 0);
    QCOMPARE(window->isVisible(), !(closing && answer == 0));
    QCOMPARE(window->isFileChanged(), answer == 2);
    QCOMPARE(rows(SdcCommand::SetFalsePath), answer == 1 ? 2 : 1);
    QVERIFY2(clock.contains(answer == 1 ? QStringLiteral("-period 10 ") : QStringLiteral("-period 12 ")), qPrintable(clock));
    if (answer == 0) {
        QVERIFY(onDisk.contains(QStringLiteral("create_clock -name clk -period 12 [get_ports clk]\n")));
        QVERIFY(!onDisk.contains(outside));
    }
    // Answered: activating the window asks nothing more about that change.
    if (window->isVisible()) {
        const int before = f->dialogs->requests.size();
        activate(window.get());
        QCOMPARE(f->dialogs->requests.size(), before);
    }
    window->setChangedFileFlag(false); // nothing asks at the end
}

// Under the preload library, whose clocks the test moves on: a day after
// the window was opened and the file changed on disk, Ctrl+S and the
// window's close still ask before they write over the change.
void SdcEditorTest::saveOverAnOutsideChangeAsksLongAfterOpeningUnderPreload()
{
    const auto timePasses = reinterpret_cast<void (*)(long)>(::dlsym(RTLD_DEFAULT, "terrantPreloadTimePasses"));
    QVERIFY2(timePasses, "the clocks are moved by the preload library, which is not loaded");
    const QString theirs = editedAndChangedOutside();
    if (QTest::currentTestFailed())
        return;
    timePasses(24 * 3600);
    // What was due in that day is through.
    QCoreApplication::processEvents();
    f->dialogs->answers << f->button(2); // Cancel
    key(window->tree(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f->dialogs->requests.size(), 1);
    askedToSaveOver(0);
    timePasses(3600);
    QCoreApplication::processEvents();
    f->dialogs->answers << f->button(0) << f->button(2); // Yes to saving, then Cancel
    window->close();
    QCOMPARE(f->dialogs->requests.size(), 3);
    askedToSaveOver(2);
    QCOMPARE(ProjectFixture::read(f->demoSdc()), theirs);
    QVERIFY(window->isFileChanged());
    window->setChangedFileFlag(false); // nothing asks at the end
}

// Save As onto another name of the window's file (a link to it, another
// spelling) asks as Ctrl+S does.
void SdcEditorTest::saveThroughAnotherNameAsks()
{
    open();
    window->clickedTreeItem(window->treeItem(SdcCommand::SetFalsePath));
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    const QString link = f->fx->path(QStringLiteral("link.sdc"));
    QVERIFY(QFile::link(f->demoSdc(), link));
    const QString theirs = demoText + QStringLiteral("set_false_path -to [get_ports odd]\n");
    ProjectFixture::write(f->demoSdc(), theirs);
    const QString spelled = f->fx->path(QStringLiteral("demo/sdc/../sdc//demo.sdc"));
    for (const QString& name : {link, spelled}) {
        f->dialogs->requests.clear();
        f->dialogs->answers << f->path(name) << f->button(2);
        key(window->tree(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->dialogs->requests.size(), 2);
        QVERIFY2(f->dialogs->requests.last().text.startsWith(
                     QStringLiteral("The file has been changed on disk since this window read or wrote it:<br><b>%1</b>")
                         .arg(name)),
                 qPrintable(f->dialogs->requests.last().text));
        QCOMPARE(ProjectFixture::read(f->demoSdc()), theirs);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(window->isFileChanged());
    }
    window->setChangedFileFlag(false); // nothing asks at the end
}

void SdcEditorTest::drops()
{
    open();
    // A file dropped on an unchanged window asks before it replaces it.
    f->dialogs->answers << f->button(1);
    drop(window.get(), other);
    QCOMPARE(messageTexts().last(), QStringLiteral("Another file is open. Replace it?"));
    QCOMPARE(window->filePath(), f->demoSdc());
    f->dialogs->answers << f->button(0);
    drop(window.get(), other);
    QCOMPARE(window->filePath(), other);
    QCOMPARE(f->project()->currentConstraintFile, other);
    QVERIFY(f->project()->projectChanged);
    // The window's own file and files of other kinds are ignored.
    const int asked = f->dialogs->requests.size();
    drop(window.get(), other);
    const QString verilog = f->fx->path(QStringLiteral("demo/src/top.v"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(verilog)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.get())->event(&enter);
    QVERIFY(!enter.isAccepted());
    drop(window.get(), verilog);
    QCOMPARE(f->dialogs->requests.size(), asked);
    QCOMPARE(window->filePath(), other);
}

void SdcEditorTest::search()
{
    open();
    QLineEdit* box = F::child<QLineEdit>(window.get(), "search");
    QTableWidget* results = window->searchResults();
    QVERIFY(results->isHidden());
    QTest::keyClicks(box, QStringLiteral("-clock clk"));
    QVERIFY(!results->isHidden());
    QCOMPARE(results->rowCount(), 2);
    QCOMPARE(results->item(0, 0)->text(), QStringLiteral("set_input_delay 2 -clock clk -max [get_ports {rst en}]"));
    box->setText(QStringLiteral("-CLOCK"));
    QCOMPARE(results->rowCount(), 0);
    box->setText(QStringLiteral("get_ports"));
    QCOMPARE(results->rowCount(), 4);

    // A result of another command shows its table; rows deleted there leave
    // the results as they were.
    emit results->cellClicked(1, 0);
    QCOMPARE(window->shownCommand(), SdcCommand::SetFalsePath);
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    QCOMPARE(results->rowCount(), 4);
    box->setText(QStringLiteral("get_ports "));
    QCOMPARE(results->rowCount(), 3);

    // A double click opens the record of the result.
    emit results->cellDoubleClicked(0, 0);
    QCOMPARE(window->shownCommand(), SdcCommand::CreateClock);
    ConstraintEditor* editor = window->editor(SdcCommand::CreateClock);
    QVERIFY(editor->isVisible() && editor->isChanging());
    editor->close();
    box->clear();
    QVERIFY(results->isHidden());
}

void SdcEditorTest::failedReadAndWriteChangeNothing()
{
    open();
    window->deleteConstraints(true);
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    f->dialogs->answerAll(QStringLiteral("Unable to save the file"), 0); // OK
    f->dialogs->answerAll(QStringLiteral("Can't open file"), 0);         // OK
    // A folder where the file belongs: the save is reported, nothing changes.
    const QString folder = f->fx->path(QStringLiteral("folder.sdc"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!window->saveFile(folder));
    QVERIFY(messageTexts().last().startsWith(QStringLiteral("Unable to save the file: <br><b>") + folder));
    QVERIFY(window->isFileChanged());
    QCOMPARE(window->filePath(), f->demoSdc());
    QCOMPARE(ProjectFixture::read(f->demoSdc()), demoText);
    QCOMPARE(f->project()->currentConstraintFile, f->demoSdc());
    // Unreadable files: reported, the rows and the path stay.
    for (const QString& path : {folder, f->fx->path(QStringLiteral("missing.sdc"))}) {
        QVERIFY(!window->parseSdc(path));
        QVERIFY(messageTexts().last().startsWith(QStringLiteral("Can't open file: <br><b>") + path));
        QCOMPARE(rows(SdcCommand::CreateClock), 0);
        QVERIFY(window->isFileChanged());
        QCOMPARE(window->filePath(), f->demoSdc());
    }
}

// Under the preload library, the folder's sync failing: Ctrl+S writes the
// file, which counts as saved, and a warning says that it was saved and why
// it may not survive a power cut.
void SdcEditorTest::savedWithTheFolderUnsyncedUnderPreload()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("LD_PRELOAD"), "the folder's sync fails through the preload library");
    open();
    window->currentTable()->selectAll();
    window->deleteConstraints(true);
    QVERIFY(window->isFileChanged());
    f->dialogs->answerAll(QStringLiteral("The file was saved, with a warning"), 0); // OK
    qputenv("PRELOAD_DIR_SYNC_ERRNO", "5");
    window->tree()->setFocus();
    key(window->tree(), Qt::Key_S, Qt::ControlModifier);
    qunsetenv("PRELOAD_DIR_SYNC_ERRNO");
    QVERIFY(!window->isFileChanged());
    QCOMPARE(ProjectFixture::read(f->demoSdc()).toUtf8(), window->document().toBytes());
    QCOMPARE(f->dialogs->requests.size(), 1);
    QCOMPARE(f->dialogs->requests[0].icon, int(QMessageBox::Warning));
    QCOMPARE(messageTexts(), QStringList(Locale().messages.FileSavedWithWarning12.arg(
                                 f->demoSdc(), QStringLiteral("its folder could not be synced (Input/output error): "
                                                              "the file was written, but may not survive a power cut"))));
}

void SdcEditorTest::mainWindowStaysDisabledUntilClosed()
{
    QWidget main;
    main.show();
    SdcEditor child(f->data(), &main);
    child.show();
    QVERIFY(!main.isEnabled());
    QVERIFY(child.isEnabled());
    QVERIFY(child.getReferenceBook()->isEnabled());
    child.document().append(std::make_unique<ClockRecord>());
    child.setChangedFileFlag(true);
    f->dialogs->answers << f->button(2);
    child.close();
    QVERIFY(child.isVisible());
    QVERIFY(!main.isEnabled());
    f->dialogs->answers << f->button(1);
    child.close();
    QVERIFY(!child.isVisible());
    QVERIFY(main.isEnabled());
    // The double-click entry shows the window and reads the file.
    QVERIFY(child.openSdcFile(other));
    QVERIFY(child.isVisible());
    QCOMPARE(child.filePath(), other);
    child.close();
}

void SdcEditorTest::tablesLookEnabledInEveryStyle_data()
{
    QTest::addColumn<QString>("sheet");
    for (const char* sheet : {"Fusion", "Light", "Dark", "Dark Neon"})
        QTest::newRow(sheet) << QString::fromLatin1(sheet);
}

// Rows refilled while an editor has the window disabled (a row saved) are
// drawn in the text colour of an enabled table once the window is enabled:
// the ink of an unselected row is nearer that colour than the disabled one.
void SdcEditorTest::tablesLookEnabledInEveryStyle()
{
    QFETCH(QString, sheet);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile file(sourcePath("/resources/RC/styles/") + sheet + QStringLiteral(".qss"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    {
        SdcEditor styled(f->data(), nullptr);
        styled.resize(900, 500);
        styled.show();
        ProjectFixture::write(other, QStringLiteral("create_clock -name alpha -period 10 [get_ports a]\n"
                                                    "create_clock -name WWWWWWWW -period 20 [get_ports b]\n"));
        QVERIFY(styled.parseSdc(other));
        F::openRow(&styled, SdcCommand::CreateClock, 0);
        ConstraintEditor* editor = styled.editor(SdcCommand::CreateClock);
        QVERIFY(editor->isVisible());
        QVERIFY(!styled.isEnabled());
        F::typeText(F::child<QLineEdit>(editor, "nameEdit"), QStringLiteral("x"));
        QTest::mouseClick(F::child<QPushButton>(editor, "insertBt"), Qt::LeftButton);
        QVERIFY(styled.isEnabled());
        // Yes to saving the changed rows when the window closes.
        f->dialogs->answerAll(QStringLiteral("Changes have been made. Do you want to save file?"), 0);

        QTableWidget* table = styled.table(SdcCommand::CreateClock);

        const QImage image = table->viewport()->grab().toImage();
        const QRect cell = table->visualItemRect(table->item(1, 0));
        const QColor background = image.pixelColor(cell.left() + 1, cell.top() + 1);
        const auto distance = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        QColor ink = background;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (distance(c, background) > distance(ink, background))
                    ink = c;
            }
        }
        const QPalette palette = table->palette();
        const QColor enabled = palette.color(QPalette::Active, QPalette::Text);
        const QColor disabled = palette.color(QPalette::Disabled, QPalette::Text);
        QVERIFY(distance(enabled, disabled) > 60);
        QVERIFY2(distance(ink, enabled) < distance(ink, disabled),
                 qPrintable(QStringLiteral("ink %1, enabled %2, disabled %3")
                                .arg(ink.name(), enabled.name(), disabled.name())));
        styled.close();
    }
    qApp->setStyleSheet(QString());
}

namespace {

// The edits of realFilesEditOneField, by number.
const F::Step realFileSteps[] = {
    {'n', "delayValue", "0.4"},         {'c', "invertCheckBox", ""},      {'n', "periodEdit", "41"},
    {'o', "startEnd", "-end"},          {'o', "minMaxComboBox", "-max"},  {'n', "riseEdit", "1"},
    {'n', "uncertaintySpinBox", "0.1"}, {'t', "to", "[get_ports rst_n]"}, {'c', "resetPath", ""},
    {'t', "masterClockEdit", "clk_b"},  {'c', "addCheck", ""},            {'n', "delayValue", "8"},
};

} // namespace

void SdcEditorTest::realFilesEditOneField_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("edited");
    const auto row = [](const char* tag, const char* file, SdcCommand command, int line, int step, const char* edited) {
        QTest::newRow(tag) << QString::fromLatin1(file) << sdcIndex(command) << line << step
                           << QString::fromLatin1(edited);
    };
    const char* board = "board_uart_spi.sdc";
    const char* leds = "board_leds_crlf.sdc";
    const char* lab = "lab_two_domains.sdc";
    using C = SdcCommand;
    row("input delay value", board, C::SetInputDelay, 1, 0, "set_input_delay positional 0");
    row("generated clock inverted", board, C::CreateGeneratedClock, 1, 1, "create_generated_clock flag -invert");
    row("virtual clock period", board, C::CreateClock, 2, 2, "create_clock option -period");
    row("multicycle end", board, C::SetMulticyclePath, 0, 3, "set_multicycle_path flag -end");
    row("latency max", leds, C::SetClockLatency, 1, 4, "set_clock_latency flag -max");
    row("clock rise", leds, C::CreateClock, 0, 5, "create_clock option -waveform");
    row("uncertainty value", leds, C::SetClockUncertainty, 0, 6, "set_clock_uncertainty positional 0");
    row("false path to", leds, C::SetFalsePath, 0, 7, "set_false_path option -to");
    row("multicycle reset", lab, C::SetMulticyclePath, 1, 8, "set_multicycle_path flag -reset_path");
    row("continued generated clock", lab, C::CreateGeneratedClock, 0, 9, "create_generated_clock option -master_clock");
    row("unnamed clock add", lab, C::CreateClock, 0, 10, "create_clock flag -add");
    row("max delay value", lab, C::SetMaxDelay, 1, 11, "set_max_delay positional 0");
}

// Constraint files as users write them (variables, queries, comments,
// blocks, clocks without -name, CR LF), not used to build the editors: one
// field of one row edited through the window and saved; tclsh, evaluating
// both files, finds every other command called with the same words and the
// edited one changed in that field alone.
void SdcEditorTest::realFilesEditOneField()
{
    QFETCH(QString, file);
    QFETCH(int, command);
    QFETCH(int, row);
    QFETCH(int, step);
    QFETCH(QString, edited);
    const QString tclsh = QStandardPaths::findExecutable(QStringLiteral("tclsh"));
    QVERIFY2(!tclsh.isEmpty(), "tclsh is needed to judge the saved file");
    const QString source = testDataPath("/data/") + file;
    const QString copy = f->fx->path(file);
    QVERIFY(QFile::copy(source, copy));
    QVERIFY(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    window->show();
    f->dialogs->answers << f->path(copy);
    QTest::mouseClick(F::child<QPushButton>(window.get(), "btnOpen"), Qt::LeftButton);
    QCOMPARE(window->filePath(), copy);
    const SdcCommand kind = sdcCommandAt(command);
    F::openRow(window.get(), kind, row);
    ConstraintEditor* editor = window->editor(kind);
    QVERIFY2(editor->isVisible(), "the row opens");
    F::apply(editor, realFileSteps[step]);
    QTest::mouseClick(F::child<QPushButton>(editor, "insertBt"), Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QTest::keyClick(window->table(kind), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->isFileChanged());

    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(tclsh, {testDataPath("/edit_check.tcl"), source, copy});
    QVERIFY(check.waitForFinished(30000));
    const QString report = QString::fromUtf8(check.readAll());
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("\nedited: ") + edited + QLatin1Char('\n')), qPrintable(report));
}

QTEST_MAIN(SdcEditorTest)
#include "tst_sdcEditor.moc"
