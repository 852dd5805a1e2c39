/*
 * Rebuilds the displayed text whenever an alias is added.
 */
#include "CellData.h"

void CellData::addAlias(const QString& alias)
{
    aliases.append(alias);
    displayText = QStringLiteral("[%1]").arg(aliases.join(QStringLiteral(" | ")));
}
