#pragma once

#include "placement/InstanceData.h"

class IpComponentInstanceData;

// A soft IP block of the circuit: the instance of an IP library entry. Its
// components are the instances mapped onto cells.
class IpInstanceData : public InstanceData
{
public:
    IpInstanceData()
    {
        instType = INSTANCE_IP;
        cellType = CELL_IP;
        bufType = NONE_PORT;
        typeCanBeChanged = false;
    }

    // The block's components, in the entry's order; owned by the circuit.
    QList<IpComponentInstanceData*> components;
};

// One component of a soft IP block; `parent` lists the whole block.
class IpComponentInstanceData : public InstanceData
{
public:
    IpComponentInstanceData()
    {
        instType = INSTANCE_SOFT_IP_COMPONENT;
        cellType = CELL_SOFT_IP_COMPONENT;
    }

    IpInstanceData* parent = nullptr;
    // Position inside the block; -1 until set from the library's component.
    qint32 positionX = -1;
    qint32 positionY = -1;
};
