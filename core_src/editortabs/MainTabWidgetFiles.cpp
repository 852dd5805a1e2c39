// Opening, saving, closing and removing the files of the editor tabs.
#include "editortabs/MainTabWidget.h"

#include "editor/SaveFileDialog.h"
#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "hdl/HDLFileData.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"
#include "ui/DialogSeam.h"
#include "ui/messageBox.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

const char* const kSaveAsFilter =
    "All (*);;Verilog (*.v);;System Verilog (*.sv);;VHDL (*.vhd);; Text (*.txt)";
// Doubles as the marker openFileInTab() compares its filename with, so a caller asking for an
// unnamed tab must pass exactly this string.
const QString kNewFileTitle = QStringLiteral("(?)");

// Without a slash lastIndexOf() gives -1, so mid(0) returns the whole string: "/p/top.v" becomes
// "top.v", while "(?)" stays as it is.
QString titleOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

EditorWidget* MainTabWidget::getPage(int tabIndex) const
{
    // currentIndex() is -1 when there are no tabs, so callers may pass it on unchecked and get
    // null back.
    if (tabIndex < 0 || tabIndex >= count())
        return nullptr;
    return qobject_cast<EditorWidget*>(widget(tabIndex));
}

SCodeEditor* MainTabWidget::getEditor(int tabIndex) const
{
    EditorWidget* page = getPage(tabIndex);
    return page ? page->getEditor() : nullptr;
}

bool MainTabWidget::isModified(int tabIndex) const
{
    SCodeEditor* editor = getEditor(tabIndex);
    return editor && editor->isModified();
}

int MainTabWidget::indexOfFile(const QString& path) const
{
    // Unnamed tabs have an empty filename, so without this check an empty path would match the
    // first of them. Other paths are compared as plain strings, with no normalising here.
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (getEditor(i)->filename() == path)
            return i;
    return -1;
}

QString MainTabWidget::pathToolTip(const QString& path) const
{
    // A file the project would write outside its own folder says so.
    const ProjectData* p = project();
    if (p && !p->workingDirectory.isEmpty() && !pathIsStrictlyInside(path, p->workingDirectory))
        return path + QLatin1Char('\n') + texts().messages.FileOutsideProjectFolder;
    return path;
}

// ---- Opening ------------------------------------------------------------------

void MainTabWidget::openFileInTab(const QString& filename, bool newFile, int line, int pos)
{
    if (filename.isEmpty())
        return;
    // A file that already has a tab is brought to the front instead of being loaded twice, so its
    // unsaved edits stay. A negative line leaves the cursor where it was.
    const int open = indexOfFile(filename);
    if (open >= 0) {
        setCurrentIndex(open);
        SCodeEditor* editor = getEditor(open);
        editor->setFocus();
        if (line >= 0)
            editor->gotoPos(editor->positionFromLine(line) + pos);
        return;
    }
    const bool isNew = filename == kNewFileTitle;
    if (!isNew && !QFileInfo(filename).isFile()) {
        // A FIFO or a device is named, never opened; a folder opens nothing.
        const QString reason = regularFileProblem(filename);
        // A path that does not exist also ends here, without a message.
        if (QFileInfo::exists(filename) && !QFileInfo(filename).isDir()) {
            const Locale& t = texts();
            messageBox(this, QMessageBox::Critical, t.messages.Error,
                       t.messages.FileCannotBeRead12.arg(filename, reason), t.buttons.Ok);
        }
        return;
    }
    if (!newFile && !isNew && isFileAccessible(filename) != 0) {
        const Locale& t = texts();
        messageBox(this, QMessageBox::Critical, t.messages.Error, t.messages.CannotOpenFile1.arg(filename),
                   t.buttons.Ok);
        return;
    }

    // The page is filled before its signals are connected further down, so loading the text does
    // not run this widget's change slots.
    auto* page = new EditorWidget(programData, this);
    SCodeEditor* editor = page->getEditor();
    if (!newFile && !isNew) {
        editor->openFile(filename);
        if (ProjectData* p = project())
            p->addOpenedFile(filename);
        if (line >= 0)
            editor->gotoLine(line);
    }
    if (aShowHiddenCharacters && aShowHiddenCharacters->isChecked())
        editor->setHiddenCharactersVisible(true);
    const int index = addTab(page, titleOf(filename));
    if (!isNew)
        setTabToolTip(index, pathToolTip(filename));
    else
        page->setUnnamedTitle(titleOf(filename));
    setCurrentIndex(index);
    editor->updateStyle();
    // The focus is set on the next pass of the event loop. The tab may be gone by then, so the
    // lambda holds a QPointer, which turns null when the editor is deleted.
    QPointer<SCodeEditor> focus = editor;
    QTimer::singleShot(0, this, [focus] {
        if (focus)
            focus->setFocus();
    });

    setEditAndSaveToolsEnabled(true);
    // Freshly loaded text counts as unmodified. The flag is cleared before textChanged is
    // connected, so a new tab starts without a question on closing.
    editor->setModified(false);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &SCodeEditor::textChanged, this, &MainTabWidget::slotOnCodeEditorTextChanged);
    connect(editor, &SCodeEditor::signalOriginalFileChanged, this, &MainTabWidget::slotEditorOriginalFileChanged);
    connect(editor, &SCodeEditor::signalOriginalFileRemoved, this, &MainTabWidget::slotEditorOriginalFileRemoved);
    connect(editor, &SCodeEditor::fileReloaded, this, &MainTabWidget::slotFileReloaded);
    connect(editor, &QWidget::customContextMenuRequested, this, &MainTabWidget::slotOnCustomContextMenu);
    connect(page->getWarningWidget(), &OriginalFileChangedWarningWidget::signalSaveCurrent, this,
            &MainTabWidget::slotSaveWithMode);
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotNewFile()
{
    openFileInTab(kNewFileTitle, true, -1, 0);
}

EditorWidget* MainTabWidget::openUnnamedTab(const QString& title)
{
    // openFileInTab() returns nothing, so the tab count tells whether a tab was added. addTab()
    // appends, which makes the new page the last one.
    const int before = count();
    openFileInTab(kNewFileTitle, true, -1, 0);
    if (count() != before + 1)
        return nullptr;
    EditorWidget* page = getPage(count() - 1);
    const QString shown = title.isEmpty() ? kNewFileTitle : title;
    setTabText(count() - 1, shown);
    page->setUnnamedTitle(shown);
    return page;
}

void MainTabWidget::slotOpenFile()
{
    const QString start = programData ? programData->getUserProjectsDirPath() : QString();
    const QStringList files =
        DialogSeam::getOpenFileNames(this, texts().buttons.Open, start, QStringLiteral("All (*)"));
    for (const QString& file : files)
        openFileInTab(file, false, -1, 0);
}

void MainTabWidget::slotOpenFile(QString file, QString exp)
{
    openFileInTab(file, false, -1, 0);
    if (!exp.isEmpty())
        slotFindNext(exp, true, true);
}

void MainTabWidget::slotOpenFile(QString file, int line, int pos)
{
    openFileInTab(file, false, line, pos);
}

// ---- Saving -------------------------------------------------------------------

void MainTabWidget::saveFile(int tabIndex, bool saveAs, bool)
{
    EditorWidget* page = getPage(tabIndex);
    if (!page || !currentEditor)
        return;
    SCodeEditor* editor = page->getEditor();
    const QString oldPath = editor->filename();
    // An unnamed tab has no path to write to, so even a plain save goes through the Save As
    // dialog. An empty name means nothing was written, and the project and the tab are then left
    // untouched.
    const QString name = (saveAs || oldPath.isEmpty()) ? saveFileAs(tabIndex) : editor->save();
    if (name.isEmpty())
        return;

    // Saving a.v as b.v puts b.v in the place of a.v in the project, and the first save of an
    // unnamed tab adds its new name to the opened files. A save under the same name does neither
    // and is only noted.
    ProjectData* p = project();
    if (p && !oldPath.isEmpty() && oldPath != name)
        p->replaceFile(oldPath, name);
    else if (p && oldPath.isEmpty())
        p->addOpenedFile(name);
    if (p)
        p->noteFileSaved(name);
    // The save may have shown a dialog with its own event loop, so the tab is looked up again by
    // its page instead of trusting tabIndex.
    const int index = indexOf(page);
    setTabText(index, titleOf(name));
    setTabToolTip(index, pathToolTip(name));
    page->setFileChangedVisible(false);
    checkEditAndSave(editor);

    if (p) {
        // Only a file listed in one of the project's subdirectories is parsed again; the first
        // directory that contains it is the one whose tree gets refreshed.
        SubDirectory* folder = nullptr;
        for (SubDirectory* dir : p->subDirectories)
            if (dir->_files.contains(name)) {
                folder = dir;
                break;
            }
        if (folder) {
            // Waits for a running hierarchy rebuild; a refused parse keeps
            // the old record and is reported.
            p->reparseFile(name);
            emit signalUpdateLibTree(folder);
        }
    }
    emit signalUpdateTree(4);
    emit signalFileSaved();
    if (p) {
        // The path is read from the editor after the save, so a Save As is compared under its new
        // name.
        HDLFileData* top = p->getTopFile();
        if (top && top->absoluteFilePath == editor->filename())
            emit signalTopSaved();
    }
}

QString MainTabWidget::saveFileAs(int tabIndex)
{
    SCodeEditor* editor = getEditor(tabIndex);
    if (!editor || !currentEditor)
        return QString();
    ProjectData* p = project();
    // The && binds before the ?:, so the project folder is the start only for an unnamed tab with
    // a project. Otherwise the dialog starts at the file's own path, which is empty for an unnamed
    // tab without a project.
    const QString start = editor->filename().isEmpty() && p ? p->workingDirectory : editor->filename();
    SaveFileDialog dialog(this);
    QString name = dialog.getFileName(QStringLiteral("Save As"), start, QString::fromLatin1(kSaveAsFilter));
    if (name.isEmpty())
        return QString();
    // Cleaned before the checks because indexOfFile() compares strings: "/p/x/../a.v" becomes
    // "/p/a.v" and then matches a tab holding that file.
    name = QDir::cleanPath(name);
    // A name that is in the project or open in a tab is refused, so two tabs cannot end up on one
    // path this way. That includes the tab's own current name.
    if ((p && p->isFileAlreadyInProject(name)) || indexOfFile(name) >= 0) {
        const Locale& t = texts();
        messageBox(this, QMessageBox::Critical, t.messages.Error, t.messages.FileAlreadyAddedToProject1.arg(name),
                   t.buttons.Ok);
        return QString();
    }
    return editor->save(QString(), name);
}

void MainTabWidget::slotSave()
{
    saveFile(currentIndex(), false, false);
}

void MainTabWidget::slotSaveAs()
{
    saveFile(currentIndex(), true, false);
}

void MainTabWidget::slotSaveAll()
{
    // A modified unnamed tab brings up its own Save As dialog here; cancelling it leaves that tab
    // modified and the loop goes on with the next.
    for (int i = 0; i < count(); ++i)
        if (isModified(i))
            saveFile(i, false, true);
}

void MainTabWidget::slotSaveWithMode(int mode)
{
    // Save current on the bar of a changed file: the user chose to write
    // over the change.
    if (mode == OriginalFileChangedWarningWidget::FileModified && currentEditor)
        currentEditor->acceptDiskChange();
    // A changed file is written in place, while a removed one (mode 1) goes through Save As.
    saveFile(currentIndex(), mode != OriginalFileChangedWarningWidget::FileModified, false);
}

// ---- Closing ------------------------------------------------------------------

int MainTabWidget::closeTab(int index, bool ignoreModified)
{
    // The result is 0 when the tab was closed or the index names no page, and 1 when the tab
    // stays. The closing loops and the removal slots below depend on this to know whether to go
    // on.
    EditorWidget* page = getPage(index);
    if (!page)
        return 0;
    detachFindWidget();
    SCodeEditor* editor = page->getEditor();
    const QString path = editor->filename();
    if (!ignoreModified) {
        const Locale& t = texts();
        if (editor->isModified()) {
            const int answer = messageBox(this, QMessageBox::Question, t.messages.Question,
                                          t.messages.Question_SaveModifiedFile1.arg(path), t.buttons.Yes,
                                          t.buttons.No, t.buttons.Cancel);
            // The answer is the position of the button: 0 is Yes, 1 is No and 2 is Cancel. No
            // falls through and closes the tab without its edits.
            if (answer == 2)
                return 1;
            if (answer == 0) {
                saveFile(indexOf(page), false, false);
                // A save that failed or was cancelled keeps the text.
                if (editor->isModified())
                    return 1;
            }
        } else if (!path.isEmpty() && !QFileInfo::exists(path) && editor->isOriginalFileChanged()) {
            // The text has no unsaved edits, but its file is gone from disk, so closing would lose
            // the text held here. Yes leads to Save As, and an empty name from it keeps the tab.
            const int answer = messageBox(this, QMessageBox::Question, t.messages.Question,
                                          t.messages.Question_SaveRemovedFile1.arg(path), t.buttons.Yes,
                                          t.buttons.No, t.buttons.Cancel);
            if (answer == 2)
                return 1;
            if (answer == 0 && saveFileAs(indexOf(page)).isEmpty())
                return 1;
        }
    }

    if (ProjectData* p = project()) {
        p->openedFiles.removeAll(path);
        p->projectChanged = true;
    }
    // The page lives on until the event loop deletes it, so its signals are cut first and cannot
    // reach this widget for a tab that is already gone.
    editor->disconnect(this);
    page->getWarningWidget()->disconnect(this);
    // Cleared before removeTab(), so that code run by the change of tab does not find the closing
    // page as the current one.
    if (currentWid == page) {
        currentWid = nullptr;
        currentEditor = nullptr;
    }
    // removeTab() only takes the page out of the tabs and does not delete it, hence the explicit
    // deletion below.
    removeTab(indexOf(page));
    // Deleted later: the request may come from the editor's own signal.
    page->hide();
    page->deleteLater();
    if (count() == 0) {
        currentWid = nullptr;
        currentEditor = nullptr;
        setEditAndSaveToolsEnabled(false);
    }
    return 0;
}

void MainTabWidget::closeCurrent()
{
    closeTab(currentIndex(), false);
}

void MainTabWidget::slotCloseCurrent()
{
    closeCurrent();
}

void MainTabWidget::slotCloseTab(int index)
{
    closeTab(index, false);
}

void MainTabWidget::slotCloseAllTabs()
{
    // The index moves only past tabs that were kept, since closing one shifts the next into its
    // place. With A, B, C and B kept: A closes at 0, B stays at 0, C closes at 1, and the loop
    // ends with one tab.
    int index = 0;
    while (index < count())
        if (closeTab(index, false) != 0)
            ++index;
}

bool MainTabWidget::closeLeftTabs()
{
    // Closing tab 0 shifts the current tab one to the left, so the loop ends when the current tab
    // is leftmost. The first tab kept by the user stops it and gives false.
    while (currentIndex() > 0)
        if (closeTab(0, false) != 0)
            return false;
    return true;
}

void MainTabWidget::slotCloseLeftTabs()
{
    closeLeftTabs();
}

void MainTabWidget::slotCloseRightTabs()
{
    // The right neighbour is closed until the current tab is last. The test for a negative index
    // covers a widget without tabs.
    while (currentIndex() >= 0 && currentIndex() < count() - 1)
        if (closeTab(currentIndex() + 1, false) != 0)
            return;
}

void MainTabWidget::slotCloseOtherTabs()
{
    // A cancel on the left side ends the whole action, so the tabs on the right are not asked
    // about.
    if (closeLeftTabs())
        slotCloseRightTabs();
}

// ---- Removal handshake with the project tree -----------------------------------

void MainTabWidget::slotRemoveRequest(QString file, bool closeOpenedFile)
{
    // The tree gets its confirmation only once the tab is closed or if none was open; a cancelled
    // close drops the request. Without closeOpenedFile the signal goes out at once and the tab
    // stays.
    if (closeOpenedFile) {
        const int index = indexOfFile(file);
        if (index >= 0 && closeTab(index, false) != 0)
            return;
    }
    emit signalSubmittedRemove(file);
}

void MainTabWidget::slotRemoveFilesRequest(QStringList files, bool closeOpenedFile)
{
    QStringList closed;
    QStringList tried;
    bool kept = false;
    if (closeOpenedFile) {
        int index = 0;
        while (index < count()) {
            const QString path = getEditor(index)->filename();
            if (path.isEmpty() || !files.contains(path)) {
                ++index;
                continue;
            }
            tried << path;
            if (closeTab(index, false) != 0) {
                kept = true;
                break;
            }
            closed << path;
        }
    }
    // Closed files come first, in tab order, then the remaining ones in the order requested,
    // without duplicates. Example: a, b and c are open, d is not, and closing b is cancelled. Then
    // a is closed, b was tried, c is still open, and the result is a and d.
    QStringList result = closed;
    for (const QString& file : files) {
        if (tried.contains(file) || result.contains(file))
            continue;
        // After a kept tab the walk ended: files still open stay.
        if (kept && indexOfFile(file) >= 0)
            continue;
        result << file;
    }
    emit signalSubmittedRemoveFiles(result);
}

// ---- Drag and drop ----------------------------------------------------------------

void MainTabWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop only after the drag was accepted here, so drags without URLs do not get
    // to dropEvent().
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainTabWidget::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    const Locale& t = texts();
    for (const QUrl& url : urls) {
        // A URL that is not a local file gives an empty path and is skipped.
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        if (!QFileInfo(path).isDir()) {
            openFileInTab(path, false, -1, 0);
            continue;
        }
        // Answer 0 takes the files of this folder only, 1 includes its subfolders, and 2 skips
        // this folder while the other dropped items are still handled.
        const int answer = messageBox(nullptr, QMessageBox::Question, t.messages.Question,
                                      t.messages.Question_DirectoryContainsOtherDirectories1.arg(path),
                                      t.buttons.OnlyThisDir, t.buttons.Recursively, t.buttons.Cancel);
        if (answer == 2)
            continue;
        for (const QString& file : getFiles(QDir(path), answer == 1))
            openFileInTab(file, false, -1, 0);
    }
}
