/*
 * Finds the wire under a point through a grid of segment boxes. The constructor gives every
 * segment a number, its place in both `segments` and the box array, so an id read from a bucket
 * leads back to a wire and a line of its layout. The caller's list is referred to, not copied, so
 * it must outlive the index and keep its order.
 */
#include "WireIndex.h"

#include "Wire.h"

#include <algorithm>
#include <limits>

WireIndex::WireIndex(const QList<Wire*>& allWires, int paintMode)
    : wires(allWires)
    , mode(paintMode)
{
    std::vector<GridBox> boxes;
    // Starts inside out, so that the first segment's box replaces all four bounds.
    GridBox area {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                  std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (int w = 0; w < wires.size(); ++w) {
        const std::vector<Line>& lines = wires[w]->layout(mode);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Line& l = lines[k];
            const GridBox b {std::min(l.p1.x(), l.p2.x()), std::min(l.p1.y(), l.p2.y()), std::max(l.p1.x(), l.p2.x()),
                             std::max(l.p1.y(), l.p2.y())};
            segments.push_back(Segment {std::uint32_t(w), std::uint32_t(k)});
            boxes.push_back(b);
            area = GridBox {std::min(area.x1, b.x1), std::min(area.y1, b.y1), std::max(area.x2, b.x2),
                            std::max(area.y2, b.y2)};
        }
    }
    if (!segments.empty())
        grid.build(area, boxes, segments.size() / 2 + 1);
}

Wire* WireIndex::wireAt(const QPointF& p, float tolerance) const
{
    if (segments.empty())
        return nullptr;
    // A segment can match only if its box grown by the tolerance holds p.
    const double t = std::abs(double(tolerance));
    int i0, j0, i1, j1;
    if (!grid.range(GridBox {p.x() - t, p.y() - t, p.x() + t, p.y() + t}, i0, j0, i1, j1))
        return nullptr;
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            for (const std::uint32_t* id = grid.begin(i, j); id != grid.end(i, j); ++id) {
                const Segment& s = segments[*id];
                // The lowest list position wins, and a segment met again in another bucket costs
                // nothing: with `best` at 5, segments of wires 5 and 7 are passed over and one of
                // wire 3 is still tested.
                if (s.wire >= best)
                    continue;
                const Wire* wire = wires[int(s.wire)];
                // Visibility is read at query time, so showing or hiding a wire needs no rebuild.
                if (!wire->shown || !wire->boxHolds(p, tolerance))
                    continue;
                if (Wire::lineDistance(wire->layout(mode)[s.line], p, tolerance) >= 0)
                    best = s.wire;
            }
        }
    }
    return best == std::numeric_limits<std::uint32_t>::max() ? nullptr : wires[int(best)];
}
