#pragma once

#include "BucketGrid.h"

#include <cstdint>
#include <utility>
#include <vector>

class CellsGroup;

// The order in which a group's cells sit in its vertex buffers: sorted by
// the bucket of the spatial index that holds each cell's centre, row by
// row, so that the cells of a visible rectangle are a few contiguous runs.
struct CellDrawOrder {
    // Group positions in buffer order.
    std::vector<std::uint32_t> order;
    // Buffer position of each bucket's first cell (one more entry at the end).
    std::vector<std::uint32_t> bucketStart;
    GridBox area;
    double pitchX = 1, pitchY = 1;
    int columns = 0, rows = 0;
    // Buckets a cell may reach beyond its centre's.
    int marginX = 0, marginY = 0;

    bool valid() const { return !bucketStart.empty(); }
    // The (first, count) runs of buffer positions whose cells may touch the
    // rectangle; adjacent runs are merged. Every cell when not valid.
    std::vector<std::pair<int, int>> runs(double x1, double y1, double x2, double y2, int cellCount) const;
};

CellDrawOrder cellDrawOrder(const CellsGroup& group, const BucketGrid& grid);
