/*
 * Gathers indexed pins of one direction list into buses. addToBus looks up the name with
 * findBusFor, then extends the bus found or has mergeIntoBus turn a lone sibling pin into one.
 */
#include "celllib/CellPinList.h"

#include "celllib/CellBus.h"

namespace CellPinList {

QList<CellPin*>* forDirection(PinDirection direction, QList<CellPin*>* inputs, QList<CellPin*>* outputs,
                              QList<CellPin*>* inouts)
{
    switch (direction) {
    case DIRECTION_INPUT: return inputs;
    case DIRECTION_OUTPUT: return outputs;
    case DIRECTION_INOUT: return inouts;
    default: return nullptr;
    }
}

BusMatch findBusFor(const QList<CellPin*>& list, const QString& name)
{
    BusMatch match;
    for (int i = 0; i < list.size(); ++i) {
        CellPin* entry = list.at(i);
        if (CellBus* bus = entry->asBus()) {
            if (bus->matchesPin(name)) {
                match.bus = bus;
                return match;
            }
        } else if (entry->type == PIN_TYPE_PIN && entry->matchesPin(name)) {
            match.siblingIndex = i;
            return match;
        }
    }
    return match;
}

CellBus* mergeIntoBus(QList<CellPin*>* list, int index, const QString& busName, PinDirection direction)
{
    auto* bus = new CellBus(busName, direction, false);
    // takeAt shifts later entries down by one, so indices obtained earlier are stale after this
    // call.
    bus->addPin(list->takeAt(index));
    list->append(bus);
    return bus;
}

bool addToBus(QList<CellPin*>* list, const QString& name, PinDirection direction,
              const std::function<QString(const QString&)>& busNameOf,
              const std::function<bool(const CellBus*)>& mayAdd)
{
    const BusMatch match = findBusFor(*list, name);
    if (match.bus) {
        if (!mayAdd || mayAdd(match.bus))
            match.bus->addPin(name);
        // True even when mayAdd refuses: the name is dropped, and the caller must not add it as a
        // plain pin.
        return true;
    }
    if (match.siblingIndex < 0)
        return false;
    // With D_3 in the list, adding D_5 finds the sibling, names the bus D and fills it with D_3,
    // then D_5.
    const QString busName = busNameOf(list->at(match.siblingIndex)->name);
    mergeIntoBus(list, match.siblingIndex, busName, direction)->addPin(name);
    return true;
}

} // namespace CellPinList
