#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QString>

class CellPin;
class CellWorkMode;
class HdlConstruction;
class LibCell;

// One group of library cells of a core: the pins its cells share, the cells
// the configuration declares and those the library files define, and the
// configuration work modes. Owns all of them.
class CellGroup
{
public:
    CellGroup() = default;
    explicit CellGroup(const QString& name, bool ipCellGroup = false);
    ~CellGroup();
    CellGroup(const CellGroup&) = delete;
    CellGroup& operator=(const CellGroup&) = delete;

    // Lookups in definedlibCells.
    bool containsLibCell(const QString& name) const;
    LibCell* getLibCellByName(const QString& name) const;
    // Lookups in definedlibCells, then libCells.
    bool containsCell(const QString& name) const;
    LibCell* getCellByName(const QString& name) const;

    // Direction of the list (inputs, outputs, inouts, in that order) that
    // holds a plain pin of that name or a bus with a bit of that name; a bus
    // is never found by its own name. DIRECTION_NONE when none does.
    PinDirection getPinDirection(const QString& name) const;

    // The direction a cell pin written as `name` takes from this group: the
    // pin or bit of that name; for a range (D[3:0]) the pin or bus named D,
    // else a bit of the range; for a single bit (D[2], D_2) not found as
    // such, the pin or bus of its base name.
    PinDirection getConnectionDirection(const QString& name) const;

    // Adds a group pin: "_N" names gather into buses, a range (D[3:0])
    // becomes a new bus, any other name a new pin (duplicates included).
    void addPin(const QString& name, PinDirection direction);

    QString name;
    QString shown_group_name;
    QString output_name;
    QString shown_name_eng;
    QString shown_name_rus;
    QString scriptPath;
    QString funcScriptPath;
    QString imagePath;
    QList<CellWorkMode*> workModes;
    QList<LibCell*> definedlibCells;
    QList<LibCell*> libCells;
    QList<CellPin*> inputPins;
    QList<CellPin*> outputPins;
    QList<CellPin*> inoutPins;
    QList<CellPin*> configPins;
    HdlConstruction* data = nullptr;   // not used for groups
    bool ipCellGroup = false;

private:
    QList<CellPin*>* pinList(PinDirection direction);
    PinDirection directionOfBus(const QString& busName) const;
};
