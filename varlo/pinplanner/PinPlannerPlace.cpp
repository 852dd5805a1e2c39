/*
 * Chooses cells for instances, first by name and then, for IO instances still unplaced, by walking
 * the IO cells around the perimeter. autoPlace runs both passes in that order, so name matches get
 * the first choice of cells; placeInstancesByName runs a name pass alone. Both request the actual
 * mapping through mapInstToCell and adjust library entries through matchLibrary.
 */
#include "PinPlanner.h"

#include "PlannerHost.h"
#include "config/KelProjectChip.h"
#include "locale/Locale.h"
#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "model/ChipModel.h"
#include "model/CircuitRegistry.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"
#include "scene/GraphicScene.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

CellObject* PinPlanner::cellForName(const QString& name) const
{
    static const QRegularExpression brackets(QStringLiteral("[\\[\\]]"));
    QString underscored = name;
    underscored.replace(brackets, QStringLiteral("_"));
    QString angled = name;
    angled.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
    // For "d[3]" the forms are "d[3]", "d_3_" and "d<3>". A name without brackets gives the same
    // form three times.
    const QString forms[] = {name, underscored, angled};
    // Groups are the outer loop, so any form found in an earlier group wins over an exact match in
    // a later one.
    for (CellsGroup* group : graphicScene->chipModel()->groups()) {
        for (const QString& form : forms) {
            if (CellObject* cell = group->byAlias.value(form))
                return cell;
        }
    }
    return nullptr;
}

QList<CellObject*> PinPlanner::ioCellOrder(const QList<CellObject*>& cells)
{
    // Perimeter order: column 2 down, column 1 up, column 3 up, column 0
    // down, then the other cells by column and row; ties by name.
    auto key = [](const CellObject* cell) {
        const int column = cell->data->column;
        const int row = cell->data->row;
        switch (column) {
        // Negating the row puts higher rows first: in column 2, row 5 gives (0, -5, 0) and sorts
        // before row 1 with (0, -1, 0). The unused third element keeps one return type for all
        // cases.
        case 2: return std::make_tuple(0, -row, 0);
        case 1: return std::make_tuple(1, row, 0);
        case 3: return std::make_tuple(2, row, 0);
        case 0: return std::make_tuple(3, -row, 0);
        default: return std::make_tuple(4, column, row);
        }
    };
    QList<CellObject*> sorted = cells;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const CellObject* a, const CellObject* b) {
        const auto ka = key(a);
        const auto kb = key(b);
        if (ka != kb)
            return ka < kb;
        return a->data->name < b->data->name;
    });
    return sorted;
}

QString PinPlanner::namePattern(const QStringList& names)
{
    // Only "%d" is special; the rest of each name is taken literally.
    QStringList parts;
    // "IO%d_P" becomes "IO(\d)+_P", and several names are joined as alternatives. The pattern has
    // no anchors, so it also matches inside a longer alias.
    for (const QString& name : names) {
        QStringList pieces;
        for (const QString& piece : name.split(QStringLiteral("%d")))
            pieces.append(QRegularExpression::escape(piece));
        parts.append(pieces.join(QStringLiteral("(\\d)+")));
    }
    return parts.join(QLatin1Char('|'));
}

QStringList PinPlanner::autoPlace()
{
    if (!currentChip)
        return {};
    // One list serves both passes, so the order in which instances compete for cells is that of
    // the registry at the start.
    const QList<InstanceData*> instances = registry->instances();
    for (InstanceData* instance : instances) {
        CellObject* cell = cellForName(instance->name);
        if (!cell)
            continue;
        // An entry that already suits the cell's type is kept. The result of matchLibrary is not
        // checked, so the mapping is requested either way.
        if (!instance->libData || instance->libData->destCellType != cell->data->type)
            matchLibrary(instance, cell->data->type);
        mapInstToCell(instance, cell);
    }

    const QRegularExpression inputs(namePattern(currentChip->chip_io_input_names));
    const QRegularExpression outputs(namePattern(currentChip->chip_io_output_names));
    QStringList missing;
    for (const QString& type : currentChip->chip_io_types) {
        CellsGroup* group = graphicScene->chipModel()->group(type);
        if (!group) {
            missing.append(type);
            continue;
        }
        const QList<CellObject*> order = ioCellOrder(group->cells);
        for (InstanceData* listed : instances) {
            // The name of a united unit leads to its united instance (see pointNamesAt). The first
            // unit therefore places the united instance, and the other units skip it because it
            // then has a cell.
            InstanceData* instance = registry->instanceByShownName(listed->shownName);
            if (!instance || !instance->libData || instance->libData->destCellType != type || instance->currentCell)
                continue;
            // Inputs search from the start of the perimeter order and all other directions from
            // its end, so the two kinds fill the group from opposite ends.
            const bool forward = instance->bufType == INPUT_PORT;
            const QRegularExpression& pattern = forward ? inputs : outputs;
            // A cell qualifies only if it has an alias, is editable and is free. One matching
            // alias is enough, and without configured names the alias text does not matter.
            auto takes = [&](const CellObject* cell) {
                if (cell->data->aliases.isEmpty() || !cell->editable || cell->instance)
                    return false;
                if (pattern.pattern().isEmpty())
                    return true;
                for (const QString& alias : cell->data->aliases) {
                    if (pattern.match(alias).hasMatch())
                        return true;
                }
                return false;
            };
            CellObject* chosen = nullptr;
            if (forward) {
                for (auto it = order.cbegin(); it != order.cend() && !chosen; ++it)
                    chosen = takes(*it) ? *it : nullptr;
            } else {
                for (auto it = order.crbegin(); it != order.crend() && !chosen; ++it)
                    chosen = takes(*it) ? *it : nullptr;
            }
            // chosen is null when no cell qualifies; the instance then stays unplaced, and this
            // alone does not add the type to the missing list.
            mapInstToCell(instance, chosen);
        }
    }

    if (!missing.isEmpty()) {
        const LocaleMessages& texts = host->locale()->messages;
        host->showDetailedWarning(texts.Warning, texts.Warning_ThereAreCellsThatWereNotPlacedByThePlaceFile,
                                  missing.join(QLatin1Char('\n')));
        message(texts.Warning, texts.Warning_ThereAreCellsThatWereNotPlacedByThePlaceFile + QStringLiteral(": ")
                                   + missing.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    return missing;
}

void PinPlanner::placeInstancesByName()
{
    const QList<InstanceData*> instances = registry->instances();
    for (InstanceData* instance : instances) {
        CellObject* cell = cellForName(instance->name);
        // Unlike autoPlace, this asks matchLibrary even when the instance already has a suitable
        // entry, and skips the instance when no entry shares its buffer type.
        if (cell && matchLibrary(instance, cell->data->type))
            mapInstToCell(instance, cell);
    }
}
