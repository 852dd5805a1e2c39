#pragma once

#include "celllib/CellPin.h"

// A bus of a library cell or cell group: its name is the base name without
// an index, its bits keep their full names. Owns its bits.
class CellBus : public CellPin
{
public:
    CellBus(const QString& name, PinDirection direction, bool hardBus);
    ~CellBus() override;
    CellBus(const CellBus&) = delete;
    CellBus& operator=(const CellBus&) = delete;

    // Whether `name` is this bus's name followed by an index suffix
    // ("_4" or "[4]") and nothing else.
    bool matchesPin(const QString& name) const;
    // A bit of exactly that name exists.
    bool containsPin(const QString& name) const;
    // The first bit of exactly that name, or null.
    CellPin* getPinByName(const QString& name) const;
    // Adds a new bit of that name with the bus's direction, unless one exists.
    void addPin(const QString& name);
    // Takes `pin` as a new bit with the bus's direction. When a bit of that
    // name exists nothing happens and false is returned: the caller keeps
    // the pin.
    bool addPin(CellPin* pin);

    int width = 0;
    QList<CellPin*> usedPins;   // owned, in the order they were added
    bool hardBus = false;       // declared by a range such as D[7:0]
};
