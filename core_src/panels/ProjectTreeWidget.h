#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class HDLFileData;
class HdlConstruction;
class ProgramData;
class ProjectData;
class ProjectTreeItem;
class QIODevice;
class QMenu;
class SubDirectory;
struct ProgramIcons;

// The project tree: the project, its source folders, their files and the
// design units of each file. Works directly on the open project; reports
// what it changed through its signals. Files leave the project only through
// the removal handshake with the editor tabs (signalRemoveRequest /
// signalRemoveFilesRequest out, slotSubmittedRemove / slotSubmittedRemoveFiles
// back).
class ProjectTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    enum SelectionType { NO_SELECTION = 0, FILE_SELECTION = 1, DIR_SELECTION = 2, MODULE_SELECTION = 3 };

    ProjectTreeWidget(ProgramData* programData, QWidget* parent);

    void initActions();
    void updateLocale();
    void setTopActions(QAction* run, QAction* stop, QAction* runSettings, QAction* chipSettings, QAction* openDir);
    void regenerate();
    void applyProjectData();
    void expandTopItem();
    void setTopModule(SubDirectory* dir, HDLFileData* file, HdlConstruction* module);

    // ---- File operations --------------------------------------------------
    void addFile(const QString& path, ProjectTreeItem* parent, int ignoreLevel);
    void removeFile(const QString& path, bool closeOpenedFile);
    void removeFiles(const QStringList& paths, bool closeOpenedFile);
    void removeFiles(const QList<ProjectTreeItem*>& items, bool closeOpenedFile);
    void sendRemoveRequest(const QString& path, bool closeOpenedFile);
    void addHeaderInfo(QIODevice& file, FileType type);
    void addCodeTemplate(QIODevice& file, FileType type, QString name);
    void updateSubDirectories(int ignoreLevel);

signals:
    void signalOpenFile(QString path, QString pattern);
    void signalRemoveRequest(QString path, bool closeOpenedFile);
    void signalRemoveFilesRequest(QStringList paths, bool closeOpenedFile);
    void signalFileRemoved(SubDirectory* dir);
    void signalFilesRemoved(QList<SubDirectory*> dirs);
    void signalTopChanged();
    void signalFileAdded(HDLFileData* file, SubDirectory* dir);

public slots:
    void slotSetAsTop();
    void slotSetAsActive();
    void slotSetAsInactive();
    void slotSelectionChanged();
    void slotOnCustomContextMenu(const QPoint& pos);
    void slotProjectTreeDoubleClicked(QTreeWidgetItem* item, int column);
    void slotUpdateTree(int);
    void slotHierarchyUpdateStarted();
    void slotHierarchyUpdateFinished();

    void slotSubmittedRemove(QString path);
    void slotSubmittedRemoveFiles(QStringList paths);
    void slotAddNewFile();
    void slotAddExistingFile();
    void slotRemoveFilesFromProject();
    void slotDeleteFiles();
    void slotSearchInFile();
    void slotShowInDirectory();
    void slotDirectoryChanged(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ProjectData* project() const;
    // The file and unit items in tree order.
    QList<QTreeWidgetItem*> fileAndUnitItems() const;
    const ProgramIcons& icons() const;
    QString folderTitle(SubDirectory* dir) const;
    void setActionTexts();
    QPixmap fileIcon(SubDirectory* dir, HDLFileData* file) const;
    void setActiveFlag(bool active);
    // Adds `paths` (chosen or dropped) to the folder of `folderItem`:
    // folder question, pattern filter, last folder, character rule, moves of
    // files listed elsewhere.
    void addPaths(QStringList paths, ProjectTreeItem* folderItem);
    void reorderFiles(ProjectTreeItem* target, const QStringList& paths, int off);
    QString topModuleName() const;
    void showBox(int icon, const QString& title, const QString& text);
    // A listed file found missing on disk leaves the project with a notice;
    // while the project's own folder or file cannot be reached nothing
    // leaves and the user is told so.
    void excludeMissingFile(const QString& path);

    ProgramData* programData;
    QList<ProjectTreeItem*> subDirectoriesNodes;
    ProjectTreeItem* topItem = nullptr;
    QMenu* projectContextMenu = nullptr;
    QMenu* folderContextMenu = nullptr;
    QMenu* fileContextMenu = nullptr;
    QMenu* moduleContextMenu = nullptr;
    QAction* aRun = nullptr;
    QAction* aStop = nullptr;
    QAction* aRunSettings = nullptr;
    QAction* aChipSettings = nullptr;
    QAction* aOpenProjectDirectory = nullptr;
    QAction* aSearchInFile = nullptr;
    QAction* aShowInDirectory = nullptr;
    QAction* aSetAsTop = nullptr;
    QAction* aSetAsActive = nullptr;
    QAction* aSetAsInactive = nullptr;
    QAction* aRemoveFromProject = nullptr;
    QAction* aDeleteFile = nullptr;
    QAction* aAddExistingFile = nullptr;
    QAction* aAddNewFile = nullptr;
    QPoint dragStartPosition;
    const int MAIN_DIRS_COUNT = 3;
    SelectionType selectionType = NO_SELECTION;
    ProjectTreeItem* lastSelectedItem = nullptr;
};
