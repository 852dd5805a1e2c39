#pragma once

#include "foundation/Point2D.h"

#include <QPointF>

// An axis-parallel rectangle of Varlo's chip plane, for hit tests, selection
// frames and the spatial index of chip cells. Every constructor but the
// default one orders the corners (bottomLeft holds the smaller coordinates)
// and widens the rectangle by `extensionValue` on every side (a negative
// value shrinks it).
class Rect
{
public:
    Rect() = default;
    Rect(const Point2D& a, const Point2D& b, float extensionValue = 0);
    Rect(const QPointF& a, const QPointF& b, float extensionValue = 0);
    Rect(float x1, float y1, float x2, float y2, float extensionValue = 0);

    // 1 when `p` lies in the rectangle (edges included), else 0.
    unsigned hasInside(const Point2D& p) const;
    // Corners of `other` inside this rectangle: 1 all four, 2 one to three,
    // 0 none.
    unsigned hasInside(const Rect* other) const;
    // 1 when all corners of this rectangle lie in `other` or a corner of
    // `other` lies in this one; 2 when one to three of its corners lie in
    // `other`; else 0.
    unsigned insideRect(const Rect* other) const;

    void setBottomLeft(const QPointF& p);
    void setBottomLeft(const Point2D& p);
    void setBottomLeft(float x, float y);
    void setTopRight(const QPointF& p);
    void setTopRight(const Point2D& p);
    void setTopRight(float x, float y);
    Point2D getBottomLeft() const { return bottomLeft; }
    Point2D getTopRight() const { return topRight; }
    Point2D getCenter() const { return center; }
    double width() const { return topRight.x - bottomLeft.x; }
    double height() const { return topRight.y - bottomLeft.y; }
    // The midpoint of the two corners.
    void calculateCenter();

    Point2D bottomLeft;
    Point2D topRight;
    Point2D center;

private:
    void span(double ax, double ay, double bx, double by, double extension);
    // How many corners of `inner` lie in `outer`.
    static int cornersInside(const Rect& inner, const Rect& outer);
};
