#pragma once

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>

class EditorSettingsAccess;
class EditorWidget;
class Locale;
struct ProgramIcons;
class FindAndReplaceWidget;
class ProgramData;
class ProjectData;
class QAction;
class QMenu;
class SCodeEditor;
class SubDirectory;

// The central widget of the main window: one code editor per open file, the
// File and Edit menu parts that act on them, the tab context menu and the one
// find and replace bar.
class MainTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    // `settings` (not owned, may be null): the settings window's editor page.
    MainTabWidget(ProgramData* pd, QWidget* parent, EditorSettingsAccess* settings);
    // An empty tab widget that accepts drops, without actions, menus or find bar.
    explicit MainTabWidget(QWidget* parent);
    ~MainTabWidget() override;

    // Opens `filename` in its tab (a new one unless open); with line >= 0
    // the cursor goes to that line (and to `pos` in it when the tab was
    // open). "(?)" with `newFile` gives a new empty tab.
    void openFileInTab(const QString& filename, bool newFile, int line, int pos);
    // 0 when closed (or index < 0), 1 when the user kept the tab.
    int closeTab(int index, bool ignoreModified);
    void closeCurrent();
    // A new tab without a file, titled `title` ("(?)" when empty): where a
    // text recovered from an earlier run goes. Null when none was made.
    EditorWidget* openUnnamedTab(const QString& title);
    void saveFile(int tabIndex, bool saveAs, bool unused = false);
    // The new path, or empty when nothing was saved.
    QString saveFileAs(int tabIndex);
    bool isModified(int tabIndex) const;
    SCodeEditor* getEditor(int tabIndex) const;
    EditorWidget* getPage(int tabIndex) const;
    // The tab showing `path`, or -1.
    int indexOfFile(const QString& path) const;
    void checkEditAndSave(SCodeEditor* editor);
    void setEditAndSaveToolsEnabled(bool value);
    // Before the tabs are saved: asks about every tab whose file changed on
    // disk. Files without unsaved edits share one Yes/No reload question;
    // each file with edits asks Save over it / Reload / Cancel, and its
    // answer holds for the saves that follow in the same action.
    void checkTabFilesChanged();
    void checkEditorFileChanged(SCodeEditor* editor);
    void checkCurrentEditorFileChanged();
    void setFontForAllEditors(const QFont& font);
    void updateStyle();
    void updateLocale();
    QMenu* getFileMenu() const { return mFile; }
    QMenu* getEditMenu() const { return mEdit; }
    QMenu* getContextMenu() const { return contextMenu; }
    FindAndReplaceWidget* getFindWidget() const { return findWidget; }
    SCodeEditor* getCurrentEditor() const { return currentEditor; }

    QAction* aNewFile = nullptr;
    QAction* aOpenFile = nullptr;
    QAction* aSave = nullptr;
    QAction* aSaveAs = nullptr;
    QAction* aSaveAll = nullptr;
    QAction* aUndo = nullptr;
    QAction* aRedo = nullptr;
    QAction* aCut = nullptr;
    QAction* aCopy = nullptr;
    QAction* aPaste = nullptr;
    QAction* aDelete = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aFind = nullptr;
    QAction* aFindAndReplace = nullptr;
    QAction* aShowHiddenCharacters = nullptr;
    QAction* aEditorSettings = nullptr;
    QAction* aCloseTab = nullptr;
    QAction* aCloseAllTabs = nullptr;
    QAction* aCloseOtherTabs = nullptr;
    QAction* aCloseLeftTabs = nullptr;
    QAction* aCloseRightTabs = nullptr;

signals:
    // Files that may now leave the project.
    void signalSubmittedRemove(QString file);
    void signalSubmittedRemoveFiles(QStringList files);
    // After every successful save (with 4).
    void signalUpdateTree(int mode);
    // The project folder whose saved file was parsed again.
    void signalUpdateLibTree(SubDirectory* folder);
    // The saved file is the project's top file.
    void signalTopSaved();
    // After every successful save.
    void signalFileSaved();

public slots:
    void slotNewFile();
    void slotOpenFile();
    void slotOpenFile(QString file, QString exp);
    void slotOpenFile(QString file, int line, int pos);
    void slotSave();
    void slotSaveAs();
    void slotSaveAll();
    void slotSaveWithMode(int mode);
    void slotUndo();
    void slotRedo();
    void slotCut();
    void slotCopy();
    void slotPaste();
    void slotDelete();
    void slotSelectAll();
    void slotShowFindWidget();
    void slotShowReplaceWidget();
    void slotShowHiddenCharacters(bool state);
    void slotEditorSettings();
    void slotCloseCurrent();
    void slotCloseTab(int index);
    void slotCloseAllTabs();
    void slotCloseOtherTabs();
    void slotCloseLeftTabs();
    void slotCloseRightTabs();
    void slotRemoveRequest(QString file, bool closeOpenedFile);
    void slotRemoveFilesRequest(QStringList files, bool closeOpenedFile);
    void slotCurrentTabChanged(int index);
    void slotOnCodeEditorTextChanged();
    void slotEditorOriginalFileChanged();
    void slotEditorOriginalFileRemoved();
    void slotFileReloaded();
    void slotCheckCurrentEditorFileChanged();
    void slotCurrentFontChanged(const QFont& font);
    void slotFontAccepted();
    void slotFontRejected();
    void slotFind(QString text, bool caseSensetive, bool regExp);
    void slotFindNext(QString text, bool caseSensetive, bool regExp);
    void slotFindPrev(QString text, bool caseSensetive, bool regExp);
    void slotReplace(QString text, QString replace, bool caseSensetive, bool regExp);
    void slotReplaceAll(QString text, QString replace, bool caseSensetive, bool regExp);
    void slotFindToolClosed();
    void slotTabContextMenu(const QPoint& point);
    void slotOnCustomContextMenu(const QPoint& point);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void initActions();
    QAction* makeAction(QPixmap ProgramIcons::*icon);
    // The open project model; null without one.
    ProjectData* project() const;
    // The tab of the editor that sent the running signal, or -1.
    int senderTab() const;
    // Closes the tabs left of the current one; false when one was kept.
    bool closeLeftTabs();
    // Shows the warning bar of tab `index` in `mode`; `markTab` sets the
    // warning icon on the tab.
    void showFileChangedBar(int index, int mode, bool markTab);
    // The "can't be opened" question (0 Save, else Close), with the signals
    // of the editor and of `watcher` held back meanwhile.
    int askSaveOrClose(SCodeEditor* editor, QObject* watcher);
    // Takes the find bar out of its page, hidden.
    void detachFindWidget();
    void showFindWidget(bool onlyFind);
    // The tooltip of a file's tab: its full path, and whether it lies
    // outside the project folder.
    QString pathToolTip(const QString& path) const;
    // The UI texts (English without program data).
    const Locale& texts() const;

    ProgramData* programData = nullptr;
    EditorSettingsAccess* editorSettings = nullptr;
    EditorWidget* currentWid = nullptr;
    SCodeEditor* currentEditor = nullptr;
    FindAndReplaceWidget* findWidget = nullptr;
    QMenu* mFile = nullptr;
    QMenu* mEdit = nullptr;
    QMenu* contextMenu = nullptr;
};
