#pragma once

#include "IOTreeWidgetItem.h"
#include "pinplanner/PinPlanner.h"

#include <QDockWidget>
#include <QList>
#include <QStringList>

class CellObject;
class CircuitTree;
class CircuitTreeItem;
class GraphicScene;
class InstanceData;
class InstanceLibData;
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
    // The default mode's header: the open circuit's name, or "Circuit" when
    // the name is empty. The pin planner's five column names stay.
    void setCircuitName(const QString& name);
    // Rows for the instances: a group per destination cell type in order of
    // first use, "Without library data" last; soft-IP components under
    // their block; then the placed marks of the occupied cells.
    void build(const QList<InstanceData*>& instances, const QList<CellObject*>& occupied);
    // The pin planner's rows: the top-level records of the HDL circuit as
    // editable rows grouped by port direction ("Input", "Output", "Inout"),
    // "MACRO" and "IP" (an IP block's components under its row), expanded;
    // then the placed marks.
    struct ChipTypes {
        QStringList io;
        QStringList another;
        QStringList le;
    };
    void buildPinPlanner(const QList<PinPlanner::TreeRecord>& records, const ChipTypes& chipTypes,
                         const IOTreeWidgetItem::Tables& tables, const QList<CellObject*>& occupied);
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
    // Requests of the editable rows.
    void mapInstToCell(InstanceData* instance, CellObject* cell);
    void removeInstFromCell(CellObject* cell);
    void libraryChosen(InstanceData* instance, InstanceLibData* entry);
    void portChosen(InstanceData* own, InstanceData* current, const QString& port);

private:
    QTreeWidgetItem* groupFor(const QString& key);
    // The "Without library data" group, made the first time it is needed.
    QTreeWidgetItem* unboundGroup(QTreeWidgetItem** group);
    // Group texts "%1 (%2)", expanded or collapsed.
    void finishGroups(QTreeWidgetItem* unbound, bool expanded);
    void markPlaced(const QList<CellObject*>& occupied);
    IOTreeWidgetItem* ioRow(InstanceData* instance, const QString& name, const IOTreeWidgetItem::Tables& tables,
                            QTreeWidgetItem* parent);

    const ProgramIcons* icons;
    CircuitTree* treeWidget;
    QLineEdit* filterEdit;
    QMenu* menu;
    QList<QTreeWidgetItem*> groups;
    // Pin-planner rows: a soft-IP component is selected through its block.
    bool pinPlannerRows = false;
    QString circuitName;
    QString circuitHeader = QStringLiteral("Circuit");
    GraphicScene* scene = nullptr;
    SceneHost* host = nullptr;
};
