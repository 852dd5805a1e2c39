#pragma once

#include <QString>

#include "hdl/HdlConstruction.h"

// A design unit with a value: a Verilog define or local parameter.
class ValuebleConstruction : public HdlConstruction
{
public:
    explicit ValuebleConstruction(ModuleType type);
    ~ValuebleConstruction() override;

    QString value;
};
