/*
 * Turns cells or instances into a payload of entries and answers what that payload carries, which
 * cell type it needs and whether it fits a given cell. Entries built from cells hold offsets from
 * the anchor cell and are flagged as having geometry; entries built from instances leave the flag
 * off, so a target search places them without offsets. The mime object keeps plain pointers and
 * builds the payload on each request, so its cells and instances must still exist by then.
 */
#include "DragPayload.h"

#include "model/CellData.h"
#include "model/CellObject.h"
#include "model/IpInstanceData.h"

#include "placement/InstanceLibData.h"

namespace {

// Needs both cells non-null. Offsets are signed: a cell in column 5 with the anchor in column 7
// gets columnOffset -2.
void fillPosition(DragPayloadEntry& e, const CellObject* cell, const CellObject* anchor)
{
    e.column = cell->data->column;
    e.row = cell->data->row;
    e.x = cell->data->x;
    e.y = cell->data->y;
    e.columnOffset = e.column - anchor->data->column;
    e.rowOffset = e.row - anchor->data->row;
    e.xOffset = e.x - anchor->data->x;
    e.yOffset = e.y - anchor->data->y;
}

// The library cell type of an instance (an IP block's first component's).
QString destType(const InstanceData* instance)
{
    if (!instance)
        return QString();
    if (instance->instType == INSTANCE_IP) {
        const auto* block = static_cast<const IpInstanceData*>(instance);
        instance = block->components.isEmpty() ? nullptr : block->components.first();
    }
    return instance && instance->libData ? instance->libData->destCellType : QString();
}

} // namespace

const QString WidgetMimeData::mimeType = QStringLiteral("application/instance_data");

// A null cell, or a null anchor, still adds a blank entry; instances() then returns an empty list
// for the whole payload.
DragPayload DragPayload::fromCells(const QList<CellObject*>& cells, CellObject* anchor)
{
    DragPayload p;
    p.anchor = anchor;
    for (CellObject* cell : cells) {
        DragPayloadEntry e;
        if (cell && anchor) {
            e.cell = cell;
            e.instance = cell->instance;
            fillPosition(e, cell, anchor);
            e.hasGeometry = true;
        }
        p.entries.append(e);
    }
    return p;
}

DragPayload DragPayload::fromInstances(const QList<InstanceData*>& instances, CellObject* anchor)
{
    DragPayload p;
    p.anchor = anchor;
    for (InstanceData* instance : instances) {
        if (!instance)
            continue;
        DragPayloadEntry e;
        e.instance = instance;
        e.cell = instance->currentCell;
        // The offsets are filled in, but hasGeometry stays false, so target searches do not use
        // them.
        if (e.cell && anchor)
            fillPosition(e, e.cell, anchor);
        p.entries.append(e);
    }
    return p;
}

QList<InstanceData*> DragPayload::instances() const
{
    QList<InstanceData*> out;
    for (const DragPayloadEntry& e : entries) {
        // One entry without an instance voids the whole list rather than shortening it, which
        // would shift instances against their target cells.
        if (!e.instance)
            return {};
        if (e.instance->instType == INSTANCE_IP) {
            for (IpComponentInstanceData* component : static_cast<IpInstanceData*>(e.instance)->components)
                out.append(component);
        } else {
            out.append(e.instance);
        }
    }
    return out;
}

QString DragPayload::cellType() const
{
    if (anchor)
        return anchor->data->type;
    if (entries.isEmpty())
        return QString();
    const DragPayloadEntry& first = entries.first();
    return first.cell ? first.cell->data->type : destType(first.instance);
}

bool DragPayload::fitsCell(const CellObject* cell) const
{
    if (!cell)
        return false;
    if (anchor && anchor->data->type == cell->data->type)
        return true;
    if (entries.isEmpty())
        return false;
    const DragPayloadEntry& first = entries.first();
    if (first.cell && first.cell->data->type == cell->data->type)
        return true;
    if (!first.instance)
        return false;
    return destType(first.instance) == cell->data->type;
}

WidgetMimeData::WidgetMimeData()
{
    // The format entry only marks the drag as ours; the content travels in the pointer members,
    // which mean something inside this process only.
    setData(mimeType, QByteArray());
}

DragPayload WidgetMimeData::payload() const
{
    return cells.isEmpty() ? DragPayload::fromInstances(instances, anchor) : DragPayload::fromCells(cells, anchor);
}
