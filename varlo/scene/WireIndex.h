#pragma once

#include "model/BucketGrid.h"

#include <QList>
#include <QPointF>

#include <cstdint>
#include <vector>

class Wire;

// The line segments of every wire in one paint mode, bucketed, so that the
// wire under a point is found by testing only the segments near it. Built
// from the wires' current layouts; rebuilt when they change.
class WireIndex
{
public:
    WireIndex(const QList<Wire*>& wires, int mode);

    // The first wire, in list order, that is shown, whose box (widened by
    // the tolerance when flat) holds p and that has a line within the
    // tolerance of p; null when none.
    Wire* wireAt(const QPointF& p, float tolerance) const;
    std::size_t segmentCount() const { return segments.size(); }

private:
    struct Segment {
        std::uint32_t wire;
        std::uint32_t line;
    };
    const QList<Wire*>& wires;
    int mode;
    std::vector<Segment> segments;
    BucketGrid grid;
};
