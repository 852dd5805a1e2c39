#pragma once

#include "foundation/Rect.h"

#include <QList>
#include <QSet>
#include <QVector>

class CellObject;
class CellsGroup;
struct Point2D;

// Fixed-depth quadtree over the chip rectangle answering which cell lies
// under a point and which cells a rectangle takes in. Does not own the cells.
class CellsQuadTree
{
public:
    // Builds the node and its whole subtree (children while depth < maxDepth).
    CellsQuadTree(const Rect& area, const QList<CellsGroup*>& groups, int depth, int maxDepth);
    ~CellsQuadTree();
    CellsQuadTree(const CellsQuadTree&) = delete;
    CellsQuadTree& operator=(const CellsQuadTree&) = delete;

    // The first cell of the point's leaf whose hit rectangle holds the point
    // (edges included); null outside the tree or on a gap.
    CellObject* cellAt(const Point2D& p) const;
    // Every cell whose hit rectangle lies in `query` or holds a corner of it,
    // once each, in leaf order.
    QList<CellObject*> cellsIn(const Rect& query) const;
    // Empties the list and deletes the children.
    void clear();

    int nodeCount() const;

    Rect rect;
    QList<CellObject*> cells;
    CellsQuadTree* upperLeft = nullptr;
    CellsQuadTree* upperRight = nullptr;
    CellsQuadTree* lowerLeft = nullptr;
    CellsQuadTree* lowerRight = nullptr;
    qint32 depth = 0;
    qint32 maxDepth = 0;

private:
    // An empty node; build() fills it.
    CellsQuadTree(const Rect& area, int depth, int maxDepth);
    // `candidates`: the cells, in group order, that overlap this node (a cell
    // that does not overlap it cannot match it).
    void build(const QVector<CellObject*>& candidates);
    bool isLeaf() const { return depth >= maxDepth || !upperLeft; }
    void collect(const Rect& query, QList<CellObject*>* out, QSet<CellObject*>* seen) const;
};
