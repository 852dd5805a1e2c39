/*
 * Collects a chip's cells as they are placed and answers look-ups by point, rectangle, name and
 * grid index. placeCell() works out a cell's grid values and rectangle, then addCell() files it in
 * the group of its type and in the grid-index list. The spatial index is built at once by
 * buildCellIndex() or on a worker by prepareGeometry(), whose results takeGeometry() accepts only
 * while the groups still match. Point and rectangle queries go through currentIndex(), which first
 * waits for a running worker or rebuilds a stale index; the mutable members let const queries do
 * so.
 */
#include "ChipModel.h"

#include "CellData.h"
#include "CellObject.h"
#include "CellDrawOrder.h"
#include "CellsGroup.h"
#include "CellIndex.h"
#include "ChipReporter.h"

#include <algorithm>

// What the worker builds: the index, and per group its draw order.
struct ChipModel::Geometry {
    std::unique_ptr<CellIndex> index;
    std::vector<CellDrawOrder> orders;
};

struct ChipModel::GeometryJob {
    std::future<Geometry> result;
    // The groups and their sizes when the job started.
    std::vector<CellsGroup*> groups;
    std::vector<int> sizes;
    // The colours at the start, compared in takeGeometry() to see whether they changed while the
    // worker ran.
    CellColors colors;
};

ChipModel::ChipModel(ChipReporter* chipReporter)
    : reporter(chipReporter)
{
}

ChipModel::~ChipModel()
{
    clearCells();
}

void ChipModel::reset()
{
    chip.reset();
    clearCells();
}

void ChipModel::addExternalName(const QString& cellName, const QString& externalName)
{
    for (CellsGroup* group : cellGroups) {
        CellObject* cell = group->byName.value(cellName);
        if (!cell)
            continue;
        // Both are copied before addAlias() changes them, because the group needs the old keys to
        // re-key the cell.
        const QString oldText = cell->data->displayText;
        const QStringList oldAliases = cell->data->aliases;
        cell->data->addAlias(externalName);
        group->setCellAliases(oldText, oldAliases, cell->data->displayText);
        return;
    }
}

void ChipModel::clearCells()
{
    // This has to come first: the worker reads the cells' rectangles, and the job lists groups
    // that are deleted below.
    dropGeometryJob();
    index.reset();
    indexStale = false;
    for (CellsGroup* group : cellGroups) {
        group->clear();
        delete group;
    }
    cellGroups.clear();
    groupsByType.clear();
    // Assigning a new vector also releases the storage, which clear() would keep.
    cellsByIndex = std::vector<IndexedCell>();
    cellsByIndexSorted = true;
    interchangeable.clear();
    rect = Rect();
    rectValid = false;
}

void ChipModel::setCellUpdatesDeferred(bool deferred)
{
    // Reaches only the groups that exist now; one created later starts with its updates not
    // deferred.
    for (CellsGroup* group : cellGroups)
        group->setUpdatesDeferred(deferred);
}

void ChipModel::setChipParameter(const QString& name, const QString& value)
{
    chip.setParameter(name, value);
}

void ChipModel::addChipBox(const QString& type, int o1, int o2, int o3, int o4)
{
    chip.addBox(type, o1, o2, o3, o4);
}

int ChipModel::placeCell(CellKind kind, const QString& name, int x, int y, int orientation, int column, int row,
                         const QString& type)
{
    CellData description;
    CellData* data = &description;
    data->name = name;
    data->displayText = name;
    data->x = x;
    data->y = y;
    data->orientation = orientation;
    data->column = column;
    data->row = row;
    // Cells of a type share its name's text.
    const CellsGroup* known = groupsByType.value(type);
    data->type = known ? known->type : type;
    if (kind == LogicCell) {
        // 64-bit, so that no product or quotient overflows.
        const qint64 blockWidth = qint64(chip.max_le_size) * chip.labMaxI;
        // Checked before the divisions below and before anything is recorded, so a refused cell
        // leaves the bounds and groups as they were.
        if (blockWidth == 0 || chip.labMaxJ == 0) {
            if (reporter)
                reporter->message(QStringLiteral(
                    "Error: zk_place - cell \"%1\" not placed: the grid parameters max_le_size (%2), labMaxI (%3) "
                    "and labMaxJ (%4) must be non-zero numbers.")
                    .arg(name).arg(chip.max_le_size).arg(chip.labMaxI).arg(chip.labMaxJ));
            return GridParameterZero;
        }
        // With max_le_size 16, labMaxI 2 and labMaxJ 4, a block is 32 columns wide: column 70, row
        // 10 gives block (2, 2) and tile (4, 10).
        data->blockColumn = int(column / blockWidth);
        data->blockRow = int(qint64(row) / chip.labMaxJ);
        data->tileColumn = int(qint64(column) / chip.max_le_size);
        data->tileRow = row;
    }

    // Both corners start at the placement point, so a cell whose type has no box keeps a rectangle
    // of no size.
    int x1 = x, y1 = y, x2 = x, y2 = y;
    if (const ChipBox* box = chip.boxOf(type)) {
        boxOffsetByOrientation(x1, y1, x2, y2, box->offsets, orientation);
    } else if (!chip.warnedTypes.contains(type)) {
        // Noted even without a reporter, so each type is warned about at most once until the next
        // reset.
        chip.warnedTypes.append(type);
        if (reporter) {
            const QString text = kind == LogicCell ? QStringLiteral("[WARNING]: Box for cell type \"%1\" not found.")
                                                   : QStringLiteral("[WARNING]: Box for data type \"%1\" not found.");
            reporter->message(text.arg(type));
        }
    }
    data->cornersSwappedX = x1 > x2;
    data->cornersSwappedY = y1 > y2;

    chip.extend(x, y);
    chip.extend(x1, y1);
    chip.extend(x2, y2);

    // The description is handed over by move here, so `data` must not be read any more; the lines
    // below use the parameters instead.
    auto* cell = new CellObject(Rect(Point2D(x1, y1), Point2D(x2, y2), 0), 1, std::move(description));
    if (notEditable.contains(name))
        cell->setEditable(false);
    // The cell may be deleted in this call when its name is a repeat, so the pointer is not used
    // afterwards.
    addCell(cell);
    if ((kind == LogicCell || kind == InternalMacroCell) && !interchangeable.contains(type))
        interchangeable.append(type);
    if (reporter)
        reporter->loadingCell(name);
    return 0;
}

bool ChipModel::addCell(CellObject* cell)
{
    const Rect* r = cell->rect;
    if (rectValid) {
        rect.setBottomLeft(Point2D(qMin(rect.bottomLeft.x, r->bottomLeft.x), qMin(rect.bottomLeft.y, r->bottomLeft.y)));
        rect.setTopRight(Point2D(qMax(rect.topRight.x, r->topRight.x), qMax(rect.topRight.y, r->topRight.y)));
    } else {
        rect = Rect(r->bottomLeft, r->topRight, 0);
        rectValid = true;
    }

    // Refers into the cell, so it is valid only until the cell is deleted.
    const QString& type = cell->data->type;
    CellsGroup* group = groupsByType.value(type);
    if (!group) {
        group = new CellsGroup(nullptr, &cellColors);
        group->type = type;
        cellGroups.append(group);
        groupsByType.insert(type, group);
    }
    if (!group->addNewCell(cell)) {
        // The scene keeps the first cell of a name; the repeat is freed.
        cell->reset();
        delete cell;
        return false;
    }
    // While a worker runs there is no index to mark; takeGeometry() notices the added cell by the
    // group's size instead.
    if (index)
        indexStale = true;
    // Comparing with the last key is enough while the list is in order: (1, 1) added after (1, 2)
    // clears the flag, an equal key does not.
    if (!cellsByIndex.empty() && cellsByIndex.back().key > indexKey(cell->data->column, cell->data->row))
        cellsByIndexSorted = false;
    cellsByIndex.push_back({indexKey(cell->data->column, cell->data->row), cell});
    return true;
}

void ChipModel::reserveCells(int count)
{
    if (count > 0) {
        cellsByIndex.reserve(cellsByIndex.size() + size_t(count));
        return;
    }
    // Groups that grew far past their cells give back the room.
    for (CellsGroup* group : cellGroups)
        if (group->byName.capacity() > 2 * group->byName.size() + 64)
            group->byName.squeeze();
    // With 1000 entries, room is given back only above a capacity of 3024.
    if (cellsByIndex.capacity() > 2 * cellsByIndex.size() + 1024)
        cellsByIndex.shrink_to_fit();
}

void ChipModel::buildCellIndex()
{
    dropGeometryJob();
    installIndex();
}

void ChipModel::installIndex() const
{
    // The index comes first because the draw orders are computed from its grid.
    index.reset(new CellIndex(rect, cellGroups));
    indexStale = false;
    for (CellsGroup* group : cellGroups)
        group->setDrawOrder(cellDrawOrder(*group, index->grid()));
}

void ChipModel::dropGeometryJob() const
{
    if (!job)
        return;
    // A running worker cannot be cancelled, so its result is awaited and then thrown away.
    job->result.wait();
    for (CellsGroup* group : job->groups)
        group->setPreparing(false);
    job.reset();
}

void ChipModel::prepareGeometry()
{
    dropGeometryJob();
    index.reset();
    indexStale = false;
    job = std::make_unique<GeometryJob>();
    job->colors = cellColors;
    std::vector<std::vector<CellObject*>> cells;
    for (CellsGroup* group : cellGroups) {
        job->groups.push_back(group);
        job->sizes.push_back(group->cells.size());
        cells.emplace_back(group->cells.begin(), group->cells.end());
        group->setPreparing(true);
    }
    // The worker reads only the cells' rectangles and editability, which no
    // longer change once a cell is placed, and its own copies of the lists.
    job->result = std::async(std::launch::async, [area = rect, cells = std::move(cells)] {
        Geometry g;
        g.index = CellIndex::overLists(area, cells);
        // The orders are in the sequence of the job's groups, which lets takeGeometry() pair them
        // by position.
        for (const std::vector<CellObject*>& group : cells)
            g.orders.push_back(cellDrawOrder(group, g.index->grid()));
        return g;
    });
}

bool ChipModel::takeGeometry(bool wait) const
{
    if (!job)
        return true;
    if (!wait && job->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    Geometry g = job->result.get();
    // Emptying `job` first means that no job counts as pending from here on, while `done` keeps
    // its lists alive to the end.
    const std::unique_ptr<GeometryJob> done = std::move(job);
    bool fresh = done->groups.size() == std::size_t(cellGroups.size());
    // One cell more in one group, say 501 instead of 500, discards the whole result, since both
    // the index and that group's order would lack it.
    for (std::size_t i = 0; fresh && i < done->groups.size(); ++i)
        fresh = done->groups[i] == cellGroups[int(i)] && done->sizes[i] == cellGroups[int(i)]->cells.size();
    if (!fresh) {
        for (CellsGroup* group : done->groups)
            group->setPreparing(false);
        installIndex();
        return true;
    }
    index = std::move(g.index);
    indexStale = false;
    const bool sameColors = done->colors == cellColors;
    for (std::size_t i = 0; i < done->groups.size(); ++i) {
        CellsGroup* group = done->groups[i];
        if (sameColors) {
            group->setPrepared(std::move(g.orders[i]));
        } else {
            group->setDrawOrder(std::move(g.orders[i]));
            // Buffers filled meanwhile with the new colours take the order.
            if (group->buffersBuilt())
                group->rebuildBuffers(true);
        }
    }
    return true;
}

const CellIndex* ChipModel::currentIndex() const
{
    // The job is settled before the stale check, because taking it in replaces the index and
    // clears the flag.
    if (job)
        takeGeometry(true);
    if (index && indexStale)
        installIndex();
    return index.get();
}

QList<CellObject*> ChipModel::cellsAtIndex(int column, int row) const
{
    if (!cellsByIndexSorted) {
        // The stable sort keeps cells of equal key in the order added, which the loop below relies
        // on.
        std::stable_sort(cellsByIndex.begin(), cellsByIndex.end(),
                         [](const IndexedCell& a, const IndexedCell& b) { return a.key < b.key; });
        cellsByIndexSorted = true;
    }
    const quint64 key = indexKey(column, row);
    auto it = std::lower_bound(cellsByIndex.begin(), cellsByIndex.end(), key,
                               [](const IndexedCell& a, quint64 k) { return a.key < k; });
    QList<CellObject*> out;
    // Prepending reverses that order: A added before B comes out as B, A.
    for (; it != cellsByIndex.end() && it->key == key; ++it)
        out.prepend(it->cell);
    return out;
}

CellObject* ChipModel::cellAt(double x, double y) const
{
    // Null until an index has been built or prepared, in which case no cell is found.
    const CellIndex* tree = currentIndex();
    return tree ? tree->cellAt(Point2D(x, y)) : nullptr;
}

CellObject* ChipModel::cellByName(const QString& name) const
{
    for (const CellsGroup* g : cellGroups) {
        if (CellObject* cell = g->byName.value(name))
            return cell;
    }
    return nullptr;
}

QList<CellObject*> ChipModel::cellsIn(const Rect& query) const
{
    const CellIndex* tree = currentIndex();
    return tree ? tree->cellsIn(query) : QList<CellObject*>();
}

int ChipModel::cellCount() const
{
    int n = 0;
    for (const CellsGroup* group : cellGroups)
        n += group->cells.size();
    return n;
}
