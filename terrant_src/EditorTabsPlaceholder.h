#pragma once

#include <QFont>
#include <QTabWidget>

class ProgramData;
class QAction;
class QMenu;
class SCodeEditor;

// Stands in for the editor tabs until they are wired: one code editor per
// open file, with the File and Edit menu parts the main window shows.
class EditorTabsPlaceholder : public QTabWidget
{
    Q_OBJECT

public:
    EditorTabsPlaceholder(ProgramData* programData, QWidget* parent);

    void openFileInTab(const QString& filename, bool newFile, int line, int pos);
    // 0 when the tab was closed.
    int closeTab(int index, bool ignoreModified);
    bool isModified(int index) const;
    SCodeEditor* getEditor(int index) const;
    void setEditAndSaveToolsEnabled(bool value);
    void checkTabFilesChanged() {}
    void setFontForAllEditors(const QFont& font);
    void updateStyle();
    void updateLocale();
    QMenu* getFileMenu() const { return mFile; }
    QMenu* getEditMenu() const { return mEdit; }

signals:
    void signalTopSaved();
    void signalFileSaved();

public slots:
    void slotSaveAll();
    void slotCloseCurrent() { closeTab(currentIndex(), false); }
    void slotOpenFile(const QString& file, const QString& exp);

private:
    ProgramData* programData = nullptr;
    QMenu* mFile = nullptr;
    QMenu* mEdit = nullptr;
    QAction* aSave = nullptr;
    QAction* aSaveAll = nullptr;
    QAction* aUndo = nullptr;
    QAction* aRedo = nullptr;
};
