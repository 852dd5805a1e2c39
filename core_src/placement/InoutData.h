#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QString>

enum PinType {
    PIN_NONE = 0,
    PIN_INTERNAL = 1,
    PIN_EXTERNAL = 2
};

// One pin of a placed instance or of a library cell: its name (a bus pin ends
// with its range, D[3:0]) and the net on it (a bus net ends with its range in
// angle brackets, n<3:0>).
class InoutData
{
public:
    InoutData() = default;
    // An internal pin; "x", "y", "q", "qn" and "nq" are outputs, other names
    // inputs.
    InoutData(const QString& pinName, const QString& wireName);
    InoutData(const QString& pinName, const QString& wireName, PinType pin, PortType io);

    // The name holds a range "W[a:b]" and the net a range "W<a:b>".
    bool isBus() const;
    // One new pin per bit (owned by the caller), ascending; empty unless the
    // pin's and the net's ranges cover the same indices (or when the bus is
    // wider than maxExpandedBusBits).
    QList<InoutData*> convertBusToIndividualPins() const;

    QString name;
    QString wire;
    PinType pinType = PIN_NONE;
    PortType ioType = NONE_PORT;
};
