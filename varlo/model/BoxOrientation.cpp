/*
 * Shifts the two corners of a box by four offsets, which the orientation reorders and negates. The
 * sums are made in float and then brought into int's range, because converting a float outside
 * that range is undefined.
 */
#include "BoxOrientation.h"

#include <cmath>
#include <limits>

namespace {

// Truncates toward zero; values beyond int's range are clamped.
int truncated(float v)
{
    constexpr float high = 2147483520.0f; // largest float below 2^31
    if (std::isnan(v))
        return 0;
    if (v >= high)
        return std::numeric_limits<int>::max();
    if (v <= -high)
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

// With offsets 1, 2, 3, 4 and orientation 1, the first corner moves by (-2, 1) and the second by
// (-4, 3).
void boxOffsetByOrientation(int& x1, int& y1, int& x2, int& y2, const BoxOffsets& b, int orientation)
{
    float dx1, dy1, dx2, dy2;
    switch (orientation) {
    case 0: dx1 = b.o1;  dy1 = b.o2;  dx2 = b.o3;  dy2 = b.o4;  break;
    case 1: dx1 = -b.o2; dy1 = b.o1;  dx2 = -b.o4; dy2 = b.o3;  break;
    case 2: dx1 = -b.o1; dy1 = -b.o2; dx2 = -b.o3; dy2 = -b.o4; break;
    case 3: dx1 = -b.o2; dy1 = -b.o1; dx2 = -b.o4; dy2 = -b.o3; break;
    case 4: dx1 = -b.o3; dy1 = b.o2;  dx2 = -b.o1; dy2 = b.o4;  break;
    case 5: dx1 = -b.o4; dy1 = -b.o3; dx2 = -b.o2; dy2 = -b.o1; break;
    case 6: dx1 = b.o1;  dy1 = -b.o4; dx2 = b.o3;  dy2 = -b.o2; break;
    case 7: dx1 = b.o2;  dy1 = b.o1;  dx2 = b.o4;  dy2 = b.o3;  break;
    default: return;
    }
    // Truncation goes toward zero: 10 - 2.5 gives 7, and -10 + 2.5 gives -7.
    x1 = truncated(float(x1) + dx1);
    y1 = truncated(float(y1) + dy1);
    x2 = truncated(float(x2) + dx2);
    y2 = truncated(float(y2) + dy2);
}
