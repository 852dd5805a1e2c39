/*
 * The destructor deletes the tool's options, which it therefore owns.
 */
#include "ExternalToolData.h"

#include "ToolOption.h"

ExternalToolData::~ExternalToolData()
{
    qDeleteAll(options);
}
