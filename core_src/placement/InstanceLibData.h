#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QString>
#include <QStringList>

class InoutData;

// The library description of one instance type in Varlo: the library cell's
// name (the `type` of its instances), its cell group (`destCellType`), kind
// and pins (a bus pin held as its single bits). Instances share these
// records; the record owns its pins.
class InstanceLibData
{
public:
    InstanceLibData() = default;
    virtual ~InstanceLibData();
    InstanceLibData(const InstanceLibData&) = delete;
    InstanceLibData& operator=(const InstanceLibData&) = delete;

    QString name;
    QString destCellType;
    PortType type = NONE_PORT;
    CellType dataType = CELL_NONE;
    QList<InoutData*> pins;
    QStringList flags;
    QStringList functions;
};
