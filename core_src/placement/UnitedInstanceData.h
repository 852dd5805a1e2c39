#pragma once

#include "placement/InstanceData.h"

// An instance standing for several instances united into one chip cell.
// The united instances are not owned.
class UnitedInstanceData : public InstanceData
{
    Q_OBJECT

public:
    UnitedInstanceData();

    QList<InstanceData*> instances;
};
