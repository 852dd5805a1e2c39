/*
 * Keeps the pins of a library cell in four lists, by direction, and gathers indexed pins into
 * buses as they are added. addPin takes a single name, a bit or a range and decides whether it
 * joins a bus, turns an existing pin into one or stands alone. The lookups search the lists and
 * ask each bus about its bits. A cell owns its pins and module record unless it is a shared copy,
 * which borrows those of its source.
 */
#include "LibCell.h"

#include "CellBus.h"
#include "CellModuleRecord.h"
#include "CellPinNames.h"

LibCell::LibCell(const QString& name, CellGroup* group)
    : name(name)
    , cellGroup(group)
{
}

LibCell::~LibCell()
{
    // The source deletes these pins and the record; deleting them here too would free them twice.
    if (sharedFrom)
        return;
    qDeleteAll(inputPins);
    qDeleteAll(outputPins);
    qDeleteAll(inoutPins);
    qDeleteAll(innerPins);
    destroyCellModuleRecord(data);
}

// The lists are copied but the pins in them are the same objects, so the source must outlive the
// copy. sharedFrom names the owner even for a copy of a copy: if B was copied from A, a copy of B
// points to A.
LibCell* LibCell::sharedCopy(LibCell* source, CellGroup* group)
{
    auto* copy = new LibCell(source->name, group);
    copy->inputPins = source->inputPins;
    copy->outputPins = source->outputPins;
    copy->inoutPins = source->inoutPins;
    copy->innerPins = source->innerPins;
    copy->data = source->data;
    copy->sharedFrom = source->sharedFrom ? source->sharedFrom : source;
    return copy;
}

// Inner pins have no entry here and give null; addPin deals with them before it calls this.
QList<CellPin*>* LibCell::pinList(PinDirection direction)
{
    switch (direction) {
    case DIRECTION_INPUT: return &inputPins;
    case DIRECTION_OUTPUT: return &outputPins;
    case DIRECTION_INOUT: return &inoutPins;
    default: return nullptr;
    }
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

// Returns the whole bus, not the bit, when the name belongs to a bus. A suffixed name gets a
// strict pass over all the lists before the looser one below; an unsuffixed name goes straight to
// the second.
CellPin* LibCell::getPinByName(const QString& pinName) const
{
    const bool suffixed = CellPinNames::hasUnderscoreSuffix(pinName);
    const QList<const QList<CellPin*>*> external{&inputPins, &outputPins, &inoutPins};

    // An indexed name may also match a sibling bit (D_0 for D_3): an exact
    // name wins over that.
    if (suffixed) {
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
        // An exact inner pin also wins over an external pin that matches only as a sibling.
        for (CellPin* pin : innerPins) {
            if (pin->name == pinName)
                return pin;
        }
    }

    for (const QList<CellPin*>* list : external) {
        for (CellPin* pin : *list) {
            if (const CellBus* bus = pin->asBus()) {
                // The qualified call uses the matching of the base class on the bus's own name
                // instead of any override in CellBus.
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

// Names already present are not added again, and a direction without a list is ignored.
void LibCell::addPin(const QString& pinName, PinDirection direction)
{
    if (direction == DIRECTION_INNER) {
        if (!containsPin(pinName))
            innerPins.append(new CellPin(pinName, DIRECTION_INNER));
        return;
    }
    QList<CellPin*>* list = pinList(direction);
    if (!list)
        return;

    // A bit: joins a bus of its name, or forms one with a sibling pin.
    if (CellPinNames::hasIndexSuffix(pinName)) {
        for (int i = 0; i < list->size(); ++i) {
            CellPin* entry = list->at(i);
            if (CellBus* bus = entry->asBus()) {
                if (bus->matchesPin(pinName)) {
                    // The bit is left out if the cell already has a pin with the bare name of the
                    // bus. Either way the search ends here, so no separate pin is made.
                    if (!containsPin(bus->name))
                        bus->addPin(pinName);
                    return;
                }
            } else if (entry->type == PIN_TYPE_PIN && entry->matchesPin(pinName)) {
                auto* bus = new CellBus(CellPinNames::withoutIndexSuffix(entry->name), direction, false);
                // The pin leaves the list before the bus takes it, so it is not listed twice. The
                // bus goes to the end of the list, which changes the pin order; the loop must
                // return after this.
                list->removeAt(i);
                bus->addPin(entry);
                bus->addPin(pinName);
                list->append(bus);
                return;
            }
        }
    }

    // A range: its bits join a matching bus or pin, or form a new bus.
    CellPinNames::Range range;
    if (pinName.contains(QLatin1Char(':')) && CellPinNames::parseRange(pinName, &range)) {
        // Checked before any bit name is generated, so a huge range costs nothing and adds
        // nothing.
        if (range.width() > CellPinNames::maxBusWidth)
            return;
        // Dropping the colon turns D[3:0] into D[30], a single index in form, so the name can be
        // compared with matchesPin.
        const QString tested = QString(pinName).remove(QLatin1Char(':'));
        for (int i = 0; i < list->size(); ++i) {
            CellPin* entry = list->at(i);
            if (CellBus* bus = entry->asBus()) {
                if (bus->matchesPin(tested)) {
                    if (!containsPin(bus->name)) {
                        for (const QString& bit : CellPinNames::rangeBitNames(range))
                            bus->addPin(bit);
                    }
                    return;
                }
            } else if (entry->type == PIN_TYPE_PIN && entry->matchesPin(tested)) {
                const QString base = CellPinNames::withoutIndexSuffix(entry->name);
                auto* bus = new CellBus(base, direction, false);
                list->removeAt(i);
                bus->addPin(entry);
                CellPinNames::Range renamed = range;
                // The new bits take the base name of the existing pin, so that they agree with the
                // bus they join.
                renamed.busName = base;
                for (const QString& bit : CellPinNames::rangeBitNames(renamed))
                    bus->addPin(bit);
                list->append(bus);
                return;
            }
        }
        if (containsPin(range.busName))
            return;
        auto* bus = new CellBus(range.busName, direction, true);
        for (const QString& bit : CellPinNames::rangeBitNames(range))
            bus->addPin(bit);
        list->append(bus);
        return;
    }

    // The first bit of a bus also ends up here as a plain pin; it becomes a bus when a sibling
    // arrives. So does a name with a colon that does not parse as a range.
    if (!containsPin(pinName))
        list->append(new CellPin(pinName, direction));
}
