#pragma once

#include "ChipCommandHost.h"

#include <QList>

class CircuitRegistry;
class InstanceData;

// A command host whose library and instance commands build a circuit
// registry, beside the chip. What a circuit command reports goes to the
// console with the file line it came from.
class CircuitCommandHost : public ChipCommandHost
{
public:
    CircuitCommandHost(ChipModel* chip, CircuitRegistry* circuit) : ChipCommandHost(chip), circuit(circuit) {}

    void addInstance(bool ip, const QStringList& words) override;
    void setInstanceLibrary(bool ip, const QStringList& words) override;
    void mapInstToCellByName(const QString& instance, const QString& cell) override;

protected:
    // Whether library entries are kept for the pin planner instead of bound.
    virtual bool pinPlannerMode() const = 0;
    // One element of the running load, for the loading dialog.
    virtual void countLoadedElement(const QString& text) = 0;
    // Maps a circuit instance onto the chip cell of that name.
    virtual void mapInstance(InstanceData* instance, const QString& cellName) = 0;
    // Instances made by a command (a new instance, or the blocks and
    // components of an IP entry), after the registry lists them.
    virtual void instancesMade(const QList<InstanceData*>& made) { Q_UNUSED(made) }
    // Library tables changed in pin-planner mode.
    virtual void plannerLibrariesChanged() {}
    // An instance or library command changed the circuit.
    virtual void circuitChanged() {}

    // "Error: <command> - <text>" with the file line, on the console.
    void reportError(const char* command, const QString& text);
    // "Warning: <text>" with the file line, on the console.
    void reportMissing(const QString& text);

    CircuitRegistry* circuit;
};
