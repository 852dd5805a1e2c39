/*
 * Marks the instance as united and fixes its type.
 */
#include "placement/UnitedInstanceData.h"

UnitedInstanceData::UnitedInstanceData()
{
    instType = INSTANCE_UNITED;
    typeCanBeChanged = false;
}
