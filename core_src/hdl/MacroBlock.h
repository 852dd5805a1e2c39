#pragma once

#include "hdl/HdlInstance.h"

class InstanceLibData;

// A macro block of a netlist with its library description (not owned).
class MacroBlock : public HdlInstance
{
public:
    MacroBlock() = default;

    InstanceLibData* libData = nullptr;
};
