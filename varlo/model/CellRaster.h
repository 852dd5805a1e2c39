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
// handed to `band` (first row, rows, RGBA bytes of x2 - x1 texels a row).
void rasterCells(const ChipModel& chip, const GridBox& area, int width, int height, int x1, int y1, int x2, int y2,
                 const QColor& background, const std::function<void(int, int, const std::uint8_t*)>& band);
