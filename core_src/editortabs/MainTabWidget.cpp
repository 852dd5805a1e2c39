/*
 * Drives the editor tabs: it builds the File, Edit and tab menus, keeps their actions in step with
 * the editors and passes edit, search, font and style requests on. slotCurrentTabChanged records
 * the current page and editor, and the edit and search slots act on that editor. checkEditAndSave
 * recomputes the action states and the star in the tab titles from the editors. A single find bar
 * is shared by all pages: it is moved into the current page when shown and taken back by the tab
 * widget when closed.
 */
#include "editortabs/MainTabWidget.h"

#include "editor/SCodeEditor.h"
#include "editortabs/EditorSettingsAccess.h"
#include "editortabs/EditorWidget.h"
#include "editortabs/FindAndReplaceWidget.h"
#include "editortabs/LocaleOf.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/UserData.h"
#include "project/ProjectData.h"
#include "resources/ProgramIcons.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

// Leaves the actions, menus and find bar null, which is why methods such as checkEditAndSave and
// updateLocale first test one action and return.
MainTabWidget::MainTabWidget(QWidget* parent) : QTabWidget(parent)
{
    setAcceptDrops(true);
}

MainTabWidget::MainTabWidget(ProgramData* pd, QWidget* parent, EditorSettingsAccess* settings)
    : QTabWidget(parent), programData(pd), editorSettings(settings)
{
    setTabsClosable(true);
    setMovable(true);
    setAcceptDrops(true);
    UserData* user = programData ? programData->getUserData() : nullptr;
    if (user)
        SCodeEditor::setStyle(user->getApplicationStyle());
    // With this policy the tab bar emits customContextMenuRequested on a right click, which
    // slotTabContextMenu answers with the menu for the clicked tab.
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    if (user) {
        setFont(user->getApplicationFont());
        if (editorSettings)
            editorSettings->setEditorDialogFont(user->getEditorFont());
    }

    // Starts as a separate tool window owned by the tab widget; showFindWidget embeds it in a
    // page.
    findWidget = new FindAndReplaceWidget(programData, this);
    connect(findWidget, &FindAndReplaceWidget::signalFindNext, this, &MainTabWidget::slotFindNext);
    connect(findWidget, &FindAndReplaceWidget::signalFind, this, &MainTabWidget::slotFind);
    connect(findWidget, &FindAndReplaceWidget::signalFindPrev, this, &MainTabWidget::slotFindPrev);
    connect(findWidget, &FindAndReplaceWidget::signalReplace, this, &MainTabWidget::slotReplace);
    connect(findWidget, &FindAndReplaceWidget::signalReplaceAll, this, &MainTabWidget::slotReplaceAll);
    connect(findWidget, &FindAndReplaceWidget::signalClosed, this, &MainTabWidget::slotFindToolClosed);

    initActions();

    connect(this, &QTabWidget::tabCloseRequested, this, &MainTabWidget::slotCloseTab);
    connect(this, &QTabWidget::currentChanged, this, &MainTabWidget::slotCurrentTabChanged);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &MainTabWidget::slotTabContextMenu);
    if (programData)
        connect(programData, &ProgramData::signalProjectDirectoryChanged, this,
                &MainTabWidget::slotCheckCurrentEditorFileChanged);
}

// The actions are children of this widget, so Qt deletes them after this body; deleting a menu
// does not delete actions it merely shows. With the plain constructor the menus are null, and
// deleting null does nothing.
MainTabWidget::~MainTabWidget()
{
    // The menus have no parent widget.
    delete mFile;
    delete mEdit;
    delete contextMenu;
}

const Locale& MainTabWidget::texts() const
{
    return localeOf(programData);
}

ProjectData* MainTabWidget::project() const
{
    return programData ? ProjectData::of(programData) : nullptr;
}

// `icon` is a pointer to a member and picks one pixmap out of ProgramIcons; null means an action
// without a picture. The action is created even without program data, so callers can use the
// result unchecked.
QAction* MainTabWidget::makeAction(QPixmap ProgramIcons::*icon)
{
    auto* action = new QAction(this);
    const ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    if (icons && icon)
        action->setIcon(QIcon(icons->*icon));
    return action;
}

// Creates the actions first and then fills the menus with them. No texts are set: updateLocale
// supplies them and has to run after construction.
void MainTabWidget::initActions()
{
    aNewFile = makeAction(&ProgramIcons::newFile);
    aNewFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    connect(aNewFile, &QAction::triggered, this, &MainTabWidget::slotNewFile);
    aOpenFile = makeAction(&ProgramIcons::open);
    aOpenFile->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    // slotOpenFile has three overloads; QOverload<> selects the one without arguments.
    connect(aOpenFile, &QAction::triggered, this, QOverload<>::of(&MainTabWidget::slotOpenFile));
    aSave = makeAction(&ProgramIcons::save);
    aSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(aSave, &QAction::triggered, this, &MainTabWidget::slotSave);
    aSaveAs = makeAction(&ProgramIcons::saveAs);
    connect(aSaveAs, &QAction::triggered, this, &MainTabWidget::slotSaveAs);
    aSaveAll = makeAction(&ProgramIcons::saveAll);
    aSaveAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    connect(aSaveAll, &QAction::triggered, this, &MainTabWidget::slotSaveAll);

    aUndo = makeAction(&ProgramIcons::undo);
    aUndo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    connect(aUndo, &QAction::triggered, this, &MainTabWidget::slotUndo);
    aRedo = makeAction(&ProgramIcons::redo);
    aRedo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    connect(aRedo, &QAction::triggered, this, &MainTabWidget::slotRedo);
    aCut = makeAction(&ProgramIcons::cut);
    aCut->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    connect(aCut, &QAction::triggered, this, &MainTabWidget::slotCut);
    aCopy = makeAction(&ProgramIcons::copy);
    aCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The default context covers the whole window and would compete for Ctrl+C with other text
    // fields there. This one limits the shortcut by where the focus is; Select All does the same
    // for Ctrl+A.
    aCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(aCopy, &QAction::triggered, this, &MainTabWidget::slotCopy);
    aPaste = makeAction(&ProgramIcons::paste);
    aPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    connect(aPaste, &QAction::triggered, this, &MainTabWidget::slotPaste);
    aDelete = makeAction(&ProgramIcons::del);
    connect(aDelete, &QAction::triggered, this, &MainTabWidget::slotDelete);
    aSelectAll = makeAction(&ProgramIcons::selectAll);
    aSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    aSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(aSelectAll, &QAction::triggered, this, &MainTabWidget::slotSelectAll);
    aFind = makeAction(&ProgramIcons::searchInFile);
    aFind->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    connect(aFind, &QAction::triggered, this, &MainTabWidget::slotShowFindWidget);
    aFindAndReplace = makeAction(&ProgramIcons::replaceAll);
    aFindAndReplace->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    connect(aFindAndReplace, &QAction::triggered, this, &MainTabWidget::slotShowReplaceWidget);
    aShowHiddenCharacters = makeAction(&ProgramIcons::showHiddenCharacters);
    aShowHiddenCharacters->setCheckable(true);
    // Uses toggled rather than triggered, so the slot receives the new state and also runs when
    // the action is checked from code.
    connect(aShowHiddenCharacters, &QAction::toggled, this, &MainTabWidget::slotShowHiddenCharacters);
    aEditorSettings = makeAction(&ProgramIcons::font);
    connect(aEditorSettings, &QAction::triggered, this, &MainTabWidget::slotEditorSettings);

    aCloseTab = makeAction(nullptr);
    connect(aCloseTab, &QAction::triggered, this, &MainTabWidget::slotCloseCurrent);
    aCloseAllTabs = makeAction(nullptr);
    connect(aCloseAllTabs, &QAction::triggered, this, &MainTabWidget::slotCloseAllTabs);
    aCloseOtherTabs = makeAction(nullptr);
    connect(aCloseOtherTabs, &QAction::triggered, this, &MainTabWidget::slotCloseOtherTabs);
    aCloseLeftTabs = makeAction(nullptr);
    connect(aCloseLeftTabs, &QAction::triggered, this, &MainTabWidget::slotCloseLeftTabs);
    aCloseRightTabs = makeAction(nullptr);
    connect(aCloseRightTabs, &QAction::triggered, this, &MainTabWidget::slotCloseRightTabs);

    mFile = new QMenu();
    mFile->addActions({aNewFile, aOpenFile, aSave, aSaveAs, aSaveAll});
    mEdit = new QMenu();
    mEdit->addActions({aUndo, aRedo, aCut, aCopy, aPaste, aDelete, aSelectAll});
    mEdit->addSeparator();
    mEdit->addActions({aFind, aFindAndReplace, aShowHiddenCharacters});
    mEdit->addSeparator();
    mEdit->addAction(aEditorSettings);
    contextMenu = new QMenu();
    contextMenu->addActions({aCloseTab, aCloseAllTabs, aCloseOtherTabs, aCloseLeftTabs, aCloseRightTabs});

    // No tab is open yet, so everything that needs an editor starts disabled; the editor settings
    // action stays enabled.
    setEditAndSaveToolsEnabled(false);
}

void MainTabWidget::updateLocale()
{
    // initActions creates all actions and menus together, so testing one of them covers the rest.
    if (!aNewFile)
        return;
    const Locale& t = texts();
    const LocaleMainWindow_MenuesAndActions& m = t.mainWindow.menuesAndActions;
    mFile->setTitle(m.File);
    mEdit->setTitle(m.Edit);
    aNewFile->setText(m.File_NewFile);
    aOpenFile->setText(m.File_OpenFile);
    aSave->setText(m.File_Save);
    aSaveAs->setText(m.File_SaveAs);
    aSaveAll->setText(m.File_SaveAll);
    aUndo->setText(m.Edit_Undo);
    aCut->setText(m.Edit_Cut);
    aCopy->setText(m.Edit_Copy);
    aPaste->setText(m.Edit_Paste);
    aSelectAll->setText(m.Edit_SelectAll);
    aFind->setText(m.Edit_Find);
    aFindAndReplace->setText(m.Edit_FindAndReplace);
    aShowHiddenCharacters->setText(m.Edit_ShowHiddenCharacters);
    aEditorSettings->setText(t.allSettings.EditorSettings);
    aCloseTab->setText(m.Tab_Close);
    aCloseAllTabs->setText(m.Tab_CloseAll);
    aCloseOtherTabs->setText(m.Tab_CloseOther);
    aCloseLeftTabs->setText(m.Tab_CloseLeft);
    aCloseRightTabs->setText(m.Tab_CloseRight);
    // The menu shows every shortcut of these two after a tab.
    const auto withShortcuts = [](QAction* action, const QString& text) {
        // A menu draws what follows the tab character in its shortcut column. Redo, with its two
        // keys, gets its text, a tab and "Ctrl+Y, Ctrl+Shift+Z" where native key names look like
        // that. The text is rebuilt from the locale each time, so repeated calls do not pile up
        // keys.
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        action->setText(text + QLatin1Char('\t') + keys.join(QStringLiteral(", ")));
    };
    withShortcuts(aRedo, m.Edit_Redo);
    withShortcuts(aDelete, m.Edit_Delete);

    for (int i = 0; i < count(); ++i)
        getPage(i)->updateLocale();
    findWidget->updateLocale();
}

// ---- Action states ------------------------------------------------------------

void MainTabWidget::checkEditAndSave(SCodeEditor* editor)
{
    if (!aSave)
        return;
    // A null editor leaves Undo, Redo, Save and Save As as they were; the titles and Save All
    // below are still brought up to date.
    if (editor) {
        aUndo->setEnabled(editor->canUndo());
        aRedo->setEnabled(editor->canRedo());
        // An unedited text can be saved too once its file has changed on disk.
        aSave->setEnabled(editor->isModified() || editor->isOriginalFileChanged());
        aSaveAs->setEnabled(true);
    }
    bool anyModified = false;
    for (int i = 0; i < count(); ++i) {
        // The star is kept in the title itself. An edited "a.txt" becomes "*a.txt", and the
        // startsWith test keeps the next call from making it "**a.txt"; once the editor is
        // unmodified, the title goes back to "a.txt".
        QString title = tabText(i);
        if (getEditor(i)->isModified()) {
            anyModified = true;
            if (!title.startsWith(QLatin1Char('*')))
                setTabText(i, QLatin1Char('*') + title);
        } else if (title.contains(QLatin1Char('*'))) {
            setTabText(i, title.remove(QLatin1Char('*')));
        }
    }
    aSaveAll->setEnabled(anyModified);
}

void MainTabWidget::setEditAndSaveToolsEnabled(bool value)
{
    if (!aSave)
        return;
    // Depends on open tabs and not on `value`, and does not look for edits; checkEditAndSave and
    // slotCurrentTabChanged later narrow it to tabs that have some.
    aSaveAll->setEnabled(count() > 0);
    for (QAction* action : {aSave, aSaveAs, aUndo, aRedo, aCut, aCopy, aPaste, aDelete, aSelectAll, aFind,
                            aFindAndReplace, aShowHiddenCharacters})
        action->setEnabled(value);
    aEditorSettings->setEnabled(true);
}

void MainTabWidget::slotOnCodeEditorTextChanged()
{
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotCurrentTabChanged(int index)
{
    // QTabWidget reports -1 when no tab is left; the current page and editor pointers are not
    // touched in that case.
    if (index < 0 || index >= count())
        return;
    // Closing the bar emits signalClosed, which leads to detachFindWidget and takes the bar off
    // the page it was on. A bar opened for one tab therefore does not stay behind when another
    // becomes current.
    if (findWidget)
        findWidget->close();
    currentWid = getPage(index);
    currentEditor = currentWid->getEditor();
    if (aSave) {
        aSave->setEnabled(isModified(index));
        bool anyModified = false;
        for (int i = 0; i < count(); ++i)
            anyModified = anyModified || isModified(i);
        aSaveAll->setEnabled(anyModified);
    }
    // The zero timer sets the focus after the running event is done, so focus changes made by the
    // tab switch itself do not override it. The editor may be deleted before then; QPointer turns
    // null in that case, where a plain pointer would dangle.
    QPointer<SCodeEditor> editor = currentEditor;
    QTimer::singleShot(0, this, [editor] {
        if (editor)
            editor->setFocus();
    });
}

// ---- Edit slots -------------------------------------------------------------

void MainTabWidget::slotUndo()
{
    // Undoing can return the text to its saved state or use up the last step, so the actions and
    // the title star are refreshed straight after it. Redo and Delete follow the same pattern.
    if (!currentEditor)
        return;
    currentEditor->undo();
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotRedo()
{
    if (!currentEditor)
        return;
    currentEditor->redo();
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotCut()
{
    // Sent as a raw Scintilla message, which works on the editor's own selection and the
    // clipboard. Copy, Paste and Select All go the same way; none of them calls checkEditAndSave
    // itself.
    if (currentEditor)
        currentEditor->send(QsciScintillaBase::SCI_CUT);
}

void MainTabWidget::slotCopy()
{
    if (currentEditor)
        currentEditor->send(QsciScintillaBase::SCI_COPY);
}

void MainTabWidget::slotPaste()
{
    if (currentEditor)
        currentEditor->send(QsciScintillaBase::SCI_PASTE);
}

void MainTabWidget::slotDelete()
{
    if (!currentEditor)
        return;
    currentEditor->removeSelectedText();
    checkEditAndSave(currentEditor);
}

void MainTabWidget::slotSelectAll()
{
    if (currentEditor)
        currentEditor->send(QsciScintillaBase::SCI_SELECTALL);
}

// ---- Find and replace ---------------------------------------------------------

void MainTabWidget::showFindWidget(bool onlyFind)
{
    if (!currentWid || !findWidget)
        return;
    // A bar already in this page stays in place and only gets the new search text and row
    // visibility. Otherwise it must leave the old page's layout before it joins this one.
    if (findWidget->parentWidget() != currentWid) {
        detachFindWidget();
        // setParent without flags clears the tool window type, so the bar becomes an ordinary
        // child of the page. It also hides the bar, which showWindow undoes. Added last, it ends
        // up below the editor.
        findWidget->setParent(currentWid);
        currentWid->getLayout()->addWidget(findWidget);
    }
    findWidget->showWindow(QString::fromUtf8(currentEditor->getSelText()), onlyFind);
}

void MainTabWidget::slotShowFindWidget()
{
    showFindWidget(true);
}

void MainTabWidget::slotShowReplaceWidget()
{
    showFindWidget(false);
}

void MainTabWidget::detachFindWidget()
{
    if (!findWidget)
        return;
    // The cast gives null while the bar belongs to the tab widget itself, so calling this twice is
    // harmless.
    if (auto* page = qobject_cast<EditorWidget*>(findWidget->parentWidget()))
        page->getLayout()->removeWidget(findWidget);
    if (findWidget->parentWidget() != this) {
        findWidget->hide();
        // Gives the bar back to the tab widget as a tool window. Qt deletes children with their
        // parent, so a bar left in a page would be destroyed along with that tab.
        findWidget->setParent(this, Qt::Tool);
    }
    findWidget->hide();
}

// Runs inside the bar's own closeEvent, so the bar may be moved and hidden here but not deleted.
void MainTabWidget::slotFindToolClosed()
{
    detachFindWidget();
}

void MainTabWidget::slotFind(QString text, bool caseSensetive, bool regExp)
{
    // Follows typing in the search field, so it searches in Standard mode; the Next and Previous
    // modes belong to the two slots below.
    if (currentEditor)
        currentEditor->findText(text, SCodeEditor::Standard, caseSensetive, regExp);
}

void MainTabWidget::slotFindNext(QString text, bool caseSensetive, bool regExp)
{
    if (currentEditor)
        currentEditor->findText(text, SCodeEditor::Next, caseSensetive, regExp);
}

void MainTabWidget::slotFindPrev(QString text, bool caseSensetive, bool regExp)
{
    if (currentEditor)
        currentEditor->findText(text, SCodeEditor::Previous, caseSensetive, regExp);
}

void MainTabWidget::slotReplace(QString text, QString replace, bool caseSensetive, bool regExp)
{
    if (currentEditor)
        currentEditor->replace(text, replace, caseSensetive, regExp, true, int(currentEditor->currentPos()));
}

void MainTabWidget::slotReplaceAll(QString text, QString replace, bool caseSensetive, bool regExp)
{
    if (currentEditor)
        currentEditor->replaceAll(text, replace, caseSensetive, regExp);
}

// ---- Fonts, style, hidden characters, menus -----------------------------------

void MainTabWidget::setFontForAllEditors(const QFont& font)
{
    for (int i = 0; i < count(); ++i)
        getEditor(i)->setFont(font);
}

// Only a preview: the font reaches the open editors but not the user data. slotFontAccepted stores
// it, and slotFontRejected goes back to the stored one.
void MainTabWidget::slotCurrentFontChanged(const QFont& font)
{
    setFontForAllEditors(font);
}

void MainTabWidget::slotFontAccepted()
{
    UserData* user = programData ? programData->getUserData() : nullptr;
    if (!user || !editorSettings)
        return;
    const QFont font = editorSettings->editorDialogFont();
    // Stored in QFont's text form, the same font that the open editors get next.
    user->setEditorFont(font.toString());
    setFontForAllEditors(font);
}

void MainTabWidget::slotFontRejected()
{
    // The stored font was not changed by the preview, so applying it again undoes whatever
    // slotCurrentFontChanged showed.
    if (UserData* user = programData ? programData->getUserData() : nullptr)
        setFontForAllEditors(user->getEditorFont());
}

void MainTabWidget::slotEditorSettings()
{
    if (!editorSettings)
        return;
    editorSettings->showEditorSettings();
    // Puts the stored font on the page each time it is opened, so a choice rejected earlier does
    // not linger there.
    if (UserData* user = programData ? programData->getUserData() : nullptr)
        editorSettings->setEditorDialogFont(user->getEditorFont());
}

void MainTabWidget::updateStyle()
{
    // The style is set on the class, and updateStyle takes no argument, so the new style has to be
    // in place before the editors refresh.
    if (UserData* user = programData ? programData->getUserData() : nullptr)
        SCodeEditor::setStyle(user->getApplicationStyle());
    for (int i = 0; i < count(); ++i)
        getEditor(i)->updateStyle();
}

void MainTabWidget::slotShowHiddenCharacters(bool state)
{
    // Reaches only the tabs open at this moment; the action's checked state remembers the choice.
    for (int i = 0; i < count(); ++i)
        getEditor(i)->setHiddenCharactersVisible(state);
}

void MainTabWidget::slotTabContextMenu(const QPoint& point)
{
    // tabAt gives -1 for a click beside the tabs, and then no menu opens.
    const int index = tabBar()->tabAt(point);
    if (index < 0 || !contextMenu)
        return;
    // The clicked tab becomes current before the menu opens, because actions such as closing the
    // tabs to the left take the current tab as their reference.
    setCurrentIndex(index);
    contextMenu->popup(tabBar()->mapToGlobal(point));
}

void MainTabWidget::slotOnCustomContextMenu(const QPoint& point)
{
    // `point` is relative to the editor's viewport while popup expects screen coordinates. The
    // menu is the same Edit menu that getEditMenu hands out, so its action states match.
    if (currentEditor && mEdit)
        mEdit->popup(currentEditor->viewport()->mapToGlobal(point));
}
