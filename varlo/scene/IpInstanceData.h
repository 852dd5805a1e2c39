#pragma once

#include "placement/InstanceData.h"

class IpComponentInstanceData;

// A placed IP block: its components are the instances mapped onto cells.
class IpInstanceData : public InstanceData
{
    Q_OBJECT

public:
    IpInstanceData() { instType = INSTANCE_IP; }

    // Not owned.
    QList<IpComponentInstanceData*> components;
};

// One component of a soft IP block; `parent` lists the whole block.
class IpComponentInstanceData : public InstanceData
{
    Q_OBJECT

public:
    IpComponentInstanceData() { instType = INSTANCE_SOFT_IP_COMPONENT; }

    IpInstanceData* parent = nullptr;
};
