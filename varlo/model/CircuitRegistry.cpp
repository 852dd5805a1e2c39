/*
 * Keeps the circuit's instances in several look-up tables at once and binds them to library
 * entries, putting an IP block and its components in an instance's place when the entry is an IP.
 * Ownership lives in vectors beside the tables, so an object can drop out of a table and still be
 * freed later. beginLoad copies the tables and notes the vector sizes; rollbackLoad restores the
 * copy and frees what was added behind those sizes, which relies on the vectors growing at the
 * end. Setting a circuit aside moves its instance tables and vectors out.
 */
#include "CircuitRegistry.h"

#include "IpInstanceData.h"
#include "foundation/TclList.h"
#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"
#include "placement/IpComponent.h"
#include "placement/IpInstanceLibData.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

QStringList CircuitRegistry::pinItems(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[{} \\t\\n\\r]"));
    return tclListElements(text, separators);
}

// Instances go before the library entries their libData may point at. Borrowed instances are not
// deleted, neither those listed now nor those of the circuit set aside.
CircuitRegistry::~CircuitRegistry()
{
    dropCircuitAside();
    delete snapshot;
    qDeleteAll(ownedInstances);
    qDeleteAll(ownedLibraries);
}

// t.wires gets one name per pin, so a net joining three pins is listed three times until
// removeDuplicateWireNames runs.
void CircuitRegistry::listInstance(InstanceData* instance)
{
    t.allInstances.append(instance);
    t.byName.insert(instance->name, instance);
    t.byShownName.insert(instance->shownName, instance);
    t.byType[instance->type].append(instance);
    for (const InoutData* pin : instance->inouts)
        t.wires.append(pin->wire);
}

void CircuitRegistry::addInstance(InstanceData* instance)
{
    ownedInstances.push_back(instance);
    listInstance(instance);
}

void CircuitRegistry::addBorrowedInstance(InstanceData* instance)
{
    borrowedInstances.push_back(instance);
    listInstance(instance);
}

void CircuitRegistry::adoptInstance(InstanceData* instance)
{
    ownedInstances.push_back(instance);
}

void CircuitRegistry::removeNameEntry(const QString& name, InstanceData* instance)
{
    if (t.byName.value(name) == instance)
        t.byName.remove(name);
}

void CircuitRegistry::removeShownNameEntry(const QString& name, InstanceData* instance)
{
    if (t.byShownName.value(name) == instance)
        t.byShownName.remove(name);
}

QList<InstanceData*> CircuitRegistry::setInstanceLibrary(const QString& name, InstanceLibData* entry,
                                                         bool pinPlanner)
{
    ownedLibraries.push_back(entry);
    QList<InstanceData*> made;
    if (pinPlanner) {
        t.libNamesByCellType.insert(entry->destCellType, name);
        t.plannerLibs.append(entry);
        t.libByName.insert(name, entry);
        return made;
    }
    // value() hands back a copy of the list, which matters because expandIp writes the new block
    // into the table's own list, and may list components of the same type, while this loop runs.
    for (InstanceData* instance : t.byType.value(name)) {
        if (instance->libData)
            continue;
        if (entry->dataType == CELL_IP) {
            expandIp(instance, entry, &made);
            continue;
        }
        instance->libData = entry;
        // Noted during a load so that rollbackLoad can clear a libData that would otherwise point
        // at an entry it frees.
        if (snapshot)
            boundInLoad.push_back(instance);
    }
    t.libByName.insert(name, entry);
    return made;
}

// The block is owned but not passed to listInstance: it takes over the table slots of the replaced
// instance, whose wires are listed already. `made` receives the block first, then its components.
IpInstanceData* CircuitRegistry::expandIp(InstanceData* replaced, InstanceLibData* entry, QList<InstanceData*>* made)
{
    auto* ipEntry = static_cast<IpInstanceLibData*>(entry);
    auto* ip = new IpInstanceData;
    ip->name = replaced->name;
    ip->shownName = replaced->shownName;
    ip->type = replaced->type;
    ip->libData = entry;
    for (const InoutData* pin : replaced->inouts)
        ip->inouts.append(new InoutData(pin->name, pin->wire, pin->pinType, pin->ioType));
    ownedInstances.push_back(ip);
    made->append(ip);

    // The block takes the replaced instance's place in every table.
    const int index = t.allInstances.indexOf(replaced);
    if (index >= 0)
        t.allInstances[index] = ip;
    // Changed only when the entry points at the replaced instance; a later instance of the same
    // name may hold it.
    if (t.byName.value(replaced->name) == replaced)
        t.byName.insert(replaced->name, ip);
    if (t.byShownName.value(replaced->shownName) == replaced)
        t.byShownName.insert(replaced->shownName, ip);
    QList<InstanceData*>& ofType = t.byType[replaced->type];
    const int at = ofType.indexOf(replaced);
    if (at >= 0)
        ofType[at] = ip;

    for (const IpComponent* component : ipEntry->components) {
        auto* c = new IpComponentInstanceData;
        c->name = c->shownName = ip->name + QLatin1Char('.') + component->name;
        c->libData = component->libData;
        c->type = component->libData ? component->libData->name : QString();
        c->bufType = NONE_PORT;
        c->parent = ip;
        c->positionX = component->positionX;
        c->positionY = component->positionY;
        if (!component->pinText.isEmpty()) {
            for (const QString& item : pinItems(component->pinText)) {
                const int eq = item.indexOf(QLatin1Char('='));
                if (eq < 0) {
                    c->inouts.append(new InoutData(QString(), item));
                    continue;
                }
                const QString pinName = item.left(eq);
                const QStringList parts = item.split(QLatin1Char('='));
                // For "D=din", a library pin DI with wire din and a block pin DI on net n7, the
                // component's pin D ends up on n7. If that block pin has no net, or no library pin
                // has the wire din, the wire stays din.
                QString wire = parts.at(1);
                // A wire that is one of the block's ports takes the net the
                // block's pin of that port is on.
                for (const InoutData* port : entry->pins) {
                    if (port->wire != wire)
                        continue;
                    for (const InoutData* pin : ip->inouts) {
                        if (pin->name == port->name) {
                            if (!pin->wire.isEmpty())
                                wire = pin->wire;
                            break;
                        }
                    }
                    break;
                }
                c->inouts.append(new InoutData(pinName, wire));
            }
        }
        ip->components.append(c);
        ownedInstances.push_back(c);
        listInstance(c);
        made->append(c);
    }
    return ip;
}

void CircuitRegistry::freeInstance(InstanceData* instance, const Releasing& releasing)
{
    if (releasing && instance->currentCell)
        releasing(instance);
    delete instance;
}

void CircuitRegistry::clearCircuit(const Releasing& releasing)
{
    // The snapshot's tables would list freed instances, so a running load can no longer be rolled
    // back after this.
    delete snapshot;
    snapshot = nullptr;
    boundInLoad.clear();
    for (InstanceData* instance : ownedInstances)
        freeInstance(instance, releasing);
    ownedInstances.clear();
    for (InstanceData* instance : borrowedInstances) {
        if (releasing && instance->currentCell)
            releasing(instance);
    }
    borrowedInstances.clear();
    t.allInstances.clear();
    t.byName.clear();
    t.byShownName.clear();
    t.byType.clear();
    t.wires.clear();
}

void CircuitRegistry::clearLibraries()
{
    delete snapshot;
    snapshot = nullptr;
    boundInLoad.clear();
    qDeleteAll(ownedLibraries);
    ownedLibraries.clear();
    t.libByName.clear();
    t.plannerLibs.clear();
    t.libNamesByCellType.clear();
}

void CircuitRegistry::unbindLibraries()
{
    for (InstanceData* instance : ownedInstances)
        instance->libData = nullptr;
    for (InstanceData* instance : borrowedInstances)
        instance->libData = nullptr;
}

bool CircuitRegistry::hasInstancesWithoutLibrary() const
{
    for (const InstanceData* instance : t.allInstances) {
        if (!instance->libData)
            return true;
    }
    return false;
}

void CircuitRegistry::removeDuplicateWireNames()
{
    QSet<QString> seen;
    seen.reserve(t.wires.size());
    QStringList kept;
    kept.reserve(t.wires.size());
    for (const QString& wire : qAsConst(t.wires)) {
        if (!seen.contains(wire)) {
            seen.insert(wire);
            kept.append(wire);
        }
    }
    t.wires = kept;
}

void CircuitRegistry::retypeUntypedInstances(const std::function<void(InstanceData*)>& bind)
{
    // take() removes the empty-type list before the walk, so an instance still without a type
    // after `bind` drops out of byType; it stays in allInstances and the name tables.
    const QList<InstanceData*> untyped = t.byType.take(QString());
    for (InstanceData* instance : untyped) {
        if (!instance->libData)
            bind(instance);
        if (!instance->type.isEmpty())
            t.byType[instance->type].append(instance);
    }
}

// A second beginLoad replaces the first snapshot, so loads do not nest.
void CircuitRegistry::beginLoad()
{
    delete snapshot;
    snapshot = new State{t, ownedInstances.size(), ownedLibraries.size(), borrowedInstances.size()};
    boundInLoad.clear();
}

void CircuitRegistry::commitLoad()
{
    delete snapshot;
    snapshot = nullptr;
    boundInLoad.clear();
}

// Sizes are compared, so IP blocks and adopted instances count too; false when no load is open.
bool CircuitRegistry::loadMadeInstances() const
{
    return snapshot
        && (ownedInstances.size() > snapshot->ownedInstances || borrowedInstances.size() > snapshot->borrowedInstances);
}

void CircuitRegistry::rollbackLoad(const Releasing& releasing)
{
    if (!snapshot)
        return;
    // Done first, because boundInLoad can hold instances that the load itself made and that are
    // freed below.
    for (InstanceData* instance : boundInLoad)
        instance->libData = nullptr;
    boundInLoad.clear();
    t = snapshot->tables;
    // With 10 instances owned at beginLoad and 14 now, indexes 10 to 13 are freed. The tables are
    // restored already, so `releasing` sees a registry that no longer lists them.
    for (size_t i = snapshot->ownedInstances; i < ownedInstances.size(); ++i)
        freeInstance(ownedInstances[i], releasing);
    ownedInstances.resize(snapshot->ownedInstances);
    borrowedInstances.resize(std::min(borrowedInstances.size(), snapshot->borrowedInstances));
    for (size_t i = snapshot->ownedLibraries; i < ownedLibraries.size(); ++i)
        delete ownedLibraries[i];
    ownedLibraries.resize(snapshot->ownedLibraries);
    delete snapshot;
    snapshot = nullptr;
}

void CircuitRegistry::moveCircuitTables(Tables& from, Tables& to)
{
    to.allInstances = std::move(from.allInstances);
    to.byName = std::move(from.byName);
    to.byShownName = std::move(from.byShownName);
    to.byType = std::move(from.byType);
    to.wires = std::move(from.wires);
    // A moved-from container has no guaranteed content, so each is emptied explicitly.
    from.allInstances.clear();
    from.byName.clear();
    from.byShownName.clear();
    from.byType.clear();
    from.wires.clear();
}

void CircuitRegistry::setCircuitAside()
{
    dropCircuitAside();
    // The snapshot's sizes refer to the vectors moved away below, so a running load ends here
    // without a rollback.
    delete snapshot;
    snapshot = nullptr;
    boundInLoad.clear();
    aside.reset(new Aside{Tables(), std::move(ownedInstances), std::move(borrowedInstances)});
    moveCircuitTables(t, aside->tables);
    ownedInstances.clear();
    borrowedInstances.clear();
}

void CircuitRegistry::bringCircuitBack(const Releasing& releasing)
{
    if (!aside)
        return;
    // clearCircuit does not touch the circuit set aside, so the listed one can be freed first and
    // its tables overwritten.
    clearCircuit(releasing);
    moveCircuitTables(aside->tables, t);
    ownedInstances = std::move(aside->owned);
    borrowedInstances = std::move(aside->borrowed);
    aside.reset();
}

void CircuitRegistry::dropCircuitAside()
{
    if (!aside)
        return;
    // Owned instances are freed without a Releasing call, so no cell may still show them.
    qDeleteAll(aside->owned);
    aside.reset();
}
