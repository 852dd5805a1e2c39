/*
 * Groups single-bit pins under one bus pin. Both addPin overloads keep bit names unique, give a
 * new bit the bus's current direction and raise width with each bit, so width equals the number of
 * bits.
 */
#include "celllib/CellBus.h"

#include "celllib/CellPinNames.h"

CellBus::CellBus(const QString& name, PinDirection direction, bool hardBus)
    : CellPin(name, direction)
    , hardBus(hardBus)
{
    type = PIN_TYPE_BUS;
}

CellBus::~CellBus()
{
    qDeleteAll(usedPins);
}

bool CellBus::matchesPin(const QString& other) const
{
    return CellPinNames::isBitOf(name, other);
}

bool CellBus::containsPin(const QString& pinName) const
{
    return getPinByName(pinName) != nullptr;
}

CellPin* CellBus::getPinByName(const QString& pinName) const
{
    for (CellPin* pin : usedPins) {
        if (pin->name == pinName)
            return pin;
    }
    return nullptr;
}

void CellBus::addPin(const QString& pinName)
{
    if (containsPin(pinName))
        return;
    usedPins.append(new CellPin(pinName, direction));
    ++width;
}

bool CellBus::addPin(CellPin* pin)
{
    if (!pin || containsPin(pin->name))
        return false;
    // Set only after the checks, so a refused pin goes back to its caller unchanged.
    pin->direction = direction;
    usedPins.append(pin);
    ++width;
    return true;
}
