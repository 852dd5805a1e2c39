/*
 * Renames a file to the first free name, trying the plain suffix first and then the numbers 1 to
 * 999.
 */
#include "programdata/KeptAside.h"

#include <QFile>
#include <QFileInfo>

QString keepFileAside(const QString& path)
{
    QString kept = path + QStringLiteral(".unreadable");
    for (int n = 1; QFileInfo::exists(kept) && n < 1000; ++n)
        kept = QStringLiteral("%1.unreadable.%2").arg(path).arg(n);
    if (QFileInfo::exists(kept) || !QFile::rename(path, kept))
        return QString();
    return kept;
}
