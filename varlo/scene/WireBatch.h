#pragma once

#include "model/CellDrawOrder.h"

#include <QList>

#include <vector>

class Wire;

// The shown wires of one paint mode as one array of line segments, sorted
// by the bucket that holds each segment's middle so that a view rectangle
// draws a few runs; segments longer than a few buckets sit after the sorted
// ones and are drawn whatever the view.
struct WireBatch {
    // x1, y1, x2, y2 per segment, in drawing order.
    std::vector<float> xy;
    // Per segment: it belongs to the source side.
    std::vector<bool> source;
    // Bucket runs over the first `sorted` segments.
    CellDrawOrder order;
    int sorted = 0;

    int segments() const { return int(source.size()); }
    // The (first, count) segment runs to draw for the rectangle.
    std::vector<std::pair<int, int>> runs(double x1, double y1, double x2, double y2) const;
};

// `grid`: the chip's spatial index grid (an empty grid draws everything).
WireBatch wireBatch(const QList<Wire*>& wires, int mode, const BucketGrid& grid);
