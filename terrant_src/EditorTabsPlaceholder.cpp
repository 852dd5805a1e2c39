/*
 * Keeps one SCodeEditor per open file as the pages of a tab widget and supplies the File and Edit
 * actions that work on them. The actions look up their editors through getEditor when they are
 * triggered, so with no tab open they do nothing. The loops over the tabs use the result of
 * getEditor unchecked, so each page has to be an SCodeEditor, as openFileInTab makes it. Menu
 * texts start empty and come from updateLocale.
 */
#include "EditorTabsPlaceholder.h"

#include "editor/SCodeEditor.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

EditorTabsPlaceholder::EditorTabsPlaceholder(ProgramData* data, QWidget* parent)
    : QTabWidget(parent)
    , programData(data)
{
    setTabsClosable(true);
    mFile = new QMenu(this);
    aSave = mFile->addAction(QString(), this, [this] {
        if (SCodeEditor* editor = getEditor(currentIndex())) {
            editor->save();
            emit signalFileSaved();
        }
    });
    aSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    aSaveAll = mFile->addAction(QString(), this, &EditorTabsPlaceholder::slotSaveAll);
    aSaveAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    mEdit = new QMenu(this);
    aUndo = mEdit->addAction(QString(), this, [this] {
        if (SCodeEditor* editor = getEditor(currentIndex()))
            editor->undo();
    });
    aRedo = mEdit->addAction(QString(), this, [this] {
        if (SCodeEditor* editor = getEditor(currentIndex()))
            editor->redo();
    });
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) { closeTab(index, false); });
    // Called last, since it sets texts on the menus and actions made above.
    updateLocale();
}

void EditorTabsPlaceholder::updateLocale()
{
    const LocaleMainWindow_MenuesAndActions& texts = programData->getLocale()->mainWindow.menuesAndActions;
    mFile->setTitle(texts.File);
    aSave->setText(texts.File_Save);
    aSaveAll->setText(texts.File_SaveAll);
    mEdit->setTitle(texts.Edit);
    aUndo->setText(texts.Edit_Undo);
    aRedo->setText(texts.Edit_Redo);
}

void EditorTabsPlaceholder::openFileInTab(const QString& filename, bool, int, int)
{
    // A file that is already open gets its tab selected instead of a second editor; the names are
    // compared as plain strings.
    for (int i = 0; i < count(); ++i) {
        if (getEditor(i)->filename() == filename) {
            setCurrentIndex(i);
            return;
        }
    }
    auto* editor = new SCodeEditor(this, false);
    if (programData->getUserData())
        editor->setFont(programData->getUserData()->getEditorFont());
    editor->openFile(filename);
    editor->updateStyle();
    setCurrentIndex(addTab(editor, QFileInfo(filename).fileName()));
}

// Returns 1 and leaves the tab open when the editor has unsaved changes and ignoreModified is
// false. An index without an editor gives 0, as there is nothing to close.
int EditorTabsPlaceholder::closeTab(int index, bool ignoreModified)
{
    if (index < 0)
        return 0;
    SCodeEditor* editor = getEditor(index);
    if (!editor)
        return 0;
    if (!ignoreModified && editor->isModified())
        return 1;
    // removeTab takes the page out without deleting it, so the editor is deleted here.
    removeTab(index);
    delete editor;
    return 0;
}

bool EditorTabsPlaceholder::isModified(int index) const
{
    const SCodeEditor* editor = getEditor(index);
    return editor && editor->isModified();
}

SCodeEditor* EditorTabsPlaceholder::getEditor(int index) const
{
    // currentIndex() is -1 when there are no tabs; that and a page of another type give null.
    return index < 0 ? nullptr : qobject_cast<SCodeEditor*>(widget(index));
}

// Save all is not switched here and keeps its state.
void EditorTabsPlaceholder::setEditAndSaveToolsEnabled(bool value)
{
    aSave->setEnabled(value);
    aUndo->setEnabled(value);
    aRedo->setEnabled(value);
}

void EditorTabsPlaceholder::setFontForAllEditors(const QFont& font)
{
    for (int i = 0; i < count(); ++i)
        getEditor(i)->setFont(font);
}

void EditorTabsPlaceholder::updateStyle()
{
    for (int i = 0; i < count(); ++i)
        getEditor(i)->updateStyle();
}

void EditorTabsPlaceholder::slotSaveAll()
{
    for (int i = 0; i < count(); ++i) {
        if (getEditor(i)->isModified())
            getEditor(i)->save();
    }
}

void EditorTabsPlaceholder::slotOpenFile(const QString& file, const QString&)
{
    openFileInTab(file, false, -1, -1);
}
