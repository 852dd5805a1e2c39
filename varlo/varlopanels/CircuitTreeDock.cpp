/*
 * Builds the rows of the circuit's instances, in a plain and a pin-planner form, and passes
 * selection between them and the scene. A build first drops the old rows, then makes new ones
 * under group rows and stores each row in its instance's treeWidgetItem, which later calls use to
 * get from an instance or cell to its row. The counts go into the group texts once the rows exist,
 * and the placed marks come last. The host's treeDrivesSelection flag keeps a selection made from
 * the scene side from being sent back to it.
 */
#include "CircuitTreeDock.h"

#include "CircuitTree.h"
#include "CircuitTreeItem.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/IpInstanceData.h"
#include "scene/GraphicScene.h"
#include "scene/SceneHost.h"

#include "foundation/utils.h"
#include "locale/Locale.h"
#include "placement/InstanceLibData.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <set>

namespace {

const QString withoutLibrary = QStringLiteral("Without library data");

// An instance "u1" of type "ADD" gives "u1(ADD)".
QString nameAndType(const InstanceData* instance, const QString& type)
{
    return QStringLiteral("%1(%2)").arg(instance->name, type);
}

} // namespace

CircuitTreeDock::CircuitTreeDock(const ProgramIcons* programIcons, QWidget* parent)
    : QDockWidget(QStringLiteral("Circuit instance list:"), parent), icons(programIcons)
{
    fillFilteredTreeDock(this, "CircuitStructureDock", &filterEdit, &treeWidget);
    treeWidget->setHeaderLabels({QStringLiteral("Circuit")});
    treeWidget->setItemsExpandable(true);
    treeWidget->setSelectionBehavior(QAbstractItemView::SelectItems);
    treeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeWidget->setExpandsOnDoubleClick(false);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    menu = new QMenu(treeWidget);
    // textEdited fires for the user's typing but not for setText, so a text set by code does not
    // filter the rows.
    connect(filterEdit, &QLineEdit::textEdited, this, &CircuitTreeDock::filter);
    connect(treeWidget, &QTreeWidget::itemPressed, this, &CircuitTreeDock::slotItemPressed);
    connect(treeWidget, &QTreeWidget::itemSelectionChanged, this, &CircuitTreeDock::slotItemSelectionChanged);
}

void CircuitTreeDock::setScene(GraphicScene* s, SceneHost* h)
{
    scene = s;
    host = h;
}

void CircuitTreeDock::retranslate(const Locale* texts, bool pinPlanner)
{
    const auto& t = texts->mainWindow.circuitStructureDock;
    setWindowTitle(t.Header);
    filterEdit->setPlaceholderText(texts->startWidget.searchProject);
    // Set before the header is chosen, because setCircuitName leaves the header alone while this
    // flag is true.
    pinPlannerRows = pinPlanner;
    circuitHeader = t.Header_Circuit;
    if (pinPlanner)
        treeWidget->setHeaderLabels({t.Header_Name, t.Header_Group, t.Header_Type, t.Header_Pin, t.Header_Cell});
    else
        setCircuitName(circuitName);
    // setHeaderLabels adds missing columns but removes none, so after a switch back from the pin
    // planner columns 1 to 4 still exist and have to be hidden.
    for (int column = 1; column < 5; ++column)
        treeWidget->setColumnHidden(column, !pinPlanner);
}

void CircuitTreeDock::setCircuitName(const QString& name)
{
    circuitName = name;
    if (!pinPlannerRows)
        treeWidget->setHeaderLabels({name.isEmpty() ? circuitHeader : name});
}

// The group list holds bare pointers to rows that the tree deletes, so both are emptied together.
// A deleted instance row also takes itself out of its instance's treeWidgetItem.
void CircuitTreeDock::clear()
{
    groups.clear();
    treeWidget->clear();
}

// Compares with the bare key, so it works only until finishGroups has added the counts to the
// texts; after that "Input" would no longer match "Input (3)" and a second group would appear.
QTreeWidgetItem* CircuitTreeDock::groupFor(const QString& key)
{
    for (QTreeWidgetItem* group : groups)
        if (group->text(0) == key)
            return group;
    auto* group = new QTreeWidgetItem(treeWidget, {key});
    // Without the selectable flag a group row cannot become part of the selection.
    group->setFlags(Qt::ItemIsEnabled);
    groups.append(group);
    return group;
}

// While rows are being made the caller holds this group in its own variable, outside the group
// list, so groupFor cannot return it for a cell type. finishGroups then adds it to the list, which
// filter needs to find it.
QTreeWidgetItem* CircuitTreeDock::unboundGroup(QTreeWidgetItem** group)
{
    if (!*group) {
        *group = new QTreeWidgetItem(treeWidget, {withoutLibrary});
        (*group)->setFlags(Qt::ItemIsEnabled);
    }
    return *group;
}

// Runs once per build: a group "Input" with 12 rows becomes "Input (12)", and a second run would
// add another count. Direct children are counted, so an IP block is one row here whatever the
// number of its components.
void CircuitTreeDock::finishGroups(QTreeWidgetItem* unbound, bool expanded)
{
    if (unbound)
        groups.append(unbound);
    for (QTreeWidgetItem* group : groups) {
        group->setText(0, QStringLiteral("%1 (%2)").arg(group->text(0)).arg(group->childCount()));
        group->setExpanded(expanded);
    }
}

// Goes from the cell to its instance and on to the row. setCell is virtual, so an editable row
// also shows the cell in its cell box.
void CircuitTreeDock::markPlaced(const QList<CellObject*>& occupied)
{
    for (CellObject* cell : occupied)
        if (cell->instance && cell->instance->treeWidgetItem)
            cell->instance->treeWidgetItem->setCell(cell);
}

void CircuitTreeDock::build(const QList<InstanceData*>& instances, const QList<CellObject*>& occupied)
{
    // Rows of an earlier build go with the clear; no instance keeps one.
    for (InstanceData* instance : instances)
        instance->treeWidgetItem = nullptr;
    clear();
    QTreeWidgetItem* unbound = nullptr;
    for (InstanceData* instance : instances) {
        if (!instance->libData) {
            auto* row = new CircuitTreeItem(icons, instance, unboundGroup(&unbound));
            row->setText(0, nameAndType(instance, instance->type));
            instance->treeWidgetItem = row;
            continue;
        }
        // Components get their rows under their block below, so one that stands in the list itself
        // is passed over here.
        if (instance->instType == INSTANCE_SOFT_IP_COMPONENT)
            continue;
        QTreeWidgetItem* group = groupFor(instance->libData->destCellType);
        auto* row = new CircuitTreeItem(icons, instance, group);
        instance->treeWidgetItem = row;
        if (instance->instType == INSTANCE_IP) {
            // A block is labelled with the name of its library entry, the other rows with the
            // instance's own type.
            row->setText(0, nameAndType(instance, instance->libData->name));
            for (IpComponentInstanceData* component : static_cast<IpInstanceData*>(instance)->components) {
                auto* child = new CircuitTreeItem(icons, component, row);
                child->setText(0, nameAndType(component, component->type));
                component->treeWidgetItem = child;
            }
            row->setExpanded(true);
        } else {
            row->setText(0, nameAndType(instance, instance->type));
        }
    }
    finishGroups(unbound, false);
    markPlaced(occupied);
}

// Makes an editable row, forwards its requests as the dock's own signals, so listeners need not
// know the rows, and registers it as the row of its instance.
IOTreeWidgetItem* CircuitTreeDock::ioRow(InstanceData* instance, const QString& name,
                                         const IOTreeWidgetItem::Tables& tables, QTreeWidgetItem* parent)
{
    auto* row = new IOTreeWidgetItem(icons, instance, name, tables, treeWidget, parent);
    connect(row, &IOTreeWidgetItem::mapInstToCell, this, &CircuitTreeDock::mapInstToCell);
    connect(row, &IOTreeWidgetItem::removeInstFromCell, this, &CircuitTreeDock::removeInstFromCell);
    connect(row, &IOTreeWidgetItem::libraryChosen, this, &CircuitTreeDock::libraryChosen);
    connect(row, &IOTreeWidgetItem::portChosen, this, &CircuitTreeDock::portChosen);
    instance->treeWidgetItem = row;
    return row;
}

void CircuitTreeDock::buildPinPlanner(const QList<PinPlanner::TreeRecord>& records, const ChipTypes& chipTypes,
                                      const IOTreeWidgetItem::Tables& tables, const QList<CellObject*>& occupied)
{
    // The pointers are reset before any row is made. For a united instance this matters below,
    // where a null pointer tells that no unit of it has a row yet.
    for (const PinPlanner::TreeRecord& record : records) {
        if (!record.instance)
            continue;
        record.instance->treeWidgetItem = nullptr;
        if (record.united)
            record.united->treeWidgetItem = nullptr;
        if (record.instance->instType == INSTANCE_IP)
            for (IpComponentInstanceData* component : static_cast<IpInstanceData*>(record.instance)->components)
                component->treeWidgetItem = nullptr;
    }
    clear();
    QTreeWidgetItem* unbound = nullptr;
    for (const PinPlanner::TreeRecord& record : records) {
        InstanceData* instance = record.instance;
        if (!instance)
            continue;
        if (!instance->libData) {
            auto* row = new IOTreeWidgetItem(icons, instance, record.name, treeWidget, unboundGroup(&unbound));
            instance->treeWidgetItem = row;
            continue;
        }
        QString key;
        // I/O records are grouped by direction, macros and IP blocks by cell type. A record of
        // another cell type gets no row, unless it has no library data and was already put in the
        // unbound group above.
        if (record.cellType == CELL_IO)
            key = portTypeToString(record.portType);
        else if (record.cellType == CELL_MACRO || record.cellType == CELL_IP)
            key = cellTypeToString(record.cellType);
        else
            continue;
        QTreeWidgetItem* group = groupFor(key);
        if (record.cellType == CELL_IP) {
            auto* block = new CircuitTreeItem(icons, instance, group);
            block->setText(0, instance->name);
            instance->treeWidgetItem = block;
            for (IpComponentInstanceData* component : static_cast<IpInstanceData*>(instance)->components) {
                IOTreeWidgetItem* row = ioRow(component, component->name, tables, block);
                row->setLibTypes(chipTypes.le);
            }
            block->setExpanded(true);
            continue;
        }
        IOTreeWidgetItem* row = ioRow(instance, record.name, tables, group);
        // The library types go in before the cell group, because setLibTypes empties the cell box
        // that setCellGroup fills.
        row->setLibTypes(record.cellType == CELL_IO ? chipTypes.io : chipTypes.another);
        row->setCellGroup(tables.cellGroups.value(instance->libData->destCellType));
        // A unit's row shows its united instance, which the first unit's
        // row stands for.
        if (record.united) {
            // With units A and B of one united instance, A's row is registered for it and B's row
            // leaves that as it is. Both rows show the united instance, and A and B each keep
            // their own row.
            if (!record.united->treeWidgetItem)
                record.united->treeWidgetItem = row;
            row->showInstance(record.united);
        }
    }
    finishGroups(unbound, true);
    for (int column = 0; column < 5; ++column)
        treeWidget->resizeColumnToContents(column);
    treeWidget->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Comes after the boxes are filled: setLibTypes drops the row's cell, and setCellGroup asks
    // for the instance's removal when the row already has one.
    markPlaced(occupied);
}

// An empty text matches every row, so clearing the line brings the rows and the full counts back.
void CircuitTreeDock::filter(const QString& text)
{
    static const QRegularExpression count(QStringLiteral(" \\(\\d+\\)"));
    for (QTreeWidgetItem* group : groups) {
        // The iterator below needs a real first child to start from.
        if (group->childCount() == 0)
            continue;
        int shown = 0;
        // The iterator walks on through the rest of the tree, nested component rows included, so
        // reaching the next group row is what ends this group. That is why the unbound group must
        // be in the list too.
        for (QTreeWidgetItemIterator it(group->child(0)); *it && !groups.contains(*it); ++it) {
            const bool match = (*it)->text(0).contains(text, Qt::CaseInsensitive);
            (*it)->setHidden(!match);
            if (match)
                ++shown;
        }
        // The old count is cut off before the new one is added: "Input (12)" with three matches
        // becomes "Input (3)".
        const QString key = group->text(0).remove(count);
        group->setText(0, QStringLiteral("%1 (%2)").arg(key).arg(shown));
    }
}

void CircuitTreeDock::selectInstances(const QList<InstanceData*>& instances)
{
    QList<QTreeWidgetItem*> rows;
    for (InstanceData* instance : instances)
        if (instance && instance->treeWidgetItem)
            rows.append(instance->treeWidgetItem);
    // Changes to the selection model here can call slotItemSelectionChanged. It returns early
    // while treeDrivesSelection is false and the mouse is not over the tree, which keeps the
    // scene's selection untouched.
    treeWidget->selectionModel()->clearSelection();
    QItemSelection selection;
    for (QTreeWidgetItem* row : rows) {
        // The cast relies on treeWidgetItem holding CircuitTreeItem rows, as both builds store
        // them.
        auto* item = static_cast<CircuitTreeItem*>(row);
        QTreeWidgetItem* shown = row;
        if (pinPlannerRows && item->instance && item->instance->instType == INSTANCE_SOFT_IP_COMPONENT
            && row->parent()) {
            // The block's row stands for its components.
            shown = row->parent();
            // The block is among the requested rows itself and adds its own range.
            if (rows.contains(shown))
                continue;
        }
        const QModelIndex first = treeWidget->indexFromItem(shown, 0);
        const QModelIndex last = treeWidget->indexFromItem(shown, treeWidget->columnCount() > 1 ? 1 : 0);
        selection.select(first, last);
    }
    // The ranges are collected first and applied in one call, so the selection changes once and
    // not row by row.
    treeWidget->selectionModel()->select(selection, QItemSelectionModel::Select);
}

// A press makes the tree the driving side even if the selection stays the same, so a later change
// by keyboard passes the check in slotItemSelectionChanged.
void CircuitTreeDock::slotItemPressed()
{
    if (host)
        host->treeDrivesSelection = true;
}

void CircuitTreeDock::slotItemSelectionChanged()
{
    if (!scene || !host)
        return;
    // A change with the mouse over the tree counts as the user's. Elsewhere the flag decides, and
    // a change that came from the scene ends here.
    if (treeWidget->underMouse())
        host->treeDrivesSelection = true;
    else if (!host->treeDrivesSelection)
        return;
    const QList<QTreeWidgetItem*> selected = treeWidget->selectedItems();
    // The scene's selection is rebuilt from nothing. Rows without a cell add nothing to it but
    // still count in the message: three selected rows with one placed give one cell and "Selected
    // items: 3".
    scene->setSelection({}, true);
    for (QTreeWidgetItem* row : selected) {
        auto* item = dynamic_cast<CircuitTreeItem*>(row);
        if (item && item->cell)
            scene->selectCell(item->cell, true);
    }
    // Set again after the scene calls, so the flag is true on return whatever they did to it.
    host->treeDrivesSelection = true;
    emit statusMessage(QStringLiteral("Selected items: %1").arg(selected.size()));
}

// Collects two lists from the selected rows: the instances to carry, with a block in place of its
// components, and the leaves, which are the parts that sit on cells. The leaves decide whether the
// drag is allowed.
CircuitTreeDock::DragRequest CircuitTreeDock::dragRequest(const QStringList& interchangeable,
                                                         const Locale* texts) const
{
    DragRequest request;
    QList<InstanceData*> leaves;
    for (QTreeWidgetItem* row : treeWidget->selectedItems()) {
        auto* item = dynamic_cast<CircuitTreeItem*>(row);
        InstanceData* instance = item ? item->shownInstance() : nullptr;
        // Rows of several units can show the same united instance, which is taken once. A block
        // already added through one of its components is skipped here as well.
        if (!instance || request.instances.contains(instance))
            continue;
        if (instance->instType == INSTANCE_SOFT_IP_COMPONENT) {
            IpInstanceData* block = static_cast<IpComponentInstanceData*>(instance)->parent;
            if (!block)
                continue;
            // One selected component brings its whole block along, so its siblings have to pass
            // the checks too.
            for (IpComponentInstanceData* component : block->components)
                if (!leaves.contains(component))
                    leaves.append(component);
            if (!request.instances.contains(block))
                request.instances.append(block);
        } else if (instance->instType == INSTANCE_IP) {
            for (IpComponentInstanceData* component : static_cast<IpInstanceData*>(instance)->components)
                leaves.append(component);
            request.instances.append(instance);
        } else {
            leaves.append(instance);
            request.instances.append(instance);
        }
    }
    QStringList fixedCells;
    std::set<QString> types;
    for (InstanceData* leaf : leaves) {
        CellObject* cell = leaf->currentCell;
        // A leaf on a cell that is not editable blocks the whole drag, and the message lists such
        // cells by display text, or by name where that is empty.
        if (cell && !cell->editable)
            fixedCells << (cell->data->displayText.isEmpty() ? cell->data->name : cell->data->displayText);
        if (leaf->libData)
            types.insert(leaf->libData->destCellType);
    }
    if (!fixedCells.isEmpty()) {
        request.error = texts->messages.Error_CellIsNotEditable1.arg(QStringLiteral("\n%1").arg(fixedCells.join('\n')));
    } else if (types.size() > 1) {
        // Mixed cell types pass if each of them is interchangeable. The set is sorted, so for
        // types A, B and C the message names A and C, whichever of the three failed.
        for (const QString& type : types) {
            if (!interchangeable.contains(type)) {
                request.error = texts->messages.Error_CantMoveInstancesWithDifferentTypes12.arg(*types.begin(),
                                                                                              *types.rbegin());
                break;
            }
        }
    }
    // The caller gets either instances or an error, not both.
    if (!request.error.isEmpty())
        request.instances.clear();
    return request;
}
