// Files of the editor tabs changed or removed outside the program.
#include "editortabs/MainTabWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/OriginalFileChangedWarningWidget.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "project/ProjectSession.h"
#include "resources/ProgramIcons.h"
#include "ui/messageBox.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// Blocks an object's signals for its lifetime; null objects are skipped.
class SignalBlock
{
public:
    explicit SignalBlock(QObject* object) : target(object), was(object && object->blockSignals(true)) {}
    ~SignalBlock()
    {
        if (target)
            target->blockSignals(was);
    }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    QObject* target;
    bool was;
};

} // namespace

int MainTabWidget::senderTab() const
{
    auto* editor = qobject_cast<SCodeEditor*>(sender());
    if (!editor)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (getEditor(i) == editor)
            return i;
    return -1;
}

void MainTabWidget::slotEditorOriginalFileChanged()
{
    const int index = senderTab();
    if (index >= 0)
        checkEditorFileChanged(getEditor(index));
}

void MainTabWidget::showFileChangedBar(int index, int mode, bool markTab)
{
    EditorWidget* page = getPage(index);
    if (!page)
        return;
    page->getWarningWidget()->setMode(OriginalFileChangedWarningWidget::Mode(mode));
    page->setFileChangedVisible(true);
    if (markTab && programData && programData->getIcons())
        setTabIcon(index, QIcon(programData->getIcons()->warning));
}

int MainTabWidget::askSaveOrClose(SCodeEditor* editor, QObject* watcher)
{
    const Locale& t = texts();
    SignalBlock blockEditor(editor);
    SignalBlock blockWatcher(watcher);
    return messageBox(this, QMessageBox::Question, t.messages.Question,
                      t.messages.Question_FileCantBeOpenedDoYouWantToSaveCurrentFileOrToCloseIt1.arg(
                          editor->filename()),
                      t.buttons.Save, t.buttons.Close);
}

void MainTabWidget::checkEditorFileChanged(SCodeEditor* editor)
{
    int index = -1;
    for (int i = 0; i < count(); ++i)
        if (getEditor(i) == editor)
            index = i;
    if (index < 0)
        return;
    EditorWidget* page = getPage(index);
    if (!editor->filename().isEmpty() && !editor->checkFileCanBeOpened()) {
        if (askSaveOrClose(editor, nullptr) == 0)
            saveFile(indexOf(page), false, false);
        else
            closeTab(indexOf(page), false);
        return;
    }
    if (editor->isOriginalFileChanged())
        showFileChangedBar(index, OriginalFileChangedWarningWidget::FileModified, true);
}

void MainTabWidget::slotEditorOriginalFileRemoved()
{
    const int index = senderTab();
    if (index >= 0)
        showFileChangedBar(index, OriginalFileChangedWarningWidget::FileRemoved, true);
}

void MainTabWidget::slotFileReloaded()
{
    const int index = senderTab();
    if (index < 0)
        return;
    // Read or written again: the text and the file agree.
    getPage(index)->setFileChangedVisible(false);
    setTabIcon(index, QIcon());
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotCheckCurrentEditorFileChanged()
{
    checkCurrentEditorFileChanged();
}

void MainTabWidget::checkCurrentEditorFileChanged()
{
    // A never saved tab has no file to check.
    if (!currentEditor || currentEditor->filename().isEmpty())
        return;
    // The project's folder itself gone (moved away, unmounted): the files
    // check before a run reports that; the tabs keep their files.
    const ProjectSession* session = ProjectSession::of(programData);
    if (session && !session->rootProblem().isEmpty())
        return;
    if (!currentEditor->checkFileCanBeOpened()) {
        ProjectData* p = project();
        if (askSaveOrClose(currentEditor, p ? p->fileWatcher() : nullptr) == 0)
            saveFile(currentIndex(), false, false);
        else
            closeCurrent();
        return;
    }
    if (currentEditor->isOriginalFileChanged())
        showFileChangedBar(currentIndex(), OriginalFileChangedWarningWidget::FileModified, false);
}

void MainTabWidget::checkTabFilesChanged()
{
    // Files a reload would take without loss get the one Yes/No question;
    // each file whose unsaved edits a reload would drop gets its own.
    QList<QPointer<EditorWidget>> plain;
    QList<QPointer<EditorWidget>> edited;
    QStringList paths;
    bool plainEdited = false;
    for (int i = 0; i < count(); ++i) {
        SCodeEditor* editor = getEditor(i);
        // Kept as it is by an answer of this same action (the saves that
        // follow a question check again).
        if (!editor->isOriginalFileChanged() || editor->isKeepingDiskChange())
            continue;
        // The file is as it was read again (its folder moved away and back).
        if (editor->clearDiskChangeIfSame()) {
            getPage(i)->setFileChangedVisible(false);
            setTabIcon(i, QIcon());
            checkEditAndSave(editor);
            continue;
        }
        // A removed file has nothing to reload: it is only named.
        if (editor->isModified() && QFileInfo::exists(editor->filename())) {
            edited << getPage(i);
            continue;
        }
        plain << getPage(i);
        paths << editor->filename();
        plainEdited = plainEdited || editor->isModified();
    }
    if (plain.isEmpty() && edited.isEmpty())
        return;
    const Locale& t = texts();
    // Kept after the last question: a box's own event loop would end the
    // hold before the saves of this action.
    QList<QPointer<EditorWidget>> kept;
    if (!plain.isEmpty()) {
        int answer = 1;
        {
            SignalBlock block(this);
            // A removed file's edits stay whatever the answer; No is then the default.
            answer = messageBox(this, QMessageBox::Question, t.messages.Question,
                                t.messages.Question_FileHasBeenChangedDoYouWnatToReloadIt1.arg(
                                    paths.join(QStringLiteral("<br>"))),
                                {t.buttons.Yes, t.buttons.No}, plainEdited ? 1 : 0);
        }
        for (const QPointer<EditorWidget>& page : plain) {
            if (!page)
                continue;
            SCodeEditor* editor = page->getEditor();
            if (answer == 0 && QFileInfo::exists(editor->filename())) {
                editor->reloadFile();
                page->setFileChangedVisible(false);
            } else if (answer != 0) {
                kept << page;
            }
            checkEditAndSave(editor);
        }
    }
    for (const QPointer<EditorWidget>& page : edited) {
        if (!page)
            continue;
        SCodeEditor* editor = page->getEditor();
        OriginalFileChangedWarningWidget::ReloadChoice choice = OriginalFileChangedWarningWidget::KeepBoth;
        {
            SignalBlock block(this);
            choice = OriginalFileChangedWarningWidget::askReloadOverEdits(this, t, editor->filename());
        }
        if (!page)
            continue;
        // Save over it: every caller saves the tabs next, and that save
        // writes this text without asking again; after Cancel it writes
        // nothing and does not ask.
        if (choice == OriginalFileChangedWarningWidget::SaveOverIt) {
            editor->acceptDiskChange();
        } else if (choice == OriginalFileChangedWarningWidget::ReloadFile) {
            editor->reloadFile();
            page->setFileChangedVisible(false);
        } else {
            kept << page;
        }
        checkEditAndSave(editor);
    }
    for (const QPointer<EditorWidget>& page : kept)
        if (page)
            page->getEditor()->keepDiskChangeForNow();
}
