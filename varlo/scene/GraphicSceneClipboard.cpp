// The scene's clipboard, drag handling and the target cells of a payload.
#include "GraphicScene.h"

#include "ActionStack.h"
#include "SceneHost.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "foundation/Rect.h"
#include "model/IpInstanceData.h"

#include "locale/Locale.h"
#include "placement/InstanceLibData.h"

#include <algorithm>
#include <climits>

namespace {

const int CriticalIcon = 3; // QMessageBox::Critical

} // namespace

void GraphicScene::errorBox(const QString& text) const
{
    if (host)
        host->showMessageBox(CriticalIcon, host->locale()->messages.Error, text, {host->locale()->buttons.Ok});
}

// Each axis takes its own maximum over the groups: with (3, 9) and (7, 4) the extent is (7, 9),
// which need not be the index of an existing cell.
QPoint GraphicScene::chipExtentIndex() const
{
    QPoint extent(0, 0);
    for (CellsGroup* group : chip->groups()) {
        extent.setX(std::max(extent.x(), int(group->maxColumn)));
        extent.setY(std::max(extent.y(), int(group->maxRow)));
    }
    return extent;
}

CellObject* GraphicScene::cellAtPoint(const QPointF& p) const
{
    return chip->cellAt(p.x(), p.y());
}

// Position-exact placing needs Alt, a host and a selection not driven by the tree; anything else
// gives the searching mode 0.
int GraphicScene::dragMode(bool altHeld) const
{
    return altHeld && host && !host->treeDrivesSelection ? 1 : 0;
}

// A cell takes over when it is larger in either coordinate, so list order matters: after (0, 5),
// the cell (3, 1) wins through x alone. An empty list gives null.
CellObject* GraphicScene::cutAnchor(const QList<CellObject*>& cells)
{
    CellObject* anchor = cells.value(0);
    for (CellObject* cell : cells)
        if (anchor->data->x < cell->data->x || anchor->data->y < cell->data->y)
            anchor = cell;
    return anchor;
}

// The clipboard is emptied first, so a refused cut leaves nothing to paste. The whole selection is
// checked for editability and a single cell type before anything is removed, so an error leaves
// the placement untouched.
void GraphicScene::cut()
{
    clipboard = DragPayload();
    if (selection.isEmpty() || !host)
        return;
    const Locale* texts = host->locale();
    const QString type = selection.first()->data->type;
    QList<CellObject*> held;
    for (CellObject* cell : selection) {
        if (!cell->editable) {
            errorBox(texts->messages.Error_CellIsNotEditable1.arg(cell->data->displayText));
            return;
        }
        if (cell->data->type != type) {
            errorBox(texts->messages.Error_CantMoveInstancesWithDifferentTypes12.arg(type, cell->data->type));
            return;
        }
        if (cell->instance)
            held.append(cell);
    }
    if (held.isEmpty())
        return;
    // Only the cells that hold an instance are carried: an empty cell would
    // leave the payload without instances and the paste would map nothing.
    clipboard = DragPayload::fromCells(held, cutAnchor(selection));
    // By now the payload has read the instances from the cells; the removals below clear them.
    auto* record = new ActionRecord(ActionRecord::Unmap);
    for (CellObject* cell : held) {
        record->addBefore(cell, cell->instance);
        removeInstance(cell, false);
    }
    pushAction(record);
    wires.compileLists();
    repaint();
}

CellObject* GraphicScene::pasteAnchor() const
{
    if (selection.isEmpty())
        return nullptr;
    // The first pass finds the largest top edge, the second the leftmost cell among those sharing
    // it. With tops 10, 10, 7 and left edges 4, 1, 0 the second cell wins, although the third lies
    // further left.
    CellObject* anchor = selection.last();
    for (CellObject* cell : selection)
        if (cell->rect->topRight.y > anchor->rect->topRight.y)
            anchor = cell;
    for (CellObject* cell : selection)
        if (cell->rect->topRight.y >= anchor->rect->topRight.y && cell->rect->bottomLeft.x < anchor->rect->bottomLeft.x)
            anchor = cell;
    return anchor;
}

// The clipboard is used up whether or not the paste succeeds, so one cut serves one paste. When no
// full set of targets is found, nothing is mapped and the selection is cleared.
void GraphicScene::paste()
{
    if (selection.isEmpty())
        return;
    const QList<CellObject*> targets = targetCells(clipboard, pasteAnchor(), 1);
    const QList<InstanceData*> carried = clipboard.instances();
    if (!targets.isEmpty() && carried.size() >= targets.size())
        mapInstancesToCells(carried, targets, true);
    else
        setSelection({}, false);
    clipboard = DragPayload();
}

// Walks down the rows of a column, then on to the next column. In a group with rows 0 to 3, a
// start at (2, 3) tries (2, 3), then (3, 0). A negative start or an unknown type finds nothing.
QPoint GraphicScene::findFreeIndex(const QString& type, QPoint start, const QList<CellObject*>& taken,
                                   const QList<InstanceData*>& moving) const
{
    CellsGroup* group = chip->group(type);
    if (!group || start.x() < 0 || start.y() < 0)
        return QPoint(-1, -1);
    // Cells held by the instances being moved count as free, since the mapping empties them before
    // it places anything.
    auto isFree = [&](int column, int row) {
        CellObject* cell = cellAt(column, row, type);
        return cell && !taken.contains(cell) && (!cell->instance || moving.contains(cell->instance));
    };
    int column = start.x(), row = start.y();
    bool wrapped = false;
    while (true) {
        if (row > group->maxRow) {
            row = group->minRow;
            ++column;
        }
        if (column > group->maxColumn) {
            // A second run past the last column ends the search. This also stops it when the start
            // lies outside the group's range and is never met again.
            if (wrapped)
                return QPoint(-1, -1);
            wrapped = true;
            column = group->minColumn;
            row = group->minRow;
        }
        if (isFree(column, row))
            return QPoint(column, row);
        ++row;
        // Back at the start after wrapping, each index has been tried once, so the search stops
        // before testing it again.
        if (wrapped && column == start.x() && row == start.y())
            return QPoint(-1, -1);
    }
}

// Works all or nothing: one entry that cannot be placed empties the result. Targets are appended
// in the order in which payload.instances() lists the instances, because the mapping pairs the two
// lists by position.
QList<CellObject*> GraphicScene::targetCells(const DragPayload& payload, CellObject* target, int mode) const
{
    QList<CellObject*> targets;
    if (!target)
        return targets;
    const QList<InstanceData*> moving = payload.instances();
    const QPoint extent = chipExtentIndex();
    // Grid cursor for entries without geometry; it starts at the target cell and moves on as they
    // are placed.
    QPoint running(target->data->column, target->data->row);
    for (const DragPayloadEntry& e : payload.entries) {
        if (mode == 1) {
            if (e.hasGeometry) {
                // Looks up the cell by coordinates: a target at x 100 and an xOffset of -20 search
                // at x 80. Occupied cells are accepted, and the type must equal that of the source
                // cell, as no substitute is searched for.
                CellObject* cell = cellAtPoint(QPointF(target->data->x + e.xOffset, target->data->y + e.yOffset));
                if (!cell || !e.cell || cell->data->type != e.cell->data->type)
                    return {};
                targets.append(cell);
                continue;
            }
            if (!e.cell)
                return {};
            CellObject* cell = cellAt(running.x(), running.y(), e.cell->data->type);
            // The cursor steps by the extent of the whole chip, not of one group: with an extent
            // of (7, 9), the index (2, 9) is followed by (3, 0).
            if (running.y() == extent.y()) {
                if (running.x() == extent.x())
                    return {};
                running = QPoint(running.x() + 1, 0);
            } else {
                running.ry() += 1;
            }
            if (!cell)
                return {};
            targets.append(cell);
            continue;
        }
        if (e.hasGeometry) {
            if (!e.cell)
                return {};
            const QString type = e.cell->data->type;
            const QPoint index(target->data->column + e.columnOffset, target->data->row + e.rowOffset);
            CellObject* cell = cellAt(index.x(), index.y(), type);
            // The search runs only if no cell of the type exists at the exact index. An existing
            // cell is taken even when occupied, and its occupant is then unmapped by the mapping.
            if (!cell) {
                const QPoint free = findFreeIndex(type, index, targets, moving);
                cell = free.x() < 0 ? nullptr : cellAt(free.x(), free.y(), type);
            }
            if (!cell)
                return {};
            targets.append(cell);
            continue;
        }
        if (!e.instance)
            return {};
        if (e.instance->instType != INSTANCE_IP) {
            if (!e.instance->libData)
                return {};
            const QString type = e.instance->libData->destCellType;
            CellsGroup* group = chip->group(type);
            // Passing the targets found so far keeps two entries from being given the same cell.
            const QPoint free = findFreeIndex(type, running, targets, moving);
            if (free.x() < 0 || !group)
                return {};
            targets.append(cellAt(free.x(), free.y(), type));
            running = QPoint(running.x(), free.y() + 1);
            // Past the last row the cursor goes to the top of the next column, and past the last
            // column back to the group's first index. The limits are those of the group just used.
            if (running.y() > group->maxRow)
                running = QPoint(free.x() + 1, group->minRow);
            if (running.x() > group->maxColumn)
                running = QPoint(group->minColumn, group->minRow);
            continue;
        }
        // An IP block: its components keep their layout from the running
        // index; each takes the free cell its search finds, so no cell is
        // taken twice.
        const auto* block = static_cast<const IpInstanceData*>(e.instance);
        int minX = INT_MAX, minY = INT_MAX;
        // Component positions are made relative to the smallest ones: with positionX values 4 and
        // 6 and the cursor in column 10, the searches start in columns 10 and 12.
        for (const IpComponentInstanceData* c : block->components) {
            minX = std::min(minX, int(c->positionX));
            minY = std::min(minY, int(c->positionY));
        }
        QPoint largest(running);
        CellsGroup* lastGroup = nullptr;
        for (const IpComponentInstanceData* c : block->components) {
            if (!c->libData)
                return {};
            const QString type = c->libData->destCellType;
            const QPoint index(running.x() + c->positionX - minX, running.y() + c->positionY - minY);
            const QPoint free = findFreeIndex(type, index, targets, moving);
            CellObject* cell = free.x() < 0 ? nullptr : cellAt(free.x(), free.y(), type);
            if (!cell)
                return {};
            targets.append(cell);
            // Tracks the furthest column and row reached, so that the next entry starts beyond
            // this block.
            largest = QPoint(std::max(largest.x(), free.x()), std::max(largest.y(), free.y()));
            lastGroup = chip->group(type);
        }
        // A block without components adds no target and leaves the cursor where it is.
        if (!lastGroup)
            continue;
        running = QPoint(largest.x(), largest.y() + 1);
        if (running.y() > lastGroup->maxRow)
            running = QPoint(largest.x() + 1, lastGroup->minRow);
        if (running.x() > lastGroup->maxColumn)
            running = QPoint(lastGroup->minColumn, lastGroup->minRow);
    }
    return targets;
}

// Marks the cells that could take the payload and remembers their type, which dragLeft() and
// dropPayload() need to unmark the same group.
void GraphicScene::dragEntered(const DragPayload& payload)
{
    if (chip->cellCount() == 0)
        return;
    const QString type = payload.cellType();
    if (CellsGroup* group = chip->group(type)) {
        group->setAllAvailable(true);
        availableType = type;
    }
}

// The selection doubles as the preview of where a drop would land. A refused position returns
// early and leaves the last preview standing.
bool GraphicScene::dragMoveOver(const DragPayload& payload, const QPointF& p, bool altHeld)
{
    CellObject* cell = cellAtPoint(p);
    if (!cell || !payload.fitsCell(cell))
        return false;
    const QList<CellObject*> targets = targetCells(payload, cell, dragMode(altHeld));
    if (targets.isEmpty())
        return false;
    // Passing the flag's own value keeps it unchanged: a fixed false would clear it, and
    // dragMode() would then answer differently on the next move.
    setSelection(targets, host ? host->treeDrivesSelection : false);
    return true;
}

void GraphicScene::dragLeft()
{
    if (!selection.isEmpty())
        setSelection({}, false);
    if (CellsGroup* group = chip->group(availableType))
        group->setAllAvailable(false);
    availableType.clear();
}

// The targets are worked out afresh from the drop point rather than taken from the preview
// selection, so the same payload, point and Alt state give the drop the mode and search the move
// used.
void GraphicScene::dropPayload(const DragPayload& payload, const QPointF& p, bool altHeld)
{
    if (chip->cellCount() == 0) {
        if (host)
            errorBox(host->locale()->messages.Error_TheChipWasNotLoadPleaseLoadTheChipFirst);
        return;
    }
    wires.setHighlightedWires({});
    CellObject* cell = cellAtPoint(p);
    // A cell the payload does not fit takes nothing (its move was refused).
    if (!cell || !payload.fitsCell(cell))
        return;
    const QList<InstanceData*> carried = payload.instances();
    const QList<CellObject*> targets = targetCells(payload, cell, dragMode(altHeld));
    // Requires exactly one target per instance; paste() is content with more instances than
    // targets.
    if (!targets.isEmpty() && carried.size() == targets.size())
        mapInstancesToCells(carried, targets, false);
    if (CellsGroup* group = chip->group(availableType)) {
        group->setAllAvailable(false);
        // Clears the selection that the preview and the mapping left behind.
        setSelection({}, false);
        availableType.clear();
    }
}
