/*
 * Keeps the placement state consistent: which cell holds which instance, the occupied cells, the
 * selection and its count of held instances, the wires and the undo records. Edits pass through
 * placeInstance() and removeInstance(), which update all of these but record nothing; the mapping
 * and unmapping methods wrap them in an ActionRecord and push it. Batches call the primitives with
 * immediate set to false and leave the wire work to be done once at the end. Resetting bypasses
 * the primitives and unbinds everything in one sweep.
 */
#include "GraphicScene.h"

#include "ActionStack.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/IpInstanceData.h"
#include "SceneHost.h"
#include "WireRenderer.h"
#include "locale/Locale.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"

#include <QSet>

#include <algorithm>

namespace {

bool holdsComponent(const CellObject* cell)
{
    return cell && cell->instance && cell->instance->instType == INSTANCE_SOFT_IP_COMPONENT;
}

QString withType(const QString& name, const QString& type)
{
    return QStringLiteral("%1[%2]").arg(name, type);
}

} // namespace

GraphicScene::GraphicScene(ChipModel* chipModel, SceneHost* sceneHost)
    : chip(chipModel)
    , host(sceneHost)
    , stack(new ActionStack(this))
{
}

GraphicScene::~GraphicScene()
{
    unbindAll();
    wires.clear();
}

void GraphicScene::setWireRenderer(WireRenderer* r)
{
    renderer = r;
    wires.setRenderer(r);
}

void GraphicScene::repaint()
{
    if (host)
        host->updateView();
}

CellObject* GraphicScene::cellAt(int column, int row, const QString& type) const
{
    for (CellObject* cell : chip->cellsAtIndex(column, row)) {
        if (type.isEmpty() || cell->data->type == type)
            return cell;
    }
    return nullptr;
}

// The given cell is part of the result even when its component has no parent block or the block
// does not list it. Components that are not placed contribute nothing, so a block of four with one
// unplaced gives three cells.
QList<CellObject*> GraphicScene::blockCells(CellObject* cell) const
{
    QList<CellObject*> out;
    if (!holdsComponent(cell)) {
        out.append(cell);
        return out;
    }
    auto* component = static_cast<IpComponentInstanceData*>(cell->instance);
    if (!component->parent) {
        out.append(cell);
        return out;
    }
    for (IpComponentInstanceData* c : component->parent->components) {
        if (c && c->currentCell && !out.contains(c->currentCell))
            out.append(c->currentCell);
    }
    if (!out.contains(cell))
        out.append(cell);
    return out;
}

// Touches neither wires nor history and leaves the cells' selected flags alone, so callers clear
// the selection first and the wires afterwards. The lists are emptied only after the loop that
// walks them.
void GraphicScene::unbindAll()
{
    for (CellObject* cell : occupiedCells) {
        if (!cell->instance)
            continue;
        if (host)
            host->setPlacedIcon(cell->instance, false);
        cell->clearInstance();
    }
    occupiedCells.clear();
    occupiedSet.clear();
    setSelectedHeld(0);
}

// The host is told only when the count crosses zero: going from 1 to 3 is silent, going from 3 to
// 0 is reported. The count is stored before the call, so a host that asks selectionHoldsInstance()
// gets the new answer.
void GraphicScene::setSelectedHeld(int count)
{
    const bool held = selectedHeld > 0;
    selectedHeld = count;
    if (host && held != (count > 0))
        host->selectionHoldsInstanceChanged();
}

void GraphicScene::clearScene()
{
    // History, selection and clipboard all hold raw cell pointers, so they are emptied before
    // chip->reset() at the end.
    stack->clear();
    setSelection({}, false);
    selection.clear();
    clipboard = DragPayload();
    // Instances are told first, so none keeps a pointer to a freed cell.
    unbindAll();
    wires.clear();
    hoveredWire = nullptr;
    draggedWires.clear();
    draggedWireCells.clear();
    frameActive = dynamicFrameActive = false;
    frameX1 = frameY1 = frameX2 = frameY2 = 0;
    chip->reset();
}

void GraphicScene::resetCells(bool clearHistory)
{
    setSelection({}, false);
    selection.clear();
    clipboard = DragPayload();
    if (clearHistory) {
        stack->clear();
    } else {
        // The record has to be built while the cells still hold their instances; unbindAll() below
        // empties both the cells and the occupied list.
        auto* record = new ActionRecord(ActionRecord::Unmap);
        for (CellObject* cell : occupiedCells)
            record->addBefore(cell, cell->instance);
        // No wires to refresh: they are all dropped below.
        stack->push(record, false);
    }
    unbindAll();
    wires.clear();
    frameActive = dynamicFrameActive = false;
    hoveredWire = nullptr;
    frameX1 = frameY1 = frameX2 = frameY2 = 0;
    repaint();
}

// Everything is copied out before resetCells(true), which wipes the selection, the clipboard and
// the history. Taking the history out leaves the stack empty, so the clear in there destroys none
// of the saved records.
GraphicScene::PlacementAside GraphicScene::setPlacementAside()
{
    PlacementAside aside;
    aside.placed.reserve(occupiedCells.size());
    for (CellObject* cell : occupiedCells)
        aside.placed.append({cell, cell->instance});
    aside.selection = selection;
    aside.clipboard = clipboard;
    aside.history = stack->takeHistory();
    resetCells(true);
    return aside;
}

// Placing goes through the unrecorded primitive, so the restored history gains no entry. The
// selection comes last because setSelection() counts the selected cells that hold an instance, and
// they hold one only after the placing loop.
void GraphicScene::bringPlacementBack(PlacementAside aside)
{
    reservePlacements(aside.placed.size());
    for (const auto& pair : qAsConst(aside.placed)) {
        if (!pair.first->instance)
            placeInstance(pair.first, pair.second, false);
    }
    // The cells joined their wires deferred: the geometry is made once.
    wires.genLines();
    wires.compileLists();
    stack->restoreHistory(std::move(aside.history));
    clipboard = aside.clipboard;
    setSelection(aside.selection, false);
}

// Replaces the whole selection; the list must hold no null cells. With fromTree set, the tree is
// neither updated nor marked as no longer driving the selection, which avoids echoing a tree
// selection back to the tree.
void GraphicScene::setSelection(const QList<CellObject*>& cells, bool fromTree)
{
    if (!fromTree && host)
        host->treeDrivesSelection = false;
    // The old flags are dropped first, so a cell that is in both the old and the new selection is
    // counted again below.
    for (CellObject* cell : selection)
        cell->setSelected(false);
    QList<InstanceData*> items;
    int held = 0;
    for (CellObject* cell : cells) {
        // Tested before the flag is set, so a cell listed twice counts once.
        if (!cell->selected && cell->instance)
            ++held;
        cell->setSelected(true);
        if (!fromTree && cell->instance)
            items.append(cell->instance);
    }
    if (!fromTree && !items.isEmpty() && host)
        host->selectTreeItems(items);
    selection = cells;
    setSelectedHeld(held);
    repaint();
}

void GraphicScene::selectAll()
{
    setSelection(occupiedCells, false);
}

void GraphicScene::selectCell(CellObject* cell, bool fromTree)
{
    if (!cell)
        return;
    // The count must be adjusted before the flag is set, or a newly selected cell could not be
    // told from one already counted.
    if (!cell->selected && cell->instance)
        setSelectedHeld(selectedHeld + 1);
    cell->setSelected(true);
    if (!fromTree && cell->instance && host)
        host->selectTreeItems({cell->instance});
    // Selecting a cell again moves it to the end of the list; pasteAnchor() starts its comparison
    // from the last cell.
    selection.removeAll(cell);
    selection.append(cell);
    repaint();
}

void GraphicScene::selectCellOrBlock(CellObject* cell)
{
    if (!cell)
        return;
    setSelection(blockCells(cell), false);
}

void GraphicScene::toggleCellAt(const QPointF& p)
{
    if (CellObject* cell = chip->cellAt(p.x(), p.y()))
        toggleCellSelection(cell);
    if (host)
        host->clearWiresSelection();
}

// Each cell of a block flips on its own: with one of three selected, that one is dropped and the
// other two are added. The work is done on a copy, and setSelection() then brings flags, count and
// tree into line.
void GraphicScene::toggleCellSelection(CellObject* cell)
{
    if (!cell)
        return;
    QList<CellObject*> list = selection;
    for (CellObject* c : blockCells(cell)) {
        if (c->selected)
            list.removeAll(c);
        else
            list.append(c);
    }
    setSelection(list, false);
}

void GraphicScene::selectByFrame()
{
    if (host)
        host->treeDrivesSelection = false;
    const Rect frame(Point2D(frameX1, frameY1), Point2D(frameX2, frameY2), 0);
    QList<CellObject*> list;
    // With the chip shown, empty cells inside the frame are selected too; with it hidden, only
    // occupied cells can be.
    if (chipVisible) {
        list = chip->cellsIn(frame);
    } else {
        for (CellObject* cell : occupiedCells) {
            if (cell->rect->insideRect(&frame) != 0)
                list.append(cell);
        }
    }
    setSelection(list, false);
    // Has to follow setSelection(), which sets this flag to false when the selection does not come
    // from the tree.
    if (host)
        host->treeDrivesSelection = true;
}

void GraphicScene::selectByFrameOnRelease(bool add)
{
    const Rect frame(Point2D(frameX1, frameY1), Point2D(frameX2, frameY2), 0);
    // A frame with no extent in either direction leaves the selection as it is. A frame that is
    // flat in one direction only, say 0 by 5, still selects.
    if (frame.width() == 0 && frame.height() == 0)
        return;
    QList<CellObject*> list;
    for (CellObject* cell : occupiedCells) {
        // When adding, cells already selected are skipped here because the old selection is
        // appended whole below; otherwise they would be listed twice.
        if (cell->rect->insideRect(&frame) != 0 && !(add && cell->selected))
            list.append(cell);
    }
    if (add)
        list += selection;
    setSelection(list, false);
}

// The held count needs no update, since only cells without an instance are dropped.
void GraphicScene::keepOccupiedSelection()
{
    QList<CellObject*> kept;
    QList<InstanceData*> items;
    for (CellObject* cell : selection) {
        if (cell->instance) {
            kept.append(cell);
            items.append(cell->instance);
        } else {
            cell->setSelected(false);
        }
    }
    selection = kept;
    if (host && !items.isEmpty())
        host->selectTreeItems(items);
    repaint();
}

void GraphicScene::reservePlacements(int count)
{
    occupiedSet.reserve(occupiedSet.size() + count);
    occupiedCells.reserve(occupiedCells.size() + count);
    wires.byName.reserve(wires.byName.size() + count);
}

// With immediate false the wire geometry is deferred and the lists are not compiled, so the caller
// must finish the wires after its batch. A null cell or instance changes nothing.
void GraphicScene::placeInstance(CellObject* cell, InstanceData* instance, bool immediate)
{
    if (!cell || !instance)
        return;
    // Only a cell going from empty to filled raises the held count; replacing the occupant of a
    // selected cell leaves it unchanged.
    const bool wasEmpty = !cell->instance;
    cell->setInstance(instance);
    if (wasEmpty && cell->selected)
        setSelectedHeld(selectedHeld + 1);
    if (host) {
        // A united instance has its icons set on its members, and an IP block gets none here.
        if (instance->instType == INSTANCE_UNITED) {
            for (InstanceData* member : static_cast<UnitedInstanceData*>(instance)->instances)
                host->setPlacedIcon(member, true);
        } else if (instance->instType != INSTANCE_IP) {
            host->setPlacedIcon(instance, true);
        }
    }
    // The set guards the ordered list, so a cell is listed once however often it is filled.
    if (!occupiedSet.contains(cell)) {
        occupiedSet.insert(cell);
        occupiedCells.append(cell);
    }
    wires.addCellWires(cell, !immediate);
    if (immediate)
        wires.compileLists();
    repaint();
}

void GraphicScene::removeInstance(CellObject* cell, bool immediate)
{
    if (!cell || !cell->instance)
        return;
    // The wires are taken off first, while the cell still holds the instance they belong to. The
    // instance is then kept in a local, because the icon update needs it after the cell is
    // cleared.
    wires.removeCellWires(cell, !immediate);
    InstanceData* held = cell->instance;
    cell->clearInstance();
    if (cell->selected)
        setSelectedHeld(selectedHeld - 1);
    if (host)
        host->setPlacedIcon(held, false);
    if (occupiedSet.remove(cell))
        occupiedCells.removeOne(cell);
    if (immediate)
        wires.compileLists();
    repaint();
}

// Runs in two phases: every cell involved is emptied and recorded, then the instances are placed.
// Moving an instance from A onto an occupied B records B with its occupant and A with the instance
// as before, and B with the instance as after. A displaced occupant stays unplaced unless it is
// among the moved ones.
void GraphicScene::mapInstancesToCells(const QList<InstanceData*>& instances, const QList<CellObject*>& cells,
                                       bool isPaste)
{
    const int n = std::min(instances.size(), cells.size());
    if (n == 0)
        return;
    const QList<CellObject*> targets = cells.mid(0, n);
    const QList<InstanceData*> moved = instances.mid(0, n);
    setSelection(targets, false);

    QList<CellObject*> extraCells;
    QList<InstanceData*> extraInstances;
    for (CellObject* cell : targets) {
        if (!holdsComponent(cell))
            continue;
        // Displacing one component of a block takes the whole block off the chip. Its other cells
        // and their instances are collected now, since unmapping clears the cells this is read
        // from.
        for (CellObject* c : blockCells(cell)) {
            if (!targets.contains(c) && !extraCells.contains(c)) {
                extraCells.append(c);
                extraInstances.append(c->instance);
            }
        }
    }

    auto* record = new ActionRecord(isPaste ? ActionRecord::PasteMap : ActionRecord::Map);
    // Skips cells already emptied, so a cell reached through several of the lists below is
    // recorded only once.
    auto unmap = [&](CellObject* cell) {
        if (cell && cell->instance) {
            record->addBefore(cell, cell->instance);
            removeInstance(cell, false);
        }
    };
    for (CellObject* cell : targets)
        unmap(cell);
    for (InstanceData* instance : moved)
        unmap(instance ? instance->currentCell : nullptr);
    for (CellObject* cell : extraCells)
        unmap(cell);
    for (InstanceData* instance : extraInstances)
        unmap(instance ? instance->currentCell : nullptr);
    for (int i = 0; i < n; ++i) {
        placeInstance(targets[i], moved[i], false);
        // Read back from the cell, so a null entry in the moved list is recorded as the cell
        // really is and not as a placement.
        record->addAfter(targets[i], targets[i]->instance);
    }
    pushAction(record);
}

void GraphicScene::unmapCell(CellObject* cell)
{
    auto* record = new ActionRecord(ActionRecord::Unmap);
    if (cell && cell->instance) {
        record->addBefore(cell, cell->instance);
        removeInstance(cell, true);
    }
    pushAction(record);
}

void GraphicScene::unmapSelectedCells()
{
    auto* record = new ActionRecord(ActionRecord::Unmap);
    // A copy keeps the loop independent of changes to the member list. If all three cells of a
    // block are selected, the first one empties the block and the other two are skipped by the
    // instance test.
    const QList<CellObject*> selected = selection;
    for (CellObject* cell : selected) {
        if (!cell->instance)
            continue;
        for (CellObject* c : blockCells(cell)) {
            if (c->instance) {
                record->addBefore(c, c->instance);
                removeInstance(c, false);
            }
        }
    }
    pushAction(record);
    // The removals above were deferred, so geometry and lists are brought up to date once for the
    // whole batch.
    wires.genLines();
    wires.compileLists();
    repaint();
}

void GraphicScene::unmapAllCells()
{
    setSelection(occupiedCells, false);
    unmapSelectedCells();
}

void GraphicScene::pushAction(ActionRecord* record)
{
    stack->push(record);
}

void GraphicScene::clearActionStack()
{
    stack->clear();
}

void GraphicScene::undo()
{
    setSelection({}, false);
    // Looked up before the undo, because the stack's position changes with it.
    const int last = stack->position() - 1;
    const ActionRecord* undone = last >= 0 ? stack->record(last) : nullptr;
    const bool unmap = undone && undone->kind == ActionRecord::Unmap;
    stack->undo();
    if (!unmap)
        return;
    // An unmap undone: its cells hold their instances again and are
    // selected again, in the view and in the tree, so that Unmap acts on
    // them as before.
    QList<CellObject*> back;
    // A cell is selected again only if it now holds the very instance the record names, which
    // leaves out pairs the undo did not restore.
    for (const ActionItem& item : undone->before)
        if (item.cell && item.instance && item.cell->instance == item.instance && !back.contains(item.cell))
            back.append(item.cell);
    setSelection(back, false);
}

void GraphicScene::redo()
{
    setSelection({}, false);
    stack->redo();
}

// Needs a host, as each refusal is reported through it. Checks run from missing library data to
// type mismatch to same cell, each relying on the one before, and nothing is changed until all
// have passed.
void GraphicScene::mapInstanceToCellByName(InstanceData* instance, const QString& cellName, bool immediate)
{
    if (!instance)
        return;
    CellObject* cell = chip->cellByName(cellName);
    if (!cell)
        return;
    const LocaleMainWindow_ConsoleMessages& texts = host->locale()->mainWindow.consoleMessages;
    const QString instanceText = withType(instance->name, instance->type);
    const QString cellText = withType(cell->data->displayText, cell->data->type);
    if (!instance->libData) {
        host->messageToConsole(texts.Warning_Instance1HasNoLibraryDataAndWillNotBePlaced.arg(instanceText));
        return;
    }
    if (cell->data->type != instance->libData->destCellType) {
        host->messageToConsole(texts.Error_Instance1CantBePlacedInCell2DifferentCellsTypes.arg(instanceText, cellText));
        return;
    }
    // Without this test the instance would be taken off its own cell and reported as having
    // replaced itself.
    if (cell->instance == instance) {
        host->messageToConsole(texts.Info_AttemptToMapTheInstance1InTheSameCell2.arg(instanceText, cellText));
        return;
    }
    // The instance's own record of its cell, not its tree row (ports of an
    // HDL circuit have none).
    if (!cell->instance) {
        if (instance->currentCell)
            removeInstance(instance->currentCell, immediate);
        placeInstance(cell, instance, immediate);
        return;
    }
    // The occupant's name is taken before the removal, which empties the cell. Only this occupant
    // leaves; other components of its block stay placed, unlike in mapInstancesToCells().
    const QString occupantText = withType(cell->instance->name, cell->instance->type);
    removeInstance(cell, immediate);
    if (instance->currentCell)
        removeInstance(instance->currentCell, immediate);
    placeInstance(cell, instance, immediate);
    host->messageToConsole(
        texts.Warning_Instance1HaveBeenReplacedByInstance2InCell3.arg(occupantText, instanceText, cellText));
}

// Hidden wires cannot be hit, and the paint mode is passed on so the hit test follows the way the
// wires are drawn.
Wire* GraphicScene::wireAt(const QPointF& p, float tolerance) const
{
    if (!wiresVisible)
        return nullptr;
    return wires.wireAt(p, tolerance, wirePaintMode);
}

void GraphicScene::setWireChecked(const QString& name, bool shown)
{
    if (Wire* wire = wires.wireByName(name))
        wire->shown = shown;
    if (renderer)
        renderer->changed();
    repaint();
}

void GraphicScene::setAllWiresChecked(bool shown)
{
    for (Wire* wire : wires.wires)
        wire->shown = shown;
    if (renderer)
        renderer->changed();
    repaint();
}

void GraphicScene::setSelectedWires(const QStringList& names)
{
    wires.setHighlightedWires(names);
    repaint();
}

void GraphicScene::rebuildWires()
{
    wires.compileLists();
}
