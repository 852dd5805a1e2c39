/*
 * Works out the choices an instance's editors offer, reading the model without changing it.
 * Library choices go from a cell type to its names in `Libraries`, then from each name to its
 * entry, whose `type` is tested as a bit mask against the instance's `bufType`. Pin choices depend
 * on which external pins already carry the row's net. A null instance gives an empty result,
 * except in `cells`, where it counts as a plain one.
 */
#include "IoRowChoices.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/CellsGroup.h"
#include "placement/InoutData.h"
#include "placement/InstanceData.h"
#include "placement/InstanceLibData.h"

#include <algorithm>

namespace iorow {

QStringList Libraries::names(const QString& cellType) const
{
    // A multi-hash lists the latest insertion first.
    QStringList list = namesByCellType.values(cellType);
    std::reverse(list.begin(), list.end());
    return list;
}

QStringList libTypes(const InstanceData* current, const QStringList& offered, const Libraries& libraries)
{
    if (!current)
        return {};
    if (current->cellType == CELL_IO || current->cellType == CELL_SOFT_IP_COMPONENT) {
        QStringList out;
        for (const QString& type : offered) {
            for (const QString& name : libraries.names(type)) {
                const InstanceLibData* entry = libraries.byName.value(name);
                // The mask test can never match a `bufType` of 0; the equality lets such an
                // instance find entries whose type is 0 too. One fitting entry is enough, so the
                // break keeps a type from being listed twice.
                if (entry && ((entry->type & current->bufType) || entry->type == current->bufType)) {
                    out << type;
                    break;
                }
            }
        }
        return out;
    }
    if (current->libData)
        return {current->libData->destCellType};
    return {};
}

QStringList types(const InstanceData* current, const Libraries& libraries)
{
    if (!current || !current->libData)
        return {};
    if (current->cellType != CELL_IO)
        return {current->libData->name};
    QStringList out;
    for (const QString& name : libraries.names(current->libData->destCellType)) {
        const InstanceLibData* entry = libraries.byName.value(name);
        if (entry && (entry->type & current->bufType))
            out << name;
    }
    // The entry the instance has is shown, also one of no fitting direction.
    if (!out.contains(current->libData->name))
        out << current->libData->name;
    return out;
}

PortChoice ports(const InstanceData* own, const InstanceData* current, const QString& rowName)
{
    PortChoice choice;
    if (!own || !current)
        return choice;
    QList<const InoutData*> external;
    for (const InoutData* pin : current->inouts) {
        if (pin->pinType == PIN_EXTERNAL)
            external << pin;
    }
    // Here each pin sharing a direction bit with `own` is its own entry, also when another net
    // holds it. With A on another net, B free and C on the row's net, the entries are A, B, C and
    // C is chosen; were C on another net, it would be B.
    if (own->bufType != INOUT_PORT || own->typeCanBeChanged) {
        QString wired;
        QString free;
        for (const InoutData* pin : external) {
            if (!(pin->ioType & own->bufType))
                continue;
            choice.entries << pin->name;
            if (pin->wire == rowName)
                wired = pin->name;
            if (free.isEmpty() && pin->wire.isEmpty())
                free = pin->name;
        }
        choice.chosen = wired.isEmpty() ? free : wired;
        return choice;
    }
    QStringList wired;
    for (const InoutData* pin : external) {
        if (pin->wire == rowName)
            wired << pin->name;
    }
    // With the net on no pin yet, the first free pin is proposed, whatever its direction. If none
    // is free, the single entry is an empty string.
    if (wired.isEmpty()) {
        for (const InoutData* pin : external) {
            if (pin->wire.isEmpty()) {
                wired << pin->name;
                break;
            }
        }
    }
    choice.chosen = wired.join(QStringLiteral(", "));
    choice.entries << choice.chosen;
    return choice;
}

QStringList cells(const CellsGroup* group, const InstanceData* current)
{
    if (!group)
        return {};
    QStringList out{QString()};
    const bool plain = !current || current->instType == INSTANCE_DEFAULT;
    for (const CellObject* cell : group->cells) {
        if (!plain || (!cell->data->aliases.isEmpty() && cell->editable))
            out << cell->data->displayText;
    }
    return out;
}

} // namespace iorow
