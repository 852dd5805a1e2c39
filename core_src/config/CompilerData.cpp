/*
 * Deletes the tool's options, which needs the complete ToolOption type included here.
 */
#include "config/CompilerData.h"

#include "config/ToolOption.h"

CompilerData::~CompilerData()
{
    qDeleteAll(options);
}
