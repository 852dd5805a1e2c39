#pragma once

#include <QList>

class HdlConstruction;
class HDLFileData;

// A list of design units that the units know they are in. When a unit is
// destroyed it leaves every such list (children lists, the unit lists of
// file records), so no list keeps a pointer to a destroyed unit.
//
// It reads like a QList<HdlConstruction*>; every change goes through the
// members below. A list made with a file record is one of the lists that
// define the record's units (modules, defines, functions, packages); other
// lists (children, used packages) only refer to units.
//
// Like the units themselves, the lists are not thread-safe: the hierarchy
// rebuild changes them only while no one else touches the same units.
class HdlUnitList
{
public:
    using const_iterator = QList<HdlConstruction*>::const_iterator;
    using value_type = HdlConstruction*;

    explicit HdlUnitList(HDLFileData* definingRecord = nullptr);
    ~HdlUnitList();
    HdlUnitList(const HdlUnitList&) = delete;
    HdlUnitList& operator=(const HdlUnitList&) = delete;
    HdlUnitList& operator=(const QList<HdlConstruction*>& units);

    void append(HdlConstruction* unit);
    HdlUnitList& operator<<(HdlConstruction* unit);
    void insert(int i, HdlConstruction* unit);
    bool removeOne(HdlConstruction* unit);
    int removeAll(HdlConstruction* unit);
    void removeAt(int i);
    HdlConstruction* takeAt(int i);
    void clear();

    bool contains(HdlConstruction* unit) const { return items.contains(unit); }
    int indexOf(HdlConstruction* unit, int from = 0) const { return items.indexOf(unit, from); }
    int size() const { return items.size(); }
    int count() const { return items.size(); }
    int length() const { return items.size(); }
    bool isEmpty() const { return items.isEmpty(); }
    bool empty() const { return items.isEmpty(); }
    HdlConstruction* at(int i) const { return items.at(i); }
    HdlConstruction* operator[](int i) const { return items.at(i); }
    HdlConstruction* value(int i) const { return items.value(i); }
    HdlConstruction* first() const { return items.first(); }
    HdlConstruction* last() const { return items.last(); }
    const_iterator begin() const { return items.cbegin(); }
    const_iterator end() const { return items.cend(); }
    const_iterator cbegin() const { return items.cbegin(); }
    const_iterator cend() const { return items.cend(); }

    const QList<HdlConstruction*>& toList() const { return items; }
    operator const QList<HdlConstruction*>&() const { return items; }
    bool operator==(const QList<HdlConstruction*>& other) const { return items == other; }
    bool operator!=(const QList<HdlConstruction*>& other) const { return items != other; }

    // The record whose units this list defines, or null.
    HDLFileData* definingRecord() const { return record; }

private:
    friend class HdlConstruction;
    void track(HdlConstruction* unit);
    void untrack(HdlConstruction* unit);

    QList<HdlConstruction*> items;
    HDLFileData* record;
};
