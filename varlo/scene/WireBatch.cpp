/*
 * Packs the lines of all shown wires into one flat coordinate array and finds the stretches of it
 * that a view rectangle needs. wireBatch() groups short segments by the bucket of their midpoint
 * with a counting sort and puts the long ones behind them. runs() selects among the short ones by
 * bucket and always adds the long tail.
 */
#include "WireBatch.h"

#include "Wire.h"

#include <algorithm>
#include <cmath>

namespace {

// A segment reaching further than this many buckets from its middle is
// drawn always, so that it does not widen every bucket's margin.
constexpr double LongSegmentBuckets = 4;

int clampIndex(double v, int n)
{
    // A NaN fails this test and lands in bucket 0; the range is checked before the cast so that a
    // huge value cannot overflow int.
    if (!(v >= 0))
        return 0;
    return v >= n ? n - 1 : int(v);
}

} // namespace

WireBatch wireBatch(const QList<Wire*>& wires, int mode, const BucketGrid& grid)
{
    WireBatch b;
    std::vector<const Line*> lines;
    for (const Wire* wire : wires) {
        if (!wire->shown)
            continue;
        for (const Line& l : wire->layout(mode))
            lines.push_back(&l);
    }
    CellDrawOrder& d = b.order;
    std::vector<const Line*> shortLines, longLines;
    std::vector<std::uint32_t> home;
    if (!grid.empty()) {
        d.area = grid.area();
        d.pitchX = grid.pitchX();
        d.pitchY = grid.pitchY();
        d.columns = grid.columns();
        d.rows = grid.rows();
        // One entry more than there are buckets, so that the end of bucket k is the start of
        // bucket k + 1.
        d.bucketStart.assign(std::size_t(d.columns) * std::size_t(d.rows) + 1, 0);
    }
    double halfW = 0, halfH = 0;
    for (const Line* l : lines) {
        const double hw = std::abs(l->p2.x() - l->p1.x()) / 2, hh = std::abs(l->p2.y() - l->p1.y()) / 2;
        // Without a grid every line counts as long. With a pitch of 10, a segment is long once it
        // spans more than 80.
        if (grid.empty() || hw > LongSegmentBuckets * d.pitchX || hh > LongSegmentBuckets * d.pitchY) {
            longLines.push_back(l);
            continue;
        }
        halfW = std::max(halfW, hw);
        halfH = std::max(halfH, hh);
        const double cx = (l->p1.x() + l->p2.x()) / 2, cy = (l->p1.y() + l->p2.y()) / 2;
        const int i = clampIndex(std::floor((cx - d.area.x1) / d.pitchX), d.columns);
        const int j = clampIndex(std::floor((cy - d.area.y1) / d.pitchY), d.rows);
        home.push_back(std::uint32_t(j) * std::uint32_t(d.columns) + std::uint32_t(i));
        shortLines.push_back(l);
        // Counted one place up so that the running sum below yields starts: counts 2, 0, 3 become
        // 0, 2, 2, 5.
        ++d.bucketStart[home.back() + 1];
    }
    for (std::size_t k = 1; k < d.bucketStart.size(); ++k)
        d.bucketStart[k] += d.bucketStart[k - 1];
    std::vector<const Line*> sortedLines(shortLines.size());
    if (!shortLines.empty()) {
        // A copy of the starts serves as the next free slot of each bucket; lines of one bucket
        // keep their order.
        std::vector<std::uint32_t> fill(d.bucketStart.begin(), d.bucketStart.end() - 1);
        for (std::size_t k = 0; k < shortLines.size(); ++k)
            sortedLines[fill[home[k]]++] = shortLines[k];
    }
    d.order.resize(sortedLines.size());
    // The lines themselves are already sorted, so each index is simply its own position.
    for (std::size_t k = 0; k < d.order.size(); ++k)
        d.order[k] = std::uint32_t(k);
    // A segment is filed by its midpoint but reaches halfW to either side, so the search must look
    // that far out: 25 at a pitch of 10 gives 3 + 1 = 4 buckets.
    d.marginX = int(std::ceil(halfW / d.pitchX)) + 1;
    d.marginY = int(std::ceil(halfH / d.pitchY)) + 1;
    // Must be taken before the long lines are appended, as it marks where they begin.
    b.sorted = int(sortedLines.size());
    sortedLines.insert(sortedLines.end(), longLines.begin(), longLines.end());
    b.xy.reserve(4 * sortedLines.size());
    b.source.reserve(sortedLines.size());
    for (const Line* l : sortedLines) {
        b.xy.insert(b.xy.end(), {float(l->p1.x()), float(l->p1.y()), float(l->p2.x()), float(l->p2.y())});
        b.source.push_back(l->isSource);
    }
    return b;
}

std::vector<std::pair<int, int>> WireBatch::runs(double x1, double y1, double x2, double y2) const
{
    std::vector<std::pair<int, int>> out;
    if (order.valid())
        out = order.runs(x1, y1, x2, y2, sorted);
    else if (sorted > 0)
        out.emplace_back(0, sorted);
    if (segments() > sorted) {
        // A run that ends where the long lines begin is extended instead of adding another: with
        // 100 sorted and 10 long segments, (80, 20) becomes (80, 30).
        if (!out.empty() && out.back().first + out.back().second == sorted)
            out.back().second += segments() - sorted;
        else
            out.emplace_back(sorted, segments() - sorted);
    }
    return out;
}
