/*
 * Builds a bucket grid with a counting sort: one pass counts the ids per bucket, a running sum
 * turns the counts into start offsets, and a second pass writes the ids. Both passes and later
 * queries use range, so they agree on which buckets a box touches.
 */
#include "BucketGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t MaxBuckets = std::size_t(1) << 22;

} // namespace

// Clamps while the value is still a double, so a distant x cannot overflow the int.
int BucketGrid::column(double x) const
{
    const double k = std::floor((x - bounds.x1) / px);
    return k < 0 ? 0 : (k >= nx ? nx - 1 : int(k));
}

int BucketGrid::row(double y) const
{
    const double k = std::floor((y - bounds.y1) / py);
    return k < 0 ? 0 : (k >= ny ? ny - 1 : int(k));
}

void BucketGrid::build(const GridBox& area, const std::vector<GridBox>& boxes, std::size_t targetBuckets)
{
    bounds = area;
    double w = std::max(0.0, area.x2 - area.x1), h = std::max(0.0, area.y2 - area.y1);
    if (!std::isfinite(w) || !std::isfinite(h))
        w = h = 0;
    const double n = double(std::clamp<std::size_t>(targetBuckets, 1, MaxBuckets));
    if (w > 0 && h > 0) {
        // For n = 100 and an area of 200 by 50 this gives sqrt(400) = 20 columns and 100 / 20 = 5
        // rows, buckets of 10 by 10.
        nx = std::max(1, int(std::ceil(std::sqrt(n * w / h))));
        ny = std::max(1, int(std::ceil(n / nx)));
    } else {
        nx = w > 0 ? int(n) : 1;
        ny = h > 0 ? int(n) : 1;
    }
    nx = std::min<int>(nx, int(MaxBuckets));
    ny = std::min<int>(ny, int(MaxBuckets / std::size_t(nx)));
    px = w > 0 ? w / nx : 1;
    py = h > 0 ? h / ny : 1;

    // Counting pass, then a fill pass in id order (so buckets stay sorted).
    offsets.assign(std::size_t(nx) * std::size_t(ny) + 1, 0);
    int i0, j0, i1, j1;
    for (const GridBox& b : boxes) {
        if (!range(b, i0, j0, i1, j1))
            continue;
        // Counts go one slot up, so that counts 2, 0, 3 are stored as 0, 2, 0, 3 and sum to the
        // starts 0, 2, 2, 5.
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                ++offsets[bucket(i, j) + 1];
    }
    for (std::size_t k = 1; k < offsets.size(); ++k)
        offsets[k] += offsets[k - 1];
    items.assign(offsets.back(), 0);
    // A copy of the starts that advances with each id written; offsets itself must stay unchanged.
    std::vector<std::uint32_t> fill(offsets.begin(), offsets.end() - 1);
    for (std::size_t id = 0; id < boxes.size(); ++id) {
        if (!range(boxes[id], i0, j0, i1, j1))
            continue;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                items[fill[bucket(i, j)]++] = std::uint32_t(id);
    }
}

bool BucketGrid::range(const GridBox& b, int& i0, int& j0, int& i1, int& j1) const
{
    // The negated test also refuses NaN coordinates.
    if (offsets.empty() || !(b.x1 <= bounds.x2 && bounds.x1 <= b.x2 && b.y1 <= bounds.y2 && bounds.y1 <= b.y2))
        return false;
    i0 = column(b.x1);
    i1 = column(b.x2);
    j0 = row(b.y1);
    j1 = row(b.y2);
    return true;
}
