#pragma once

#include <QList>
#include <QTreeWidget>

class FileLibraryChooserWindow;
class HDLFileData;
class ProgramData;
class QMenu;
class SubDirectory;

// The HDL libraries of the "hdl" folder, each with its files. Changes only
// which library a file belongs to, never a file on disk. Asked to rebuild
// while a hierarchy rebuild is pending, it shows an empty tree whose header
// says it is being read, and fills it when the rebuild has finished.
class LibrariesTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    LibrariesTreeWidget(QWidget* parent, ProgramData* programData);

    void regenerate();
    void updateLocale();
    FileLibraryChooserWindow* chooser() const { return libraryChooser; }

signals:
    void signalOpenFile(QString path, QString pattern);

public slots:
    void slotFileAdded(HDLFileData* file, SubDirectory* dir);
    void slotFileRemoved(SubDirectory* dir);
    void slotFilesRemoved(QList<SubDirectory*> dirs);
    void slotProjectChanged();
    void slotOnCustomContextMenu(const QPoint& point);
    void slotOpenModule();
    void slotLibrariesTreeDoubleClicked(QTreeWidgetItem* item, int column);
    void slotRemoveLibrary();
    void slotSetLibrary();
    void slotHierarchyUpdateStarted();
    void slotHierarchyUpdateFinished();

private:
    void openFileOf(QTreeWidgetItem* item);
    void showHeader();

    ProgramData* programData;
    QMenu* libraryContextMenu = nullptr;
    QMenu* fileContextMenu = nullptr;
    QAction* aRemoveLibrary = nullptr;
    QAction* aOpenModule = nullptr;
    QAction* aSetLibrary = nullptr;
    FileLibraryChooserWindow* libraryChooser = nullptr;
    bool hierarchyPending = false;
    // A regenerate() waits for the end of the hierarchy rebuild.
    bool regenerateWhenReady = false;
};
