#pragma once

#include "celllib/PinWidthType.h"
#include "foundation/Enums.h"

#include <QList>
#include <QString>
#include <QStringList>

class CellBus;
class LinkWorkMode;

// One pin of a library cell or cell group. A bit of a bus keeps its full
// name (D_3, D[3]).
class CellPin
{
public:
    CellPin() = default;
    CellPin(const QString& name, PinDirection direction);
    CellPin(const CellPin&) = default;
    CellPin& operator=(const CellPin&) = default;
    virtual ~CellPin() = default;

    // Same-bus test of two indexed names: both end in an index suffix and
    // are equal without it (D_0 matches D[5] and D_7; D matches nothing).
    bool matchesPin(const QString& name) const;

    // This object as a bus, or null.
    CellBus* asBus();
    const CellBus* asBus() const;

    QString name;
    QStringList portname;           // port names of a configuration pin
    PinDirection direction = DIRECTION_NONE;
    PinWidthType type = PIN_TYPE_PIN;
    QString value;
    QList<LinkWorkMode*> links;     // not owned
};
