/*
 * Deletes the library pins together with the record that owns them.
 */
#include "placement/InstanceLibData.h"

#include "placement/InoutData.h"

InstanceLibData::~InstanceLibData()
{
    qDeleteAll(pins);
}
