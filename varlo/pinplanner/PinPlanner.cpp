/*
 * Carries out edits on instances (moving them to a cell, changing their library entry, rewiring a
 * pad pin) and flattens the HDL instances into records for the tree. Placement goes through the
 * scene, names are resolved by the registry, and the host shows messages and tree items. Library
 * and port changes push one action record holding the state before and after, so the old state has
 * to be read before anything is altered.
 */
#include "PinPlanner.h"

#include "PlannerHost.h"
#include "hdl/ModulePort.h"
#include "hdlnetlist/HdlCircuit.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CircuitRegistry.h"
#include "model/IpInstanceData.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"
#include "scene/ActionStack.h"
#include "scene/GraphicScene.h"

#include <algorithm>

PinPlanner::PinPlanner(CircuitRegistry* circuitRegistry, GraphicScene* scene, PlannerHost* plannerHost,
                       QObject* parent)
    : QObject(parent)
    , registry(circuitRegistry)
    , graphicScene(scene)
    , host(plannerHost)
{
    connect(scene->actionStack(), &ActionStack::signalGroupInstances, this, &PinPlanner::reUniteInstances);
    connect(scene->actionStack(), &ActionStack::signalUngroupInstances, this, &PinPlanner::reDisunite);
}

// The scene must still exist when the planner is destroyed, because placed instances are taken off
// their cells through it.
PinPlanner::~PinPlanner()
{
    // The reading's IO cells go with it: no cell keeps one.
    for (InstanceData* instance : qAsConst(readerInstances)) {
        if (instance->currentCell)
            graphicScene->removeInstance(instance->currentCell, false);
    }
}

void PinPlanner::message(const QString& prefix, const QString& text)
{
    host->messageToConsole(prefix + QStringLiteral(": ") + text);
}

void PinPlanner::mapInstToCell(InstanceData* instance, CellObject* cell)
{
    if (!instance || !cell)
        return;
    InstanceData* moved = instance;
    // A component of an IP block is not moved by itself: its parent block is mapped in its place.
    // A component without a parent is mapped as it is.
    if (instance->instType == INSTANCE_SOFT_IP_COMPONENT) {
        if (IpInstanceData* block = static_cast<IpComponentInstanceData*>(instance)->parent)
            moved = block;
    }
    graphicScene->mapInstancesToCells({moved}, {cell}, true);
}

void PinPlanner::setLibrary(InstanceData* instance, InstanceLibData* entry)
{
    // Choosing the entry already set does nothing, so no record is pushed for it.
    if (!instance || !entry || instance->libData == entry)
        return;
    InstanceLibData* previous = instance->libData;
    CellObject* cell = instance->currentCell;
    // A placed instance leaves its cell while its pins are rebuilt and goes
    // back only when the new entry fits the cell.
    CellObject* kept = cell && cell->data && cell->data->type == entry->destCellType ? cell : nullptr;
    if (cell)
        graphicScene->removeInstance(cell, true);
    // Recorded here, not by a watcher of the signal.
    instance->setLibData(entry, true);
    if (kept)
        graphicScene->placeInstance(kept, instance, true);
    auto* record = new ActionRecord(ActionRecord::LibDataChange);
    // Uses the cell and entry saved at the top, as the instance has changed by now. If a cell of
    // type X held the instance and the new entry wants type Y, `kept` is null and the after state
    // has no cell.
    record->addBefore(cell, instance, previous);
    record->addAfter(kept, instance, entry);
    graphicScene->pushAction(record);
}

void PinPlanner::choosePort(InstanceData* own, InstanceData* current, const QString& port)
{
    if (!own || !current)
        return;
    QString previous;
    for (const InoutData* pin : current->inouts) {
        if (pin->wire == own->name)
            previous = pin->name;
    }
    // `previous` stays empty when no pin carries the net, so an empty `port` is then no change
    // either.
    if (previous == port)
        return;
    auto* record = new ActionRecord(ActionRecord::PortChange);
    record->addBefore(current->currentCell, current);
    // The record is new, so `front()` is the entry just added. Moving the net from pin A to pin B
    // stores A before and B after, both with the net's name as wire.
    record->before.front().name = previous;
    record->before.front().wire = own->name;
    record->addAfter(current->currentCell, current);
    record->after.front().name = port;
    record->after.front().wire = own->name;
    graphicScene->actionStack()->rewirePort(current, own->name, port);
    graphicScene->pushAction(record);
}

// Names the registry has no entry for are skipped. The order matters to `matchLibrary`, which
// takes the first fit.
QList<InstanceLibData*> PinPlanner::librariesForCellType(const QString& cellType) const
{
    // A multi-hash lists the latest insertion first.
    QList<QString> names = registry->libraryNamesByCellType().values(cellType);
    std::reverse(names.begin(), names.end());
    QList<InstanceLibData*> entries;
    for (const QString& name : names) {
        if (InstanceLibData* entry = registry->libraryByName(name))
            entries.append(entry);
    }
    return entries;
}

// Tries the entries in registration order and stops at the first sharing a direction bit: with
// types 1, 2 and 3 and a `bufType` of 2, the second is taken. True also when that entry was
// already set; on false the instance is unchanged.
bool PinPlanner::matchLibrary(InstanceData* instance, const QString& cellType)
{
    for (InstanceLibData* entry : librariesForCellType(cellType)) {
        if (entry->type & instance->bufType) {
            setLibrary(instance, entry);
            return true;
        }
    }
    return false;
}

void PinPlanner::showOnItem(InstanceData* itemOwner, InstanceData* shown)
{
    if (itemOwner->treeWidgetItem)
        host->showOnTreeItem(itemOwner->treeWidgetItem, shown);
}

QList<PinPlanner::TreeRecord> PinPlanner::treeRecords() const
{
    QList<TreeRecord> records;
    for (const HdlInstance* record : hdlInstances) {
        TreeRecord row;
        row.name = record->name;
        row.cellType = record->instance ? record->instance->cellType : record->cellType;
        row.instance = record->instance;
        if (row.instance) {
            // The registry may list another object under the instance's name. Only a united
            // instance is noted as such; finding the instance itself or nothing leaves `united`
            // unset.
            InstanceData* listed = registry->instanceByName(row.instance->name);
            if (listed && listed != row.instance && listed->instType == INSTANCE_UNITED)
                row.united = listed;
        }
        // Only records that are module ports have a port type; for others the field keeps its
        // initial value.
        if (const auto* port = dynamic_cast<const ModulePort*>(record))
            row.portType = port->type;
        records.append(row);
    }
    return records;
}
