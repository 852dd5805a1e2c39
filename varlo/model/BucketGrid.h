#pragma once

#include <cstdint>
#include <vector>

// An axis-aligned box in scene units, edges included.
struct GridBox {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Uniform grid of buckets over an area; each bucket lists, in ascending
// order, the ids (indices into the boxes given to build) of the boxes that
// touch it. Compact (two flat arrays); read-only after build, so any number
// of threads may query it.
class BucketGrid
{
public:
    // About `targetBuckets` square-ish buckets over `area` (at least one).
    void build(const GridBox& area, const std::vector<GridBox>& boxes, std::size_t targetBuckets);

    // The inclusive bucket range a box touches, clamped to the grid; false
    // when the box misses the area.
    bool range(const GridBox& box, int& i0, int& j0, int& i1, int& j1) const;
    const std::uint32_t* begin(int i, int j) const { return items.data() + offsets[bucket(i, j)]; }
    const std::uint32_t* end(int i, int j) const { return items.data() + offsets[bucket(i, j) + 1]; }

    int columns() const { return nx; }
    int rows() const { return ny; }
    const GridBox& area() const { return bounds; }
    double pitchX() const { return px; }
    double pitchY() const { return py; }
    bool empty() const { return offsets.empty(); }
    std::size_t bytes() const { return items.capacity() * sizeof(std::uint32_t) + offsets.capacity() * sizeof(std::uint32_t); }

private:
    std::size_t bucket(int i, int j) const { return std::size_t(j) * std::size_t(nx) + std::size_t(i); }
    int column(double x) const;
    int row(double y) const;

    GridBox bounds;
    int nx = 0, ny = 0;
    double px = 1, py = 1;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> items;
};
