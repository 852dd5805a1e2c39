/*
 * Turns a cell's rectangle and state into the vertex and colour arrays for its place in the
 * group's buffers. Positions come from one shared layout, and each colour is repeated for every
 * vertex; the two public functions differ in frame depth and in whether state may be left out. The
 * cell must still have its rectangle.
 */
#include "CellSlices.h"

#include "CellColors.h"
#include "CellObject.h"
#include "foundation/Rect.h"

namespace {

template<std::size_t N>
void fillColor(std::array<std::uint8_t, N>& out, const QColor& c)
{
    const QColor rgb = c.toRgb();
    for (std::size_t i = 0; i < N; i += 4) {
        out[i] = std::uint8_t(rgb.red());
        out[i + 1] = std::uint8_t(rgb.green());
        out[i + 2] = std::uint8_t(rgb.blue());
        out[i + 3] = std::uint8_t(rgb.alpha());
    }
}

CellSlices geometry(const CellObject& cell, float frameZ)
{
    CellSlices s;
    const float x1 = float(cell.rect->bottomLeft.x), y1 = float(cell.rect->bottomLeft.y);
    const float x2 = float(cell.rect->topRight.x), y2 = float(cell.rect->topRight.y);
    s.fillVertices = {x1, y1, 0, x1, y2, 0, x2, y2, 0, x2, y1, 0};
    // Four separate edges of two points each, so every corner appears twice: left, top, right,
    // bottom.
    s.frameVertices = {x1, y1, frameZ, x1, y2, frameZ, x1, y2, frameZ, x2, y2, frameZ,
                       x2, y2, frameZ, x2, y1, frameZ, x2, y1, frameZ, x1, y1, frameZ};
    return s;
}

} // namespace

CellSlices rebuildSlices(const CellObject& cell, const CellColors& colors, bool withState)
{
    CellSlices s = geometry(cell, 0);
    fillColor(s.fillColors, cell.fillColor(colors, !withState));
    fillColor(s.frameColors, cell.frameColor(colors, !withState));
    return s;
}

CellSlices updateSlices(const CellObject& cell, const CellColors& colors)
{
    // Selection is tested first, so a cell both selected and available gets -0.2.
    const float z = cell.selected ? -0.2f : (cell.available ? -0.05f : 0.0f);
    CellSlices s = geometry(cell, z);
    fillColor(s.fillColors, cell.fillColor(colors));
    fillColor(s.frameColors, cell.frameColor(colors));
    return s;
}
