#pragma once

#include "hdl/MacroBlock.h"

#include <QString>

// One component of an IP library entry: its instance name inside the block
// (`name`), the library entry of its type (`libData`, not owned), its pin
// list as written in the library and its position inside the block.
class IpComponent : public MacroBlock
{
public:
    IpComponent() { cellType = CELL_SOFT_IP_COMPONENT; }

    QString pinText;
    int positionX = 0;
    int positionY = 0;
};
