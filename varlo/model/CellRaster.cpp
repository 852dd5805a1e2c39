#include "CellRaster.h"

#include "CellObject.h"
#include "CellsGroup.h"
#include "ChipModel.h"
#include "foundation/Rect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int BandRows = 256;

// First texel whose centre lies at or past `v` (in texels).
int firstCentre(double v)
{
    return int(std::ceil(v - 0.5));
}

} // namespace

void rasterCells(const ChipModel* chip, const GridBox& area, int width, int height, int x1, int y1, int x2, int y2,
                 const QColor& background, const RasterBand& band)
{
    x1 = std::max(0, x1);
    y1 = std::max(0, y1);
    x2 = std::min(width, x2);
    y2 = std::min(height, y2);
    if (x2 <= x1 || y2 <= y1 || !(area.x2 > area.x1) || !(area.y2 > area.y1))
        return;
    const double sx = width / (area.x2 - area.x1), sy = height / (area.y2 - area.y1);
    const int w = x2 - x1;
    const QColor bg = background.toRgb();
    const std::uint8_t clear[4] = {std::uint8_t(bg.red()), std::uint8_t(bg.green()), std::uint8_t(bg.blue()),
                                   std::uint8_t(bg.alpha())};
    std::uint32_t clearWord;
    std::memcpy(&clearWord, clear, 4);
    std::vector<std::uint32_t> rows;
    const QList<CellsGroup*> noGroups;
    const QList<CellsGroup*>& groups = chip ? chip->groups() : noGroups;
    for (int b0 = y1; b0 < y2; b0 += BandRows) {
        const int b1 = std::min(y2, b0 + BandRows);
        rows.assign(std::size_t(w) * std::size_t(b1 - b0), clearWord);
        auto* bytes = reinterpret_cast<std::uint8_t*>(rows.data());
        const double qx1 = area.x1 + x1 / sx, qx2 = area.x1 + x2 / sx;
        const double qy1 = area.y1 + b0 / sy, qy2 = area.y1 + b1 / sy;
        for (const CellsGroup* group : groups) {
            const int n = group->cells.size();
            const bool ordered = group->drawnInOrder();
            const auto runs = ordered ? group->drawOrder().runs(qx1, qy1, qx2, qy2, n)
                                      : std::vector<std::pair<int, int>> {{0, n}};
            for (const auto& run : runs) {
                for (int k = run.first; k < run.first + run.second; ++k) {
                    const CellObject* cell = group->cells[ordered ? int(group->drawOrder().order[std::size_t(k)]) : k];
                    if (!cell->rect)
                        continue;
                    const Rect& r = *cell->rect;
                    const int cx1 = std::max(x1, firstCentre((r.bottomLeft.x - area.x1) * sx));
                    const int cx2 = std::min(x2, firstCentre((r.topRight.x - area.x1) * sx));
                    const int cy1 = std::max(b0, firstCentre((r.bottomLeft.y - area.y1) * sy));
                    const int cy2 = std::min(b1, firstCentre((r.topRight.y - area.y1) * sy));
                    if (cx2 <= cx1 || cy2 <= cy1)
                        continue;
                    const QColor c = cell->fillColor(chip->colors()).toRgb();
                    const int a = c.alpha();
                    if (a == 0)
                        continue;
                    const int cr = c.red(), cg = c.green(), cb = c.blue();
                    for (int y = cy1; y < cy2; ++y) {
                        std::uint8_t* p = bytes + (std::size_t(y - b0) * std::size_t(w) + std::size_t(cx1 - x1)) * 4;
                        for (int x = cx1; x < cx2; ++x, p += 4)
                            blendTexel(p, cr, cg, cb, a);
                    }
                }
            }
        }
        band(b0, b1 - b0, bytes);
    }
}
