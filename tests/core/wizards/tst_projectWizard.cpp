// The new-project wizard, its file list and project creation, driven
// offscreen with a stand-in for the program manager and its main window.
#include "WizardFixture.h"

#include "config/KelProjectChip.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/UserData.h"
#include "sources/SubDirectory.h"
#include "wizards/AdditionalFilesWidget.h"
#include "wizards/ChipSelectWindow.h"
#include "wizards/ProjectWizardHost.h"
#include "wizards/ProjectWizardWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Runs the new-project wizard from typing a path to the written project file, with FakeHost in
// place of the main window. The host's flags decide how creation goes on, and its calls list
// records in order what the wizard asked of it. Tests fill the wizard's fields, then either click
// through the pages or call slotCreate() directly, and compare the recorded boxes, the files on
// disk and the project held by the fixture. Answers for ScriptedDialogs must be set up before the
// click that opens a box.
class FakeHost : public ProjectWizardHost
{
public:
    // With true, creating a project first asks the host to close its window; with false that step
    // is left out and only "show" is logged.
    bool window = true;
    // With true, creation first asks whether to stop the running tool.
    bool running = false;
    // The answer given by closeMainWindow(). False plays a window that refuses to close, which
    // ends the creation.
    bool closes = true;
    // One shared log, so the order between stop, close and show can be compared, not just whether
    // each was called.
    QStringList calls;

    bool hasMainWindow() const override { return window; }
    bool isAnyToolProcessing() const override { return running; }
    // This name appears in the question that runningToolNoLeavesProjectUntouched() compares word
    // for word.
    QString currentProcessingTool() const override { return QStringLiteral("Yosys"); }
    void slotStop() override { calls << QStringLiteral("stop"); }
    bool closeMainWindow() override
    {
        // Logged before the answer is returned, so a refused close shows up in the list as well.
        calls << QStringLiteral("close");
        return closes;
    }
    void showNewProject(const QString& path) override { calls << QStringLiteral("show ") + path; }
};

void writeFile(const QString& path, const QString& text)
{
    ProjectFixture::write(path, text);
}

} // namespace

class ProjectWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void fullPath_data();
    void fullPath();
    void nextChecksInOrder_data();
    void nextChecksInOrder();
    void pagesShowAndClose();
    void fileListCandidatesAndRemoval();
    void createWithFilesAndTop_data();
    void createWithFilesAndTop();
    void runningToolNoLeavesProjectUntouched();
    void refusedCloseAndExistingFolder();
    void escapeOnTheChipPageKeepsTheList();
};

void ProjectWizardTest::fullPath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("shown");
    // A ticked box adds a folder named after the project: C:/work, then cpu, then cpu.zkprj.
    // Cleared, the file goes straight into C:/work.
    QTest::newRow("checked") << "C:/work" << "cpu" << true << "C:/work/cpu/cpu.zkprj";
    QTest::newRow("cleared") << "C:/work" << "cpu" << false << "C:/work/cpu.zkprj";
    // Without a name nothing is appended, neither folder nor file name, even though the box is
    // ticked.
    QTest::newRow("no name") << "C:/work" << "" << true << "C:/work";
    // Backslashes become slashes, the doubled one shrinks to one and the trailing one goes,
    // leaving C:/work/sub.
    QTest::newRow("mixed separators") << "C:\\work\\\\sub\\" << "" << true << "C:/work/sub";
}

void ProjectWizardTest::fullPath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(bool, checked);
    QFETCH(QString, shown);
    WizardFixture f;
    FakeHost host;
    ProjectWizardWindow w(f.data.get(), &host);
    // Box, folder and name are set one after the other and only the final text is compared, so the
    // path has to follow later edits.
    w.directoryCheck()->setChecked(checked);
    w.directoryField()->setText(dir);
    w.nameField()->setText(name);
    QCOMPARE(w.fullPathField()->text(), shown);
}

void ProjectWizardTest::nextChecksInOrder_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Both fields are empty here and the folder message is expected, which fixes the order: folder
    // before name.
    QTest::newRow("empty folder") << "" << "" << "Please enter the projects directory path.";
    QTest::newRow("blank in folder, before the name") << "my dir" << "" << "The string contains invalid characters: <br><b>my dir</b>";
    QTest::newRow("tilde") << "~/p" << "x" << "The string contains invalid characters: <br><b>~/p</b>";
    // fullPath() displays such a path without complaint; the refusal comes with Next.
    QTest::newRow("windows path on Linux") << "C:\\w" << "x" << "The string contains invalid characters: <br><b>C:\\w</b>";
    // @TMP@ stands for the temporary folder, whose path is known only once the fixture exists. The
    // folder is valid here, so the check gets as far as the name.
    QTest::newRow("empty name") << "@TMP@/p" << "" << "Please enter the project name.";
    QTest::newRow("dot in name") << "@TMP@/p" << "a.b" << "The string contains invalid characters: <br><b>a.b</b>";
    QTest::newRow("blank in name") << "@TMP@/p" << "a b" << "The string contains invalid characters: <br><b>a b</b>";
    // @TMP@/file is written by the test as a plain file, so no folder can be created below it.
    QTest::newRow("cannot create") << "@TMP@/file/sub" << "ok" << "Unable to create the directory: <br><b>@TMP@/file/sub</b>";
    // An empty message marks the row that must pass. It covers digits, underscore and hyphen in
    // the name, and a folder two levels deep that does not exist yet.
    QTest::newRow("valid") << "@TMP@/new/folder" << "cpu_1-x" << "";
}

void ProjectWizardTest::nextChecksInOrder()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QFETCH(QString, message);
    WizardFixture f;
    FakeHost host;
    ScriptedDialogs dialogs;
    // The obstacle for the "cannot create" row; the other rows are not affected by it.
    writeFile(f.path("file"), "plain file");
    dir.replace("@TMP@", f.tmp.path());
    // The message quotes the path, so the placeholder has to be replaced here too or the texts
    // could not match.
    message.replace("@TMP@", f.tmp.path());
    ProjectWizardWindow w(f.data.get(), &host);
    w.directoryField()->setText(dir);
    w.nameField()->setText(name);
    if (!message.isEmpty())
        dialogs.answerAll(message, 0); // OK
    w.nextButton()->click();
    if (message.isEmpty()) {
        QVERIFY2(dialogs.requests.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(w.pages()->currentIndex(), 1);
        // Next does more than check: it creates the typed folder, here both new and new/folder.
        QVERIFY(QFileInfo(dir).isDir());
    } else {
        // Exactly one box: checking stops at the first failure, and the wizard stays on its first
        // page.
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.first().title, QStringLiteral("Error"));
        QCOMPARE(dialogs.requests.first().text, message);
        QCOMPARE(w.pages()->currentIndex(), 0);
    }
}

void ProjectWizardTest::pagesShowAndClose()
{
    WizardFixture f;
    FakeHost host;
    // Set before the wizard is built, because the folder field is filled from this setting.
    f.data->getUserData()->setDefaultProjectsDir(f.path("projects"));
    QWidget parent;
    ProjectWizardWindow w(f.data.get(), &host, &parent);
    w.show();
    QVERIFY(!parent.isEnabled());
    QCOMPARE(w.directoryField()->text(), f.path("projects"));
    // No name has been entered yet, so the full path is the bare folder.
    QCOMPARE(w.fullPathField()->text(), f.path("projects"));
    w.nameField()->setText("p1");
    // isVisible() is true only while the window itself is shown, so these checks need the show()
    // above. The first page offers Next only, the middle one Previous and Next, the last one
    // Previous and Create.
    QVERIFY(!w.prevButton()->isVisible() && w.nextButton()->isVisible() && !w.createButton()->isVisible());
    w.nextButton()->click();
    QCOMPARE(w.pages()->currentIndex(), 1);
    QVERIFY(w.prevButton()->isVisible() && w.nextButton()->isVisible() && !w.createButton()->isVisible());
    w.nextButton()->click();
    QCOMPARE(w.pages()->currentIndex(), 2);
    QVERIFY(w.prevButton()->isVisible() && !w.nextButton()->isVisible() && w.createButton()->isVisible());
    w.prevButton()->click();
    QCOMPARE(w.pages()->currentIndex(), 1);
    QVERIFY(w.prevButton()->isVisible() && w.nextButton()->isVisible() && !w.createButton()->isVisible());
    // Moves to the last page again, so that the reset on close has something to undo.
    w.nextButton()->click();
    w.close();
    QVERIFY(parent.isEnabled());
    // Closing enables the parent and resets the wizard, so the next opening starts on page 0 with
    // an empty name.
    QCOMPARE(w.pages()->currentIndex(), 0);
    w.show();
    QCOMPARE(w.nameField()->text(), QString());
    QVERIFY(!w.prevButton()->isVisible() && w.nextButton()->isVisible() && !w.createButton()->isVisible());

    // The chip label follows the selector.
    w.chipSelector()->setChip(QStringLiteral("C200"));
    // The label text is the chip name followed by its family in brackets.
    QCOMPARE(w.selectedChipText(), QStringLiteral("C200 (C)"));
}

void ProjectWizardTest::fileListCandidatesAndRemoval()
{
    WizardFixture f;
    ScriptedDialogs dialogs;
    writeFile(f.path("src/a.v"), "module m1(input x); endmodule\n");
    writeFile(f.path("src/b.v"), "module m2(input y); m1 u(.x(y)); endmodule\n");
    writeFile(f.path("src/notes.txt"), "text\n");
    AdditionalFilesWidget list(f.data.get());
    QSignalSpy changed(&list, &AdditionalFilesWidget::signalFilesListChanged);
    DialogAnswer pick;
    // The text file is picked in the middle on purpose. b.v is then row 2 but parse result 1, so
    // row numbers cannot serve as indexes into the results.
    pick.paths = QStringList{f.path("src/a.v"), f.path("src/notes.txt"), f.path("src/b.v")};
    dialogs.answers << pick;
    list.addButton()->click();
    QCOMPARE(dialogs.requests.first().kind, DialogRequest::OpenFileNames);
    // The signal carries one "module (file)" entry for each module. notes.txt adds none, and m1 is
    // listed although m2 uses it.
    QCOMPARE(changed.last().first().toStringList(), QStringList({"m1 (a.v)", "m2 (b.v)"}));
    // Three rows but two results, since only the Verilog files were parsed.
    QCOMPARE(list.getFilesDatas().size(), 2);
    QCOMPARE(list.tree()->topLevelItem(1)->text(1), QStringLiteral("notes.txt"));

    // There is one box per row, in row order; entry 2 of the box is the sim folder.
    list.addToBoxes().at(2)->setCurrentIndex(2);
    const auto rows = list.getFilesList();
    QCOMPARE(rows.size(), 3);
    // Each pair is target folder and full path. An untouched box means hdl.
    QCOMPARE(rows.at(0).first, QStringLiteral("hdl"));
    QCOMPARE(rows.at(2).first, QStringLiteral("sim"));
    QCOMPARE(rows.at(2).second, f.path("src/b.v"));

    // Removing the last row, behind the unparsed text row, drops b.v's
    // result and keeps a.v's.
    QVERIFY(!list.removeButton()->isEnabled());
    // Remove depends on the selection: disabled just before, enabled once a row is selected.
    list.tree()->topLevelItem(2)->setSelected(true);
    QVERIFY(list.removeButton()->isEnabled());
    list.removeButton()->click();
    // If the row number were used as result index, removing row 2 would miss b.v, whose result is
    // number 1. The emitted list shows that the right one went.
    QCOMPARE(changed.last().first().toStringList(), QStringList{"m1 (a.v)"});
    QCOMPARE(list.getFilesDatas().size(), 1);
    QCOMPARE(list.getFilesDatas().first()->filename, QStringLiteral("a.v"));

    // A cancelled dialog adds nothing; removing everything leaves an empty
    // list and Remove disabled.
    dialogs.answers << DialogAnswer(); // no path
    list.addButton()->click();
    // The two rows left are a.v and notes.txt.
    QCOMPARE(list.tree()->topLevelItemCount(), 2);
    list.tree()->selectAll();
    // Takes out several rows in one go, a parsed and an unparsed one together.
    list.removeButton()->click();
    QVERIFY(changed.last().first().toStringList().isEmpty());
    QVERIFY(!list.removeButton()->isEnabled());
    QCOMPARE(list.tree()->topLevelItemCount(), 0);
}

void ProjectWizardTest::createWithFilesAndTop_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("own folder") << true;
    QTest::newRow("typed folder") << false;
}

void ProjectWizardTest::createWithFilesAndTop()
{
    QFETCH(bool, checked);
    WizardFixture f;
    FakeHost host;
    // Without a main window there is nothing to close, so the call list at the end must hold the
    // "show" entry alone.
    host.window = false;
    ScriptedDialogs dialogs;
    // sub comes first in the file but is used by top, so top is the expected choice for the top
    // module. Simply taking the first module would pick sub.
    writeFile(f.path("src/top.v"), "module sub(input a); endmodule\nmodule top(input a); sub s(.a(a)); endmodule\n");
    writeFile(f.path("src/tb.v"), "module tb; endmodule\n");
    writeFile(f.path("src/readme.txt"), "text\n");
    ProjectWizardWindow w(f.data.get(), &host);
    w.show();
    const QString folder = f.path("projects");
    w.directoryField()->setText(folder);
    w.nameField()->setText("alu");
    w.directoryCheck()->setChecked(checked);
    // Two steps lead from the folder page over the chip page to the last page, where Create is.
    w.nextButton()->click();
    w.nextButton()->click();
    DialogAnswer pick;
    pick.paths = QStringList{f.path("src/top.v"), f.path("src/readme.txt"), f.path("src/tb.v")};
    dialogs.answers << pick;
    w.filesList()->addButton()->click();
    // Sends tb.v to sim; top.v and readme.txt keep the default folder.
    w.filesList()->addToBoxes().at(2)->setCurrentIndex(2);
    QCOMPARE(w.topModuleBox()->currentText(), QStringLiteral("top (top.v)"));
    // Drops the recorded file picker, so that the count after Create covers the creation alone.
    dialogs.requests.clear();
    dialogs.answers << DialogAnswer(); // OK to "File format does not support"
    w.createButton()->click();


    // With the box ticked the file is projects/alu/alu.zkprj, otherwise projects/alu.zkprj.
    const QString path = checked ? folder + "/alu/alu.zkprj" : folder + "/alu.zkprj";
    QVERIFY(QFileInfo::exists(path));
    // Fetched after Create, so that it is the new project and not the one the fixture started
    // with.
    ProjectData* project = f.project();
    QCOMPARE(project->fullPath, path);
    // An unsupported file does not stop the creation. It is reported once, with its path in the
    // details, and the other two files are added.
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().kind, DialogRequest::DetailedMessageBox);
    QCOMPARE(dialogs.requests.first().text, QStringLiteral("File format does not support:"));
    QCOMPARE(dialogs.requests.first().details, f.path("src/readme.txt"));
    // Files are looked up by the path they were picked from: the project refers to them in src and
    // does not move them.
    QVERIFY(project->getSubDirectoryByName("hdl")->getFileDataByPath(f.path("src/top.v")));
    QVERIFY(project->getSubDirectoryByName("sim")->getFileDataByPath(f.path("src/tb.v")));
    QVERIFY(project->getTopModule());
    QCOMPARE(project->getTopModule()->name, QStringLiteral("top"));
    QCOMPARE(project->getTopFile()->absoluteFilePath, f.path("src/top.v"));
    // Written with its files and top before the main window takes it.
    const QString written = ProjectFixture::read(path);
    // The newlines on both sides pin down whole lines. An hdl entry ends with "work, active",
    // while a sim entry ends after the path.
    QVERIFY2(written.contains("\nsubdir_file={hdl, " + f.path("src/top.v") + ", work, active}\n"), qPrintable(written));
    QVERIFY(written.contains("\nsubdir_file={sim, " + f.path("src/tb.v") + "}\n"));
    QVERIFY(written.contains("\nsubdir_top={hdl, " + f.path("src/top.v") + ", top}\n"));
    // The typed folder becomes the new default, even when the project went into its own folder alu
    // below it.
    QCOMPARE(f.data->getUserData()->getDefaultProjectsDir(), folder);
    QCOMPARE(host.calls, QStringList{"show " + path});
    QVERIFY(!w.isVisible());
}

void ProjectWizardTest::runningToolNoLeavesProjectUntouched()
{
    WizardFixture f;
    FakeHost host;
    host.running = true;
    ScriptedDialogs dialogs;
    const QString open = f.project()->fullPath;
    // The pointer is kept as well as the path, so that a replaced project object would be noticed
    // too.
    ProjectBase* before = f.data->getProjectData();
    ProjectWizardWindow w(f.data.get(), &host);
    w.show();
    w.directoryField()->setText(f.path("projects"));
    w.nameField()->setText("cpu");
    dialogs.answers << DialogAnswer{1}; // No
    // Called directly from the first page: creation has to work without a visit to the other pages
    // and with an empty file list.
    w.slotCreate();
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests.first().text,
             QStringLiteral("Unable to switch project until the <b>Yosys</b> is processing. Do you want to stop execution?"));
    // Refusing to stop the tool must leave everything as it was: same project object, path and
    // chip, no new file, no call to the host and the wizard still open.
    QCOMPARE(f.data->getProjectData(), before);
    QCOMPARE(f.project()->fullPath, open);
    QCOMPARE(f.project()->getKelProjectChipData()->chip_name, QStringLiteral("K1C100"));
    QVERIFY(!QFileInfo::exists(f.path("projects/cpu/cpu.zkprj")));
    QVERIFY(host.calls.isEmpty());
    QVERIFY(w.isVisible());

    // Yes: the process is stopped before the main window is asked to close.
    dialogs.answers << DialogAnswer{0};
    w.slotCreate();
    // The list was empty after "No", so its first two entries belong to this run. Anything logged
    // after them is left out of the comparison.
    QCOMPARE(host.calls.mid(0, 2), QStringList({"stop", "close"}));
    QCOMPARE(f.project()->fullPath, f.path("projects/cpu/cpu.zkprj"));
}

void ProjectWizardTest::refusedCloseAndExistingFolder()
{
    WizardFixture f;
    FakeHost host;
    host.closes = false;
    ScriptedDialogs dialogs;
    ProjectBase* before = f.data->getProjectData();
    ProjectWizardWindow w(f.data.get(), &host);
    w.show();
    w.directoryField()->setText(f.path("projects"));
    w.nameField()->setText("alu");
    w.slotCreate();
    // The refused close is the last call: no "show" follows, and the old project stays current.
    // The wizard is hidden all the same.
    QCOMPARE(host.calls, QStringList{"close"});
    QCOMPARE(f.data->getProjectData(), before);
    QVERIFY(!w.isVisible());

    // A plain file where the project folder would go: the folder question
    // is asked all the same; "No" stops.
    writeFile(f.path("projects/cpu"), "file");
    // The refused creation hid the wizard, so it is shown again and both fields are filled in
    // anew.
    w.show();
    w.directoryField()->setText(f.path("projects"));
    w.nameField()->setText("cpu");
    dialogs.answers << DialogAnswer{1}; // No
    w.slotCreate();
    QCOMPARE(dialogs.requests.size(), 1);
    // Only the start of the text is compared, so the rest of the wording may change.
    QVERIFY(dialogs.requests.first().text.startsWith("Directory already exists."));
    // "Yes" on a folder that holds the project already: the error box.
    dialogs.requests.clear();
    dialogs.answers << DialogAnswer{0} << DialogAnswer{0}; // Yes, then OK to the error
    // alu/alu.zkprj is on disk from the first slotCreate(), which left it there although the close
    // was refused. That makes this the case of an existing project.
    w.nameField()->setText("alu");

    w.slotCreate();
    // Yes to the folder question does not permit overwriting: the second box reports the existing
    // project file, and the current project stays.
    QCOMPARE(dialogs.requests.size(), 2);
    QCOMPARE(dialogs.requests.at(1).text, QStringLiteral("A project with such name already exists in the directory: <br><b>%1</b>")
                                              .arg(f.path("projects/alu/alu.zkprj")));
    QCOMPARE(f.data->getProjectData(), before);
}

// Escape in the chip table does what Escape does elsewhere in the wizard;
// the embedded chip list stays, also at the next opening.
void ProjectWizardTest::escapeOnTheChipPageKeepsTheList()
{
    WizardFixture f;
    FakeHost host;
    ScriptedDialogs dialogs;   // nothing may ask
    f.data->getUserData()->setDefaultProjectsDir(f.path("projects"));
    ProjectWizardWindow w(f.data.get(), &host);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Finds out what Escape does in an ordinary field. The result is the yardstick for the chip
    // table, so the test does not fix whether the wizard closes.
    QTest::keyClick(w.nameField(), Qt::Key_Escape);
    const bool shownAfterEscape = w.isVisible();
    if (!shownAfterEscape)
        w.show();
    ChipSelectWindow* selector = w.chipSelector();
    // The second pass checks that the lists are still there after the wizard was closed and shown
    // again.
    for (int opening = 0; opening < 2; ++opening) {
        // Typing appends to the field, so this relies on the name being cleared when the wizard
        // closes.
        QTest::keyClicks(w.nameField(), "cpu");
        QTest::mouseClick(w.nextButton(), Qt::LeftButton);
        QCOMPARE(w.pages()->currentIndex(), 1);
        QVERIFY(selector->isVisible());
        QVERIFY(selector->familyTree()->isVisible());
        QVERIFY(selector->chipTree()->isVisible());
        QTreeWidgetItem* row = selector->chipTree()->topLevelItem(0);
        QVERIFY(row);
        QTest::mouseClick(selector->chipTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          selector->chipTree()->visualItemRect(row).center());
        // Remembered so that, if the wizard stays open, Escape can be shown to leave the clicked
        // chip unchanged.
        const QString chip = w.selectedChipText();
        QTest::keyClick(selector->chipTree(), Qt::Key_Escape);
        QCOMPARE(w.isVisible(), shownAfterEscape);
        // If Escape hides the wizard there is no page left to examine. If it does not, page,
        // lists, chip and buttons must be just as before the key.
        if (shownAfterEscape) {
            QCOMPARE(w.pages()->currentIndex(), 1);
            QVERIFY(selector->isVisible());
            QVERIFY(selector->chipTree()->isVisible());
            QCOMPARE(w.selectedChipText(), chip);
            QVERIFY(w.prevButton()->isVisible() && w.nextButton()->isVisible() && !w.createButton()->isVisible());
            QVERIFY(w.nextButton()->isEnabled());
        }
        // Closing resets the wizard to its first page, where the next pass starts typing.
        w.close();
        w.show();
    }
    QVERIFY(dialogs.requests.isEmpty());
}

// As the test class is defined in this .cpp, its moc output must be included below it for the
// slots to be found and run.
QTEST_MAIN(ProjectWizardTest)
#include "tst_projectWizard.moc"
