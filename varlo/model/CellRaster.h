#pragma once

#include "BucketGrid.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <vector>

class ChipModel;

// The cells' fills painted on the CPU into an image of `width` x `height`
// texels spanning `area` (row 0 at the bottom), as the view's fill drawing
// covers texels: a texel whose centre lies in a cell takes the cell's state
// colour, blended by its alpha; groups and cells in drawing order, later ones
// on top. Only texels x1 <= x < x2, y1 <= y < y2 are painted, in bands of rows
// handed in order to `band` (first row, rows, RGBA bytes of x2 - x1 texels
// a row) on the calling thread. Bands are painted on worker threads, where
// `paint` may paint more on each (it must only read shared data). Without a
// chip the bands hold only the background (and what `paint` adds).
// Rows a band holds (the last one may hold fewer); four bands are in flight
// at once.
constexpr int RasterBandRows = 32;
using RasterBand = std::function<void(int, int, std::uint8_t*)>;
void rasterCells(const ChipModel* chip, const GridBox& area, int width, int height, int x1, int y1, int x2, int y2,
                 const QColor& background, const RasterBand& band, const RasterBand& paint = nullptr);
inline void rasterCells(const ChipModel& chip, const GridBox& area, int width, int height, int x1, int y1, int x2,
                        int y2, const QColor& background, const RasterBand& band)
{
    rasterCells(&chip, area, width, height, x1, y1, x2, y2, background, band);
}

// Source alpha over the destination texel, as the view blends (alpha too).
inline void blendTexel(std::uint8_t* p, int r, int g, int b, int a)
{
    if (a == 255) {
        p[0] = std::uint8_t(r);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(b);
        p[3] = 255;
        return;
    }
    const int rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        p[i] = std::uint8_t((rgb[i] * a + p[i] * (255 - a) + 127) / 255);
    p[3] = std::uint8_t((a * a + p[3] * (255 - a) + 127) / 255);
}
