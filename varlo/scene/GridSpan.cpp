#include "GridSpan.h"

#include <cmath>

GridSpan gridSpan(double d, double left, double bottom, double right, double top)
{
    const double c = 10 * d;
    GridSpan s;
    if (!(c > 0) || !std::isfinite(c))
        return s;
    s.left = std::trunc(left / c) * c - c;
    s.right = std::trunc(right / c) * c + c;
    s.bottom = std::trunc(bottom / c) * c - c;
    s.top = std::trunc(top / c) * c + c;
    return s;
}
