#pragma once

#include <vector>

// The grid drawn over the visible rectangle: fine step d, coarse step 10·d,
// each span widened by one coarse step on every side (quotients truncated).
struct GridSpan {
    double left = 0, right = 0, bottom = 0, top = 0;
};

GridSpan gridSpan(double d, double left, double bottom, double right, double top);

// The grid's line segments as x, y pairs (four floats a segment): the dashed
// fine lines (each fine step d cut into dashes of d/20 and d/20 at 3d/20
// from each d/5 mark) and the solid coarse lines.
struct GridLines {
    std::vector<float> fine;
    std::vector<float> coarse;
};

// Empty when a line would need more than `maxLines` steps.
GridLines gridLines(double d, const GridSpan& span, double maxLines = 4000);
