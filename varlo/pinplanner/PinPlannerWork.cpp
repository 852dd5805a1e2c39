// What the user made of the circuit, kept by name across a new reading of
// the HDL files.
#include "PinPlanner.h"

#include "PlannerHost.h"
#include "hdlnetlist/HdlCircuit.h"
#include "hdlnetlist/NetlistModule.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CircuitRegistry.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "placement/UnitedInstanceData.h"
#include "scene/GraphicScene.h"

namespace {

// The pin of `holder` that carries the net `net` (the last one, as a port
// choice finds it); empty when none does.
QString padPin(const InstanceData* holder, const QString& net)
{
    // A later match overwrites an earlier one, so with the net on pins A and then B the result is
    // B.
    QString pin;
    for (const InoutData* inout : holder->inouts)
        if (inout->wire == net)
            pin = inout->name;
    return pin;
}

} // namespace

QString PinPlanner::topModuleName() const
{
    return hdlCircuit && hdlCircuit->top ? hdlCircuit->top->name : QString();
}

// A unit's name resolves in the registry to the united instance holding it, so a lookup that
// returns a different, united object marks the instance as a unit. Its group is recorded once and
// the unit gets no placed record of its own. An instance with neither a placed nor a united record
// leaves just its name, which restoreWork reads as left unplaced.
PinPlanner::Work PinPlanner::work() const
{
    Work kept;
    QSet<const InstanceData*> seen;
    for (InstanceData* instance : registry->instances()) {
        kept.names.insert(instance->name);
        // The pad pin is the one whose net bears the instance's own name. It is empty when no pin
        // carries that net, and restoreWork then compares the library entry alone.
        if (instance->cellType == CELL_IO && instance->typeCanBeChanged && instance->libData)
            kept.typed.append({instance->name, instance->libData, padPin(instance, instance->name)});
        InstanceData* listed = registry->instanceByName(instance->name);
        if (listed && listed != instance && listed->instType == INSTANCE_UNITED) {
            auto* united = static_cast<UnitedInstanceData*>(listed);
            // The loop meets the same united instance again at its second unit; without this check
            // the group would be recorded twice.
            if (seen.contains(united))
                continue;
            seen.insert(united);
            Work::United group;
            group.cell = united->currentCell;
            // The pins are read from the united instance, which carries the nets of its units
            // while they share the cell. The cell may be null here: restoreWork then still uses
            // the units' entries and pins but places nothing.
            for (InstanceData* unit : united->instances)
                group.units.append({unit->name, unit->libData, padPin(united, unit->name)});
            kept.united.append(group);
            continue;
        }
        if (instance->currentCell)
            kept.placed.append({instance->name, instance->currentCell});
    }
    return kept;
}

// The order matters: entries and pins first, since they decide which cells fit, then united
// groups, then plain placements, and last the removal of instances that were unplaced before.
// Cells in the work must be valid objects with data, because the checks and messages read their
// type and name.
void PinPlanner::restoreWork(const Work& work)
{
    const LocaleMessages& texts = host->locale()->messages;
    auto notAgain = [&](const QString& name, const CellObject* cell, const QString& why) {
        message(texts.Warning, QStringLiteral("%1 is not placed on %2 again: %3.").arg(name, cell->data->name, why));
    };
    // Why `instance` cannot go back onto `cell`; empty when it can.
    auto misfit = [](const InstanceData* instance, const CellObject* cell) -> QString {
        // The null test comes first because the checks after it read the instance.
        if (!instance)
            return QStringLiteral("the circuit no longer has it");
        if (!instance->libData)
            return QStringLiteral("it has no library cell");
        if (instance->libData->destCellType != cell->data->type)
            return QStringLiteral("its library cell %1 is placed on cells of type %2")
                .arg(instance->libData->name, instance->libData->destCellType);
        return QString();
    };
    // A plain instance of the reading by name (never a united one).
    auto plain = [this](const QString& name) -> InstanceData* {
        InstanceData* instance = registry->instanceByName(name);
        return instance && instance->instType != INSTANCE_UNITED ? instance : nullptr;
    };
    // Both sides are emptied before placing, which lets two instances trade cells. With A on c1
    // and B on c2 and the work asking for the reverse, moving A empties c1 and c2 and fills c2; B,
    // now without a cell, then goes onto c1.
    auto moveOnto = [this](InstanceData* instance, CellObject* cell) {
        if (instance->currentCell == cell)
            return;
        if (instance->currentCell)
            graphicScene->removeInstance(instance->currentCell, false);
        if (cell->instance)
            graphicScene->removeInstance(cell, false);
        graphicScene->placeInstance(cell, instance, false);
    };

    // Library entries and pad pins first: the cells they fit follow them.
    QList<const Work::Typed*> typed;
    for (const Work::Typed& t : work.typed)
        typed << &t;
    for (const Work::United& group : work.united)
        for (const Work::Typed& unit : group.units)
            typed << &unit;
    for (const Work::Typed* t : typed) {
        InstanceData* instance = plain(t->name);
        // The entry is looked up by pointer among the current libraries before anything is read
        // from it. An entry that is no longer listed leaves the instance with its own.
        if (!instance || !instance->typeCanBeChanged || instance->cellType != CELL_IO || !t->entry
            || !registry->pinPlannerLibraries().contains(t->entry))
            continue;
        if (instance->libData == t->entry && (t->port.isEmpty() || padPin(instance, instance->name) == t->port))
            continue;
        // Placed by the name pass: off its cell while its pins change, back
        // when the entry still fits it.
        CellObject* cell = instance->currentCell;
        if (cell)
            graphicScene->removeInstance(cell, false);
        instance->setLibData(t->entry, t->port);
        // The new entry can ask for another cell type, so the fit is tested again. An instance
        // that no longer fits stays off the cell, and the passes below may still place it
        // elsewhere.
        if (cell && misfit(instance, cell).isEmpty())
            graphicScene->placeInstance(cell, instance, false);
    }

    for (const Work::United& group : work.united) {
        if (!group.cell)
            continue;
        QList<InstanceData*> units;
        QList<QPair<InstanceData*, QString>> ports;
        for (const Work::Typed& unit : group.units) {
            InstanceData* instance = plain(unit.name);
            // A unit that does not fit is reported and dropped, and the rest of the group goes on
            // without it.
            const QString why = misfit(instance, group.cell);
            if (!why.isEmpty()) {
                notAgain(unit.name, group.cell, why);
                continue;
            }
            units << instance;
            if (!unit.port.isEmpty())
                ports.append({instance, unit.port});
        }
        // A single remaining unit needs no uniting and takes the cell as a plain instance; the
        // next check then ends this group.
        if (units.size() == 1)
            moveOnto(units.first(), group.cell);
        if (units.size() < 2)
            continue;
        if (!canUnite(units.at(0), units.at(1))) {
            notAgain(units.at(0)->name, group.cell,
                     QStringLiteral("its unit %1 cannot share the cell").arg(units.at(1)->name));
            continue;
        }
        uniteInstances(units.at(0), units.at(1), group.cell);
        // Once united, the unit's name leads to the united instance. Any other answer means there
        // is nothing for further units or pins to join.
        InstanceData* united = registry->instanceByName(units.first()->name);
        if (!united || united->instType != INSTANCE_UNITED)
            continue;
        for (int i = 2; i < units.size(); ++i) {
            if (canUnite(united, units.at(i)))
                uniteInstances(united, units.at(i), group.cell);
            else
                notAgain(units.at(i)->name, group.cell, QStringLiteral("it cannot share the cell"));
        }
        // Pins are chosen after the last unit has joined, and just where the united instance has
        // the net on a different pin from the recorded one.
        for (const auto& port : ports)
            if (padPin(united, port.first->name) != port.second)
                choosePort(port.first, united, port.second);
    }

    for (const Work::Placed& placed : work.placed) {
        InstanceData* instance = plain(placed.name);
        const QString why = misfit(instance, placed.cell);
        if (why.isEmpty())
            moveOnto(instance, placed.cell);
        else
            notAgain(placed.name, placed.cell, why);
    }

    // Instances the user had left unplaced stay so, whatever the name pass
    // found for them; instances new to the circuit keep what it found.
    QSet<QString> had;
    // Collects the names that had a cell. With names a and b and a placed record for a alone, b is
    // taken off its cell below, while a new instance c is not in the names and stays where it is.
    for (const Work::Placed& placed : work.placed)
        had.insert(placed.name);
    // Units of a group without a cell are not added, so they count as unplaced.
    for (const Work::United& group : work.united)
        if (group.cell)
            for (const Work::Typed& unit : group.units)
                had.insert(unit.name);
    for (const QString& name : work.names) {
        if (had.contains(name))
            continue;
        InstanceData* instance = plain(name);
        if (instance && instance->currentCell)
            graphicScene->removeInstance(instance->currentCell, false);
    }
}
