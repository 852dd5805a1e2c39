/*
 * Ties a tree row to an instance and keeps its icon in step with the instance's library data and
 * cell. A change of cell arrives through the cellChanged signal, goes through setCell and ends in
 * updateIcon, which may also change the icon of the IP block's row.
 */
#include "CircuitTreeItem.h"

#include "model/IpInstanceData.h"
#include "resources/ProgramIcons.h"

CircuitTreeItem::CircuitTreeItem(const ProgramIcons* programIcons, QTreeWidget* tree)
    : QTreeWidgetItem(tree), icons(programIcons)
{
}

CircuitTreeItem::CircuitTreeItem(const ProgramIcons* programIcons, InstanceData* inst, QTreeWidget* tree)
    : QTreeWidgetItem(tree), icons(programIcons)
{
    attach(inst);
}

CircuitTreeItem::CircuitTreeItem(const ProgramIcons* programIcons, InstanceData* inst, QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent), icons(programIcons)
{
    attach(inst);
}

CircuitTreeItem::CircuitTreeItem(const ProgramIcons* programIcons, QTreeWidgetItem* parent)
    : QTreeWidgetItem(parent), icons(programIcons)
{
}

CircuitTreeItem::~CircuitTreeItem()
{
    // Another row may have been registered for the instance meanwhile, and that entry must stay.
    if (instance && instance->treeWidgetItem == this)
        instance->treeWidgetItem = nullptr;
}

void CircuitTreeItem::attach(InstanceData* inst)
{
    instance = inst;
    if (!inst)
        return;
    connect(inst, &InstanceData::cellChanged, this, &CircuitTreeItem::slotCellChanged);
    updateIcon();
}

void CircuitTreeItem::showInstance(InstanceData* inst)
{
    // Without this the row would go on reacting to the instance it showed before.
    if (instance)
        disconnect(instance, nullptr, this, nullptr);
    attach(inst);
    if (inst) {
        setText(0, QStringLiteral("%1(%2)").arg(inst->name, inst->type));
        // attach chose the icon while the row still held the previous cell, so the icon is chosen
        // again after this.
        cell = inst->currentCell;
        updateIcon();
    }
}

void CircuitTreeItem::setCell(CellObject* c)
{
    cell = c;
    updateIcon();
}

void CircuitTreeItem::clearCell()
{
    cell = nullptr;
    updateIcon();
}

void CircuitTreeItem::slotCellChanged()
{
    setCell(instance ? instance->currentCell : nullptr);
}

void CircuitTreeItem::setIconKind(IconKind k)
{
    kind = k;
    // The kind is stored even when there are no icons to draw.
    if (!icons)
        return;
    switch (k) {
    case Warning: setIcon(0, QIcon(icons->warning)); break;
    case Placed: setIcon(0, QIcon(icons->placed)); break;
    case NotPlaced: setIcon(0, QIcon(icons->notPlaced)); break;
    case NoIcon: setIcon(0, QIcon()); break;
    }
}

void CircuitTreeItem::updateIcon(const InstanceData* shown)
{
    if (!instance)
        return;
    if (!(shown ? shown : instance.data())->libData) {
        setIconKind(Warning);
        return;
    }
    const bool placed = cell != nullptr;
    setIconKind(placed ? Placed : NotPlaced);
    if (instance->instType != INSTANCE_SOFT_IP_COMPONENT)
        return;
    IpInstanceData* block = static_cast<IpComponentInstanceData*>(instance.data())->parent;
    if (!block || !block->treeWidgetItem)
        return;
    int onCells = 0;
    for (IpComponentInstanceData* component : block->components)
        if (component->currentCell)
            ++onCells;
    // With four components the block turns to placed when the fourth gets its cell and to not
    // placed when the last one loses it; at two of four it keeps the icon it had.
    if (placed && onCells == block->components.size())
        block->treeWidgetItem->setIconKind(Placed);
    else if (!placed && onCells == 0)
        block->treeWidgetItem->setIconKind(NotPlaced);
}

bool CircuitTreeItem::operator<(const QTreeWidgetItem& other) const
{
    const auto* ranked = dynamic_cast<const CircuitTreeItem*>(&other);
    // Ranks count when both rows have one and the tree sorts by column 0, or when the row is in no
    // tree.
    if (sortRank >= 0 && ranked && ranked->sortRank >= 0 && (!treeWidget() || treeWidget()->sortColumn() == 0))
        return sortRank < ranked->sortRank;
    return QTreeWidgetItem::operator<(other);
}
