/*
 * Keeps two sides in step: the items of a list, and in each unit the `holders` entries that name
 * the lists it stands in. Each change to the items goes together with a track or untrack call, one
 * for each occurrence. A null unit may stand in a list but is not tracked.
 */
#include "hdl/HdlUnitList.h"

#include "hdl/HdlConstruction.h"

HdlUnitList::HdlUnitList(HDLFileData* definingRecord)
    : record(definingRecord)
{
}

HdlUnitList::~HdlUnitList()
{
    clear();
}

void HdlUnitList::track(HdlConstruction* unit)
{
    if (unit)
        unit->holders.append(this);
}

void HdlUnitList::untrack(HdlConstruction* unit)
{
    if (unit)
        unit->holders.removeOne(this);
}

HdlUnitList& HdlUnitList::operator=(const QList<HdlConstruction*>& units)
{
    if (&units == &items)
        return *this;
    const QList<HdlConstruction*> copy = units;
    clear();
    for (HdlConstruction* unit : copy)
        append(unit);
    return *this;
}

void HdlUnitList::append(HdlConstruction* unit)
{
    items.append(unit);
    track(unit);
}

HdlUnitList& HdlUnitList::operator<<(HdlConstruction* unit)
{
    append(unit);
    return *this;
}

void HdlUnitList::insert(int i, HdlConstruction* unit)
{
    items.insert(i, unit);
    track(unit);
}

bool HdlUnitList::removeOne(HdlConstruction* unit)
{
    if (!items.removeOne(unit))
        return false;
    untrack(unit);
    return true;
}

int HdlUnitList::removeAll(HdlConstruction* unit)
{
    const int removed = items.removeAll(unit);
    // A unit that stands here three times has three holder entries for this list, and untrack
    // takes out one at a time.
    for (int i = 0; i < removed; ++i)
        untrack(unit);
    return removed;
}

void HdlUnitList::removeAt(int i)
{
    untrack(items.takeAt(i));
}

HdlConstruction* HdlUnitList::takeAt(int i)
{
    HdlConstruction* unit = items.takeAt(i);
    untrack(unit);
    return unit;
}

void HdlUnitList::clear()
{
    const QList<HdlConstruction*> old = items;
    // The list is already empty when the units are told to forget it.
    items.clear();
    for (HdlConstruction* unit : old)
        untrack(unit);
}
