/*
 * Starts each instance with no cell kind and no placement.
 */
#include "hdl/HdlInstance.h"

HdlInstance::HdlInstance()
    : cellType(CELL_NONE)
    , instance(nullptr)
{
}

HdlInstance::~HdlInstance() = default;
