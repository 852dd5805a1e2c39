/*
 * Owns a group's cells, finds them by name, text or alias, and keeps their vertex buffers in step
 * with their state. A full upload gives each cell its slot; after that, changed cells gather in a
 * queue that a flush writes one by one or replaces with another full upload. Adding a cell to
 * built buffers marks them stale, and single changes are then ignored until the next full upload.
 * A draw order prepared ahead is taken up by adoptPrepared, unless a rebuild came first.
 */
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
    // One shared object that lasts to the end of the program, so groups can hold its address.
    static const CellColors colors;
    return colors;
}

bool fits(const CellDrawOrder& order, std::size_t n)
{
    return order.order.size() == n && order.valid();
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
    // A repeated name leaves both cells in the group, with only the later one found by that name.
    byName.insert(cell->data->name, cell);
    admit(cell);
}

bool CellsGroup::addNewCell(CellObject* cell)
{
    // On a repeated name the group does not take the cell, which stays the caller's to free.
    if (!byName.insertNew(cell->data->name, cell))
        return false;
    admit(cell);
    return true;
}

void CellsGroup::admit(CellObject* cell)
{
    cells.append(cell);
    const CellData* d = cell->data;
    // Texts equal to the name are normally left out, and cellByText falls back to the names. If an
    // earlier cell is already shown by this text, an entry is needed for the later cell to win.
    if (d->displayText != d->name || byText.contains(d->displayText))
        byText.insert(d->displayText, cell);
    for (const QString& alias : d->aliases)
        byAlias.insert(alias, cell);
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
    // Stops a later adoptPrepared from uploading again; the order itself is kept and still used if
    // it fits.
    prepared = false;
    upload(withState, false);
}

void CellsGroup::setPrepared(CellDrawOrder drawOrder)
{
    order = std::move(drawOrder);
    prepared = true;
}

bool CellsGroup::adoptPrepared()
{
    if (!prepared)
        return false;
    prepared = false;
    // Cells added since the order was made leave it with the wrong length.
    if (!buffers || order.order.size() != std::size_t(cells.size()))
        return false;
    // Buffers written meanwhile (a rebuild, then changes written into it),
    // or changes an image frame took: filled with state.
    if (built || wholeUploadPending) {
        upload(true, true);
        return true;
    }
    // Changes queued meanwhile stay queued: the next flush writes them.
    const CellColors& c = *colors;
    // Calls store directly, because upload would empty the queue.
    store([&c](const CellObject& cell) { return rebuildSlices(cell, c, false); });
    return true;
}

void CellsGroup::store(const std::function<CellSlices(const CellObject&)>& sliceOf)
{
    const std::size_t n = std::size_t(cells.size());
    // The slots must match the positions uploaded below, or later single writes would land on
    // other cells. With order 2, 0, 1, cell 2 gets slot 0, cell 0 slot 1 and cell 1 slot 2.
    // Without a fitting order, slots follow the list.
    ordered = fits(order, n);
    for (std::size_t k = 0; k < n; ++k)
        cells[int(ordered ? order.order[k] : k)]->slot = unsigned(k);
    // Vertex counts are floats and colour counts are bytes: ten cells give 120, 160, 240 and 320.
    fillVertexFloats = qint32(12 * n);
    fillColorFloats = qint32(16 * n);
    frameVertexFloats = qint32(24 * n);
    frameColorFloats = qint32(32 * n);
    buffers->upload(n, [&](std::size_t k) { return sliceOf(*cells[int(ordered ? order.order[k] : k)]); });
    built = true;
    stale = false;
    preparing = false;
}

// `raised`: slices as a state change writes them (frame depth by state).
void CellsGroup::upload(bool withState, bool raised)
{
    wholeUploadPending = false;
    // The flags must be dropped together with the queue, since updateCell refuses a cell still
    // marked as waiting.
    for (CellObject* cell : dirty)
        cell->pendingWrite = false;
    dirty.clear();
    if (!buffers)
        return;
    const CellColors& c = *colors;
    if (raised)
        store([&c](const CellObject& cell) { return updateSlices(cell, c); });
    else
        store([&c, withState](const CellObject& cell) { return rebuildSlices(cell, c, withState); });
}

void CellsGroup::updateCell(CellObject* cell)
{
    if (!cell || !buffers || !(built || preparing) || stale || cell->group != this || cell->pendingWrite)
        return;
    // While deferred, only the fact of a change is kept; ending the deferral then uploads the
    // whole group once.
    if (updatesDeferred) {
        updatesPending = true;
        return;
    }
    cell->pendingWrite = true;
    dirty.push_back(cell);
}

// Returns how many queued cells were dealt with, so carrying out an upload left from earlier with
// an empty queue returns 0. With uploadLater, a whole upload is only noted for a later call.
int CellsGroup::flushCells(bool uploadLater)
{
    const int n = int(dirty.size());
    if (!buffers || (n == 0 && !wholeUploadPending))
        return 0;
    if (!built) {
        // The first upload, with state, writes them.
        if (!uploadLater || !prepared)
            return 0;
        for (CellObject* cell : dirty)
            cell->pendingWrite = false;
        dirty.clear();
        wholeUploadPending = true;
        return n;
    }
    // Past a quarter of the group one upload is cheaper than the writes.
    if (wholeUploadPending || (n > 64 && n > cells.size() / 4)) {
        if (!uploadLater) {
            upload(true, true);
            return n;
        }
        for (CellObject* cell : dirty)
            cell->pendingWrite = false;
        dirty.clear();
        wholeUploadPending = true;
        return n;
    }
    for (CellObject* cell : dirty) {
        cell->pendingWrite = false;
        // State is read now, so several changes to one cell since the last flush cost one write.
        buffers->writeCell(*cell, updateSlices(*cell, *colors));
    }
    dirty.clear();
    return n;
}

// Leaves the box untouched and returns false when nothing is queued. Changes folded into a pending
// whole upload have left the queue and do not count.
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
    // Slots and buffers keep the former order until the next full upload.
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

CellObject* CellsGroup::cellByText(const QString& text) const
{
    if (CellObject* cell = byText.value(text))
        return cell;
    // A name counts only if the cell is also shown by it: a cell named X1 but shown as P4 is found
    // by P4, not by X1.
    CellObject* cell = byName.value(text);
    return cell && cell->data->displayText == text ? cell : nullptr;
}

void CellsGroup::setCellAliases(const QString& name, const QStringList& oldAliases, const QString& newDisplayText)
{
    if (name.isEmpty() || newDisplayText.isEmpty())
        return;
    // A cell that had no aliases was shown by its name (its text already
    // shows the new aliases).
    CellObject* cell = byText.value(name);
    if (!cell && oldAliases.isEmpty())
        cell = byName.value(name);
    if (!cell)
        return;
    // Old entries go before new ones are added, as a text or alias may be in both sets and would
    // otherwise be lost.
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
        // Unlike plain deletion, reset also clears the held instance's pointer to this cell.
        cell->reset();
        delete cell;
    }
    cells.clear();
    if (buffers && built)
        buffers->release();
    built = false;
    stale = false;
    preparing = false;
    prepared = false;
    // The queue points at cells just deleted, so it must not survive them.
    dirty.clear();
    wholeUploadPending = false;
    order = CellDrawOrder();
    ordered = false;
    byName.clear();
    byText.clear();
    byAlias.clear();
    fillVertexFloats = 0;
    boundsValid = false;
}
