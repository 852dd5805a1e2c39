#include "CellsGroup.h"

#include "CellBuffers.h"
#include "CellColors.h"
#include "CellData.h"
#include "CellObject.h"
#include "CellSlices.h"
#include "placement/InstanceData.h"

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
    if (!buffers)
        return;
    const std::size_t n = std::size_t(cells.size());
    std::vector<float> fillVertices, fillColors, frameVertices, frameColors;
    fillVertices.reserve(12 * n);
    fillColors.reserve(16 * n);
    frameVertices.reserve(24 * n);
    frameColors.reserve(32 * n);
    unsigned k = 0;
    for (CellObject* cell : cells) {
        const CellSlices s = rebuildSlices(*cell, *colors, withState);
        cell->fillVertexOffset = 12 * k;
        cell->fillColorOffset = 16 * k;
        cell->frameVertexOffset = 24 * k;
        cell->frameColorOffset = 32 * k;
        fillVertices.insert(fillVertices.end(), s.fillVertices.begin(), s.fillVertices.end());
        fillColors.insert(fillColors.end(), s.fillColors.begin(), s.fillColors.end());
        frameVertices.insert(frameVertices.end(), s.frameVertices.begin(), s.frameVertices.end());
        frameColors.insert(frameColors.end(), s.frameColors.begin(), s.frameColors.end());
        ++k;
    }
    fillVertexFloats = qint32(fillVertices.size());
    fillColorFloats = qint32(fillColors.size());
    frameVertexFloats = qint32(frameVertices.size());
    frameColorFloats = qint32(frameColors.size());
    buffers->upload(fillVertices, fillColors, frameVertices, frameColors);
    built = true;
}

void CellsGroup::updateCell(CellObject* cell)
{
    if (!cell || !buffers || !built || cell->group != this)
        return;
    if (updatesDeferred) {
        updatesPending = true;
        return;
    }
    buffers->writeCell(*cell, updateSlices(*cell, *colors));
}

void CellsGroup::setUpdatesDeferred(bool deferred)
{
    updatesDeferred = deferred;
    if (!deferred && updatesPending) {
        updatesPending = false;
        rebuildBuffers(true);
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
