#pragma once

// A point of Varlo's chip plane.
struct Point2D {
    double x = 0;
    double y = 0;

    Point2D() = default;
    Point2D(double px, double py) : x(px), y(py) {}
};
