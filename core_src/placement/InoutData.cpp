/*
 * Tells whether a pin and its net form a bus and splits such a pair into single-bit pins that the
 * caller owns. Both steps read `name` and `wire` through the same two patterns, square brackets
 * for the pin and angle brackets for the net, so they agree on what a range is.
 */
#include "placement/InoutData.h"

#include "foundation/BusLimits.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression& pinRange()
{
    static const QRegularExpression rx(QStringLiteral("(\\w+)\\[(\\d+):(\\d+)\\]"));
    return rx;
}

const QRegularExpression& wireRange()
{
    static const QRegularExpression rx(QStringLiteral("(\\w+)<(\\d+):(\\d+)>"));
    return rx;
}

} // namespace

InoutData::InoutData(const QString& pinName, const QString& wireName)
    : name(pinName)
    , wire(wireName)
    , pinType(PIN_INTERNAL)
{
    // The match is exact and case-sensitive, so "Q" or "q[1:0]" becomes an input.
    static const QStringList outputs = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("q"),
                                        QStringLiteral("qn"), QStringLiteral("nq")};
    ioType = outputs.contains(name) ? OUTPUT_PORT : INPUT_PORT;
}

InoutData::InoutData(const QString& pinName, const QString& wireName, PinType pin, PortType io)
    : name(pinName)
    , wire(wireName)
    , pinType(pin)
    , ioType(io)
{
}

bool InoutData::isBus() const
{
    return pinRange().match(name).hasMatch() && wireRange().match(wire).hasMatch();
}

QList<InoutData*> InoutData::convertBusToIndividualPins() const
{
    const QRegularExpressionMatch pin = pinRange().match(name);
    const QRegularExpressionMatch net = wireRange().match(wire);
    if (!pin.hasMatch() || !net.hasMatch())
        return {};
    bool ok[4];
    const qint64 pinStart = pin.captured(2).toLongLong(&ok[0]);
    const qint64 pinEnd = pin.captured(3).toLongLong(&ok[1]);
    const qint64 netStart = net.captured(2).toLongLong(&ok[2]);
    const qint64 netEnd = net.captured(3).toLongLong(&ok[3]);
    // A number too long for 64 bits fails to convert and gives no pins.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
        return {};
    const bool sameOrder = netStart == pinStart && netEnd == pinEnd;
    const bool reversed = netStart == pinEnd && netEnd == pinStart;
    if (!sameOrder && !reversed)
        return {};
    const qint64 low = std::min(pinStart, pinEnd);
    const qint64 high = std::max(pinStart, pinEnd);
    // Tested before the first allocation, so a huge range costs no memory.
    if (high - low + 1 > maxExpandedBusBits)
        return {};
    // A one-bit range counts as ascending.
    const bool pinAscending = pinStart <= pinEnd;
    const bool netAscending = netStart <= netEnd;
    const QString pinBase = pin.captured(1);
    const QString netBase = net.captured(1);
    QList<InoutData*> bits;
    for (qint64 k = low; k <= high; ++k) {
        // With D[3:0] on n<0:3> the directions differ, so k = 0 takes net bit 0 + 3 - 0 = 3 and
        // D[0] lands on n<3>. Equal directions keep k.
        const qint64 netIndex = pinAscending == netAscending ? k : low + high - k;
        bits << new InoutData(QStringLiteral("%1[%2]").arg(pinBase).arg(k),
                              QStringLiteral("%1<%2>").arg(netBase).arg(netIndex), pinType, ioType);
    }
    return bits;
}
