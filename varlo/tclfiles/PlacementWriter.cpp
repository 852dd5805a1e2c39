/*
 * Builds the Tcl text of the two placement files in memory; writing it to disk is left to the
 * caller. Both functions put a header first, let groupSections turn the groups into map lines, and
 * close with the end mark. They differ in the two functions they pass in, one choosing the
 * instances and one giving the name prefix.
 */
#include "PlacementWriter.h"

#include "FileHeader.h"
#include "TclWord.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "placement/InstanceData.h"

#include <functional>

namespace {

// One comment per group with cells and one map line per cell `take`
// accepts; `prefix` of a group goes before its instances' names.
QString groupSections(const QList<CellsGroup*>& groups, const std::function<bool(const InstanceData*)>& take,
                      const std::function<QString(const CellsGroup*)>& prefix)
{
    QString out;
    for (const CellsGroup* group : groups) {
        if (group->cells.isEmpty())
            continue;
        // Written before the cells are looked at, so a group whose cells are all empty or refused
        // still gets its comment.
        out += QLatin1Char('#') + group->type + QStringLiteral(":\n");
        const QString namePrefix = prefix(group);
        for (const CellObject* cell : group->cells) {
            if (!cell->instance || !take(cell->instance))
                continue;
            const QString cellName = cell->data ? cell->data->name : QString();
            // The prefix is joined before quoting so that both stay one Tcl word, as in
            // {ZK_BUF_u1}. A cell without data gives {}, which keeps the command at two arguments.
            out += QStringLiteral("zk_map_inst ") + tclWord(namePrefix + cell->instance->name) + QLatin1Char(' ')
                 + tclWord(cellName) + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace

QByteArray placementFileText(const QList<CellsGroup*>& groups, const PlacementFileSettings& settings)
{
    QString out = fileHeader(HEADER_PLACEMENT, settings.circuitName, settings.when);
    out += groupSections(
        groups, [](const InstanceData*) { return true; },
        [&settings](const CellsGroup* group) {
            // The prefix needs both the pin planner setting and a listed type; otherwise the name
            // is written unchanged.
            return settings.pinPlanner && settings.ioTypes.contains(group->type) ? QStringLiteral("ZK_BUF_")
                                                                                 : QString();
        });
    out += QStringLiteral("###END\n");
    return out.toUtf8();
}

QByteArray ipPlacementFileText(const QList<CellsGroup*>& groups, const QString& circuitName, const QDateTime& when)
{
    QString out = fileHeader(HEADER_IP, circuitName, when);
    out += groupSections(
        groups, [](const InstanceData* instance) { return instance->instType == INSTANCE_SOFT_IP_COMPONENT; },
        [](const CellsGroup*) { return QString(); });
    out += QStringLiteral("###END\n");
    return out.toUtf8();
}
