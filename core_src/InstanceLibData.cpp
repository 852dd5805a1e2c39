/*
 * The destructor deletes the pins, which this object therefore owns.
 */
#include "InstanceLibData.h"

#include "InoutData.h"

InstanceLibData::~InstanceLibData()
{
    qDeleteAll(pins);
}
