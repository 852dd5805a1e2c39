#pragma once

#include <QString>

#include "foundation/Enums.h"
#include "hdl/HdlInstance.h"

// One port of a design unit. Bounds stay text: they may be expressions of
// parameters. "Vector" is the packed range written before the name,
// "Arr1"/"Arr2" the array dimensions written after it.
class ModulePort : public HdlInstance
{
public:
    ModulePort();
    ModulePort(const ModulePort&) = default;
    ModulePort& operator=(const ModulePort&) = default;
    ~ModulePort() override;

    PortType type;
    bool isBus;
    bool isCompleted;
    int length;
    QString startIndexVector;
    QString endIndexVector;
    QString startIndexArr1;
    QString endIndexArr1;
    QString startIndexArr2;
    QString endIndexArr2;
    PortRole role;
};
