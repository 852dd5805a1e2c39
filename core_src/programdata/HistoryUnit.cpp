/*
 * Converts one history entry between its fields, a JSON object and a "#"-separated line. The
 * object constructor and toJson() share the key constants, so what one writes the other reads
 * back. The line carries no core, so an entry built from one has an empty core until setCoreName()
 * fills it.
 */
#include "programdata/HistoryUnit.h"

#include <QJsonValue>
#include <QStringList>

namespace {
const QString kName = QStringLiteral("name");
const QString kLastOpen = QStringLiteral("lastOpen");
const QString kChip = QStringLiteral("chip");
const QString kCore = QStringLiteral("core");
const QString kPath = QStringLiteral("path");
}

HistoryUnit::HistoryUnit(const QJsonObject& object)
    : _name(object.value(kName).toString())
    , _lastOpenDate(object.value(kLastOpen).toString())
    , _chipName(object.value(kChip).toString())
    , _coreName(object.value(kCore).toString())
    , _path(object.value(kPath).toString())
{
}

HistoryUnit::HistoryUnit(const QString& line)
{
    // The leading "#" makes piece 0 empty: "#a#d#c#p" splits into "", a, d, c, p. value() gives an
    // empty text for a missing piece.
    const QStringList pieces = line.trimmed().split(QLatin1Char('#'));
    _name = pieces.value(1);
    _lastOpenDate = pieces.value(2);
    _chipName = pieces.value(3);
    _path = pieces.value(4);
}

bool HistoryUnit::operator==(const HistoryUnit& other) const
{
    return toString() == other.toString();
}

QJsonObject HistoryUnit::toJson() const
{
    QJsonObject object;
    object.insert(kName, _name);
    object.insert(kLastOpen, _lastOpenDate);
    object.insert(kChip, _chipName);
    object.insert(kCore, _coreName);
    object.insert(kPath, _path);
    return object;
}

QString HistoryUnit::toString() const
{
    return QLatin1Char('#') + _name + QLatin1Char('#') + _lastOpenDate + QLatin1Char('#') + _chipName
           + QLatin1Char('#') + _path;
}
