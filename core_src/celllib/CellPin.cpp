/*
 * Compares pin names by their index-free stem and gives checked access to a pin as a bus. The type
 * tag is tested before the cast, so a pin not tagged PIN_TYPE_BUS yields null.
 */
#include "celllib/CellPin.h"

#include "celllib/CellBus.h"
#include "celllib/CellPinNames.h"

CellPin::CellPin(const QString& name, PinDirection direction)
    : name(name)
    , direction(direction)
{
}

bool CellPin::matchesPin(const QString& other) const
{
    return CellPinNames::hasIndexSuffix(name) && CellPinNames::hasIndexSuffix(other)
        && CellPinNames::withoutIndexSuffix(name) == CellPinNames::withoutIndexSuffix(other);
}

CellBus* CellPin::asBus()
{
    return type == PIN_TYPE_BUS ? dynamic_cast<CellBus*>(this) : nullptr;
}

const CellBus* CellPin::asBus() const
{
    return type == PIN_TYPE_BUS ? dynamic_cast<const CellBus*>(this) : nullptr;
}
