#include "ChipFiles.h"

#include <QStringList>

ChipFiles::ChipFiles(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QStringList pieces = path.mid(slash + 1).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    pieces = pieces.mid(0, qMax(0, pieces.size() - 2));
    base = folder + pieces.join(QLatin1Char('.'));
    index = base + QStringLiteral(".index.tcl");
    place = base + QStringLiteral(".place.tcl");
    pieces << QStringLiteral("ext") << QStringLiteral("tcl");
    ext = folder + pieces.join(QLatin1Char('.'));
}
