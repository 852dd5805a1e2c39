/*
 * Sorts a group's cells by the grid bucket that holds their centre, and turns a view rectangle
 * into runs of neighbouring positions in that order. Each cell has one home bucket, so no cell is
 * listed twice; the margins record how far a cell may reach beyond it, and runs widens its search
 * by them.
 */
#include "CellDrawOrder.h"

#include "CellObject.h"
#include "CellsGroup.h"
#include "foundation/Rect.h"

#include <algorithm>
#include <cmath>

namespace {

int clampIndex(double v, int n)
{
    // Written as a negation so that NaN also gives 0.
    if (!(v >= 0))
        return 0;
    return v >= n ? n - 1 : int(v);
}

} // namespace

CellDrawOrder cellDrawOrder(const CellsGroup& group, const BucketGrid& grid)
{
    CellDrawOrder d;
    if (grid.empty())
        return d;
    d.area = grid.area();
    d.pitchX = grid.pitchX();
    d.pitchY = grid.pitchY();
    d.columns = grid.columns();
    d.rows = grid.rows();
    const std::size_t n = std::size_t(group.cells.size());
    std::vector<std::uint32_t> home(n);
    double halfW = 0, halfH = 0;
    d.bucketStart.assign(std::size_t(d.columns) * std::size_t(d.rows) + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const Rect& r = *group.cells[int(k)]->rect;
        const double cx = (r.bottomLeft.x + r.topRight.x) / 2, cy = (r.bottomLeft.y + r.topRight.y) / 2;
        halfW = std::max(halfW, std::abs(r.topRight.x - r.bottomLeft.x) / 2);
        halfH = std::max(halfH, std::abs(r.topRight.y - r.bottomLeft.y) / 2);
        const int i = clampIndex(std::floor((cx - d.area.x1) / d.pitchX), d.columns);
        const int j = clampIndex(std::floor((cy - d.area.y1) / d.pitchY), d.rows);
        // Numbered row by row, as runs expects when it reads bucketStart.
        home[k] = std::uint32_t(j) * std::uint32_t(d.columns) + std::uint32_t(i);
        ++d.bucketStart[home[k] + 1];
    }
    for (std::size_t b = 1; b < d.bucketStart.size(); ++b)
        d.bucketStart[b] += d.bucketStart[b - 1];
    d.order.assign(n, 0);
    std::vector<std::uint32_t> fill(d.bucketStart.begin(), d.bucketStart.end() - 1);
    // Going up in k keeps cells of one bucket in their group order.
    for (std::size_t k = 0; k < n; ++k)
        d.order[fill[home[k]]++] = std::uint32_t(k);
    // With a largest half width of 25 and a pitch of 10 this is 3 + 1 = 4 buckets.
    d.marginX = int(std::ceil(halfW / d.pitchX)) + 1;
    d.marginY = int(std::ceil(halfH / d.pitchY)) + 1;
    return d;
}

std::vector<std::pair<int, int>> CellDrawOrder::runs(double x1, double y1, double x2, double y2, int cellCount) const
{
    std::vector<std::pair<int, int>> out;
    // An order that is missing or made for another number of cells cannot be used, so one run
    // covers all the cells.
    if (!valid() || int(order.size()) != cellCount) {
        if (cellCount > 0)
            out.emplace_back(0, cellCount);
        return out;
    }
    if (!(x1 <= area.x2 + marginX * pitchX && x2 >= area.x1 - marginX * pitchX && y1 <= area.y2 + marginY * pitchY
          && y2 >= area.y1 - marginY * pitchY))
        return out;
    // A cell whose centre lies outside the view can still reach into it, hence the margin on each
    // side.
    const int i0 = std::max(0, clampIndex(std::floor((x1 - area.x1) / pitchX), columns) - marginX);
    const int i1 = std::min(columns - 1, clampIndex(std::floor((x2 - area.x1) / pitchX), columns) + marginX);
    const int j0 = std::max(0, clampIndex(std::floor((y1 - area.y1) / pitchY), rows) - marginY);
    const int j1 = std::min(rows - 1, clampIndex(std::floor((y2 - area.y1) / pitchY), rows) + marginY);
    for (int j = j0; j <= j1; ++j) {
        // The buckets i0 to i1 of one row are adjacent in the order, so a single pair of first
        // position and count covers them.
        const int first = int(bucketStart[std::size_t(j) * std::size_t(columns) + std::size_t(i0)]);
        const int last = int(bucketStart[std::size_t(j) * std::size_t(columns) + std::size_t(i1) + 1]);
        if (last <= first)
            continue;
        // Joins a row that begins where the last run ended: (0, 12) followed by positions 12 to 19
        // becomes (0, 20).
        if (!out.empty() && out.back().first + out.back().second == first)
            out.back().second += last - first;
        else
            out.emplace_back(first, last - first);
    }
    return out;
}
