/*
 * Lets several IO instances share one cell through a united instance that carries their merged
 * wires, and takes them apart again. uniteInstances and disunite do the user's edit and push a
 * record; reUniteInstances and reDisunite repeat the change for the undo stack without pushing
 * one. While united, the units' names in the registry lead to the united instance, so name
 * lookups, tree items and the unit list must change together.
 */
#include "PinPlanner.h"

#include "PlannerHost.h"
#include "model/CellObject.h"
#include "model/CircuitRegistry.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/UnitedInstanceData.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"

namespace {

// Empty target pins take the wire of the first same-named wired source pin.
void mergeWires(InstanceData* target, const InstanceData* source)
{
    // A wire already on the target stays, so the order of merge calls decides which source wins a
    // pin wired in both.
    for (InoutData* pin : target->inouts) {
        if (!pin->wire.isEmpty())
            continue;
        for (const InoutData* from : source->inouts) {
            if (from->name == pin->name && !from->wire.isEmpty()) {
                pin->wire = from->wire;
                break;
            }
        }
    }
}

// The united pins that carry a wire of the leaving unit lose it.
void removeWires(InstanceData* united, const InstanceData* leaving)
{
    for (InoutData* pin : united->inouts) {
        for (const InoutData* from : leaving->inouts) {
            // The wire is compared as well as the name, so a pin that carries another unit's wire
            // keeps it.
            if (from->name == pin->name && from->wire == pin->wire) {
                pin->wire.clear();
                break;
            }
        }
    }
}

} // namespace

bool PinPlanner::canUnite(const InstanceData* a, const InstanceData* b) const
{
    // Both must point to the very same library entry, not merely to equal ones. Checking a's entry
    // for null covers b's too, because the two are then compared.
    if (!pinPlanner || !a || !b || a == b || !a->libData || a->libData != b->libData)
        return false;
    if (a->cellType != CELL_IO || b->cellType != CELL_IO)
        return false;
    if (a->instType == INSTANCE_UNITED && b->instType == INSTANCE_UNITED)
        return false;
    return !wiredInBoth(a, b);
}

bool PinPlanner::wiredInBoth(const InstanceData* a, const InstanceData* b)
{
    for (const InoutData* pa : a->inouts) {
        if (pa->wire.isEmpty())
            continue;
        for (const InoutData* pb : b->inouts) {
            if (pb->name == pa->name && !pb->wire.isEmpty())
                return true;
        }
    }
    return false;
}

void PinPlanner::uniteInstances(InstanceData* inst1, InstanceData* inst2, CellObject* dest)
{
    // Cell types and wire conflicts are not tested here. Ask canUnite first, since mergeWires
    // would keep just one of two competing wires.
    if (!pinPlanner || !inst1 || !inst2 || inst1 == inst2 || !inst1->libData || inst1->libData != inst2->libData)
        return;
    const bool united1 = inst1->instType == INSTANCE_UNITED;
    const bool united2 = inst2->instType == INSTANCE_UNITED;
    if (united1 && united2)
        return;

    if (united1 || united2) {
        // One joins an existing united instance, recorded like a unite so
        // that undo takes it out again.
        auto* united = static_cast<UnitedInstanceData*>(united1 ? inst1 : inst2);
        InstanceData* joining = united1 ? inst2 : inst1;
        auto* record = new ActionRecord(ActionRecord::Unite);
        // The cells are noted before anything is unmapped; afterwards currentCell would no longer
        // tell undo where each instance was.
        record->addBefore(joining->currentCell, joining);
        record->addBefore(united->currentCell, united);
        if (joining->currentCell)
            graphicScene->unmapCell(joining->currentCell);
        // Units of differing direction make the united instance bidirectional: an output joining
        // an input gives INOUT_PORT.
        if (joining->bufType != united->bufType)
            united->bufType = INOUT_PORT;
        united->instances.append(joining);
        mergeWires(united, joining);
        showOnItem(joining, united);
        pointNamesAt(united, {joining});
        if (dest) {
            // If the united instance is already on dest it stays there; with a null dest it keeps
            // whatever cell it has.
            if (dest->instance != united) {
                graphicScene->unmapCell(dest);
                mapInstToCell(united, dest);
            }
        }
        // Noted last, so the record holds the cell the united instance ended up on.
        record->addAfter(united->currentCell, united);
        graphicScene->pushAction(record);
        return;
    }

    auto* record = new ActionRecord(ActionRecord::Unite);
    record->addBefore(inst1->currentCell, inst1);
    record->addBefore(inst2->currentCell, inst2);
    auto* united = new UnitedInstanceData;
    registry->adoptInstance(united);
    // Units shown as "a" and "b" give "a_b_unite".
    united->name = united->shownName = QStringLiteral("%1_%2_unite").arg(inst1->shownName, inst2->shownName);
    united->setLibData(inst1->libData, true);
    united->cellType = inst1->cellType;
    // inst1 is merged first, so its wires take precedence over those of inst2.
    mergeWires(united, inst1);
    mergeWires(united, inst2);
    united->instances = {inst1, inst2};
    united->treeWidgetItem = inst1->treeWidgetItem;
    united->bufType = inst1->bufType == inst2->bufType ? inst1->bufType : INOUT_PORT;
    showOnItem(inst1, united);
    showOnItem(inst2, united);
    // The units leave their cells before the united instance is mapped, as dest may be one of
    // those cells.
    if (inst1->currentCell)
        graphicScene->unmapCell(inst1->currentCell);
    if (inst2->currentCell)
        graphicScene->unmapCell(inst2->currentCell);
    mapInstToCell(united, dest);
    pointNamesAt(united, {inst1, inst2});
    record->addAfter(united->currentCell, united);
    graphicScene->pushAction(record);
}

void PinPlanner::pointNamesAt(InstanceData* united, const QList<InstanceData*>& units)
{
    for (InstanceData* unit : units) {
        // On a replayed join the united instance itself is in the list; its own names are handled
        // below.
        if (unit == united)
            continue;
        registry->setNameEntry(unit->name, united);
        registry->setShownNameEntry(unit->shownName, united);
    }
    // The united instance's own name is entered only when free, so another instance that already
    // has that name can still be found.
    if (!registry->instanceByName(united->name))
        registry->setNameEntry(united->name, united);
    if (!registry->instanceByShownName(united->shownName))
        registry->setShownNameEntry(united->shownName, united);
    host->shownNamesChanged();
}

// Releases one unit and dissolves the united instance if only one other remains. With units a and
// b, removing a also frees b, clears the cell and drops the united names. With a, b and c, the
// united instance stays on its cell with b and c and loses a's wires. `recorded` selects unmapCell
// for a user's edit and removeInstance for a replay. Callers report the changed names themselves.
void PinPlanner::takeApart(UnitedInstanceData* united, InstanceData* first, bool recorded)
{
    showOnItem(first, first);
    registry->setNameEntry(first->name, first);
    registry->setShownNameEntry(first->shownName, first);
    united->instances.removeOne(first);
    if (united->instances.size() == 1) {
        if (CellObject* cell = united->currentCell) {
            if (recorded)
                graphicScene->unmapCell(cell);
            else
                graphicScene->removeInstance(cell, true);
        }
        InstanceData* rest = united->instances.first();
        showOnItem(rest, rest);
        registry->setNameEntry(rest->name, rest);
        registry->setShownNameEntry(rest->shownName, rest);
        registry->removeNameEntry(united->name, united);
        registry->removeShownNameEntry(united->shownName, united);
        // The emptied list marks the united instance as dissolved, and disunite and reDisunite
        // then return at once. The object is not deleted here, as undo records may still point to
        // it.
        united->instances.removeOne(rest);
    } else {
        removeWires(united, first);
    }
}

void PinPlanner::disunite(UnitedInstanceData* united)
{
    if (!united || united->instances.isEmpty())
        return;
    // The units and the cell are read before takeApart, which can empty the list and clear the
    // cell. With three or more units, last remains part of the united instance.
    InstanceData* first = united->instances.first();
    InstanceData* last = united->instances.last();
    CellObject* cell = united->currentCell;
    takeApart(united, first, true);
    auto* record = new ActionRecord(ActionRecord::Disunite);
    record->addBefore(cell, united);
    record->addAfter(first->currentCell, first);
    record->addAfter(last->currentCell, last);
    graphicScene->pushAction(record);
    host->shownNamesChanged();
}

void PinPlanner::reUniteInstances(InstanceData* inst1, InstanceData* inst2, UnitedInstanceData* united)
{
    if (!pinPlanner || !inst1 || !inst2 || !united || inst1->libData != inst2->libData)
        return;
    // inst2 is the united instance itself when inst1 joined it.
    const bool joining = inst2 == united;
    mergeWires(united, inst1);
    if (!joining)
        mergeWires(united, inst2);
    // The check keeps a unit from being listed twice when the replay finds it still in the list.
    for (InstanceData* unit : {inst1, inst2}) {
        if (unit != united && !united->instances.contains(unit))
            united->instances.append(unit);
    }
    if (joining) {
        if (inst1->bufType != united->bufType)
            united->bufType = INOUT_PORT;
    } else {
        united->treeWidgetItem = inst1->treeWidgetItem;
        united->bufType = inst1->bufType == inst2->bufType ? inst1->bufType : INOUT_PORT;
    }
    for (InstanceData* unit : {inst1, inst2}) {
        if (unit == united)
            continue;
        showOnItem(unit, united);
        // Only the units are taken off their cells here; the united instance is not mapped by this
        // function.
        if (unit->currentCell)
            graphicScene->removeInstance(unit->currentCell, true);
    }
    pointNamesAt(united, {inst1, inst2});
}

void PinPlanner::reDisunite(UnitedInstanceData* united, InstanceData* inst1, InstanceData* inst2)
{
    // takeApart finds the remaining unit in the united instance's own list, so inst2 is not
    // needed.
    Q_UNUSED(inst2)
    if (!united || !inst1 || !united->instances.contains(inst1))
        return;
    takeApart(united, inst1, false);
    host->shownNamesChanged();
}
