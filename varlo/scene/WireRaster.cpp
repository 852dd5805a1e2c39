/*
 * Draws a batch of wire segments into one band of an RGBA image in software. Chip coordinates are
 * scaled to texels of the whole image, the batch picks the segment runs near the band, and each
 * segment is stepped along its longer axis with one texel blended per step. Bands share no state
 * here, and a texel's place does not depend on how the image is split.
 */
#include "WireRaster.h"

#include "WireBatch.h"
#include "model/CellRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// First texel whose centre lies at or past `v` (in texels).
int firstCentre(double v)
{
    // Texel i has its centre at i + 0.5: 2.5 gives 2, while 2.6 gives 3.
    return int(std::ceil(v - 0.5));
}

} // namespace

void rasterSegments(const WireBatch& batch, const QColor& source, const QColor& drain, const GridBox& area, int width,
                    int height, int x1, int y1, int x2, int y2, std::uint8_t* band)
{
    // The negated comparisons also turn away an area with NaN bounds, which `<=` would let
    // through.
    if (x2 <= x1 || y2 <= y1 || !(area.x2 > area.x1) || !(area.y2 > area.y1) || batch.xy.size() < 4 * std::size_t(batch.segments()))
        return;
    const double sx = width / (area.x2 - area.x1), sy = height / (area.y2 - area.y1);
    struct Rgba {
        int r, g, b, a;
    };
    Rgba colours[2];
    for (int i = 0; i < 2; ++i) {
        const QColor c = (i ? source : drain).toRgb();
        colours[i] = Rgba {c.red(), c.green(), c.blue(), c.alpha()};
    }
    const int stride = x2 - x1;
    auto plot = [&](int x, int y, const Rgba& c) {
        // The callers clip the stepped axis only, so the other coordinate can still fall outside
        // the band.
        if (x >= x1 && x < x2 && y >= y1 && y < y2)
            blendTexel(band + (std::size_t(y - y1) * std::size_t(stride) + std::size_t(x - x1)) * 4, c.r, c.g, c.b,
                       c.a);
    };
    // The band's rectangle in chip units, one texel wider.
    const double qx1 = area.x1 + (x1 - 1) / sx, qx2 = area.x1 + (x2 + 1) / sx;
    const double qy1 = area.y1 + (y1 - 1) / sy, qy2 = area.y1 + (y2 + 1) / sy;
    for (const auto& run : batch.runs(qx1, qy1, qx2, qy2)) {
        for (int k = run.first; k < run.first + run.second; ++k) {
            const float* v = batch.xy.data() + 4 * std::size_t(k);
            const Rgba& c = colours[batch.source[std::size_t(k)] ? 1 : 0];
            if (c.a == 0)
                continue;
            const double ax = (v[0] - area.x1) * sx, ay = (v[1] - area.y1) * sy;
            const double bx = (v[2] - area.x1) * sx, by = (v[3] - area.y1) * sy;
            const double dx = bx - ax, dy = by - ay;
            if (std::abs(dx) >= std::abs(dy)) {
                // As dx is the larger of the two, zero here means a single point, and dividing by
                // it below would fail.
                if (dx == 0)
                    continue;
                // Columns whose centres the line passes, clipped to the band.
                const int c1 = std::max(x1, firstCentre(std::min(ax, bx)));
                // The end is exclusive, so joined segments do not blend a shared column twice:
                // from 1.2 to 4.7 columns 1 to 4 are drawn, and a segment going on from 4.7 starts
                // at 5.
                const int c2 = std::min(x2, firstCentre(std::max(ax, bx)));
                for (int x = c1; x < c2; ++x)
                    plot(x, int(std::floor(ay + (x + 0.5 - ax) * dy / dx)), c);
            } else {
                const int r1 = std::max(y1, firstCentre(std::min(ay, by)));
                const int r2 = std::min(y2, firstCentre(std::max(ay, by)));
                for (int y = r1; y < r2; ++y)
                    plot(int(std::floor(ax + (y + 0.5 - ay) * dx / dy)), y, c);
            }
        }
    }
}
