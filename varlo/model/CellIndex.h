#pragma once

#include "BucketGrid.h"
#include "foundation/Rect.h"

#include <QList>

#include <memory>
#include <vector>

class CellObject;
class CellsGroup;

// The chip's spatial index: a bucket grid about one cell pitch wide over
// the chip rectangle, shared by hit tests and the view's culling. Cells are
// numbered in group order, then in their group's order; that number decides
// between overlapping cells. Does not own the cells.
class CellIndex
{
public:
    CellIndex(const Rect& area, const QList<CellsGroup*>& groups);
    // The same over the groups' cells as lists (reads only their hit
    // rectangles, so it may run off the GUI thread).
    static std::unique_ptr<CellIndex> overLists(const Rect& area, const std::vector<std::vector<CellObject*>>& groups);

    // The first cell, in group order, whose hit rectangle holds the point
    // (edges included); null outside the area or on a gap.
    CellObject* cellAt(const Point2D& p) const;
    // Every cell whose hit rectangle lies in `query` or holds a corner of
    // it, once each, in group order.
    QList<CellObject*> cellsIn(const Rect& query) const;

    int cellCount() const { return int(cells.size()); }
    CellObject* cell(int number) const { return cells[std::size_t(number)]; }
    const BucketGrid& grid() const { return buckets; }
    std::size_t bytes() const;

private:
    CellIndex() = default;
    void build(const Rect& area);

    std::vector<CellObject*> cells;
    BucketGrid buckets;
};
