/*
 * Sorts cells into a quadtree of fixed depth and answers point and rectangle queries from its
 * leaves. The public constructor gathers the cells overlapping the area, and build() hands each
 * child those that reach its quarter, so a cell across a middle line can sit in several leaves.
 * cellAt() walks down to a single leaf, while cellsIn() visits every leaf the query reaches and
 * drops repeats with a set. The nodes hold plain pointers, so the tree must be cleared or rebuilt
 * before its cells are deleted.
 */
#include "CellsQuadTree.h"

#include "CellObject.h"
#include "CellsGroup.h"

#include <QSet>

namespace {

// The two rectangles share at least one point.
bool overlaps(const Rect& a, const Rect& b)
{
    return a.bottomLeft.x <= b.topRight.x && b.bottomLeft.x <= a.topRight.x
        && a.bottomLeft.y <= b.topRight.y && b.bottomLeft.y <= a.topRight.y;
}

} // namespace

CellsQuadTree::CellsQuadTree(const Rect& area, const QList<CellsGroup*>& groups, int nodeDepth, int maximumDepth)
    : rect(area.bottomLeft, area.topRight, 0)
    , depth(nodeDepth)
    , maxDepth(maximumDepth)
{
    // Group order, then order within the group, carries down to the leaves and decides which of
    // two overlapping cells cellAt() finds.
    QVector<CellObject*> candidates;
    for (const CellsGroup* group : groups) {
        for (CellObject* cell : group->cells) {
            if (overlaps(*cell->hitRect, rect))
                candidates.append(cell);
        }
    }
    build(candidates);
}

CellsQuadTree::CellsQuadTree(const Rect& area, int nodeDepth, int maximumDepth)
    : rect(area.bottomLeft, area.topRight, 0)
    , depth(nodeDepth)
    , maxDepth(maximumDepth)
{
}

void CellsQuadTree::build(const QVector<CellObject*>& candidates)
{
    if (depth < maxDepth) {
        const float x1 = float(rect.bottomLeft.x), y1 = float(rect.bottomLeft.y);
        const float x2 = float(rect.topRight.x), y2 = float(rect.topRight.y);
        // Neighbouring quarters share these exact values, so no gap opens between them: x from 0
        // to 100 gives 0 to 50 and 50 to 100.
        const float midY = (y2 - y1) * 0.5f + y1;
        const float midX = (x2 - x1) * 0.5f + x1;
        const Rect areas[4] = {Rect(x1, midY, midX, y2), Rect(midX, midY, x2, y2), Rect(x1, y1, midX, midY),
                               Rect(midX, y1, x2, midY)};
        CellsQuadTree** children[4] = {&upperLeft, &upperRight, &lowerLeft, &lowerRight};
        for (int i = 0; i < 4; ++i) {
            QVector<CellObject*> inChild;
            for (CellObject* cell : candidates) {
                if (overlaps(*cell->hitRect, areas[i]))
                    inChild.append(cell);
            }
            *children[i] = new CellsQuadTree(areas[i], depth + 1, maxDepth);
            (*children[i])->build(inChild);
        }
        // An inner node's list can hold a cell several times; the queries here read only leaf
        // lists.
        cells << upperLeft->cells << upperRight->cells << lowerLeft->cells << lowerRight->cells;
    }
    // A cell matches when it lies in the node, holds a node corner or has a
    // corner in it.
    for (CellObject* cell : candidates) {
        if (cell->hitRect->insideRect(&rect) != 0)
            cells.append(cell);
    }
}

CellsQuadTree::~CellsQuadTree()
{
    clear();
}

CellObject* CellsQuadTree::cellAt(const Point2D& p) const
{
    if (!rect.hasInside(p))
        return nullptr;
    const CellsQuadTree* node = this;
    while (!node->isLeaf()) {
        // The lower left child's top right corner is the split point. Equal coordinates go left
        // and down: with the split at (50, 50), the point (50, 70) goes to upperLeft.
        const Point2D mid = node->lowerLeft->rect.topRight;
        if (p.x > mid.x)
            node = p.y > mid.y ? node->upperRight : node->lowerRight;
        else
            node = p.y > mid.y ? node->upperLeft : node->lowerLeft;
    }
    for (CellObject* cell : node->cells) {
        if (cell->hitRect->hasInside(p))
            return cell;
    }
    return nullptr;
}

QList<CellObject*> CellsQuadTree::cellsIn(const Rect& query) const
{
    QList<CellObject*> out;
    if (!overlaps(rect, query))
        return out;
    QSet<CellObject*> seen;
    collect(query, &out, &seen);
    return out;
}

// Descends into every child the query reaches and tests the cells of the
// leaves one by one.
void CellsQuadTree::collect(const Rect& query, QList<CellObject*>* out, QSet<CellObject*>* seen) const
{
    if (isLeaf()) {
        for (CellObject* cell : cells) {
            if (cell->hitRect->insideRect(&query) == 1 && !seen->contains(cell)) {
                seen->insert(cell);
                out->append(cell);
            }
        }
        return;
    }
    for (const CellsQuadTree* child : {upperLeft, upperRight, lowerLeft, lowerRight}) {
        if (overlaps(child->rect, query))
            child->collect(query, out, seen);
    }
}

void CellsQuadTree::clear()
{
    // With its children gone the node counts as a leaf with no cells, so later queries on it find
    // nothing.
    cells.clear();
    for (CellsQuadTree** child : {&upperLeft, &upperRight, &lowerLeft, &lowerRight}) {
        delete *child;
        *child = nullptr;
    }
}

int CellsQuadTree::nodeCount() const
{
    // A full tree from depth 0 to maxDepth 2 counts 1 + 4 + 16 = 21.
    int n = 1;
    for (const CellsQuadTree* child : {upperLeft, upperRight, lowerLeft, lowerRight}) {
        if (child)
            n += child->nodeCount();
    }
    return n;
}
