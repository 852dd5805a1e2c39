/*
 * Works out the grid for a view in two steps: the visible rectangle is widened to multiples of the
 * coarse step, then that span is cut into dashed fine segments and solid coarse ones. An unusable
 * step gives a default result in both.
 */
#include "GridSpan.h"

#include <cmath>

GridSpan gridSpan(double d, double left, double bottom, double right, double top)
{
    const double c = 10 * d;
    GridSpan s;
    // Written as a negated test so that a NaN step is caught too.
    if (!(c > 0) || !std::isfinite(c))
        return s;
    // Truncation goes towards zero, so the extra c keeps negative edges covered: with d = 1, left
    // = 23 gives 10 and left = -23 gives -30.
    s.left = std::trunc(left / c) * c - c;
    s.right = std::trunc(right / c) * c + c;
    s.bottom = std::trunc(bottom / c) * c - c;
    s.top = std::trunc(top / c) * c + c;
    return s;
}

GridLines gridLines(double d, const GridSpan& s, double maxLines)
{
    GridLines g;
    const double c = 10 * d;
    if (!(d > 0) || !std::isfinite(c) || (s.right - s.left) / d > maxLines || (s.top - s.bottom) / d > maxLines)
        return g;
    auto segment = [](std::vector<float>& out, double x1, double y1, double x2, double y2) {
        out.insert(out.end(), {float(x1), float(y1), float(x2), float(y2)});
    };
    for (double x = s.left; x < s.right; x += d) {
        // With d = 10 the marks are 2 apart and the dashes run from 0 to 0.5 and from 1.5 to 2, so
        // neighbours join into one dash centred on each mark.
        for (double v = s.bottom; v < s.top; v += d / 5) {
            segment(g.fine, x, v, x, v + d / 20);
            segment(g.fine, x, v + 3 * d / 20, x, v + d / 5);
        }
    }
    for (double y = s.bottom; y < s.top; y += d) {
        for (double v = s.left; v < s.right; v += d / 5) {
            segment(g.fine, v, y, v + d / 20, y);
            segment(g.fine, v + 3 * d / 20, y, v + d / 5, y);
        }
    }
    for (double x = s.left; x < s.right; x += c)
        segment(g.coarse, x, s.bottom, x, s.top);
    for (double y = s.bottom; y < s.top; y += c)
        segment(g.coarse, s.left, y, s.right, y);
    return g;
}
