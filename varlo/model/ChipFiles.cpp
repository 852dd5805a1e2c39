/*
 * Derives sibling file names from one path: "/d/top.v2.index.tcl" gives the base "/d/top.v2" and
 * the ext file "/d/top.v2.ext.tcl".
 */
#include "ChipFiles.h"

#include <QStringList>

ChipFiles::ChipFiles(const QString& path)
{
    // Without a slash this is -1, which leaves the folder empty.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    QStringList words = path.mid(slash + 1).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    words = words.mid(0, qMax(0, words.size() - 2));
    base = folder + words.join(QLatin1Char('.'));
    index = base + QStringLiteral(".index.tcl");
    place = base + QStringLiteral(".place.tcl");
    words << QStringLiteral("ext") << QStringLiteral("tcl");
    ext = folder + words.join(QLatin1Char('.'));
}
