#pragma once

#include <QDockWidget>
#include <QList>
#include <QStringList>

class CellObject;
class CircuitTree;
class CircuitTreeItem;
class GraphicScene;
class InstanceData;
class Locale;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class SceneHost;
struct ProgramIcons;

// The circuit-structure dock: a filter line over the tree of the circuit's
// instances, grouped by the cell type of their library data. Its selection
// and the scene's follow each other; the SceneHost's treeDrivesSelection
// tells which side made the current one.
class CircuitTreeDock : public QDockWidget
{
    Q_OBJECT

public:
    CircuitTreeDock(const ProgramIcons* icons, QWidget* parent);

    // The scene whose selection the tree drives.
    void setScene(GraphicScene* scene, SceneHost* host);
    void retranslate(const Locale* texts, bool pinPlanner);
    // Rows for the instances: a group per destination cell type in order of
    // first use, "Without library data" last; soft-IP components under
    // their block; then the placed marks of the occupied cells.
    void build(const QList<InstanceData*>& instances, const QList<CellObject*>& occupied);
    void clear();
    // Shows the rows whose name holds `text` (any case), counts per group.
    void filter(const QString& text);
    // Selects the rows of the instances (in pin-planner mode a soft-IP
    // component's block row in its place), without mirroring back.
    void selectInstances(const QList<InstanceData*>& instances);

    // The instances a drag of the selected rows carries, or the reason none
    // is allowed (a box text).
    struct DragRequest {
        QList<InstanceData*> instances;
        QString error;
    };
    DragRequest dragRequest(const QStringList& interchangeableTypes, const Locale* texts) const;

    CircuitTree* tree() const { return treeWidget; }
    QLineEdit* filterLine() const { return filterEdit; }
    QMenu* contextMenu() const { return menu; }
    const QList<QTreeWidgetItem*>& groupItems() const { return groups; }

public slots:
    void slotItemPressed();
    void slotItemSelectionChanged();

signals:
    void statusMessage(const QString& text);

private:
    QTreeWidgetItem* groupFor(const QString& key);

    const ProgramIcons* icons;
    CircuitTree* treeWidget;
    QLineEdit* filterEdit;
    QMenu* menu;
    QList<QTreeWidgetItem*> groups;
    // Pin-planner rows: a soft-IP component is selected through its block.
    bool pinPlannerRows = false;
    GraphicScene* scene = nullptr;
    SceneHost* host = nullptr;
};
