/*
 * Marks the record as an IP block and deletes its components.
 */
#include "placement/IpInstanceLibData.h"

#include "placement/IpComponent.h"

IpInstanceLibData::IpInstanceLibData()
{
    dataType = CELL_IP;
}

IpInstanceLibData::~IpInstanceLibData()
{
    qDeleteAll(components);
}
