/*
 * The destructor deletes the options, which this object therefore owns.
 */
#include "CompilerData.h"

#include "ToolOption.h"

CompilerData::~CompilerData()
{
    qDeleteAll(options);
}
