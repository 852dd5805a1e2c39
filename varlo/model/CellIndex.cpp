/*
 * Joins the groups' cells into one list and hands their hit rectangles to a bucket grid, which
 * then refers to each cell by its place in that list. Both queries ask the grid for a range of
 * buckets and test the exact rectangles of the cells found there. Cells are kept as bare pointers
 * and read at query time, so they must outlive the index.
 */
#include "CellIndex.h"

#include "CellObject.h"
#include "CellsGroup.h"

#include <algorithm>

CellIndex::CellIndex(const Rect& area, const QList<CellsGroup*>& groups)
{
    // A cell's number is its group's start plus its place in the group: after a group of 3 cells,
    // the next group's first cell is number 3.
    for (const CellsGroup* group : groups)
        cells.insert(cells.end(), group->cells.begin(), group->cells.end());
    build(area);
}

std::unique_ptr<CellIndex> CellIndex::overLists(const Rect& area, const std::vector<std::vector<CellObject*>>& groups)
{
    // The default constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CellIndex> index(new CellIndex());
    for (const auto& group : groups)
        index->cells.insert(index->cells.end(), group.begin(), group.end());
    index->build(area);
    return index;
}

void CellIndex::build(const Rect& area)
{
    // The boxes are needed only to fill the buckets; queries read the
    // cells' own rectangles.
    std::vector<GridBox> boxes;
    boxes.reserve(cells.size());
    for (const CellObject* cell : cells) {
        // Box k must describe cell k, and a cell that was reset has no hit rectangle to read.
        const Rect& r = *cell->hitRect;
        boxes.push_back(GridBox {r.bottomLeft.x, r.bottomLeft.y, r.topRight.x, r.topRight.y});
    }
    const GridBox a {area.bottomLeft.x, area.bottomLeft.y, area.topRight.x, area.topRight.y};
    buckets.build(a, boxes, cells.size());
}

CellObject* CellIndex::cellAt(const Point2D& p) const
{
    const GridBox& a = buckets.area();
    // The negated form also turns away NaN coordinates, for which every comparison is false.
    if (!(p.x >= a.x1 && p.x <= a.x2 && p.y >= a.y1 && p.y <= a.y2))
        return nullptr;
    int i0, j0, i1, j1;
    if (!buckets.range(GridBox {p.x, p.y, p.x, p.y}, i0, j0, i1, j1))
        return nullptr;
    for (const std::uint32_t* id = buckets.begin(i0, j0); id != buckets.end(i0, j0); ++id) {
        const Rect& b = *cells[*id]->hitRect;
        if (p.x >= b.bottomLeft.x && p.x <= b.topRight.x && p.y >= b.bottomLeft.y && p.y <= b.topRight.y)
            return cells[*id];
    }
    return nullptr;
}

QList<CellObject*> CellIndex::cellsIn(const Rect& query) const
{
    QList<CellObject*> out;
    int i0, j0, i1, j1;
    if (!buckets.range(GridBox {query.bottomLeft.x, query.bottomLeft.y, query.topRight.x, query.topRight.y}, i0, j0,
                       i1, j1))
        return out;
    std::vector<std::uint32_t> found;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            for (const std::uint32_t* id = buckets.begin(i, j); id != buckets.end(i, j); ++id) {
                if (cells[*id]->hitRect->insideRect(&query) == 1)
                    found.push_back(*id);
            }
        }
    }
    // A cell reaching into several buckets is found once in each. Sorting restores group order and
    // brings repeats together, as std::unique drops only neighbours: 7, 2, 7 becomes 2, 7, 7 and
    // then 2, 7.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(int(found.size()));
    for (std::uint32_t id : found)
        out.append(cells[id]);
    return out;
}

std::size_t CellIndex::bytes() const
{
    return cells.capacity() * sizeof(CellObject*) + buckets.bytes();
}
