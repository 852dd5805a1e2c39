/*
 * Keeps the pins of a library cell sorted by direction, gathers indexed names into buses and looks
 * pins up by name. addPin sends a name down one of four paths: inner pin, single bit, range or
 * plain pin. The bit and range paths rely on CellPinList to find or form the bus, and names
 * already present are not added as a second plain pin. Cells made by sharedCopy point to the pins
 * of another cell, so the owner has to outlive them.
 */
#include "celllib/LibCell.h"

#include "celllib/CellBus.h"
#include "celllib/CellModuleRecord.h"
#include "celllib/CellPinList.h"
#include "celllib/CellPinNames.h"

LibCell::LibCell(const QString& name, CellGroup* group)
    : name(name)
    , cellGroup(group)
{
}

LibCell::~LibCell()
{
    // A shared copy frees nothing; deleting here would free the owner's pins and record a second
    // time.
    if (sharedFrom)
        return;
    qDeleteAll(inputPins);
    qDeleteAll(outputPins);
    qDeleteAll(inoutPins);
    qDeleteAll(innerPins);
    destroyCellModuleRecord(data);
}

LibCell* LibCell::sharedCopy(LibCell* source, CellGroup* group)
{
    auto* copy = new LibCell(source->name, group);
    // The lists are copied, the pins are not. A pin appended to one cell later is absent from the
    // other's list, so the source's pins should be complete before copying.
    copy->inputPins = source->inputPins;
    copy->outputPins = source->outputPins;
    copy->inoutPins = source->inoutPins;
    copy->innerPins = source->innerPins;
    copy->data = source->data;
    // A copy of a copy refers to the cell that owns the pins, so sharedFrom never leads through a
    // chain.
    copy->sharedFrom = source->sharedFrom ? source->sharedFrom : source;
    return copy;
}

QList<CellPin*>* LibCell::pinList(PinDirection direction)
{
    return CellPinList::forDirection(direction, &inputPins, &outputPins, &inoutPins);
}

bool LibCell::containsPin(const QString& pinName) const
{
    for (const QList<CellPin*>* list : {&inputPins, &outputPins, &inoutPins, &innerPins}) {
        for (const CellPin* pin : *list) {
            if (const CellBus* bus = pin->asBus()) {
                if (bus->containsPin(pinName))
                    return true;
            } else if (pin->type == PIN_TYPE_PIN && pin->name == pinName) {
                return true;
            }
        }
    }
    return false;
}

CellPin* LibCell::getPinByName(const QString& pinName) const
{
    const bool suffixed = CellPinNames::hasUnderscoreSuffix(pinName);
    const QList<const QList<CellPin*>*> external{&inputPins, &outputPins, &inoutPins};

    // An indexed name may also match a sibling bit (D_0 for D_3): an exact
    // name wins over that.
    if (suffixed) {
        // With input D_3 and output D_0, looking for D_0 must return the output. The sibling match
        // in the second pass alone would stop at D_3, because inputs are searched first.
        for (const QList<CellPin*>* list : external) {
            for (CellPin* pin : *list) {
                if (const CellBus* bus = pin->asBus()) {
                    if (bus->containsPin(pinName))
                        return pin;
                } else if (pin->name == pinName) {
                    return pin;
                }
            }
        }
        // Inner pins belong to the exact pass too, so an inner D_0 wins over an external sibling.
        for (CellPin* pin : innerPins) {
            if (pin->name == pinName)
                return pin;
        }
    }

    for (const QList<CellPin*>* list : external) {
        for (CellPin* pin : *list) {
            if (const CellBus* bus = pin->asBus()) {
                if (bus->containsPin(pinName) || bus->name == pinName
                    || (suffixed && bus->CellPin::matchesPin(pinName)))
                    return pin;
            } else if (pin->name == pinName || (suffixed && pin->matchesPin(pinName))) {
                return pin;
            }
        }
    }
    for (CellPin* pin : innerPins) {
        if (pin->name == pinName)
            return pin;
    }
    return nullptr;
}

void LibCell::addPin(const QString& pinName, PinDirection direction)
{
    // Inner pins are never gathered into buses; an indexed inner name stays a plain entry.
    if (direction == DIRECTION_INNER) {
        if (!containsPin(pinName))
            innerPins.append(new CellPin(pinName, DIRECTION_INNER));
        return;
    }
    QList<CellPin*>* list = pinList(direction);
    if (!list)
        return;

    // A bit: joins a bus of its name, or forms one with a sibling pin.
    if (CellPinNames::hasIndexSuffix(pinName)
        && CellPinList::addToBus(list, pinName, direction, CellPinNames::withoutIndexSuffix,
                                 [this](const CellBus* bus) { return !containsPin(bus->name); }))
        return;

    // A range: its bits join a matching bus or pin, or form a new bus.
    CellPinNames::Range range;
    if (pinName.contains(QLatin1Char(':')) && CellPinNames::parseRange(pinName, &range)) {
        // Checked before the list is touched, since rangeBitNames returns nothing for such a range
        // and the bus would gain no bits.
        if (range.width() > CellPinNames::maxBusWidth)
            return;
        // Dropping the colon turns D[7:0] into D[70], which has the index suffix that findBusFor
        // needs to match bus D or pin D_8. The number 70 itself is not used.
        const CellPinList::BusMatch match = CellPinList::findBusFor(*list, QString(pinName).remove(QLatin1Char(':')));
        CellBus* bus = match.bus;
        if (bus) {
            if (containsPin(bus->name))
                return;
        } else if (match.siblingIndex >= 0) {
            // The sibling becomes the first bit of the new bus: D_8 followed by D[7:0] gives bus D
            // with D_8, then D[0] to D[7].
            range.busName = CellPinNames::withoutIndexSuffix(list->at(match.siblingIndex)->name);
            bus = CellPinList::mergeIntoBus(list, match.siblingIndex, range.busName, direction);
        } else {
            if (containsPin(range.busName))
                return;
            bus = new CellBus(range.busName, direction, true);
            list->append(bus);
        }
        for (const QString& bit : CellPinNames::rangeBitNames(range))
            bus->addPin(bit);
        return;
    }

    if (!containsPin(pinName))
        list->append(new CellPin(pinName, direction));
}
