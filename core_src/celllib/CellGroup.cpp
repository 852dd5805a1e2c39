/*
 * Stores a group's pins by direction, gathers indexed names into buses and answers which direction
 * a cell's pin takes. addPin fills the lists that getPinDirection and directionOfBus search, and
 * getConnectionDirection combines those two searches for names as cells write them. Group pins
 * must therefore be added before cells are connected, or the answer is DIRECTION_NONE.
 */
#include "celllib/CellGroup.h"

#include "celllib/CellBus.h"
#include "celllib/CellPinList.h"
#include "celllib/CellPinNames.h"
#include "celllib/CellWorkMode.h"
#include "celllib/LibCell.h"

CellGroup::CellGroup(const QString& name, bool ipCellGroup)
    : name(name)
    , ipCellGroup(ipCellGroup)
{
}

CellGroup::~CellGroup()
{
    // Declared cells share the pins of the defined ones and free nothing.
    qDeleteAll(definedlibCells);
    qDeleteAll(libCells);
    qDeleteAll(inputPins);
    qDeleteAll(outputPins);
    qDeleteAll(inoutPins);
    qDeleteAll(configPins);
    qDeleteAll(workModes);
}

bool CellGroup::containsLibCell(const QString& cellName) const
{
    return getLibCellByName(cellName) != nullptr;
}

LibCell* CellGroup::getLibCellByName(const QString& cellName) const
{
    for (LibCell* cell : definedlibCells) {
        if (cell->name == cellName)
            return cell;
    }
    return nullptr;
}

bool CellGroup::containsCell(const QString& cellName) const
{
    return getCellByName(cellName) != nullptr;
}

LibCell* CellGroup::getCellByName(const QString& cellName) const
{
    if (LibCell* cell = getLibCellByName(cellName))
        return cell;
    for (LibCell* cell : libCells) {
        if (cell->name == cellName)
            return cell;
    }
    return nullptr;
}

// Gives the member list itself, so addPin appends in place. The configuration pins are not among
// the candidates and cannot be reached this way.
QList<CellPin*>* CellGroup::pinList(PinDirection direction)
{
    return CellPinList::forDirection(direction, &inputPins, &outputPins, &inoutPins);
}

PinDirection CellGroup::getPinDirection(const QString& pinName) const
{
    const QList<QPair<const QList<CellPin*>*, PinDirection>> lists{
        {&inputPins, DIRECTION_INPUT}, {&outputPins, DIRECTION_OUTPUT}, {&inoutPins, DIRECTION_INOUT}};
    for (const auto& list : lists) {
        for (const CellPin* pin : *list.first) {
            if (const CellBus* bus = pin->asBus()) {
                if (bus->containsPin(pinName))
                    return list.second;
            } else if (pin->name == pinName) {
                return list.second;
            }
        }
    }
    return DIRECTION_NONE;
}

// Finds a bus by its own name, which getPinDirection never does. It is kept apart so that exact
// pins and bits are tried first and a bus name only serves as a fallback.
PinDirection CellGroup::directionOfBus(const QString& busName) const
{
    const QList<QPair<const QList<CellPin*>*, PinDirection>> lists{
        {&inputPins, DIRECTION_INPUT}, {&outputPins, DIRECTION_OUTPUT}, {&inoutPins, DIRECTION_INOUT}};
    for (const auto& list : lists) {
        for (const CellPin* pin : *list.first) {
            if (pin->asBus() && pin->name == busName)
                return list.second;
        }
    }
    return DIRECTION_NONE;
}

PinDirection CellGroup::getConnectionDirection(const QString& pinName) const
{
    CellPinNames::Range range;
    // A name with a colon that does not parse as a range falls through to the single-name search
    // below.
    if (pinName.contains(QLatin1Char(':')) && CellPinNames::parseRange(pinName, &range)) {
        PinDirection direction = getPinDirection(range.busName);
        if (direction == DIRECTION_NONE)
            direction = directionOfBus(range.busName);
        // Serves groups that hold the bits without a bus of the base name. The first bit found
        // decides for the whole range; when the direction is already known the loop ends at once.
        for (const QString& bit : CellPinNames::rangeBitNames(range)) {
            if (direction != DIRECTION_NONE)
                break;
            direction = getPinDirection(bit);
        }
        return direction;
    }
    PinDirection direction = getPinDirection(pinName);
    // The full name has been tried by now, since a plain pin may itself be called D_2. Only then
    // does D_2 fall back to D, first as a pin or bit, then as a bus.
    if (direction == DIRECTION_NONE && CellPinNames::hasIndexSuffix(pinName)) {
        const QString base = CellPinNames::withoutIndexSuffix(pinName);
        direction = getPinDirection(base);
        if (direction == DIRECTION_NONE)
            direction = directionOfBus(base);
    }
    return direction;
}

void CellGroup::addPin(const QString& pinName, PinDirection direction)
{
    QList<CellPin*>* list = pinList(direction);
    // A direction that has no list drops the pin without a report.
    if (!list)
        return;

    // Underscore names are tried as bus bits first. When addToBus declines, the name goes on to
    // the range test and at last becomes a plain pin.
    if (CellPinNames::hasUnderscoreSuffix(pinName)
        && CellPinList::addToBus(list, pinName, direction, CellPinNames::withoutUnderscoreSuffix))
        return;

    CellPinNames::Range range;
    if (pinName.contains(QLatin1Char(':')) && CellPinNames::parseRange(pinName, &range)) {
        // Checked before the bits are created, so an oversized range costs no memory. The pin is
        // dropped silently here; zk_lib_cell reports such ranges before it adds pins.
        if (range.width() > CellPinNames::maxBusWidth)
            return;
        // A range opens a new bus every time: adding D[3:0] twice gives two buses named D, each 4
        // bits wide.
        auto* bus = new CellBus(range.busName, direction, true);
        for (const QString& bit : CellPinNames::rangeBitNames(range))
            bus->addPin(bit);
        list->append(bus);
        return;
    }

    list->append(new CellPin(pinName, direction));
}
