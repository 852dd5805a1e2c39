/*
 * Translates between an option family and a path with its edge. options and read rely on one
 * order, plain, rise, fall, so `-fall_from` at index 2 gives `fall`.
 */
#include "constraints/SdcPathPoint.h"

#include "constraints/SdcArguments.h"
#include "constraints/SdcScanner.h"

namespace SdcPathPoint {

const QString anyEdge = QStringLiteral("rise/fall");

QStringList options(const QString& base)
{
    return {QLatin1Char('-') + base, QStringLiteral("-rise_") + base, QStringLiteral("-fall_") + base};
}

void read(const SdcArguments& args, const QString& base, QString* path, QString* edge)
{
    const QStringList family = options(base);
    const QStringList edges = {anyEdge, QStringLiteral("rise"), QStringLiteral("fall")};
    // When several options of the family are given, the last in this order wins, whatever their
    // order on the line.
    for (int i = 0; i < family.size(); ++i) {
        if (args.values.contains(family.at(i))) {
            *path = args.value(family.at(i));
            *edge = edges.at(i);
        }
    }
}

QString written(const QString& base, const QString& path, const QString& edge)
{
    if (path.isEmpty())
        return QString();
    // An edge other than rise or fall is written as the plain option.
    QString option = QLatin1Char('-') + base;
    if (edge == QLatin1String("rise"))
        option = QStringLiteral("-rise_") + base;
    else if (edge == QLatin1String("fall"))
        option = QStringLiteral("-fall_") + base;
    return QLatin1Char(' ') + option + QLatin1Char(' ') + SdcScanner::quoted(path);
}

} // namespace SdcPathPoint
