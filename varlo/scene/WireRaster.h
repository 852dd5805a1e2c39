#pragma once

#include "model/BucketGrid.h"

#include <QColor>

#include <cstdint>

struct WireBatch;

// Paints the batch's segments as one-texel lines into a band of an image of
// `width` x `height` texels spanning `area` (row 0 at the bottom): texels
// x1 <= x < x2, y1 <= y < y2, RGBA bytes, x2 - x1 texels a row. Lines cover
// texels as GL's non-smoothed lines do (one texel per column along an
// x-major line, per row along a y-major one, taken at the texel centre) and
// blend by their alpha, in batch order.
void rasterSegments(const WireBatch& batch, const QColor& source, const QColor& drain, const GridBox& area, int width,
                    int height, int x1, int y1, int x2, int y2, std::uint8_t* band);
