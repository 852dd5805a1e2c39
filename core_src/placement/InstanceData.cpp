/*
 * Keeps an instance's pin list in step with its library record. Both setLibData overloads remember
 * the previous record, let rebuildPins swap in new pins, announce the change, and only then delete
 * the old pins.
 */
#include "placement/InstanceData.h"

#include "placement/InoutData.h"
#include "placement/InstanceLibData.h"

InstanceData::InstanceData(const InstanceData& other)
    : QObject()
    , name(other.name)
    , shownName(other.shownName)
    , instType(other.instType)
    , type(other.type)
    , typeCanBeChanged(other.typeCanBeChanged)
    , cellType(other.cellType)
    , bufType(other.bufType)
    , libData(other.libData)
{
    // Each instance deletes its own pins, so sharing the pointers would free them twice.
    for (const InoutData* pin : other.inouts)
        inouts << new InoutData(pin->name, pin->wire, pin->pinType, pin->ioType);
}

InstanceData::~InstanceData()
{
    qDeleteAll(inouts);
}

bool InstanceData::rebuildPins(InstanceLibData* data, const std::function<bool(const InoutData*)>& accepts,
                               QList<InoutData*>* oldPins)
{
    libData = data;
    type = data->name;
    *oldPins = inouts;
    // Ownership has passed to the caller, which must delete `oldPins`.
    inouts.clear();
    bool netPlaced = false;
    for (const InoutData* libPin : data->pins) {
        if (libPin->pinType != PIN_EXTERNAL)
            continue;
        auto* pin = new InoutData(libPin->name, QString(), libPin->pinType, libPin->ioType);
        // Directions are compared as bit masks here, while the fallback in setLibData needs
        // equality.
        if (instType == INSTANCE_DEFAULT && !netPlaced && (int(pin->ioType) & int(bufType)) != 0
            && accepts(pin)) {
            pin->wire = name;
            netPlaced = true;
        }
        inouts << pin;
    }
    return netPlaced;
}

void InstanceData::setLibData(InstanceLibData* data, const QString& pinName)
{
    InstanceLibData* previous = libData;
    QList<InoutData*> oldPins;
    const bool netPlaced =
        rebuildPins(data, [&pinName](const InoutData* pin) { return pin->name == pinName; }, &oldPins);
    // Also reached when the named pin exists but its direction shares no bit with `bufType`.
    if (instType == INSTANCE_DEFAULT && !netPlaced) {
        for (InoutData* pin : inouts) {
            if (pin->ioType == bufType) {
                pin->wire = name;
                break;
            }
        }
    }
    // Directly connected receivers can still read the old pins during the emit.
    emit libDataChanged(this, previous, data, false);
    qDeleteAll(oldPins);
}

void InstanceData::setLibData(InstanceLibData* data, bool fromActionStack)
{
    InstanceLibData* previous = libData;
    QList<InoutData*> oldPins;
    rebuildPins(data, [](const InoutData*) { return true; }, &oldPins);
    emit libDataChanged(this, previous, data, fromActionStack);
    qDeleteAll(oldPins);
}

void InstanceData::setCell(CellObject* cell)
{
    currentCell = cell;
    emit cellChanged();
}
