#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class InstanceData;
class InstanceLibData;
class IpInstanceData;

// The circuit Varlo places: its instances with their look-up tables and wire
// names, and the library entries that bind instances to chip cell types.
//
// Ownership: the registry owns every instance and every library entry it was
// given or made, also those no table lists any more (an instance replaced by
// its IP block, an entry replaced by a later one of the same name); they are
// freed by clearCircuit, clearLibraries or the destructor. An instance owns
// its pins; an IP block copies the pins of the instance it replaces.
//
// A load runs between beginLoad and commitLoad; rollbackLoad puts the tables
// back as they were at beginLoad and frees what the load made.
//
// While another circuit opens, the open one is set aside whole (its
// instances, their tables and wire names; the library entries stay):
// brought back when the opening fails, freed when it succeeds.
class CircuitRegistry
{
public:
    // Called for an instance about to be freed, so that whoever shows it
    // (a chip cell) lets it go first.
    using Releasing = std::function<void(InstanceData*)>;

    CircuitRegistry() = default;
    ~CircuitRegistry();
    CircuitRegistry(const CircuitRegistry&) = delete;
    CircuitRegistry& operator=(const CircuitRegistry&) = delete;

    // Takes `instance` and lists it: instances, by name and shown name (a
    // later one of the same name replaces the entry), by type, its wires.
    void addInstance(InstanceData* instance);
    // Lists `instance` as above without taking it (the HDL circuit's IO
    // cells belong to the reading that made them).
    void addBorrowedInstance(InstanceData* instance);
    // Takes `instance` without listing it (a united instance: its names are
    // pointed at it by the name entries below).
    void adoptInstance(InstanceData* instance);

    // The by-name and by-shown-name entries, set or removed one by one (a
    // removal only when the entry points at `instance`).
    void setNameEntry(const QString& name, InstanceData* instance) { t.byName.insert(name, instance); }
    void setShownNameEntry(const QString& name, InstanceData* instance) { t.byShownName.insert(name, instance); }
    void removeNameEntry(const QString& name, InstanceData* instance);
    void removeShownNameEntry(const QString& name, InstanceData* instance);

    // Takes `entry` and records it under `name`. Outside pin-planner mode the
    // instances of that type without library data are bound to it: an IP
    // entry replaces each by its IP block and the block's components; the
    // blocks and components made are returned, in the order made. In
    // pin-planner mode nothing is bound; the entry is listed for the pin
    // planner.
    QList<InstanceData*> setInstanceLibrary(const QString& name, InstanceLibData* entry, bool pinPlanner);

    // Frees every instance; empties the instance tables and the wire names.
    void clearCircuit(const Releasing& releasing = Releasing());
    // Frees every library entry; empties the library tables. Instances bound
    // to them must be gone or unbound first.
    void clearLibraries();
    // Every instance loses its library data (the entries stay).
    void unbindLibraries();

    bool hasInstancesWithoutLibrary() const;
    // Keeps the first of each wire name, in order.
    void removeDuplicateWireNames();
    // Lists each instance listed under the empty type under its own type
    // after `bind` has had the chance to give it library data; instances
    // still untyped are listed under no type.
    void retypeUntypedInstances(const std::function<void(InstanceData*)>& bind);

    // The items of an instance's pin list: Tcl list elements; a text that
    // is no list is split at blanks and braces.
    static QStringList pinItems(const QString& text);

    void beginLoad();
    void commitLoad();
    void rollbackLoad(const Releasing& releasing = Releasing());
    bool loadOpen() const { return snapshot != nullptr; }
    // The running load has made an instance.
    bool loadMadeInstances() const;

    // The registry lists no instance after it; a circuit set aside before
    // is freed first.
    void setCircuitAside();
    // Frees the circuit listed now and lists the one set aside again;
    // nothing when none is aside.
    void bringCircuitBack(const Releasing& releasing = Releasing());
    void dropCircuitAside();
    bool hasCircuitAside() const { return aside != nullptr; }

    const QList<InstanceData*>& instances() const { return t.allInstances; }
    InstanceData* instanceByName(const QString& name) const { return t.byName.value(name); }
    InstanceData* instanceByShownName(const QString& name) const { return t.byShownName.value(name); }
    const QHash<QString, InstanceData*>& instancesByName() const { return t.byName; }
    const QHash<QString, InstanceData*>& instancesByShownName() const { return t.byShownName; }
    // The instances of a type, in the order listed.
    QList<InstanceData*> instancesOfType(const QString& type) const { return t.byType.value(type); }
    const QHash<QString, QList<InstanceData*>>& instancesByType() const { return t.byType; }
    const QStringList& wireNames() const { return t.wires; }

    InstanceLibData* libraryByName(const QString& name) const { return t.libByName.value(name); }
    const QHash<QString, InstanceLibData*>& librariesByName() const { return t.libByName; }
    const QList<InstanceLibData*>& pinPlannerLibraries() const { return t.plannerLibs; }
    const QMultiHash<QString, QString>& libraryNamesByCellType() const { return t.libNamesByCellType; }

private:
    // The look-up tables; a load's snapshot copies them (Qt's containers
    // share their data until one side changes).
    struct Tables {
        QList<InstanceData*> allInstances;
        QHash<QString, InstanceData*> byName;
        QHash<QString, InstanceData*> byShownName;
        QHash<QString, QList<InstanceData*>> byType;
        QStringList wires;
        QHash<QString, InstanceLibData*> libByName;
        QList<InstanceLibData*> plannerLibs;
        QMultiHash<QString, QString> libNamesByCellType;
    };
    // The tables as beginLoad found them and how many objects were owned.
    struct State {
        Tables tables;
        size_t ownedInstances = 0;
        size_t ownedLibraries = 0;
        size_t borrowedInstances = 0;
    };

    // A circuit set aside: its instance tables (the library tables stay
    // empty) and the instances it owned or borrowed.
    struct Aside {
        Tables tables;
        std::vector<InstanceData*> owned;
        std::vector<InstanceData*> borrowed;
    };
    // Moves the instance tables (instances, names, types, wires) from one
    // set to the other, leaving them empty in `from`.
    static void moveCircuitTables(Tables& from, Tables& to);

    void listInstance(InstanceData* instance);
    IpInstanceData* expandIp(InstanceData* replaced, InstanceLibData* entry, QList<InstanceData*>* made);
    void freeInstance(InstanceData* instance, const Releasing& releasing);

    Tables t;
    std::vector<InstanceData*> ownedInstances;
    std::vector<InstanceData*> borrowedInstances;
    std::vector<InstanceLibData*> ownedLibraries;
    // Instances the running load bound.
    std::vector<InstanceData*> boundInLoad;
    State* snapshot = nullptr;
    std::unique_ptr<Aside> aside;
};
