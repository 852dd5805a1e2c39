#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QString>

class CellGroup;
class CellPin;
class HdlConstruction;

// One library cell with its pins by direction; a bus is one entry of its
// direction's list.
//
// A cell owns its pins and its module record, except a cell made by
// sharedCopy(), which refers to those of its source cell (a declared cell
// and the cell the library files define share them).
class LibCell
{
public:
    LibCell() = default;
    explicit LibCell(const QString& name, CellGroup* group = nullptr);
    ~LibCell();
    LibCell(const LibCell&) = delete;
    LibCell& operator=(const LibCell&) = delete;

    // A new cell of the same name in `group` with empty display names whose
    // pin lists and module record are those of `source` (the same objects).
    static LibCell* sharedCopy(LibCell* source, CellGroup* group);

    // A plain pin of that name, or a bus with a bit of that name, exists in
    // one of the four lists.
    bool containsPin(const QString& name) const;
    // The pin, or the bus one of whose bits has that name, or null.
    CellPin* getPinByName(const QString& name) const;
    // Adds a pin, a bit of a bus or a range of bits (D[7:0]); indexed names
    // gather into buses. Ranges wider than CellPinNames::maxBusWidth and
    // DIRECTION_NONE add nothing.
    void addPin(const QString& name, PinDirection direction);

    QString name;
    CellGroup* cellGroup = nullptr;
    QString shown_name_eng;
    QString shown_name_rus;
    QList<CellPin*> inputPins;
    QList<CellPin*> outputPins;
    QList<CellPin*> inoutPins;
    QList<CellPin*> innerPins;
    HdlConstruction* data = nullptr;
    LibCell* sharedFrom = nullptr;   // the cell whose pins and record these are

private:
    QList<CellPin*>* pinList(PinDirection direction);
};
