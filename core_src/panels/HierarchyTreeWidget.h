#pragma once

#include <QList>
#include <QString>
#include <QTreeWidget>

class HDLFileData;
class HdlConstruction;
class HierarchyTreeWidgetItem;
class HierarchyUpdateWorker;
class ProgramData;
class ProjectData;
class QMenu;
class QThread;
class SubDirectory;

// The module hierarchy below the project's top module. Every request runs
// one rebuild on the worker thread; while requests are pending the panel is
// disabled and its header says the hierarchy is being read, and it redraws
// once when the last one has finished.
//
// signalNeedToUpdate() / signalHierarchyUpdated() frame the pending time:
// their receivers hold back every change of the project's files, libraries
// and project while a rebuild may run.
class HierarchyTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // Most items one tree shows; a deeper expansion of shared sub-designs
    // is cut there.
    static const int maxItems = 100000;
    // Deepest level shown (the top module is level 0): the view lays out
    // its expanded items by recursion, a frame a level. An item of that
    // level with children gets a note item instead.
    static const int maxDepth = 1000;

    HierarchyTreeWidget(ProgramData* programData, QWidget* parent);
    ~HierarchyTreeWidget() override;

    void setTopModule(HdlConstruction* module);
    void updateLocale();
    virtual void regenerate();
    void generateChildNodes(QTreeWidgetItem* parentItem, HdlConstruction* parentModule);
    // Requests sent to the worker and not answered yet.
    int pendingUpdates() const { return updatesCount; }

signals:
    void signalOpenFile(QString path, QString pattern);
    void signalNeedToUpdate();
    void signalHierarchyUpdated();

public slots:
    void slotTopChanged();
    void slotUpdateTree(int);
    void slotFileAdded(HDLFileData* file, SubDirectory* dir);
    void slotFileRemoved(SubDirectory* dir);
    void slotFilesRemoved(QList<SubDirectory*> dirs);
    void slotHierarchyUpdated();
    void slotOnCustomContextMenu(const QPoint& point);
    void slotSearchInDefinitionFile();
    void slotSearchInDescriptionFile();
    void slotMoveToCall();
    void slotProjectTreeDoubleClicked(QTreeWidgetItem* item, int column);

private:
    ProjectData* project() const;
    void requestTopOfProject();
    // The header's text: "being read" while requests are pending.
    void showHeader();
    // Deletes every item without recursion.
    void dropItems();
    // The request's top unit as it is in the project now; null when gone.
    HdlConstruction* resolveTopModule() const;
    HierarchyTreeWidgetItem* makeItem(const HdlConstruction* module, bool root);
    // The note of a level whose children are not shown; no unit.
    HierarchyTreeWidgetItem* makeNote() const;
    QString noteText() const;
    QString libraryText(const QString& name) const;
    void searchCall(QTreeWidgetItem* item);
    // The current item's definition or description file with the pattern
    // of its language.
    void searchUnitFile(bool definition, const QString& vhdlPattern, const QString& verilogPattern);

    ProgramData* programData;
    HierarchyUpdateWorker* hierarchyUpdater = nullptr;
    QThread* hierarchyUpdaterThread = nullptr;
    HierarchyTreeWidgetItem* topItem = nullptr;
    HdlConstruction* topModule = nullptr;
    QMenu* moduleContextMenu = nullptr;
    QAction* aOpenModule = nullptr;
    QAction* aOpenEntity = nullptr;
    QAction* aOpenArchitecture = nullptr;
    QAction* aFindModuleCall = nullptr;
    int updatesCount = 0;
    // What names the requested top: its name and file.
    QString topName;
    QString topFilePath;
    int itemCount = 0;
};
