/*
 * Maintains the two line layouts of a net and answers hit tests and line queries on them.
 * computeLines() derives both layouts and the bounding box together, and the query methods only
 * read the result. It therefore has to run again after the cells, the source or a cell's position
 * change.
 */
#include "Wire.h"

#include "model/CellObject.h"

#include <cmath>

namespace {

QPointF centreOf(const CellObject* cell)
{
    return QPointF(cell->rect->center.x, cell->rect->center.y);
}

const std::vector<Line>& noLines()
{
    // Static, so that layout() can return a reference that outlives the call.
    static const std::vector<Line> none;
    return none;
}

} // namespace

Wire::Wire(const QString& wireName, CellObject* cell)
    : name(wireName)
{
    // The link is stored on both sides and removeCell() undoes both. No lines exist yet: they need
    // a source and a call of computeLines().
    cells.append(cell);
    cell->wires.append(this);
}

Wire::~Wire() = default;

void Wire::removeCell(CellObject* cell, bool deferred)
{
    cells.removeOne(cell);
    cell->wires.removeOne(this);
    // After a deferred removal the old lines may still point at the cell until computeLines()
    // runs.
    if (!deferred)
        computeLines();
}

void Wire::computeLines()
{
    // Cleared before the early return, so a net without source or cells ends up with no lines and
    // no box.
    box.reset();
    centeredLines.clear();
    directLines.clear();
    if (!source || cells.isEmpty())
        return;
    double sx = 0, sy = 0;
    for (const CellObject* c : cells) {
        const QPointF p = centreOf(c);
        sx += p.x();
        sy += p.y();
    }
    // A cell listed once per pin weighs that often in the mean: centres at x = 0, 0 and 30 give
    // 10.
    const QPointF g(sx / cells.size(), sy / cells.size());
    centeredLines.reserve(std::size_t(cells.size()));
    double minX = g.x(), maxX = g.x(), minY = g.y(), maxY = g.y();
    for (CellObject* c : cells) {
        Line l(g, centreOf(c), c == source);
        l.sourceCell = source;
        l.cell = c;
        centeredLines.push_back(l);
        minX = std::min(minX, l.p2.x());
        maxX = std::max(maxX, l.p2.x());
        minY = std::min(minY, l.p2.y());
        maxY = std::max(maxY, l.p2.y());
    }
    box.emplace(Point2D(minX, minY), Point2D(maxX, maxY), 0);
    const QPointF s = centreOf(source);
    for (CellObject* c : cells) {
        if (c == source)
            continue;
        const QPointF p = centreOf(c);
        // Each line to another cell is split at its midpoint, so that only the half towards the
        // source gets the source colours. Two other cells give four lines.
        const QPointF m((s.x() + p.x()) / 2, (s.y() + p.y()) / 2);
        Line toSource(m, s, true);
        toSource.sourceCell = source;
        toSource.cell = c;
        Line toDrain(m, p, false);
        toDrain.sourceCell = source;
        toDrain.cell = c;
        directLines.push_back(toSource);
        directLines.push_back(toDrain);
    }
}

const std::vector<Line>& Wire::layout(int mode) const
{
    if (mode == DirectPaint)
        return directLines;
    if (mode == CenteredPaint)
        return centeredLines;
    return noLines();
}

float Wire::lineDistance(const Line& l, const QPointF& p, float tolerance)
{
    const Rect grown(l.p1, l.p2, tolerance);
    if (!grown.hasInside(Point2D(p.x(), p.y())))
        return -1;
    const double x1 = l.p1.x(), y1 = l.p1.y(), x2 = l.p2.x(), y2 = l.p2.y();
    const float length = std::sqrt(float((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)));
    // Happens when a cell lies exactly on the mean centre, as in a net with one cell; the division
    // below would fail.
    if (length == 0)
        return -1;
    // The cross product over the length is the distance to the endless line; the box test above
    // drops points far beyond the ends. From (0, 0) to (10, 0), the point (5, 2) gives 20 / 10 =
    // 2.
    const float d = float(std::abs((y2 - y1) * p.x() - (x2 - x1) * p.y() + x2 * y1 - y2 * x1)) / length;
    return d <= tolerance ? d : -1;
}

float Wire::distanceTo(const QPointF& p, float tolerance, int mode) const
{
    // Any mode other than CenteredPaint is tested against the direct lines, whereas layout()
    // returns none for an unknown mode.
    const std::vector<Line>& lines = mode == CenteredPaint ? centeredLines : directLines;
    float best = -1;
    for (const Line& l : lines) {
        const float d = lineDistance(l, p, tolerance);
        if (d >= 0 && (best < 0 || d < best))
            best = d;
    }
    return best;
}

bool Wire::boxHolds(const QPointF& p, float tolerance) const
{
    if (!box)
        return false;
    Rect b = *box;
    if (tolerance != 0) {
        if (b.bottomLeft.x == b.topRight.x) {
            b.bottomLeft.x -= tolerance;
            b.topRight.x += tolerance;
        } else if (b.bottomLeft.y == b.topRight.y) {
            b.bottomLeft.y -= tolerance;
            b.topRight.y += tolerance;
        }
    }
    return b.hasInside(Point2D(p.x(), p.y())) != 0;
}

std::vector<const Line*> Wire::linesFor(int mode, int instanceMode, const CellObject* cell) const
{
    // The pointers lead into the layout vectors and become invalid at the next computeLines().
    std::vector<const Line*> out;
    if (mode != DirectPaint && mode != CenteredPaint)
        return out;
    for (const Line& l : layout(mode)) {
        const bool all = !cell || instanceMode == FullWires;
        const bool touches = l.sourceCell == cell || l.cell == cell;
        // In the centred layout the source's own line is kept for every cell, so the path from the
        // cell through the centre to the source stays whole.
        if (all || touches || (mode == CenteredPaint && l.isSource))
            out.push_back(&l);
    }
    return out;
}
