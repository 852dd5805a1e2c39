/*
 * Hands the unit type to the base class and leaves the value empty.
 */
#include "hdl/ValuebleConstruction.h"

ValuebleConstruction::ValuebleConstruction(ModuleType type)
    : HdlConstruction(type)
{
}

ValuebleConstruction::~ValuebleConstruction() = default;
