#pragma once

#include <QString>
#include <QStringList>

struct SdcArguments;

// The from, through and to points of the path commands: an option family
// such as "-from", "-rise_from", "-fall_from" whose edge the records keep as
// "rise", "fall" or "rise/fall" (either edge).
namespace SdcPathPoint {

extern const QString anyEdge; // "rise/fall"

// "-from", "-rise_from", "-fall_from" for the base "from".
QStringList options(const QString& base);
// Takes the point of `base` from `args`: the path and its edge; both stay
// as they are when the family is not given.
void read(const SdcArguments& args, const QString& base, QString* path, QString* edge);
// " -from a", " -rise_from a" ...; empty when `path` is empty.
QString written(const QString& base, const QString& path, const QString& edge);

} // namespace SdcPathPoint
