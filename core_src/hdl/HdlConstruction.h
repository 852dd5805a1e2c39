#pragma once

#include <QList>
#include <QString>

#include "hdl/HdlParam.h"
#include "hdl/HdlUnitList.h"
#include "hdl/ParameterIndex.h"
#include "hdl/ModulePort.h"

class HDLFileData;

// One design unit: a Verilog module, interface, function or package, a VHDL
// entity or package, a Verilog define or local parameter, or the module of a
// library cell.
//
// Lifetime: units parsed from project files are deleted only by the parsers
// (HdlParser::releaseUnits), when no file record defines them any more. A
// deleted unit leaves every HdlUnitList (other units' children, file
// records) by itself; the parsers also take it out of the folder's index.
// Anything else that keeps a unit pointer (a folder's top module, library
// tops, hierarchy views) looks the unit up again after a parse.
class HdlConstruction
{
public:
    enum ModuleType {
        NONE = 0,
        MODULE = 1,
        FUNCTION = 2,
        PACKAGE = 3,
        DEFINE = 4,
        LOCAL_PARAM = 5,
        INTERFACE = 6
    };

    explicit HdlConstruction(ModuleType type);
    virtual ~HdlConstruction();
    HdlConstruction(const HdlConstruction&) = delete;
    HdlConstruction& operator=(const HdlConstruction&) = delete;

    QString name;
    int level;
    ModuleType type;
    QList<ModulePort> ports;
    QList<HdlParam> params;
    HdlUnitList children; // not owned
    HDLFileData* definitionFileData;    // not owned
    HDLFileData* descriptionFileData;   // not owned
    HDLFileData* configurationFileData; // not owned
    HDLFileData* componentFileData;     // not owned

    // Raises the level to `lvl` and the levels below accordingly (longest
    // path); a child already on the path (`predecessors` plus the units
    // passed on the way down) is not entered again. A level never drops.
    void setLevel(int lvl, QList<HdlConstruction*> predecessors);

    // `params` by name, for substituting them into a text (they are only
    // appended while the unit is read).
    const ParameterIndex& paramIndex() const { return parameterNames; }

    // Whether any of the four file links is set.
    bool hasFileLink() const;
    // Clears every file link that points at `record`.
    void unlinkFile(const HDLFileData* record);
    // The records whose defining unit lists hold this unit.
    QList<HDLFileData*> definingRecords() const;

private:
    friend class HdlUnitList;
    ParameterIndex parameterNames{params};
    QList<HdlUnitList*> holders; // one entry per occurrence in a list
};
