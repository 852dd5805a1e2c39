/*
 * Paints the cells' fills into horizontal bands of an image, several bands at a time, and delivers
 * them from the lowest row up. The image is first clipped to the wanted texels, then each worker
 * clears its band to the background, paints the cells that reach it and runs the optional extra
 * painter. A small ring of buffers is reused: the calling thread waits for the oldest band, hands
 * it over, and only then starts another in the same buffer.
 */
#include "CellRaster.h"

#include "CellColors.h"
#include "CellObject.h"
#include "CellsGroup.h"
#include "ChipModel.h"
#include "foundation/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

namespace {

constexpr int BandRows = RasterBandRows;

// First texel whose centre lies at or past `v` (in texels).
int firstCentre(double v)
{
    // Texel k has its centre at k + 0.5. Used for both edges of a cell it gives a half-open range,
    // so abutting cells share no texel: 1.2 to 3.6 gives 1 and 4, which is texels 1, 2 and 3.
    return int(std::ceil(v - 0.5));
}

struct RasterArea {
    const QList<CellsGroup*>* groups;
    const CellColors* colors;
    GridBox area;
    // Texels per chip unit: 100 texels over 50 units give 2.
    double sx, sy;
    int x1, x2, w;
};

// Paints the cells over rows b0 <= y < b1 (`bytes` already cleared).
void paintCellBand(const RasterArea& ra, int b0, int b1, std::uint8_t* bytes)
{
    const GridBox& area = ra.area;
    const double sx = ra.sx, sy = ra.sy;
    const int x1 = ra.x1, x2 = ra.x2, w = ra.w;
    // The band's rectangle back in chip units, to ask the draw order which cells can reach it.
    const double qx1 = area.x1 + x1 / sx, qx2 = area.x1 + x2 / sx;
    const double qy1 = area.y1 + b0 / sy, qy2 = area.y1 + b1 / sy;
    for (const CellsGroup* group : *ra.groups) {
        const int n = group->cells.size();
        // The prepared order serves before the buffers adopt it: bands then
        // visit only the cells near them.
        const CellDrawOrder& order = group->drawOrder();
        // An order made for another number of cells would give wrong or missing positions, so the
        // whole list is walked instead.
        const bool ordered = order.valid() && order.order.size() == std::size_t(n);
        const auto runs = ordered ? order.runs(qx1, qy1, qx2, qy2, n)
                                  : std::vector<std::pair<int, int>> {{0, n}};
        for (const auto& run : runs) {
            for (int k = run.first; k < run.first + run.second; ++k) {
                // Runs count buffer positions, which the order turns into places in the group's
                // list.
                const CellObject* cell = group->cells[ordered ? int(order.order[std::size_t(k)]) : k];
                if (!cell->rect)
                    continue;
                const Rect& r = *cell->rect;
                const int cx1 = std::max(x1, firstCentre((r.bottomLeft.x - area.x1) * sx));
                const int cx2 = std::min(x2, firstCentre((r.topRight.x - area.x1) * sx));
                const int cy1 = std::max(b0, firstCentre((r.bottomLeft.y - area.y1) * sy));
                const int cy2 = std::min(b1, firstCentre((r.topRight.y - area.y1) * sy));
                // Also skips cells too small to cover a centre: 0.6 to 1.4 gives 1 and 1.
                if (cx2 <= cx1 || cy2 <= cy1)
                    continue;
                const QColor c = cell->fillColor(*ra.colors).toRgb();
                const int a = c.alpha();
                // Blending with alpha 0 would leave each texel as it is.
                if (a == 0)
                    continue;
                const int cr = c.red(), cg = c.green(), cb = c.blue();
                for (int y = cy1; y < cy2; ++y) {
                    // The buffer starts at texel (x1, b0) and its rows are w texels long, not the
                    // image's width. With x1 = 10, w = 20 and b0 = 32, texel (12, 33) starts at
                    // byte (20 + 2) * 4 = 88.
                    std::uint8_t* p = bytes + (std::size_t(y - b0) * std::size_t(w) + std::size_t(cx1 - x1)) * 4;
                    for (int x = cx1; x < cx2; ++x, p += 4)
                        blendTexel(p, cr, cg, cb, a);
                }
            }
        }
    }
}

} // namespace

void rasterCells(const ChipModel* chip, const GridBox& area, int width, int height, int x1, int y1, int x2, int y2,
                 const QColor& background, const RasterBand& band, const RasterBand& paint)
{
    x1 = std::max(0, x1);
    y1 = std::max(0, y1);
    x2 = std::min(width, x2);
    y2 = std::min(height, y2);
    // Rejecting an empty or NaN area here also keeps the scales below from dividing by zero.
    if (x2 <= x1 || y2 <= y1 || !(area.x2 > area.x1) || !(area.y2 > area.y1))
        return;
    const QColor bg = background.toRgb();
    const std::uint8_t clear[4] = {std::uint8_t(bg.red()), std::uint8_t(bg.green()), std::uint8_t(bg.blue()),
                                   std::uint8_t(bg.alpha())};
    std::uint32_t clearWord;
    // Copying the bytes keeps them in RGBA order in memory whatever the machine's byte order.
    std::memcpy(&clearWord, clear, 4);
    static const QList<CellsGroup*> noGroups;
    static const CellColors noColors;
    const RasterArea ra {chip ? &chip->groups() : &noGroups, chip ? &chip->colors() : &noColors, area,
                         width / (area.x2 - area.x1), height / (area.y2 - area.y1), x1, x2, x2 - x1};
    // Bands are painted by a few threads at once (the chip is only read
    // meanwhile) and handed over in order on the calling thread.
    const int bands = (y2 - y1 + BandRows - 1) / BandRows;
    // hardware_concurrency may return 0, hence the lower bound of one. Seventy rows make three
    // bands of 32, 32 and 6.
    const int inFlight = std::max(1, std::min({bands, 4, int(std::thread::hardware_concurrency())}));
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(inFlight));
    // Declared after rows: if a callback throws, these futures are destroyed first and wait for
    // their workers, which still write into the buffers.
    std::vector<std::future<void>> work(static_cast<std::size_t>(inFlight));
    auto start = [&](int k) {
        const int b0 = y1 + k * BandRows, b1 = std::min(y2, b0 + BandRows);
        std::vector<std::uint32_t>& r = rows[std::size_t(k % inFlight)];
        work[std::size_t(k % inFlight)] = std::async(std::launch::async, [&ra, &r, &paint, clearWord, b0, b1] {
            r.assign(std::size_t(ra.w) * std::size_t(b1 - b0), clearWord);
            auto* bytes = reinterpret_cast<std::uint8_t*>(r.data());
            paintCellBand(ra, b0, b1, bytes);
            if (paint)
                paint(b0, b1 - b0, bytes);
        });
    };
    for (int k = 0; k < inFlight; ++k)
        start(k);
    for (int k = 0; k < bands; ++k) {
        // Waits for the band and rethrows here whatever its worker threw.
        work[std::size_t(k % inFlight)].get();
        const int b0 = y1 + k * BandRows, b1 = std::min(y2, b0 + BandRows);
        band(b0, b1 - b0, reinterpret_cast<std::uint8_t*>(rows[std::size_t(k % inFlight)].data()));
        // The buffer is free only once band has returned, so band must not keep the pointer. With
        // four in flight, band 4 takes over the buffer of band 0.
        if (k + inFlight < bands)
            start(k + inFlight);
    }
}
