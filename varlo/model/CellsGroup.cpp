#include "CellsGroup.h"

#include "CellBuffers.h"
#include "CellColors.h"
#include "CellData.h"
#include "CellObject.h"
#include "CellSlices.h"
#include "placement/InstanceData.h"
#include "foundation/Rect.h"

#include <algorithm>
#include <vector>

namespace {

const CellColors& builtInColors()
{
    static const CellColors colors;
    return colors;
}

} // namespace

CellsGroup::CellsGroup(QObject* groupOwner, const CellColors* cellColors)
    : owner(groupOwner)
    , colors(cellColors ? cellColors : &builtInColors())
{
}

CellsGroup::~CellsGroup()
{
    // A group deleted without clear() still frees its cells.
    qDeleteAll(cells);
}

void CellsGroup::addCell(CellObject* cell)
{
    cells.append(cell);
    connect(cell, &CellObject::instanceDataChanged, this, &CellsGroup::slotCellInstanceDataChanged);
    connect(cell, &CellObject::selectionChanged, this, &CellsGroup::slotCellSelectionChanged);
    connect(cell, &CellObject::editabilityChanged, this, &CellsGroup::slotCellEditabilityChanged);
    connect(cell, &CellObject::availabilityChanged, this, &CellsGroup::slotCellAvailabilityChanged);
    const CellData* d = cell->data;
    byName.insert(d->name, cell);
    byText.insert(d->displayText, cell);
    for (const QString& alias : d->aliases)
        byAlias.insert(alias, cell);
    byIndex.insert(qMakePair(d->column, d->row), cell);
    cell->group = this;
    if (built)
        stale = true;
    if (!boundsValid) {
        minColumn = maxColumn = d->column;
        minRow = maxRow = d->row;
        boundsValid = true;
    } else {
        minColumn = qMin(minColumn, d->column);
        maxColumn = qMax(maxColumn, d->column);
        minRow = qMin(minRow, d->row);
        maxRow = qMax(maxRow, d->row);
    }
}

void CellsGroup::rebuildBuffers(bool withState)
{
    upload(withState, false);
}

// `raised`: slices as a state change writes them (frame depth by state).
void CellsGroup::upload(bool withState, bool raised)
{
    for (CellObject* cell : dirty)
        cell->pendingWrite = false;
    dirty.clear();
    if (!buffers)
        return;
    const std::size_t n = std::size_t(cells.size());
    ordered = order.order.size() == n && order.valid();
    std::vector<float> fillVertices, fillColors, frameVertices, frameColors;
    fillVertices.reserve(12 * n);
    fillColors.reserve(16 * n);
    frameVertices.reserve(24 * n);
    frameColors.reserve(32 * n);
    for (std::size_t k = 0; k < n; ++k) {
        CellObject* cell = cells[int(ordered ? order.order[k] : k)];
        const CellSlices s = raised ? updateSlices(*cell, *colors) : rebuildSlices(*cell, *colors, withState);
        cell->fillVertexOffset = unsigned(12 * k);
        cell->fillColorOffset = unsigned(16 * k);
        cell->frameVertexOffset = unsigned(24 * k);
        cell->frameColorOffset = unsigned(32 * k);
        fillVertices.insert(fillVertices.end(), s.fillVertices.begin(), s.fillVertices.end());
        fillColors.insert(fillColors.end(), s.fillColors.begin(), s.fillColors.end());
        frameVertices.insert(frameVertices.end(), s.frameVertices.begin(), s.frameVertices.end());
        frameColors.insert(frameColors.end(), s.frameColors.begin(), s.frameColors.end());
    }
    fillVertexFloats = qint32(fillVertices.size());
    fillColorFloats = qint32(fillColors.size());
    frameVertexFloats = qint32(frameVertices.size());
    frameColorFloats = qint32(frameColors.size());
    buffers->upload(fillVertices, fillColors, frameVertices, frameColors);
    built = true;
    stale = false;
}

void CellsGroup::updateCell(CellObject* cell)
{
    if (!cell || !buffers || !built || stale || cell->group != this || cell->pendingWrite)
        return;
    if (updatesDeferred) {
        updatesPending = true;
        return;
    }
    cell->pendingWrite = true;
    dirty.push_back(cell);
}

int CellsGroup::flushCells()
{
    const int n = int(dirty.size());
    if (n == 0 || !buffers)
        return 0;
    // Past a quarter of the group one upload is cheaper than the writes.
    if (n > 64 && n > cells.size() / 4) {
        upload(true, true);
        return n;
    }
    for (CellObject* cell : dirty) {
        cell->pendingWrite = false;
        buffers->writeCell(*cell, updateSlices(*cell, *colors));
    }
    dirty.clear();
    return n;
}

bool CellsGroup::pendingBounds(GridBox* box) const
{
    bool any = false;
    for (const CellObject* cell : dirty) {
        const Rect& r = *cell->rect;
        if (!any)
            *box = GridBox {r.bottomLeft.x, r.bottomLeft.y, r.topRight.x, r.topRight.y};
        else
            *box = GridBox {std::min(box->x1, r.bottomLeft.x), std::min(box->y1, r.bottomLeft.y),
                            std::max(box->x2, r.topRight.x), std::max(box->y2, r.topRight.y)};
        any = true;
    }
    return any;
}

void CellsGroup::setDrawOrder(CellDrawOrder drawOrder)
{
    order = std::move(drawOrder);
}

void CellsGroup::setUpdatesDeferred(bool deferred)
{
    updatesDeferred = deferred;
    if (!deferred && updatesPending) {
        updatesPending = false;
        if (built && !stale)
            upload(true, true);
    }
}

void CellsGroup::setAllAvailable(bool value)
{
    for (CellObject* cell : cells)
        cell->setAvailable(value);
}

void CellsGroup::setCellAliases(const QString& name, const QStringList& oldAliases, const QString& newDisplayText)
{
    if (name.isEmpty() || newDisplayText.isEmpty())
        return;
    CellObject* cell = byText.value(name);
    if (!cell)
        return;
    byText.remove(name);
    for (const QString& alias : oldAliases)
        byAlias.remove(alias);
    byText.insert(newDisplayText, cell);
    for (const QString& alias : cell->data->aliases)
        byAlias.insert(alias, cell);
}

void CellsGroup::clear()
{
    type.clear();
    for (CellObject* cell : cells) {
        cell->reset();
        delete cell;
    }
    cells.clear();
    if (buffers && built)
        buffers->release();
    built = false;
    stale = false;
    dirty.clear();
    order = CellDrawOrder();
    ordered = false;
    byName.clear();
    byText.clear();
    byAlias.clear();
    byIndex.clear();
    fillVertexFloats = 0;
    boundsValid = false;
}

void CellsGroup::slotCellInstanceDataChanged(CellObject* cell, InstanceData*)
{
    updateCell(cell);
}

void CellsGroup::slotCellSelectionChanged(CellObject* cell, bool)
{
    updateCell(cell);
}

void CellsGroup::slotCellEditabilityChanged(CellObject*, bool)
{
}

void CellsGroup::slotCellAvailabilityChanged(CellObject* cell, bool)
{
    updateCell(cell);
}
