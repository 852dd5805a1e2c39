// The editor's file side: loading with codec detection, saving (atomic, in
// the file's codec, LF line ends), the save dialog, watching the file on disk
// and the console's output path.
#include "editor/SCodeEditor.h"
#include "locale/Locale.h"
#include "TestSupport.h"
#include "DialogTestSupport.h"
#include "SaveFaultSupport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A file that cannot be opened reads the same as an empty one. loadAndSave_data uses that to
// notice a source that is not installed.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates and rewrites the file under its own path, creating it if it is missing. The QFile
// closes on return, so the bytes are on their way to disk before the caller goes on to look at the
// editor.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// This source has to be installed: loadAndSave_data fails without it, while it only drops a row
// when the GHDL one below is missing.
const char* const kSimlib = "/usr/share/yosys/simlib.v";
const char* const kGhdlStandard = "/usr/lib/ghdl/src/std/v08/standard.vhdl";
}

// Each test makes its own editor and shares nothing but the temporary folder, which goes away with
// the test object. File names therefore differ from test to test; a reused name could hand one
// test the leftovers of another.
class TstEditorFiles : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;

    // Only joins the names. A test that wants a subfolder has to create it with mkpath first.
    QString path(const QString& name) const { return tmp.path() + "/" + name; }

private slots:
    // Each row gives the bytes on disk, the text the editor must show and the bytes a save must
    // write. Where the first and last differ, the row pins what a save normalises: the UTF-8 mark
    // is dropped and CRLF becomes LF.
    void loadAndSave_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        const QByteArray simlib = readBytes(kSimlib);
        // An empty source would give a row that passes while testing nothing, so it counts as a
        // failure.
        QVERIFY(!simlib.isEmpty());
        QTest::newRow("simlib.v") << simlib << QString::fromUtf8(simlib) << simlib;
        QTest::newRow("utf-8") << QByteArray("// \xd0\xa1\xd1\x87\xd0\xb5\xd1\x82\n")
                               << QString::fromUtf8("// Счет\n") << QByteArray("// \xd0\xa1\xd1\x87\xd0\xb5\xd1\x82\n");
        // The three mark bytes may show up neither in the text nor in the saved file; a mark left
        // in the text would be an invisible first character.
        QTest::newRow("utf-8 with mark") << QByteArray("\xef\xbb\xbfmodule m;\nendmodule\n")
                                         << QString("module m;\nendmodule\n")
                                         << QByteArray("module m;\nendmodule\n");
        // The explicit length matters: without it the literal would end at its zero byte and the
        // row would test just "a".
        QTest::newRow("nul bytes") << QByteArray("a\0b\n", 4) << QString::fromUtf8("a\0b\n", 4) << QByteArray("a\0b\n", 4);
        // EF BB are the first two bytes of a UTF-8 mark, but a zero follows instead of BF, so
        // there is no mark and the bytes are not valid UTF-8 either. Latin-1 is expected, one
        // character per byte: 7 bytes on disk, 6 after the CR is gone.
        QTest::newRow("latin-1 nul") << QByteArray("\xef\xbb\0\0x\r\n", 7) << QString::fromLatin1("\xef\xbb\0\0x\n", 6)
                                     << QByteArray("\xef\xbb\0\0x\n", 6);
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QString("a\nb\n") << QByteArray("a\nb\n");
        // The same bytes C0 E1 E2 would be "Àáâ" in Latin-1, so the row checks that the codec is
        // picked from the content. Saving gives the three bytes back unchanged: the codec is kept,
        // only the line end is not.
        QTest::newRow("cp1251 crlf") << QByteArray("\xc0\xe1\xe2\r\n") << QString::fromUtf8("Абв\n")
                                     << QByteArray("\xc0\xe1\xe2\n");
        const QByteArray standard = readBytes(kGhdlStandard);
        if (!standard.isEmpty())
            QTest::newRow("latin-1 standard.vhdl") << standard << QString::fromLatin1(standard) << standard;
    }

    // Opens one path and saves to another, so that the last check can show the source still holds
    // its original bytes, CR and mark included.
    void loadAndSave()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        const QString source = path("source.txt");
        const QString target = path("target.txt");
        writeBytes(source, bytes);
        // The rows share this name. A target left by the row before could be mistaken for the
        // result of a save that wrote nothing.
        QFile::remove(target);

        SCodeEditor editor;
        QSignalSpy changed(&editor, &SCodeEditor::textChanged);
        editor.openFile(source);
        QCOMPARE(editor.text(), text);
        QCOMPARE(editor.filename(), source);
        QVERIFY(editor.isModified());           // loading is a change
        QVERIFY(changed.count() >= 1);
        QVERIFY(!editor.readOnly());
        // If the load were an undo step, Undo would empty a freshly opened document.
        QVERIFY(!editor.canUndo());

        // Made after openFile, so the single signal counted below comes from the save alone.
        QSignalSpy reloaded(&editor, &SCodeEditor::fileReloaded);
        // The first argument is the folder for a save dialog, the second the path to write. With a
        // path given no dialog is needed, and the answer is the path written; an empty answer
        // means nothing was saved.
        QCOMPARE(editor.save(QString(), target), target);
        QCOMPARE(readBytes(target), saved);
        QCOMPARE(editor.filename(), target);
        QVERIFY(!editor.isModified());
        QCOMPARE(reloaded.count(), 1);
        QCOMPARE(readBytes(source), bytes);
    }

    void reloadIsNoChange()
    {
        const QString file = path("reload.v");
        writeBytes(file, "module a;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        // An open leaves the document modified. Without this the reload would count as one over
        // unsaved edits and become an undo step, as in reloadOverEditsCanBeUndone.
        editor.setModified(false);
        writeBytes(file, "module b;\n\nendmodule\n");
        QSignalSpy changed(&editor, &SCodeEditor::textChanged);
        QSignalSpy reloaded(&editor, &SCodeEditor::fileReloaded);
        editor.reloadFile();
        QCOMPARE(editor.text(), QString("module b;\n\nendmodule\n"));
        // The text has changed, yet a reload announces itself through fileReloaded only;
        // textChanged stays silent.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reloaded.count(), 1);
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isOriginalFileChanged());
        // There were no edits to bring back, so the reload leaves no undo step.
        QVERIFY(!editor.canUndo());
    }

    // A reload over unsaved edits is one undo step: Undo brings the edits
    // back (modified again), Redo the file's text; earlier edits stay
    // undoable too. The file is not touched. An open is never undoable.
    void reloadOverEditsCanBeUndone()
    {
        const QString file = path("edits.v");
        writeBytes(file, "module a;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        editor.setModified(false);
        // With the caret at the end and nothing selected, each SCI_REPLACESEL inserts at the end.
        // The two messages make two undo steps, and the second undo below depends on that: it
        // takes back "// two" and leaves "// one".
        editor.gotoPos(editor.length());
        editor.sendBytes(QsciScintillaBase::SCI_REPLACESEL, 0, "// one\n");
        editor.sendBytes(QsciScintillaBase::SCI_REPLACESEL, 0, "// two\n");
        const QString mine = editor.text();
        writeBytes(file, "module theirs;\nendmodule\n");
        QSignalSpy changed(&editor, &SCodeEditor::textChanged);
        editor.reloadFile();
        QCOMPARE(editor.text(), QString("module theirs;\nendmodule\n"));
        QVERIFY(!editor.isModified());
        QCOMPARE(changed.count(), 0);
        QVERIFY(editor.canUndo());

        // The history now holds "// one", "// two" and the reload. The first undo takes back the
        // reload, the second "// two"; the two redos then walk forward again to the file's text.
        editor.undo();
        QCOMPARE(editor.text(), mine);
        QVERIFY(editor.isModified());
        QVERIFY(changed.count() > 0);
        QVERIFY(editor.canRedo());
        editor.undo();
        QCOMPARE(editor.text(), QString("module a;\nendmodule\n// one\n"));
        editor.redo();
        editor.redo();
        QCOMPARE(editor.text(), QString("module theirs;\nendmodule\n"));
        QCOMPARE(readBytes(file), QByteArray("module theirs;\nendmodule\n"));
        // Opening a file, edits or not, cannot be undone.
        QVERIFY(editor.isModified());
        // The same file is opened while the document is modified and has a history. openFile drops
        // that history, where reloadFile kept it.
        editor.openFile(file);
        QVERIFY(!editor.canUndo());
    }

    // Keep both (Cancel) held for one action: saves write nothing over the
    // change and do not ask until the event loop runs again.
    void keptChangeHoldsForOneAction()
    {
        const QString file = path("kept.v");
        writeBytes(file, "x\n");
        SCodeEditor editor;
        editor.openFile(file);
        editor.setModified(false);
        editor.append("// mine\n");
        writeBytes(file, "theirs\n");
        // Runs the event loop until the watcher has reported the change, since
        // keepDiskChangeForNow is meant to hold a change already known.
        QTRY_VERIFY(editor.isOriginalFileChanged());
        ScriptedDialogs dialogs;
        editor.keepDiskChangeForNow();
        QVERIFY(editor.isKeepingDiskChange());
        // Saving twice shows that the hold is not used up by the first refused save. No event loop
        // runs between the hold and these calls, so it is still in force.
        QCOMPARE(editor.save(), QString());
        QCOMPARE(editor.save(), QString());
        QVERIFY(dialogs.requests.isEmpty());
        QCOMPARE(readBytes(file), QByteArray("theirs\n"));
        QVERIFY(editor.isModified());
        // One short turn of the event loop is enough to end the hold.
        QTest::qWait(1);
        QVERIFY(!editor.isKeepingDiskChange());
        // Button 2 is Cancel. The question is back once the hold is over, and cancelling it still
        // leaves the other text on disk.
        dialogs.answers << DialogAnswer{2, {}, true, QString()};
        QCOMPARE(editor.save(), QString());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(readBytes(file), QByteArray("theirs\n"));
    }

    // Neither a missing file nor an empty path may clear the text or bind the editor to a path.
    void unreadableFileChangesNothing()
    {
        SCodeEditor editor;
        editor.append("kept\n");
        editor.openFile(path("missing.v"));
        editor.openFile(QString());
        QCOMPARE(editor.text(), QString("kept\n"));
        QVERIFY(editor.filename().isEmpty());
    }

    // After one report the editor stays quiet until a save settles the matter: "y" is reported,
    // "z" is not. The save starts the watch afresh, so the removal is reported once, and the file
    // coming back is not reported again.
    void watcherReportsOnceUntilSaved()
    {
        const QString file = path("watched.v");
        writeBytes(file, "x\n");
        SCodeEditor editor;
        editor.openFile(file);
        QSignalSpy changed(&editor, &SCodeEditor::signalOriginalFileChanged);
        QSignalSpy removed(&editor, &SCodeEditor::signalOriginalFileRemoved);

        writeBytes(file, "y\n");
        QVERIFY(changed.wait(5000));
        QVERIFY(editor.isOriginalFileChanged());
        writeBytes(file, "z\n");
        // A signal that must not come cannot be waited for, so the test gives the watcher 300 ms
        // to send a second one by mistake.
        QTest::qWait(300);
        QCOMPARE(changed.count(), 1);

        // Saving over the change asks; the default, Cancel, writes nothing.
        ScriptedDialogs dialogs;
        // The answers are used in order: Cancel (2) for the first save, "Save over it" (0) for the
        // second.
        dialogs.answers << DialogAnswer{2, {}, true, QString()} << DialogAnswer{0, {}, true, QString()};
        QCOMPARE(editor.save(), QString());
        QCOMPARE(readBytes(file), QByteArray("z\n"));
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].buttons, (QStringList{"Save over it", "Reload", "Cancel"}));
        QCOMPARE(dialogs.requests[0].defaultButton, 2);
        QVERIFY(dialogs.requests[0].text.contains(file));
        QVERIFY(editor.isOriginalFileChanged());
        // The second answer lets the save through, so the editor's "x" replaces "z" and the change
        // flag is cleared.
        QCOMPARE(editor.save(), file);
        QCOMPARE(readBytes(file), QByteArray("x\n"));
        QVERIFY(!editor.isOriginalFileChanged());
        QVERIFY(QFile::remove(file));
        QVERIFY(removed.wait(5000));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 1);
        // A new file at the removed path is neither a second removal nor a change, and its text is
        // not loaded.
        writeBytes(file, "new\n");
        QTest::qWait(300);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editor.text(), QString("x\n"));   // the text stays
    }

    // Only a change of content or a removal counts: permissions, times and
    // the same bytes written again do not. A save over a changed file asks
    // (Save over it / Reload / Cancel); Reload takes the file's text.
    void onlyContentChangesCount()
    {
        const QString file = path("content.v");
        writeBytes(file, "module a;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        editor.setModified(false);
        QSignalSpy changed(&editor, &SCodeEditor::signalOriginalFileChanged);
        QSignalSpy removed(&editor, &SCodeEditor::signalOriginalFileRemoved);
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
        QTest::qWait(200);
        // Write permission has to come back before the file is opened for writing below.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // The time can only be set through an open file. An hour back makes it clearly differ from
        // the time at which the editor read the file.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        touched.close();
        writeBytes(file, "module a;\nendmodule\n");
        QTest::qWait(300);
        // Both counts are at least zero, so a sum of zero means that neither signal came.
        QCOMPARE(changed.count() + removed.count(), 0);
        QVERIFY(!editor.isOriginalFileChanged());
        QCOMPARE(editor.compareWithDisk(), SCodeEditor::DiskState::Same);

        // Still watched: a real change is seen, and the editor's save asks.
        editor.append("// mine\n");
        writeBytes(file, "module b;\nendmodule\n");
        QVERIFY(changed.wait(5000));
        QCOMPARE(editor.compareWithDisk(), SCodeEditor::DiskState::Changed);
        ScriptedDialogs dialogs;
        // Button 1 is Reload. The save then answers with an empty path because it wrote nothing,
        // although editor and file now agree.
        dialogs.answers << DialogAnswer{1, {}, true, QString()};
        QCOMPARE(editor.save(), QString());
        QCOMPARE(editor.text(), QString("module b;\nendmodule\n"));
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isOriginalFileChanged());
        QCOMPARE(readBytes(file), QByteArray("module b;\nendmodule\n"));

        // Back as it was read: the flag can be cleared without a reload.
        editor.append("// again\n");
        writeBytes(file, "module c;\nendmodule\n");
        QTRY_VERIFY(editor.isOriginalFileChanged());
        // The comparison is with the text last read from disk, not with the editor's own text.
        // "module c" differs, so the flag stays; once "module b" is back the flag goes, and the
        // appended "// again" keeps the document modified.
        QVERIFY(!editor.clearDiskChangeIfSame());
        writeBytes(file, "module b;\nendmodule\n");
        QVERIFY(editor.clearDiskChangeIfSame());
        QVERIFY(editor.isModified());
        // After the user chose to write over a change, the save does not ask.
        writeBytes(file, "module d;\nendmodule\n");
        QTRY_VERIFY(editor.isOriginalFileChanged());
        editor.acceptDiskChange();
        // The Reload question is already in the list, so the check is that the list does not grow,
        // not that it is empty.
        const int asked = dialogs.requests.size();
        QCOMPARE(editor.save(), file);
        QCOMPARE(dialogs.requests.size(), asked);
        QCOMPARE(readBytes(file), QByteArray("module b;\nendmodule\n// again\n"));
    }

    // A failed save reports the error, keeps the document modified and bound
    // to its path, and leaves no file behind.
    void failedSaveKeepsTheDocument()
    {
        // The folder goes, not just the file, so the save has nowhere to put its data and must not
        // recreate the folder.
        const QString folder = path("gone");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/top.v";
        writeBytes(file, "module top;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        editor.setModified(false);
        editor.append("// more\n");
        QVERIFY(editor.isModified());
        QVERIFY(QDir(folder).removeRecursively());

        ScriptedDialogs dialogs;
        // Answers each box with this text by button 0, apart from the queued answers used for the
        // file dialog further down.
        dialogs.answerAll("Unable to save the file", 0); // OK
        QSignalSpy reloaded(&editor, &SCodeEditor::fileReloaded);
        // The file is gone from disk, but the only box is the error: no question about a changed
        // file comes before it.
        QCOMPARE(editor.save(), QString());
        QVERIFY(editor.isModified());
        QCOMPARE(editor.filename(), file);
        QCOMPARE(reloaded.count(), 0);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].icon, int(QMessageBox::Critical));
        QVERIFY(dialogs.requests[0].text.contains(file));

        // Saving as a file in a missing folder: the same, the old path stays.
        dialogs.answers << DialogAnswer{0, {path("nowhere/other.v")}, true, QString()};
        QCOMPARE(editor.saveAs(), QString());
        QCOMPARE(editor.filename(), file);
        QVERIFY(editor.isModified());
        // One error box from the first save, then the file dialog and its error box.
        QCOMPARE(dialogs.requests.size(), 3);

        // A folder where the file should be is not replaced.
        QVERIFY(QDir().mkpath(path("isdir.v")));
        // A folder under the target name must make the save fail, as must a missing parent folder;
        // the check after it shows that the folder is still there.
        QCOMPARE(editor.save(QString(), path("isdir.v")), QString());
        QVERIFY(QFileInfo(path("isdir.v")).isDir());
    }

    // A full disk, a read-only file or folder, a kill and a vanished folder:
    // the file on disk stays whole and the box names it and the reason.
    void savesUnderFaults()
    {
        QVERIFY(QDir().mkpath(path("faults")));
        const QString file = path("faults/top.v");
        writeBytes(file, "module top;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        // 100 lines of 31 bytes add 3100 bytes to a file of 22, so a write cut short is easy to
        // tell from both the old and the new content.
        editor.append(QString("// a longer text than the file\n").repeated(100));
        ScriptedDialogs dialogs;
        dialogs.answerAll("Unable to save the file", 0); // OK
        // Tells the shared fault checks how to save this kind of file: save answers true when a
        // path comes back, lastError gives the text of the latest box, or nothing when none was
        // shown. Both lambdas refer to the editor and the dialogs, which must outlive the call
        // below.
        SavedFileKind kind;
        kind.path = file;
        kind.save = [&] { return !editor.save().isEmpty(); };
        kind.lastError = [&] { return dialogs.requests.isEmpty() ? QString() : dialogs.requests.last().text; };
        // Each entry describes one fault that was handled wrongly; an empty list is a pass.
        const QStringList failures = saveFaultFailures(kind);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }

    // Under the preload library, the folder's sync failing: the file holds
    // the new text and counts as saved, and a warning says that its folder
    // could not be synced.
    void savesWithTheFolderUnsyncedUnderPreload()
    {
        // The library has to be loaded when the process starts, so the test cannot set this
        // itself. It fails without it instead of passing untested.
        QVERIFY2(!qEnvironmentVariableIsEmpty("LD_PRELOAD"), "the folder's sync fails through the preload library");
        QVERIFY(QDir().mkpath(path("unsynced")));
        const QString file = path("unsynced/top.v");
        writeBytes(file, "module top;\nendmodule\n");
        SCodeEditor editor;
        editor.openFile(file);
        editor.append("// new\n");
        QVERIFY(editor.isModified());
        ScriptedDialogs dialogs;
        dialogs.answerAll("The file was saved, with a warning", 0); // OK
        // Set just around the save, so that no other sync fails. The 5 is EIO on Linux, the error
        // whose text the warning must quote below.
        qputenv("PRELOAD_DIR_SYNC_ERRNO", "5");
        qputenv("PRELOAD_DIR_SYNC_PATH", QFile::encodeName(path("unsynced")));
        // The result is kept and checked only after the variables are cleared: a failing QCOMPARE
        // returns at once and would leave them set for the tests that follow.
        const QString saved = editor.save();
        qunsetenv("PRELOAD_DIR_SYNC_ERRNO");
        qunsetenv("PRELOAD_DIR_SYNC_PATH");
        QCOMPARE(saved, file);
        QCOMPARE(readBytes(file), QByteArray("module top;\nendmodule\n// new\n"));
        QVERIFY(!editor.isModified());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].icon, int(QMessageBox::Warning));
        // The whole message is compared, so it must name the file, the folder's sync, the system's
        // reason and what the user risks.
        QCOMPARE(dialogs.requests[0].text,
                 Locale().messages.FileSavedWithWarning12.arg(
                     file, "its folder could not be synced (" + systemText(EIO)
                               + "): the file was written, but may not survive a power cut"));
    }

    void saveAsTakesTheHighlightingOfTheNewSuffix()
    {
        // A new text saved as ".v", then as ".vhd": each time the lexer of a
        // file opened under that name.
        SCodeEditor editor;
        editor.append("module m; endmodule\n");
        // Taken before any save, as the language of a text without a path. The checks below need
        // it to tell a real change of lexer from none at all.
        const QString plain = editor.language().getName();
        ScriptedDialogs dialogs;
        for (const char* name : {"first.v", "second.vhd"}) {
            dialogs.answers << DialogAnswer{0, {path(name)}, true, "All (*)"};
            QCOMPARE(editor.saveAs(), path(name));
            // A second editor that simply opens the file gives the expected language, so the test
            // needs no list of suffixes and names.
            SCodeEditor opened;
            opened.openFile(path(name));
            QVERIFY(opened.language().getName() != plain);
            QCOMPARE(editor.language().getName(), opened.language().getName());
        }
    }

    // Walks one editor through a cancelled dialog, a new name and its own name, then a second
    // editor that has no path yet.
    void saveAsThroughTheDialog()
    {
        const QString file = path("dialog.v");
        writeBytes(file, "a\n");
        SCodeEditor editor;
        editor.openFile(file);
        ScriptedDialogs dialogs;

        dialogs.answers << DialogAnswer{}; // no path: cancelled
        // The folder passed in loses to the folder of the open file, as the request's directory
        // shows.
        QCOMPARE(editor.saveAs("/ignored"), QString());
        QCOMPARE(dialogs.requests.size(), 1);
        const DialogRequest request = dialogs.requests[0];
        QCOMPARE(request.kind, DialogRequest::SaveFileName);
        QCOMPARE(request.title, QString("Save As"));
        QCOMPARE(request.directory, tmp.path());
        QCOMPARE(request.details,
                 QString("All (*);;Verilog (*.v);;System Verilog (*.sv);;VHDL (*.vhd);;Text (*.txt)"));
        QVERIFY(editor.isModified());

        // The chosen name has no suffix, so the filter supplies one: "renamed" with "Verilog
        // (*.v)" becomes "renamed.v".
        dialogs.answers << DialogAnswer{0, {path("renamed")}, true, "Verilog (*.v)"};
        QCOMPARE(editor.saveAs(), path("renamed.v"));
        QCOMPARE(readBytes(path("renamed.v")), QByteArray("a\n"));
        QCOMPARE(editor.filename(), path("renamed.v"));

        // Its own path: written, and still an empty answer.
        editor.append("b\n");
        dialogs.answers << DialogAnswer{0, {path("renamed.v")}, true, "All (*)"};
        QCOMPARE(editor.saveAs(), QString());
        QCOMPARE(readBytes(path("renamed.v")), QByteArray("a\nb\n"));
        QVERIFY(!editor.isModified());

        // Without a path the dialog starts in the given folder; the first
        // filter ("All (*)") adds nothing.
        SCodeEditor fresh;
        fresh.append("new\n");
        // An answer without a chosen filter is treated like the first one, so "plain" keeps its
        // bare name.
        dialogs.answers << DialogAnswer{0, {path("plain")}, true, QString()};
        QCOMPARE(fresh.save(tmp.path()), path("plain"));
        QCOMPARE(dialogs.requests.last().directory, tmp.path());
        QCOMPARE(readBytes(path("plain")), QByteArray("new\n"));
    }

    // Bytes that are not valid in the file's codec would be replaced by a
    // save: the file opens read-only with a warning and is never written.
    void invalidTextOpensReadOnly()
    {
        const QString bad = path("bad.v");
        // The mark settles the codec as UTF-8, and there E9 followed by a line end is not valid.
        // Without a mark such a byte just means Latin-1, as in
        // textTheCodecCannotHoldIsSavedAsUtf8, and the file opens normally.
        const QByteArray bytes("\xef\xbb\xbf// caf\xe9\n");
        writeBytes(bad, bytes);
        ScriptedDialogs dialogs;
        dialogs.answerAll("has been opened read-only", 0); // OK, also to the refused saves

        SCodeEditor editor;
        editor.openFile(bad);
        QVERIFY(editor.readOnly());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].icon, int(QMessageBox::Warning));
        QVERIFY(dialogs.requests[0].text.contains(bad));
        QCOMPARE(editor.save(), QString());
        // A copy under another name is refused too, since it would lose the same byte.
        QCOMPARE(editor.save(QString(), path("copy.v")), QString());
        QCOMPARE(readBytes(bad), bytes);
        QVERIFY(!QFileInfo::exists(path("copy.v")));

        const QString good = path("good.v");
        writeBytes(good, "ok\n");
        // Being read-only belongs to the bad file, not to the editor: the next good file can be
        // edited and saved.
        editor.openFile(good);
        QVERIFY(!editor.readOnly());
        QCOMPARE(editor.save(), good);
    }

    // "Счет" has no Latin-1 bytes, so the save turns the whole file to UTF-8, not just the new
    // line: the old é goes from E9 to C3 A9. fileCodec follows, so later saves stay in UTF-8.
    void textTheCodecCannotHoldIsSavedAsUtf8()
    {
        const QString file = path("latin.vhd");
        writeBytes(file, "-- caf\xe9\n");
        SCodeEditor editor;
        editor.openFile(file);
        QCOMPARE(editor.fileCodec(), QByteArray("ISO-8859-1"));
        editor.append(QString::fromUtf8("-- Счет\n"));
        QCOMPARE(editor.save(), file);
        QCOMPARE(readBytes(file), QByteArray("-- caf\xc3\xa9\n-- \xd0\xa1\xd1\x87\xd0\xb5\xd1\x82\n"));
        QCOMPARE(editor.fileCodec(), QByteArray("UTF-8"));
    }

    void checkFileCanBeOpened()
    {
        const QString file = path("rw.v");
        writeBytes(file, "x\n");
        SCodeEditor editor;
        // Without a path there is nothing to open, and the answer is false.
        QVERIFY(!editor.checkFileCanBeOpened());
        editor.openFile(file);
        QVERIFY(editor.checkFileCanBeOpened());
    }

    // The console is the same class, built with true as its second argument. Output goes in
    // through append although the user cannot type, and the view follows it only while it stands
    // at the bottom.
    void consoleStaysReadOnlyAndFollowsOutput()
    {
        SCodeEditor console(nullptr, true);
        QVERIFY(console.isConsole());
        QVERIFY(console.readOnly());
        console.append(QString::fromUtf8("Ошибка: x\n"));
        QVERIFY(console.readOnly());
        QCOMPARE(console.text(), QString::fromUtf8("Ошибка: x\n"));

        console.resize(400, 120);
        console.show();
        // The scroll range depends on the real size of the view, so the window must be on screen
        // before the bar is read.
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        QScrollBar* bar = console.verticalScrollBar();
        for (int i = 0; i < 200; ++i)
            console.append(QString("line %1\n").arg(i));
        QCOMPARE(bar->value(), bar->maximum());
        // Without this, a bar with no range would pass the check above as 0 == 0.
        QVERIFY(bar->maximum() > 0);

        bar->setValue(0);                       // the user scrolls up
        console.append("more\n");
        QCOMPARE(bar->value(), 0);

        // Clearing also ends the user's scroll position: the bar was held at the top, yet the
        // output after the clear is followed to the bottom again.
        console.clear();
        QVERIFY(console.readOnly());
        QCOMPARE(console.text(), QString());
        for (int i = 0; i < 200; ++i)
            console.append(QString("again %1\n").arg(i));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 0);

        // Opening a file changes neither lexer nor watching.
        const QString file = path("log.tcl");
        writeBytes(file, "puts x\n");
        // In an editor the .tcl suffix would choose the Tcl lexer; the console keeps its own
        // language, which is drawn with the Verilog lexer.
        console.openFile(file);
        QCOMPARE(console.language().getName(), QString("console"));
        QCOMPARE(console.lexerLanguage(), QString("verilog"));
    }

    void droppedFilesGoToTheParent()
    {
        SCodeEditor editor;
        editor.append("text\n");
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile("/tmp/x.v")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        // Accepted beforehand, so a refused event afterwards can only come from the editor. An
        // ignored drag passes on to the parent widget.
        enter.accept();
        QApplication::sendEvent(editor.viewport(), &enter);
        QVERIFY(!enter.isAccepted());

        QMimeData words;
        words.setText("dropped");
        // Dropped text is sent without a drag before it, and must not end up in the document
        // either.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor.viewport(), &drop);
        QCOMPARE(editor.text(), QString("text\n"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included after the
// class.
QTEST_MAIN(TstEditorFiles)
#include "tst_editorFiles.moc"
