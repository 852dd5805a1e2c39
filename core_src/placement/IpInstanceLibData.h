#pragma once

#include "placement/InstanceLibData.h"

#include <QList>

class IpComponent;

// The library entry of a soft IP block: its ports are the pins of the base
// record, its components the cells the block is made of. `dataType` is
// CELL_IP; the entry owns its components.
class IpInstanceLibData : public InstanceLibData
{
public:
    IpInstanceLibData();
    ~IpInstanceLibData() override;

    QList<IpComponent*> components;
};
