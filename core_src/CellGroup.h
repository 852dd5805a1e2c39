#pragma once

#include <QString>

// Stand-in for the cell-library group: only what the configuration reader
// needs to select a core's groups for a chip. The cell-library model
// replaces this file with the full class.
class CellGroup
{
public:
    QString name;
    bool ipCellGroup = false;
};
