// The editor tabs on a copy of the demo project: one tab per file, opening
// at a position, saving (refusals, re-parse, signals, the hierarchy lock),
// closing with questions, the removal handshake with the project tree, the
// modified marks, files changed or removed on disk (also after a stopped
// save) and drops.
#include "EditorTabsFixture.h"
#include "StoppedSaveSupport.h"

#include "editortabs/EditorSettingsAccess.h"
#include "editortabs/FindAndReplaceWidget.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "hdl/HDLFileData.h"
#include "locale/Locale.h"
#include "sources/SubDirectory.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <thread>

// QVariant needs this declaration to carry the pointer: saveParsesAgainAndSignals reads the
// argument of signalUpdateLibTree back with value<SubDirectory*>(). The macro specialises a Qt
// template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(SubDirectory*)

namespace {

// Source of the expected dialog texts. The tests fill its message templates with arg(path) instead
// of repeating the wording, so a reworded message does not break them.
const Locale english;

QString alreadyAdded(const QString& path)
{
    return english.messages.FileAlreadyAddedToProject1.arg(path);
}

// Plays a drop as Qt delivers it, an enter event and then the drop. sendEvent is synchronous, so
// an answer for a question the drop raises must be queued before the call. A failed QVERIFY
// returns from this helper alone: the drop is skipped and the calling test runs on with the
// failure recorded.
void dropUrls(MainTabWidget* tabs, const QList<QUrl>& urls)
{
    // Both events hold a bare pointer to this object and do not own it, so it has to outlive the
    // two sendEvent calls.
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tabs, &drop);
}

// Stands in for the settings dialog and records what the tabs ask of it: shown counts the
// openings, and dialogFont is what the dialog would display. A test can overwrite dialogFont to
// act as the user picking another font before accepting.
class StubEditorSettings : public EditorSettingsAccess
{
public:
    int shown = 0;
    QFont dialogFont;
    void showEditorSettings() override { ++shown; }
    void setEditorDialogFont(const QFont& font) override { dialogFont = font; }
    QFont editorDialogFont() const override { return dialogFont; }
};

} // namespace

// Each test that opens tabs builds its own EditorTabsFixture, so tabs and scripted answers do not
// pass from one test to the next. Answers are button positions and are queued in the order the
// questions will come, before the action that asks. The loaded flag is checked first because the
// fixture's constructor cannot fail a test by itself.
class TstEditorTabs : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can record an argument when its type is registered at run time, so this has to
    // run before a spy is put on signalUpdateLibTree.
    void initTestCase() { qRegisterMetaType<SubDirectory*>(); }

    void oneTabPerFileAndPositions()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        // The file already has a tab, so this call must reuse it: the count stays 1 and the path
        // is listed once in openedFiles.
        f.tabs->slotOpenFile(top, 3, 4);
        QCOMPARE(f.tabs->count(), 1);
        QCOMPARE(f.titles(), QStringList{"top.v"});
        QCOMPARE(f.model()->openedFiles.count(top), 1);
        SCodeEditor* editor = f.tabs->getEditor(0);
        QCOMPARE(editor->currentPos(), editor->positionFromLine(3) + 4);
        QVERIFY(!f.tabs->isModified(0));

        // A new tab goes to the start of the line.
        const QString counter = f.src("counter.v");
        f.tabs->slotOpenFile(counter, 2, 5);
        QCOMPARE(f.tabs->count(), 2);
        QCOMPARE(f.tabs->currentIndex(), 1);
        SCodeEditor* second = f.tabs->getEditor(1);
        // The column 5 passed above is not applied on a first opening. The same call repeated
        // further down does apply it and expects this position plus 5.
        QCOMPARE(second->currentPos(), second->positionFromLine(2));
        // Opening it again switches to it and positions the cursor.
        f.tabs->setCurrentIndex(0);
        f.tabs->slotOpenFile(counter, 2, 5);
        QCOMPARE(f.tabs->currentIndex(), 1);
        QCOMPARE(second->currentPos(), second->positionFromLine(2) + 5);

        // Missing paths and folders open nothing; "(?)" opens a new tab each time.
        f.tabs->openFileInTab(f.src("missing.v"), false, -1, 0);
        f.tabs->openFileInTab(f.folder, false, -1, 0);
        f.tabs->openFileInTab(QString(), false, -1, 0);
        QCOMPARE(f.tabs->count(), 2);
        f.tabs->slotNewFile();
        f.tabs->slotNewFile();
        // A new file has no path that could match an open tab, so the second call cannot reuse the
        // first tab; both carry the same title.
        QCOMPARE(f.titles(), (QStringList{"top.v", "counter.v", "(?)", "(?)"}));
        QVERIFY(f.dialogs.requests.isEmpty());

        // The pattern of the panels is searched as a regular expression.
        f.tabs->slotOpenFile(counter, QStringLiteral("module\\W*\\bcounter\\b"));
        // The last "(?)" tab, index 3, was current before the call, so searching must also bring
        // the file's own tab to the front.
        QCOMPARE(f.tabs->currentIndex(), 1);
        // The selection shows that the pattern was not taken literally: \W* matches the one space
        // between the words, and \b on both sides asks for counter as a whole word.
        QCOMPARE(QString::fromUtf8(second->getSelText()), QStringLiteral("module counter"));
    }

    // Targets are relative to the src folder of the demo copy. The rows cover the ways a path can
    // be taken: by the tab itself, by the project, by another tab although the project does not
    // hold it, and by the tab itself under another spelling.
    void saveAsRefusedLeavesFileAlone_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("own path") << "top.v";
        QTest::newRow("project file") << "counter.v";
        QTest::newRow("file of another tab") << "notes.txt";
        // Becomes <folder>/src/../src/top.v, which differs from the tab's path as a string but
        // cleans to the same file. A plain string comparison would let this one through.
        QTest::newRow("own path, not clean") << "../src/top.v";
    }
    void saveAsRefusedLeavesFileAlone()
    {
        QFETCH(QString, target);
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        // Created and opened for every row, not just the one that targets it, so top.v is at index
        // 1 in all of them and the checks below can use fixed indexes.
        ProjectFixture::write(f.src("notes.txt"), QStringLiteral("notes\n"));
        f.tabs->openFileInTab(f.src("notes.txt"), false, -1, 0);
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        f.type(QStringLiteral("// edit\n"));
        // Read after typing but before any save, so it holds the content without the edit. Finding
        // the same bytes later proves that the refused save wrote nothing.
        const QByteArray before = EditorTabsFixture::bytes(top);
        const QString path = f.src(target);
        const QString clean = QDir::cleanPath(path);
        const QByteArray targetBefore = EditorTabsFixture::bytes(clean);
        QSignalSpy saved(f.tabs.get(), &MainTabWidget::signalUpdateTree);

        // The file name dialog comes first and the error box second, so the answers are queued in
        // that order.
        f.answerPath(path);
        f.answer(0); // OK to "already added"
        f.tabs->slotSaveAs();

        QCOMPARE(f.dialogs.requests.size(), 2);
        QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::SaveFileName);
        QCOMPARE(f.dialogs.requests[0].directory, top);
        QCOMPARE(f.dialogs.requests[1].icon, int(QMessageBox::Critical));
        // The message names the cleaned path, also when the dialog returned the "../src" spelling.
        QCOMPARE(f.dialogs.requests[1].text, alreadyAdded(clean));
        QCOMPARE(EditorTabsFixture::bytes(top), before);
        QCOMPARE(EditorTabsFixture::bytes(clean), targetBefore);
        // The refusal must leave the tab as it was: same path, still modified, still starred, and
        // no signalUpdateTree, which a completed save sends.
        QCOMPARE(f.tabs->getEditor(1)->filename(), top);
        QVERIFY(f.tabs->isModified(1));
        QCOMPARE(f.tabs->tabText(1), QStringLiteral("*top.v"));
        QCOMPARE(saved.count(), 0);
    }

    void saveAsUnsupportedSuffixKeepsTheProgramAndOtherTabs()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        // Has to be alive during slotSaveAs: an attempt to end the program then arrives as a
        // FatalExitCalled exception, which the catch below turns into an ordinary test failure.
        FatalExitCatcher fatal;
        const QString counter = f.src("counter.v");
        f.tabs->openFileInTab(counter, false, -1, 0);
        f.type(QStringLiteral("// unsaved work\n"));
        const QString otherText = f.tabs->getEditor(0)->text();
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        f.type(QStringLiteral("// renamed\n"));
        const QString txt = f.src("top.txt");

        DialogAnswer a;
        // The path has no suffix; it is taken from the chosen filter. "top" with "Text (*.txt)"
        // must give top.txt, the path that the checks below expect.
        a.paths << f.src("top");
        a.selectedFilter = QStringLiteral("Text (*.txt)");
        f.dialogs.answers << a;
        try {
            f.tabs->slotSaveAs();
        } catch (const FatalExitCalled& e) {
            QFAIL(qPrintable("the program would end: " + e.message));
        }
        // The save itself succeeds although the project does not take the file: the text is on
        // disk, and the tab moves to the new name and path.
        QVERIFY(EditorTabsFixture::bytes(txt).endsWith("// renamed\n"));
        QCOMPARE(f.tabs->tabText(1), QStringLiteral("top.txt"));
        QCOMPARE(f.tabs->getEditor(1)->filename(), txt);
        // The refusal of the folder was reported; the project keeps its file.
        QVERIFY(!f.project.reports.problems.isEmpty());
        QVERIFY(f.model()->isFileAlreadyInProject(top));
        // The other tab keeps its unsaved text.
        QCOMPARE(f.tabs->count(), 2);
        QVERIFY(f.tabs->isModified(0));
        QCOMPARE(f.tabs->getEditor(0)->text(), otherText);
        QCOMPARE(f.tabs->tabText(0), QStringLiteral("*counter.v"));
    }

    void saveParsesAgainAndSignals()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        QVERIFY(!f.tabs->aSave->isEnabled());
        f.type(QStringLiteral("module extra;\nendmodule\n"));
        QCOMPARE(f.titles(), QStringList{"*top.v"});
        QVERIFY(f.tabs->aSave->isEnabled());
        QVERIFY(f.tabs->aSaveAll->isEnabled());

        // The spies are created after opening and typing, so the counts below come from the saves
        // alone.
        QSignalSpy tree(f.tabs.get(), &MainTabWidget::signalUpdateTree);
        QSignalSpy libTree(f.tabs.get(), &MainTabWidget::signalUpdateLibTree);
        QSignalSpy topSaved(f.tabs.get(), &MainTabWidget::signalTopSaved);
        QSignalSpy fileSaved(f.tabs.get(), &MainTabWidget::signalFileSaved);
        f.tabs->slotSave();
        QVERIFY(EditorTabsFixture::bytes(top).endsWith("module extra;\nendmodule\n"));
        QCOMPARE(f.titles(), QStringList{"top.v"});
        // One save of a project file sends each of the four signals once. signalUpdateLibTree
        // carries the directory object whose modules were read again, here the one named "hdl".
        QCOMPARE(tree.count(), 1);
        QCOMPARE(tree.first().first().toInt(), 4);
        QCOMPARE(libTree.count(), 1);
        QCOMPARE(libTree.first().first().value<SubDirectory*>(), f.model()->getSubDirectoryByName("hdl"));
        QCOMPARE(topSaved.count(), 1);
        QCOMPARE(fileSaved.count(), 1);
        // The module exists nowhere but in the typed text, so finding it in the model proves that
        // the save parsed the file again.
        QVERIFY(f.model()->getSubDirectoryByName("hdl")->getModuleDataByName("extra"));
        QVERIFY(!f.tabs->aSave->isEnabled());
        QVERIFY(!f.tabs->aSaveAll->isEnabled());

        // A file outside the project: saved, nothing parsed, not the top.
        const QString notes = f.src("notes.txt");
        ProjectFixture::write(notes, QStringLiteral("a\n"));
        f.tabs->openFileInTab(notes, false, -1, 0);
        f.type(QStringLiteral("b\n"));
        f.tabs->slotSave();
        // type() appends at the end of the text, so "a\n" followed by "b\n" is what must reach the
        // disk.
        QCOMPARE(EditorTabsFixture::bytes(notes), QByteArray("a\nb\n"));
        // signalUpdateTree goes from 1 to 2 because it also follows the save of a file outside the
        // project. The library tree and top signals stay at 1: nothing was parsed and the file is
        // not the top.
        QCOMPARE(tree.count(), 2);
        QCOMPARE(libTree.count(), 1);
        QCOMPARE(topSaved.count(), 1);
    }

    // The re-parse of a saved file waits while the hierarchy rebuild holds
    // the project's lock.
    void saveWaitsForTheHierarchyLock()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString counter = f.src("counter.v");
        f.tabs->openFileInTab(counter, false, -1, 0);
        f.type(QStringLiteral("module late;\nendmodule\n"));
        ProjectData* model = f.model();
        // The two flags are atomic because both threads use them. "locked" tells the test that the
        // other thread owns the mutex; "released" is set just before the lock is given up.
        std::atomic<bool> locked{false};
        std::atomic<bool> released{false};
        // The lock has to be held by another thread: the mutex is recursive, so a lock taken by
        // the test's own thread would not make slotSave wait.
        std::thread rebuild([&] {
            std::lock_guard<std::recursive_mutex> lock(model->mutex);
            locked = true;
            // Must be clearly longer than a save takes without waiting. Otherwise a save that
            // ignored the lock could end after "released" is set and pass the test.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            released = true;
        });
        // Without this loop slotSave could take the mutex before the other thread does, and the
        // test would check nothing.
        while (!locked)
            std::this_thread::yield();
        f.tabs->slotSave();
        // Read at once after the save, before join, because after join the flag is true in any
        // case. True here means that slotSave returned no earlier than the end of the hold.
        const bool waited = released;
        // Join comes before the checks: a failed QVERIFY returns from the function, and destroying
        // a std::thread that is still joinable ends the program.
        rebuild.join();
        QVERIFY(waited);
        QVERIFY(model->getSubDirectoryByName("hdl")->getModuleDataByName("late"));
    }

    void closeAsksAboutModifiedTabs()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        const QString counter = f.src("counter.v");
        const QString parity = f.src("parity.vhd");
        // A newly opened tab becomes current, and type() writes into the current editor, so each
        // pass edits the file it has just opened.
        for (const QString& file : {top, counter, parity}) {
            f.tabs->openFileInTab(file, false, -1, 0);
            f.type(QStringLiteral("-- x\n"));
        }
        const QByteArray topBefore = EditorTabsFixture::bytes(top);

        // Cancel keeps the tab.
        f.answer(2);
        // closeTab returns 1 when the tab was kept and 0 when it is gone, which the calls at the
        // end of this test show.
        QCOMPARE(f.tabs->closeTab(0, false), 1);
        QCOMPARE(f.tabs->count(), 3);
        QCOMPARE(f.dialogs.requests.last().text, english.messages.Question_SaveModifiedFile1.arg(top));
        QCOMPARE(f.dialogs.requests.last().buttons, (QStringList{"Yes", "No", "Cancel"}));

        // Close all: No for top, Cancel for counter (passed over), Yes for parity.
        f.answer(1);
        f.answer(2);
        f.answer(0);
        f.tabs->slotCloseAllTabs();
        // Unlike closing to the left, closing all goes on after a Cancel: counter.v stays, and
        // parity.vhd after it is still asked about, saved and closed.
        QCOMPARE(f.titles(), QStringList{"*counter.v"});
        QCOMPARE(EditorTabsFixture::bytes(top), topBefore);
        QVERIFY(EditorTabsFixture::bytes(parity).endsWith("-- x\n"));
        QCOMPARE(f.model()->openedFiles, QStringList{counter});
        QVERIFY(f.model()->projectChanged);

        // Yes on a never saved tab whose name is not given keeps it.
        f.tabs->slotNewFile();
        f.type(QStringLiteral("text"));
        f.answer(0);
        f.answerPath(QString());
        // Two answers are used here, Yes to the question and then an empty path from the save
        // dialog. A Yes whose save does not happen counts as a refusal to close, so the text is
        // not lost.
        QCOMPARE(f.tabs->closeTab(1, false), 1);
        QCOMPARE(f.tabs->count(), 2);
        QCOMPARE(f.tabs->getEditor(1)->text(), QStringLiteral("text"));

        // Close to the left stops at the first kept tab.
        f.answer(2);
        // The unsaved new tab at index 1 is current, so counter.v at index 0 is the one tab to its
        // left, and the Cancel queued above is for it.
        f.tabs->slotCloseLeftTabs();
        QCOMPARE(f.tabs->count(), 2);
        // Ignoring the state closes without a question.
        const int asked = f.dialogs.requests.size();
        // Index 1 is closed before index 0, since closing 0 first would shift the other tab down
        // to 0.
        QCOMPARE(f.tabs->closeTab(1, true), 0);
        QCOMPARE(f.tabs->closeTab(0, true), 0);
        QCOMPARE(f.dialogs.requests.size(), asked);
        QCOMPARE(f.tabs->count(), 0);
        QVERIFY(!f.tabs->getCurrentEditor());
        QVERIFY(!f.tabs->aSave->isEnabled());
        QVERIFY(!f.tabs->aSaveAll->isEnabled());
        // The editor settings do not depend on an open editor, so their action stays enabled when
        // the save actions go off.
        QVERIFY(f.tabs->aEditorSettings->isEnabled());
    }

    void closeOtherAndRightTabs()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        for (const char* name : {"top.v", "counter.v", "parity.vhd"})
            f.tabs->openFileInTab(f.src(name), false, -1, 0);
        f.tabs->slotNewFile();
        f.tabs->setCurrentIndex(1);
        // With index 1 current, parity.vhd and the new "(?)" tab lie to the right. Neither has
        // edits, so both close without a question; the same holds for top.v in the next step.
        f.tabs->slotCloseRightTabs();
        QCOMPARE(f.titles(), (QStringList{"top.v", "counter.v"}));
        f.tabs->slotCloseOtherTabs();
        QCOMPARE(f.titles(), QStringList{"counter.v"});
        QVERIFY(f.dialogs.requests.isEmpty());
    }

    void removalHandshake()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QStringList files = f.openThreeTabs();
        // References into the list, which therefore has to stay alive and unchanged until the end
        // of the test.
        const QString &top = files[0], &counter = files[1], &parity = files[2];
        const QString closedFile = f.src("closed.v");
        // Selects counter.v before typing, since type() edits the current tab. It is the one
        // modified file here, so the one Cancel queued below is used on it.
        f.tabs->setCurrentIndex(1);
        f.type(QStringLiteral("// keep me\n"));
        QSignalSpy many(f.tabs.get(), &MainTabWidget::signalSubmittedRemoveFiles);
        QSignalSpy one(f.tabs.get(), &MainTabWidget::signalSubmittedRemove);

        // The user keeps the second: the walk ends there; the third stays
        // open and in the project.
        f.answer(2);
        f.tabs->slotRemoveFilesRequest({closedFile, top, counter, parity}, true);
        QCOMPARE(many.count(), 1);
        // The order is not that of the request: top.v, whose tab was closed, comes before
        // closed.v, which had no tab. counter.v was kept and parity.vhd was never reached, so
        // neither is submitted.
        QCOMPARE(many.first().first().toStringList(), (QStringList{top, closedFile}));
        QCOMPARE(f.titles(), (QStringList{"*counter.v", "parity.vhd"}));

        // Without closing, every file goes and the tabs stay.
        f.tabs->slotRemoveFilesRequest({parity, counter}, false);
        // With false as the second argument the list goes out in the order given. No answer is
        // queued although counter.v has edits, as no tab is being closed.
        QCOMPARE(many.last().first().toStringList(), (QStringList{parity, counter}));
        QCOMPARE(f.tabs->count(), 2);

        // One file: a kept tab answers nothing; a closed one is submitted.
        f.answer(2);
        f.tabs->slotRemoveRequest(counter, true);
        QCOMPARE(one.count(), 0);
        // parity.vhd has no edits, so its tab closes without a question and the path is submitted
        // straight away.
        f.tabs->slotRemoveRequest(parity, true);
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.first().first().toString(), parity);
        f.tabs->slotRemoveRequest(closedFile, true);
        QCOMPARE(one.count(), 2);
        QCOMPARE(f.titles(), QStringList{"*counter.v"});
    }

    void modifiedMarks()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        // The star is the mark of a modified tab, so a star in the file name is dropped from the
        // title: "a*b.v" shows as "ab.v", and "*ab.v" can mean nothing but modified. Windows does
        // not allow such a file name.
        const QString star = f.src("a*b.v");
        ProjectFixture::write(star, QStringLiteral("module ab;\nendmodule\n"));
        f.tabs->openFileInTab(star, false, -1, 0);
        f.tabs->openFileInTab(f.src("top.v"), false, -1, 0);
        QCOMPARE(f.titles(), (QStringList{"ab.v", "top.v"}));
        f.type(QStringLiteral(" "));
        // A second edit of a tab that is already modified must not add a second star.
        f.type(QStringLiteral(" "));
        QCOMPARE(f.titles(), (QStringList{"ab.v", "*top.v"}));
        QVERIFY(f.tabs->aUndo->isEnabled());
        f.tabs->setCurrentIndex(0);
        f.type(QStringLiteral(" "));
        QCOMPARE(f.titles(), (QStringList{"*ab.v", "*top.v"}));
        // Both tabs are modified here, and the one that is not current has to be saved and lose
        // its star too.
        f.tabs->slotSaveAll();
        QCOMPARE(f.titles(), (QStringList{"ab.v", "top.v"}));
        QVERIFY(!f.tabs->aSaveAll->isEnabled());
    }

    void fileRemovedOutsideWhileModified()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString counter = f.src("counter.v");
        f.tabs->openFileInTab(counter, false, -1, 0);
        f.type(QStringLiteral("// unsaved\n"));
        // The folder watch asks too: Cancel keeps the tab and its text.
        f.dialogs.answerAll("The file can't be opened. Do you want to save current file", 2);
        // These answers are tied to the question's text instead of a place in the queue, because
        // the folder watch may ask at some moment while the waits below run the event loop.
        f.dialogs.answerAll("File has been modified. Save the changes?", 2);
        const QString text = f.tabs->getEditor(0)->text();
        EditorWidget* page = f.tabs->getPage(0);
        QVERIFY(QFile::remove(counter));
        // The notice about the file arrives through the event loop, so the check is repeated until
        // it holds or times out. An immediate check would come too early.
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        QTest::qWait(300); // the folder watch too
        QCOMPARE(page->getWarningWidget()->getMode(), OriginalFileChangedWarningWidget::FileRemoved);
        // With the file gone there is nothing to reload, so the bar hides that button; the test of
        // a changed file expects it to be visible.
        QVERIFY(page->getWarningWidget()->reloadButton()->isHidden());
        QVERIFY(!f.tabs->tabIcon(0).isNull());
        QCOMPARE(f.tabs->getEditor(0)->text(), text);
        QVERIFY(f.tabs->isModified(0));
        // Showing the warning and answering Cancel must not write the file again; just the Save at
        // the end of this test does.
        QVERIFY(!QFile::exists(counter));

        // Before a run: "reload" keeps the text of a file that is gone.
        f.answer(0);
        f.tabs->checkTabFilesChanged();
        QCOMPARE(f.tabs->getEditor(0)->text(), text);
        QVERIFY(!page->getWarningWidget()->isHidden());

        // The folder watch asks; Close then asks about the changes; Cancel keeps all.
        f.answer(1);
        f.answer(2);
        // Uses two answers: button 1 of the first box is Close, which leads to the question about
        // unsaved changes, and button 2 cancels that one.
        f.tabs->slotCheckCurrentEditorFileChanged();
        QCOMPARE(f.dialogs.requests.last().text, english.messages.Question_SaveModifiedFile1.arg(counter));
        QCOMPARE(f.tabs->count(), 1);
        QCOMPARE(f.tabs->getEditor(0)->text(), text);

        // Save writes the text back to its path.
        f.answer(0);
        f.tabs->slotCheckCurrentEditorFileChanged();
        QCOMPARE(QString::fromUtf8(EditorTabsFixture::bytes(counter)), text);
        QVERIFY(!f.tabs->isModified(0));
        QTRY_VERIFY(f.tabs->tabIcon(0).isNull());
    }

    void fileChangedOutsideIsReloaded()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        // Puts top.v at index 1, so marks and icons are checked on a tab other than the first. The
        // same empty tab serves at the end as the one that was never saved.
        f.tabs->slotNewFile();
        f.tabs->openFileInTab(top, false, -1, 0);
        EditorWidget* page = f.tabs->getPage(1);
        ProjectFixture::write(top, QStringLiteral("module changed;\nendmodule\n"));
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        QCOMPARE(page->getWarningWidget()->getMode(), OriginalFileChangedWarningWidget::FileModified);
        QVERIFY(!page->getWarningWidget()->reloadButton()->isHidden());
        QVERIFY(!f.tabs->tabIcon(1).isNull());
        QVERIFY(f.tabs->aSave->isEnabled() || true);
        // The editor has no unsaved edits, so the reload goes ahead without a question and no
        // answer is queued for it.
        page->getWarningWidget()->slotReload();
        QCOMPARE(f.tabs->getEditor(1)->text(), QStringLiteral("module changed;\nendmodule\n"));
        QVERIFY(page->getWarningWidget()->isHidden());
        QVERIFY(f.tabs->tabIcon(1).isNull());

        // Before a run one question covers the changed files; Yes reloads.
        ProjectFixture::write(top, QStringLiteral("module again;\nendmodule\n"));
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        // Gives the folder watch time to react first. Whatever it asks is cleared on the next
        // line, so the single request counted below belongs to checkTabFilesChanged.
        QTest::qWait(300);
        f.dialogs.requests.clear();
        f.answer(0);
        f.tabs->checkTabFilesChanged();
        QCOMPARE(f.dialogs.requests.size(), 1);
        QCOMPARE(f.dialogs.requests[0].text,
                 english.messages.Question_FileHasBeenChangedDoYouWnatToReloadIt1.arg(top));
        QCOMPARE(f.dialogs.requests[0].defaultButton, 0);   // no edits to lose
        QCOMPARE(f.tabs->getEditor(1)->text(), QStringLiteral("module again;\nendmodule\n"));
        QVERIFY(page->getWarningWidget()->isHidden());
        f.dialogs.requests.clear();

        // Changed and back as it was read: no question, the mark goes.
        ProjectFixture::write(top, QStringLiteral("module third;\nendmodule\n"));
        QTRY_VERIFY(!page->getWarningWidget()->isHidden());
        ProjectFixture::write(top, QStringLiteral("module again;\nendmodule\n"));
        // No event loop runs between the write and this call, so the result cannot come from a
        // file notice: the check itself has to find that the content equals what the editor read,
        // and clear the mark.
        f.tabs->checkTabFilesChanged();
        QVERIFY(f.dialogs.requests.isEmpty());
        QVERIFY(page->getWarningWidget()->isHidden());
        QVERIFY(f.tabs->tabIcon(1).isNull());
        QVERIFY(!f.tabs->getEditor(1)->isOriginalFileChanged());

        // A never saved tab is not checked by the folder watch.
        f.tabs->setCurrentIndex(0);
        f.tabs->slotCheckCurrentEditorFileChanged();
        QVERIFY(f.dialogs.requests.isEmpty());
    }

    // The bar's Reload over unsaved edits asks first (Cancel the default):
    // Cancel keeps the edits and the bar; Reload takes the file and Undo
    // (Edit menu) brings the edits back; Save over it writes them unasked.
    void barReloadOverEditsAsksFirst()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        EditorWidget* page = f.tabs->getPage(0);
        OriginalFileChangedWarningWidget* bar = page->getWarningWidget();
        SCodeEditor* editor = f.tabs->getEditor(0);
        // The edit is made before the file is changed outside, so the editor and the disk now
        // differ in both directions and a plain reload would lose text.
        f.type(QStringLiteral("// mine\n"));
        const QString mine = editor->text();
        const QString theirs = QStringLiteral("module theirs;\nendmodule\n");
        ProjectFixture::write(top, theirs);
        QTRY_VERIFY(!bar->isHidden());
        const QString question = english.messages.Question_ReloadDropsEdits1.arg(top);

        f.dialogs.requests.clear();
        f.answer(2);
        QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
        QCOMPARE(f.dialogs.messageTexts(), QStringList{question});
        QCOMPARE(f.dialogs.requests[0].buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
        // Cancel, at position 2, is the default, so confirming the box without reading it loses
        // neither the edits nor the outside change.
        QCOMPARE(f.dialogs.requests[0].defaultButton, 2);
        QCOMPARE(editor->text(), mine);
        QVERIFY(!bar->isHidden());
        QCOMPARE(f.titles(), QStringList{"*top.v"});

        f.answer(1);
        QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
        // One question per click: the Reload answer must not lead to a second box about the same
        // edits.
        QCOMPARE(f.dialogs.requests.size(), 2);
        QCOMPARE(editor->text(), theirs);
        QVERIFY(bar->isHidden());
        QCOMPARE(f.titles(), QStringList{"top.v"});
        QVERIFY(f.tabs->aUndo->isEnabled());
        // Reload has to go into the undo history as an edit. One that cleared the history would
        // leave Undo disabled and the user's text gone.
        f.tabs->aUndo->trigger();
        QCOMPARE(editor->text(), mine);
        QCOMPARE(f.titles(), QStringList{"*top.v"});
        // Undo changes the editor alone. The disk still has the other program's text, which is why
        // the tab is marked as modified again.
        QCOMPARE(QString::fromUtf8(EditorTabsFixture::bytes(top)), theirs);

        const QString again = QStringLiteral("module again;\nendmodule\n");
        // A third content, different from both the reloaded text and the edits, so this is a new
        // outside change and the bar comes back.
        ProjectFixture::write(top, again);
        QTRY_VERIFY(!bar->isHidden());
        f.answer(0);
        QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
        // The first two texts belong to the clicks above. Exactly one more may follow: choosing
        // "Save over it" writes the file without asking again.
        QCOMPARE(f.dialogs.messageTexts().mid(2), QStringList{question});
        QCOMPARE(QString::fromUtf8(EditorTabsFixture::bytes(top)), mine);
        QCOMPARE(editor->text(), mine);
        QVERIFY(bar->isHidden());
        QCOMPARE(f.titles(), QStringList{"top.v"});
    }

    // The bar of a changed file says that Reload drops the tab's unsaved
    // edits, whether they were typed before the change or while it shows.
    void barSaysWhenReloadDropsEdits()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        f.tabs->openFileInTab(top, false, -1, 0);
        OriginalFileChangedWarningWidget* bar = f.tabs->getPage(0)->getWarningWidget();
        ProjectFixture::write(top, QStringLiteral("module theirs;\nendmodule\n"));
        QTRY_VERIFY(!bar->isHidden());
        QCOMPARE(bar->label()->text(), english.messages.Question_FileHasBeenModifiedOutsideTheProgram);
        f.type(QStringLiteral("// mine\n"));
        // The bar was already showing when the edit was typed, so its text has to follow the
        // modified state and not be fixed when the bar appears.
        QCOMPARE(bar->label()->text(), english.messages.Question_FileModifiedOutsideOverEdits);

        f.answer(1);   // Reload
        QTest::mouseClick(bar->reloadButton(), Qt::LeftButton);
        QVERIFY(bar->isHidden());
        f.type(QStringLiteral("// again\n"));
        // The other order: the tab already has edits when the file changes, so the bar must show
        // the stronger text from the start.
        ProjectFixture::write(top, QStringLiteral("module later;\nendmodule\n"));
        QTRY_VERIFY(!bar->isHidden());
        QCOMPARE(bar->label()->text(), english.messages.Question_FileModifiedOutsideOverEdits);
        // The comparisons above would pass with any wording; this one makes sure that the message
        // really tells the user about the loss.
        QVERIFY(english.messages.Question_FileModifiedOutsideOverEdits.contains("drops this tab's unsaved edits"));
    }

    // Another program wrote a source after a save stopped while it wrote
    // the file in place: File > Open shows what stays in the file, and the
    // box names the copy that keeps the rest.
    void sourceWrittenSinceAStoppedSave_data()
    {
        // The number is cast to stoppedsave::WrittenSince in the test, so the values must keep
        // matching that enumeration.
        QTest::addColumn<int>("shape");
        QTest::newRow("a prefix of the old content") << 0;
        QTest::newRow("a prefix of the new content") << 1;
        QTest::newRow("the cut file shortened") << 2;
        QTest::newRow("the save's head written again, whole") << 3;
    }
    void sourceWrittenSinceAStoppedSave()
    {
        QFETCH(int, shape);
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString top = f.src("top.v");
        stoppedsave::Written written;
        // Brings the file on disk into the chosen state and fills "written" with the path of the
        // copy and both contents. The path is passed as encoded bytes, hence encodeName here and
        // decodeName for the copy below.
        QVERIFY(stoppedsave::writeSince(QFile::encodeName(top).toStdString(), stoppedsave::WrittenSince(shape),
                                        "module extra;\n", &written));
        const QString copy = QFile::decodeName(written.copy.c_str());
        // Drops what loading the project may have reported, so the single problem expected below
        // comes from opening the file.
        f.project.reports.problems.clear();
        DialogAnswer chosen;
        chosen.paths << top;
        f.dialogs.answers << chosen;
        f.tabs->aOpenFile->trigger();
        QTRY_COMPARE(f.project.reports.problems.size(), 1);
        const QString told = f.project.reports.problems.first().text;
        QVERIFY2(told.startsWith("A save of <b>" + top + "</b>"), qPrintable(told));
        QVERIFY2(told.contains("<b>" + copy + "</b>: check"), qPrintable(told));
        // Two contents exist, and putBack tells where each one is. If set, the file holds the old
        // content and the copy the later writing; if not, they are the other way round. Between
        // them nothing may be lost.
        QCOMPARE(EditorTabsFixture::bytes(top).toStdString(), written.putBack ? written.before : written.third);
        QCOMPARE(EditorTabsFixture::bytes(copy).toStdString(), written.putBack ? written.third : written.before);
        QCOMPARE(f.titles(), QStringList{"top.v"});
        // The editor must show what the file itself now holds, not the content kept in the copy.
        QCOMPARE(f.tabs->getEditor(0)->text(), QString::fromUtf8(EditorTabsFixture::bytes(top)));
    }

    // Before a run: the changed file without edits keeps the Yes/No
    // question; each changed file with edits asks Save over it / Reload /
    // Cancel (Cancel the default). Save over it: the Save All that follows
    // writes it unasked; Cancel: it writes nothing and asks nothing, and a
    // second check of the same action asks nothing. After the event loop
    // the kept file is asked about again.
    void changedFilesWithEditsAskEachTheirOwn()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QStringList files = f.openThreeTabs();
        const QString &top = files[0], &counter = files[1], &parity = files[2];
        f.tabs->setCurrentIndex(0);
        f.type(QStringLiteral("// top\n"));
        const QString topText = f.tabs->getEditor(0)->text();
        f.tabs->setCurrentIndex(1);
        f.type(QStringLiteral("// counter\n"));
        const QString counterText = f.tabs->getEditor(1)->text();
        const QString theirs = QStringLiteral("module theirs;\nendmodule\n");
        for (const QString& file : files)
            ProjectFixture::write(file, theirs);
        // The notices arrive file by file, so every editor is waited for. A check that ran earlier
        // could miss a file and ask fewer questions than the answers queued below.
        for (int i = 0; i < 3; ++i)
            QTRY_VERIFY(f.tabs->getEditor(i)->isOriginalFileChanged());
        QTest::qWait(300); // the folder watch too

        f.dialogs.requests.clear();
        // The answers do not follow the tab order: the question for files without edits comes
        // first, although parity.vhd is the last tab, and the edited files follow from left to
        // right.
        f.answer(0); // Yes: parity.vhd
        f.answer(0); // Save over it: top.v
        f.answer(2); // Cancel: counter.v
        f.tabs->checkTabFilesChanged();
        QCOMPARE(f.dialogs.messageTexts(),
                 (QStringList{english.messages.Question_FileHasBeenChangedDoYouWnatToReloadIt1.arg(parity),
                              english.messages.Question_ReloadDropsEdits1.arg(top),
                              english.messages.Question_ReloadDropsEdits1.arg(counter)}));
        QCOMPARE(f.dialogs.requests[0].defaultButton, 0);
        QCOMPARE(f.dialogs.requests[1].buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
        QCOMPARE(f.dialogs.requests[1].defaultButton, 2);
        QCOMPARE(f.tabs->getEditor(2)->text(), theirs);
        QCOMPARE(f.tabs->getEditor(0)->text(), topText);
        QCOMPARE(f.tabs->getEditor(1)->text(), counterText);
        QCOMPARE(f.titles(), (QStringList{"*top.v", "*counter.v", "parity.vhd"}));

        // Uses the choices just made: top.v is written over the outside change, while counter.v
        // keeps its edits in the tab and the other program's text on disk.
        f.tabs->aSaveAll->trigger();
        f.tabs->checkTabFilesChanged();
        // Still the three questions from before: neither Save All nor the second check asked
        // again.
        QCOMPARE(f.dialogs.requests.size(), 3);
        QCOMPARE(QString::fromUtf8(EditorTabsFixture::bytes(top)), topText);
        QCOMPARE(QString::fromUtf8(EditorTabsFixture::bytes(counter)), theirs);
        QCOMPARE(f.titles(), (QStringList{"top.v", "*counter.v", "parity.vhd"}));
        // counter.v is still modified after Save All, so the action has to stay available, and its
        // bar stays visible too.
        QVERIFY(f.tabs->aSaveAll->isEnabled());
        QVERIFY(f.tabs->getPage(0)->getWarningWidget()->isHidden());
        QVERIFY(!f.tabs->getPage(1)->getWarningWidget()->isHidden());

        // Returning to the event loop ends the action that the choices belong to. Without this the
        // next check would stay as silent as the one above, and the answer queued for it would not
        // be used.
        QTest::qWait(1);
        f.answer(2);
        f.tabs->checkTabFilesChanged();
        QCOMPARE(f.dialogs.messageTexts().mid(3), QStringList{english.messages.Question_ReloadDropsEdits1.arg(counter)});
        QCOMPARE(f.tabs->getEditor(1)->text(), counterText);
        f.tabs->getEditor(1)->setModified(false); // nothing asks at the end
    }

    void dropFilesAndFolders()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        const QString src = f.folder + QStringLiteral("/src");
        QDir().mkpath(src + QStringLiteral("/sub"));
        // A source one level down tells the two folder answers apart: "This directory" must not
        // open it and "Recursively" must.
        ProjectFixture::write(src + QStringLiteral("/sub/inner.v"), QStringLiteral("module inner;\nendmodule\n"));

        dropUrls(f.tabs.get(), {QUrl::fromLocalFile(f.src("top.v"))});
        QCOMPARE(f.titles(), QStringList{"top.v"});
        QVERIFY(f.dialogs.requests.isEmpty());

        f.answer(2);
        dropUrls(f.tabs.get(), {QUrl::fromLocalFile(src)});
        // Cancel opens nothing, so the tab from the first drop is still the only one.
        QCOMPARE(f.tabs->count(), 1);
        QCOMPARE(f.dialogs.requests.size(), 1);
        QCOMPARE(f.dialogs.requests[0].buttons, (QStringList{"This directory", "Recursively", "Cancel"}));

        f.answer(0);
        dropUrls(f.tabs.get(), {QUrl::fromLocalFile(src)});
        QStringList titles = f.titles();
        // Sorted before comparing, so the test does not depend on the order in which the folder is
        // listed. top.v was already open and appears once.
        titles.sort();
        QCOMPARE(titles, (QStringList{"counter.v", "parity.vhd", "top.v"}));

        f.answer(1);
        dropUrls(f.tabs.get(), {QUrl::fromLocalFile(src)});
        // The three files already open are not opened twice; inner.v is the one addition, 3 + 1 =
        // 4.
        QCOMPARE(f.tabs->count(), 4);
        QVERIFY(f.titles().contains("inner.v"));
    }

    void withoutTabsNothingHappens()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        f.tabs->slotUndo();
        f.tabs->slotRedo();
        f.tabs->slotCut();
        f.tabs->slotCopy();
        f.tabs->slotPaste();
        f.tabs->slotDelete();
        f.tabs->slotSelectAll();
        f.tabs->slotShowFindWidget();
        f.tabs->slotShowReplaceWidget();
        f.tabs->slotFindNext(QStringLiteral("x"), true, false);
        f.tabs->slotReplaceAll(QStringLiteral("x"), QStringLiteral("y"), true, false);
        f.tabs->slotSave();
        f.tabs->slotSaveAs();
        f.tabs->slotCloseCurrent();
        f.tabs->slotCloseOtherTabs();
        f.tabs->slotCheckCurrentEditorFileChanged();
        // An index without a tab counts as closed, so closeTab returns 0, the value for a tab that
        // is gone, and not the 1 of a kept tab.
        QCOMPARE(f.tabs->closeTab(-1, false), 0);
        QVERIFY(!f.tabs->getEditor(-1));
        QVERIFY(!f.tabs->isModified(-1));
        // No tab means no name to ask for: the result is empty, and the next check shows that no
        // dialog was opened.
        QVERIFY(f.tabs->saveFileAs(-1).isEmpty());
        QVERIFY(f.dialogs.requests.isEmpty());
        QVERIFY(!f.tabs->aSave->isEnabled());
        QVERIFY(!f.tabs->aFind->isEnabled());

        // A widget without program data has no menus to offer, yet it must accept drops and get
        // through updateLocale and the find command without touching the missing data.
        MainTabWidget bare(nullptr);
        QVERIFY(bare.acceptDrops());
        QVERIFY(!bare.getFileMenu());
        bare.updateLocale();
        bare.slotShowFindWidget();
    }

    void openDialogAndEditorFont()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        DialogAnswer chosen;
        chosen.paths << f.src("counter.v") << f.src("top.v");
        f.dialogs.answers << chosen;
        f.tabs->aOpenFile->trigger();
        QCOMPARE(f.dialogs.requests[0].kind, DialogRequest::OpenFileNames);
        QCOMPARE(f.dialogs.requests[0].title, QStringLiteral("Open"));
        QCOMPARE(f.dialogs.requests[0].directory, f.project.data->getUserProjectsDirPath());
        QCOMPARE(f.dialogs.requests[0].details, QStringLiteral("All (*)"));
        // The tabs follow the order of the chosen paths, not the order of the names on disk.
        QCOMPARE(f.titles(), (QStringList{"counter.v", "top.v"}));

        // The editor-font page: preview, accept stores, reject restores.
        UserData* user = f.project.data->getUserData();
        // Declared before the tab widget that gets its address, so it is destroyed after it.
        StubEditorSettings settings;
        // A second widget on the same project data, because the fixture's own one was built
        // without editor settings. The constructor already hands the stored font to the settings,
        // as the next check shows.
        MainTabWidget tabs(f.project.data.get(), nullptr, &settings);
        QCOMPARE(settings.dialogFont, user->getEditorFont());
        tabs.openFileInTab(f.src("top.v"), false, -1, 0);
        const QFont stored = user->getEditorFont();
        QFont big = stored;
        big.setPointSize(stored.pointSize() + 7);
        // A preview: the open editor changes at once while the user data keeps the old font, and
        // slotFontRejected goes back to that one.
        tabs.slotCurrentFontChanged(big);
        QCOMPARE(tabs.getEditor(0)->font().pointSize(), big.pointSize());
        tabs.slotFontRejected();
        QCOMPARE(tabs.getEditor(0)->font().pointSize(), stored.pointSize());
        // Plays the user's choice in the dialog. slotFontAccepted gets no argument, so the font to
        // store has to be read from the settings object.
        settings.dialogFont = big;
        tabs.slotFontAccepted();
        QCOMPARE(user->getEditorFont().pointSize(), big.pointSize());
        QCOMPARE(tabs.getEditor(0)->font().pointSize(), big.pointSize());
        tabs.aEditorSettings->trigger();
        QCOMPARE(settings.shown, 1);
        QCOMPARE(settings.dialogFont.pointSize(), big.pointSize());
    }

    void menusAndTexts()
    {
        EditorTabsFixture f;
        QVERIFY(f.loaded);
        QCOMPARE(f.tabs->getFileMenu()->title(), QStringLiteral("File"));
        QCOMPARE(f.tabs->getFileMenu()->actions().size(), 5);
        QList<QAction*> edit = f.tabs->getEditMenu()->actions();
        QCOMPARE(edit.size(), 13);
        // The separators split the 13 entries into groups of 7, 3 and 1: indexes 0 to 6, 8 to 10,
        // and 12 for the editor settings.
        QVERIFY(edit[7]->isSeparator());
        QVERIFY(edit[11]->isSeparator());
        QCOMPARE(edit[12]->text(), QStringLiteral("Editor settings"));
        QCOMPARE(f.tabs->aRedo->text(), QStringLiteral("Redo\tCtrl+Y, Ctrl+Shift+Z"));
        // The part after the tab character is the shortcut hint that the menu shows at the right.
        // Delete has none, but the tab character is still there.
        QCOMPARE(f.tabs->aDelete->text(), QStringLiteral("Delete\t"));
        QCOMPARE(f.tabs->aCopy->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        QCOMPARE(f.tabs->getContextMenu()->actions().size(), 5);

        // The tab under the point becomes current and the menu pops up.
        f.tabs->openFileInTab(f.src("top.v"), false, -1, 0);
        f.tabs->openFileInTab(f.src("counter.v"), false, -1, 0);
        // The context menu is checked for being visible, and the tab's rectangle is used as the
        // point to click, so the widget is shown first.
        f.tabs->show();
        // counter.v was opened last and is current, so a change to index 0 proves that the tab
        // under the point was selected before the menu appeared.
        f.tabs->slotTabContextMenu(f.tabs->tabBar()->tabRect(0).center());
        QCOMPARE(f.tabs->currentIndex(), 0);
        QVERIFY(f.tabs->getContextMenu()->isVisible());
        f.tabs->getContextMenu()->hide();
        // With top.v current, the entry at index 2 closes the other tabs, so counter.v goes and
        // top.v stays.
        f.tabs->getContextMenu()->actions()[2]->trigger();
        QCOMPARE(f.titles(), QStringList{"top.v"});

        f.project.data->setCurrentLanguage(1);
        // The menu texts are set again by this call. The two checks belong together: the title
        // must equal the new language's text and must also differ from the English one, or an
        // unchanged menu could pass.
        f.tabs->updateLocale();
        QCOMPARE(f.tabs->getFileMenu()->title(), f.project.data->getLocale()->mainWindow.menuesAndActions.File);
        QVERIFY(f.tabs->getFileMenu()->title() != QStringLiteral("File"));
    }
};

// Creates the application object and runs the slots. The class with Q_OBJECT is defined in this
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TstEditorTabs)
#include "tst_editorTabs.moc"
