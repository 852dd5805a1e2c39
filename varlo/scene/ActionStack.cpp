/*
 * Keeps the edit history and replays it backwards and forwards. Each record holds the state before
 * and after an edit, and a position counts the records now in effect, so undo works on the record
 * just below it and redo on the one at it. Placement, pin and library changes are replayed here
 * through the scene, whereas grouping is handed to others by signal. After a replay the nets on
 * the affected instances are recomputed and redrawn. Code that handles the signals must leave the
 * history alone, because the position moves after they return.
 */
#include "ActionStack.h"

#include "model/CellObject.h"
#include "GraphicScene.h"
#include "WireRenderer.h"
#include "WireSystem.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/UnitedInstanceData.h"

#include <QSet>

void ActionRecord::addBefore(CellObject* cell, InstanceData* instance, InstanceLibData* lib)
{
    before.push_back(ActionItem{cell, instance, lib, QString(), QString()});
}

void ActionRecord::addAfter(CellObject* cell, InstanceData* instance, InstanceLibData* lib)
{
    after.push_back(ActionItem{cell, instance, lib, QString(), QString()});
}

ActionStack::ActionStack(GraphicScene* owner)
    : QObject(owner)
    , scene(owner)
{
}

ActionStack::~ActionStack() = default;

// Names come in the order first met, without repeats, and are read from the pins as they are at
// the time of the call. When this is called relative to a pin change therefore decides which nets
// are found.
QStringList ActionStack::affectedWireNames(const ActionRecord& record)
{
    QStringList names;
    QSet<QString> seen;
    seen.reserve(int(record.after.size() + record.before.size()));
    for (const auto* list : {&record.after, &record.before}) {
        for (const ActionItem& item : *list) {
            if (!item.instance)
                continue;
            for (const InoutData* pin : item.instance->inouts) {
                if (!seen.contains(pin->wire)) {
                    seen.insert(pin->wire);
                    names.append(pin->wire);
                }
            }
        }
    }
    return names;
}

void ActionStack::refreshWires(const QStringList& names)
{
    WireSystem* wires = scene->wireSystem();
    WireRenderer* renderer = scene->wireRenderer();
    // A set, so that the test for each wire below does not search the highlighted list again.
    const QSet<Wire*> lit(wires->highlighted.begin(), wires->highlighted.end());
    if (renderer)
        renderer->begin();
    for (const QString& name : names) {
        // A name without a wire, such as that of a net no longer known, is passed over.
        Wire* wire = wires->wireByName(name);
        if (!wire)
            continue;
        // Runs without a renderer too, so the geometry stays current when nothing is drawn.
        wire->computeLines();
        if (renderer) {
            renderer->compile(*wire, false);
            // Highlighted lists are drawn only for the highlighted set;
            // highlighting compiles them for the others.
            if (lit.contains(wire))
                renderer->compile(*wire, true);
        }
    }
    if (renderer)
        renderer->end();
    wires->linesChanged();
    scene->repaint();
}

// The edit itself has been made by the caller; this stores it and drops what could still be
// redone. With 5 records and position 3, the last two are erased and the new one becomes the
// fourth, giving position 4. The stack keeps the pointer, so the record must outlive the call.
void ActionStack::push(ActionRecord* record, bool refresh)
{
    // Position -1 stands for a cleared history and must not reach the erase, where it would point
    // before the first record.
    if (pos != -1 && pos != int(records.size()))
        records.erase(records.begin() + pos, records.end());
    if (refresh)
        refreshWires(affectedWireNames(*record));
    records.emplace_back(record);
    pos = int(records.size());
    emit edited();
}

void ActionStack::undo()
{
    // Covers both the cleared history (-1) and one that is fully undone (0).
    if (pos < 1)
        return;
    const ActionRecord& r = *records[std::size_t(pos - 1)];
    scene->reservePlacements(int(r.before.size()));
    switch (r.kind) {
    case ActionRecord::Map:
    case ActionRecord::PasteMap:
        // The new cells are all emptied before the old ones are filled; otherwise, undoing an
        // exchange of two cells would place an instance onto one still taken.
        for (const ActionItem& item : r.after)
            scene->removeInstance(item.cell, false);
        for (const ActionItem& item : r.before)
            scene->placeInstance(item.cell, item.instance, false);
        break;
    case ActionRecord::Unmap:
        for (const ActionItem& item : r.before)
            scene->placeInstance(item.cell, item.instance, false);
        break;
    // The united instance travels with the signal, so the receiver gets the object the record
    // refers to.
    case ActionRecord::Unite:
        if (r.before.size() >= 2 && !r.after.empty())
            emit signalUngroupInstances(static_cast<UnitedInstanceData*>(r.after.front().instance),
                                        r.before.front().instance, r.before.back().instance);
        break;
    case ActionRecord::Disunite:
        if (r.after.size() >= 2 && !r.before.empty())
            emit signalGroupInstances(r.after.front().instance, r.after.back().instance,
                                      static_cast<UnitedInstanceData*>(r.before.front().instance));
        break;
    case ActionRecord::LibDataChange:
        // The item passed second is the target, so undo goes from after to before, and redo passes
        // them the other way round.
        if (!r.before.empty() && !r.after.empty())
            replayLibrary(r.after.front(), r.before.front());
        break;
    case ActionRecord::PortChange:
        if (!r.before.empty())
            rewirePort(r.before.front().instance, r.before.front().wire, r.before.front().name);
        break;
    default:
        break;
    }
    --pos;
    refreshWires(affectedWireNames(r));
    emit edited();
}

void ActionStack::redo()
{
    // Nothing to redo when cleared or at the top. With 3 records and one undone, the position is 2
    // and the record at index 2 is replayed.
    if (pos == -1 || pos == int(records.size()))
        return;
    const ActionRecord& r = *records[std::size_t(pos)];
    // Collected before the replay, so nets that pins carry now and lose in it are redrawn as well.
    const QStringList names = affectedWireNames(r);
    scene->reservePlacements(int(r.after.size()));
    switch (r.kind) {
    case ActionRecord::Map:
        for (const ActionItem& item : r.before)
            scene->removeInstance(item.cell, false);
        for (const ActionItem& item : r.after)
            scene->placeInstance(item.cell, item.instance, false);
        break;
    case ActionRecord::PasteMap:
        // The cells the edit emptied (occupants and the moved instances'
        // own cells) are emptied again before the instances go back on.
        for (const ActionItem& item : r.before)
            if (item.cell && item.cell->instance == item.instance)
                scene->removeInstance(item.cell, false);
        // A target still holding something is cleared just before its instance is placed.
        for (const ActionItem& item : r.after) {
            if (item.cell && item.cell->instance)
                scene->removeInstance(item.cell, false);
            scene->placeInstance(item.cell, item.instance, false);
        }
        break;
    case ActionRecord::Unmap:
        for (const ActionItem& item : r.before)
            scene->removeInstance(item.cell, false);
        break;
    case ActionRecord::Unite:
        if (r.before.size() >= 2 && !r.after.empty())
            emit signalGroupInstances(r.before.front().instance, r.before.back().instance,
                                      static_cast<UnitedInstanceData*>(r.after.front().instance));
        break;
    case ActionRecord::Disunite:
        if (r.after.size() >= 2 && !r.before.empty())
            emit signalUngroupInstances(static_cast<UnitedInstanceData*>(r.before.front().instance),
                                        r.after.front().instance, r.after.back().instance);
        break;
    case ActionRecord::LibDataChange:
        if (!r.before.empty() && !r.after.empty())
            replayLibrary(r.before.front(), r.after.front());
        break;
    case ActionRecord::PortChange:
        if (!r.after.empty())
            rewirePort(r.after.front().instance, r.after.front().wire, r.after.front().name);
        break;
    default:
        break;
    }
    ++pos;
    refreshWires(names);
    emit edited();
}

// Moves a net to the named pin of an instance, which leaves its cell meanwhile and then returns to
// it. With net clk on pin A and port B, A is cleared and B gets clk, losing any net it had. An
// empty or unknown port leaves the net on no pin of the instance.
void ActionStack::rewirePort(InstanceData* instance, const QString& wire, const QString& port)
{
    if (!instance)
        return;
    CellObject* cell = instance->currentCell;
    if (cell)
        scene->removeInstance(cell, false);
    InoutData* chosen = nullptr;
    for (InoutData* pin : instance->inouts) {
        if (pin->wire == wire)
            pin->wire.clear();
        if (!port.isEmpty() && pin->name == port)
            chosen = pin;
    }
    if (chosen)
        chosen->wire = wire;
    if (cell)
        scene->placeInstance(cell, instance, true);
}

// Without a target entry nothing happens. The cells may be null, as in records made by
// slotLibDataChanged; then the entry is replaced with no placing or removing here.
void ActionStack::replayLibrary(const ActionItem& from, const ActionItem& to)
{
    InstanceData* instance = to.instance ? to.instance : from.instance;
    if (!instance || !to.libData)
        return;
    // A placed instance leaves its cell while its pins are rebuilt.
    if (from.cell && from.cell->instance == instance)
        scene->removeInstance(from.cell, true);
    instance->setLibData(to.libData, true);
    if (to.cell)
        scene->placeInstance(to.cell, instance, true);
}

void ActionStack::clear()
{
    records.clear();
    pos = -1;
}

ActionStack::History ActionStack::takeHistory()
{
    // The position is copied before the clear resets it, and clearing also brings the moved-from
    // list back to a known empty state.
    History taken{std::move(records), pos};
    clear();
    return taken;
}

// The position must belong to the given records, as it is taken over unchecked. No signal is
// emitted and no wire redrawn.
void ActionStack::restoreHistory(History history)
{
    records = std::move(history.records);
    pos = history.position;
}

void ActionStack::slotLibDataChanged(InstanceData* data, InstanceLibData* prevLibData,
                                     InstanceLibData* currentLibData, bool fromActionStack)
{
    // A change made during a replay must not be recorded, or undoing would itself add a record to
    // the history being walked.
    if (fromActionStack)
        return;
    auto* record = new ActionRecord(ActionRecord::LibDataChange);
    record->addBefore(nullptr, data, prevLibData);
    record->addAfter(nullptr, data, currentLibData);
    push(record);
}
