#pragma once
// Operations shared by the pin lists of library cells and cell groups.

#include "foundation/Enums.h"

#include <QList>
#include <QString>

#include <functional>

class CellBus;
class CellPin;

namespace CellPinList {

// The list of `direction` among the three, or null for any other direction.
QList<CellPin*>* forDirection(PinDirection direction, QList<CellPin*>* inputs, QList<CellPin*>* outputs,
                              QList<CellPin*>* inouts);

// Where an indexed name belongs in a list: the first entry that is a bus it
// is a bit of, or a plain pin it forms a bus with (CellPin::matchesPin).
struct BusMatch {
    CellBus* bus = nullptr;
    int siblingIndex = -1;
};
BusMatch findBusFor(const QList<CellPin*>& list, const QString& name);

// Replaces the pin at `index` by a new bus named `busName` that holds it as
// its first bit; the bus goes to the end of the list and is returned.
CellBus* mergeIntoBus(QList<CellPin*>* list, int index, const QString& busName, PinDirection direction);

// Puts an indexed name where it belongs in `list`: a bit of the bus it
// matches (when `mayAdd`, if given, allows), or a bus formed with its sibling
// pin and named `busNameOf(sibling name)`. False when the list has neither.
bool addToBus(QList<CellPin*>* list, const QString& name, PinDirection direction,
              const std::function<QString(const QString&)>& busNameOf,
              const std::function<bool(const CellBus*)>& mayAdd = {});

} // namespace CellPinList
