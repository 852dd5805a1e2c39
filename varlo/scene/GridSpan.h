#pragma once

// The grid drawn over the visible rectangle: fine step d, coarse step 10·d,
// each span widened by one coarse step on every side (quotients truncated).
struct GridSpan {
    double left = 0, right = 0, bottom = 0, top = 0;
};

GridSpan gridSpan(double d, double left, double bottom, double right, double top);
