/*
 * Deletes the tool's options, which needs the complete ToolOption type included here.
 */
#include "config/ExternalToolData.h"

#include "config/ToolOption.h"

ExternalToolData::~ExternalToolData()
{
    qDeleteAll(options);
}
