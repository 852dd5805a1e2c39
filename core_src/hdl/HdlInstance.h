#pragma once

#include <QString>

#include "foundation/Enums.h"

class InstanceData;

// Base of design-unit ports and of the placement records: a name, the kind
// of cell it stands for and the placement instance it may point to.
class HdlInstance
{
public:
    HdlInstance();
    HdlInstance(const HdlInstance&) = default;
    HdlInstance& operator=(const HdlInstance&) = default;
    virtual ~HdlInstance();

    QString name;
    CellType cellType;
    InstanceData* instance; // not owned
};
