// ProgramData: module ports split into single bits.
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include "foundation/BusLimits.h"
#include "hdl/HdlConstruction.h"
#include "hdl/ModulePort.h"

#include <QVector>

#include <algorithm>

namespace {

// Splits a module's bus ports into one port per bit and lists the resulting names. getModulePorts
// filters the ports, puts each bus range in written order and hands a copy to
// convertBusToIndividualPins, which evaluates the bound texts, checks the bit count against a
// limit and only then allocates the bits. Counting and listing both build on interval, so they
// agree on the narrowed range.
struct Dimension {
    int start;
    int end;
};

// The index interval of a dimension, narrowed to `span` when one is given;
// empty when low > high.
QPair<qint64, qint64> interval(const Dimension& d, const QPair<int, int>* span)
{
    // Working in qint64 keeps the later width sum and loop counters from overflowing at extreme
    // int bounds. For 7..0 with span (2, 5) the result is {2, 5}, whichever way round either pair
    // is given.
    qint64 low = std::min(d.start, d.end);
    qint64 high = std::max(d.start, d.end);
    if (span) {
        low = std::max<qint64>(low, std::min(span->first, span->second));
        high = std::min<qint64>(high, std::max(span->first, span->second));
    }
    return {low, high};
}

qint64 countOf(const Dimension& d, const QPair<int, int>* span)
{
    const QPair<qint64, qint64> range = interval(d, span);
    return range.first > range.second ? 0 : range.second - range.first + 1;
}

// The indices of a dimension from its start to its end within the interval.
QVector<int> indicesOf(const Dimension& d, const QPair<int, int>* span)
{
    const QPair<qint64, qint64> range = interval(d, span);
    QVector<int> indices;
    // The direction comes from the dimension, not from the span: 7..0 narrowed to (2, 5) gives 5,
    // 4, 3, 2.
    if (d.start <= d.end) {
        for (qint64 i = range.first; i <= range.second; ++i)
            indices << int(i);
    } else {
        for (qint64 i = range.second; i >= range.first; --i)
            indices << int(i);
    }
    return indices;
}

} // namespace

// The caller owns the returned ports; a non-bus port comes back as a single copy. Refusals give an
// empty list, and error is set just for the size limit.
QList<ModulePort*> ProgramData::convertBusToIndividualPins(ModulePort port, QVector<QPair<int, int>> ids,
                                                           QString* error)
{
    if (!port.isBus)
        return {new ModulePort(port)};

    const QString* texts[6] = {&port.startIndexVector, &port.endIndexVector, &port.startIndexArr1,
                               &port.endIndexArr1,     &port.startIndexArr2, &port.endIndexArr2};
    int bounds[6];
    for (int i = 0; i < 6; ++i) {
        if (texts[i]->isEmpty()) {
            // -1 marks a bound that has no text.
            bounds[i] = -1;
            continue;
        }
        bool failed = false;
        bounds[i] = exprs->calculateValue(*texts[i], &failed);
        if (failed)
            return {};
    }
    const Dimension vector{bounds[0], bounds[1]};
    const Dimension array1{bounds[2], bounds[3]};
    const Dimension array2{bounds[4], bounds[5]};

    const int declared = (vector.start != -1) + (array1.start != -1) + (array2.start != -1);
    if (ids.size() > declared)
        return {};

    auto takesPart = [](const Dimension& d) { return d.start >= 0 || d.end >= 0; };
    QVector<Dimension> dimensions; // outermost first
    if (takesPart(array1)) {
        dimensions << array1;
        if (takesPart(array2))
            dimensions << array2;
    }
    if (takesPart(vector))
        dimensions << vector;
    if (dimensions.isEmpty())
        return {};

    qint64 bits = 1;
    for (int k = 0; k < dimensions.size(); ++k) {
        // The ids pair with the dimensions from the outermost inward; a dimension beyond the last
        // id is taken whole.
        bits *= countOf(dimensions.at(k), k < ids.size() ? &ids.at(k) : nullptr);
        // Testing after each factor stops the product before it can grow further, and refuses a
        // huge bus before its bits are allocated.
        if (bits > maxExpandedBusBits) {
            if (error)
                *error = QStringLiteral("Port '%1' has more than %2 bits; it is not split into single bits.")
                             .arg(port.name)
                             .arg(maxExpandedBusBits);
            return {};
        }
    }

    QList<ModulePort*> result;
    // The loop below builds a bit before it tests for the end, so an empty dimension must leave
    // here.
    if (bits == 0)
        return result;
    QVector<QVector<int>> indices;
    for (int k = 0; k < dimensions.size(); ++k)
        indices << indicesOf(dimensions.at(k), k < ids.size() ? &ids.at(k) : nullptr);
    result.reserve(int(bits));
    // Odometer over the dimensions, the innermost changing fastest.
    QVector<int> position(dimensions.size(), 0);
    for (;;) {
        QString name = port.name;
        for (int k = 0; k < dimensions.size(); ++k)
            name += QStringLiteral("[%1]").arg(indices.at(k).at(position.at(k)));
        auto* bit = new ModulePort();
        bit->name = name;
        bit->type = port.type;
        bit->role = port.role;
        result << bit;

        // With array 0..1 and vector 3..2 the names end in [0][3], [0][2], [1][3], [1][2]; then
        // the carry passes the outermost dimension, k becomes -1 and the loop ends.
        int k = dimensions.size() - 1;
        while (k >= 0 && ++position[k] == indices.at(k).size()) {
            position[k] = 0;
            --k;
        }
        if (k < 0)
            break;
    }
    return result;
}

QStringList ProgramData::getModulePorts(HdlConstruction* module, PortType type, PortRole role,
                                        QStringList* errors)
{
    QStringList names;
    for (const ModulePort& port : module->ports) {
        // NONE_PORT and NONE_ROLE switch off their half of the filter.
        if ((type != NONE_PORT && port.type != type) || (role != NONE_ROLE && port.role != role))
            continue;
        if (!port.isBus) {
            names << port.name;
            continue;
        }
        // The parsers keep each range's right bound first; the bits come in
        // written order, left bound first.
        ModulePort written = port;
        // Swapping in the copy leaves the module's own ports as stored: bounds 0 and 7 become 7
        // and 0, giving [7] down to [0].
        std::swap(written.startIndexVector, written.endIndexVector);
        std::swap(written.startIndexArr1, written.endIndexArr1);
        std::swap(written.startIndexArr2, written.endIndexArr2);
        QString error;
        const QList<ModulePort*> bits = convertBusToIndividualPins(written, {}, &error);
        for (const ModulePort* bit : bits)
            names << bit->name;
        qDeleteAll(bits);
        if (errors && !error.isEmpty())
            *errors << error;
    }
    return names;
}
