/*
 * Builds rectangles from two opposite corners and answers containment by testing corner points.
 * The constructors share span, which orders and widens; the setters store a corner as given. Both
 * paths end by refreshing the stored centre. The tests between rectangles count corners through
 * the point test.
 */
#include "foundation/Rect.h"

#include <algorithm>

Rect::Rect(const Point2D& a, const Point2D& b, float extensionValue)
{
    span(a.x, a.y, b.x, b.y, extensionValue);
}

Rect::Rect(const QPointF& a, const QPointF& b, float extensionValue)
{
    span(a.x(), a.y(), b.x(), b.y(), extensionValue);
}

Rect::Rect(float x1, float y1, float x2, float y2, float extensionValue)
{
    span(x1, y1, x2, y2, extensionValue);
}

void Rect::span(double ax, double ay, double bx, double by, double extension)
{
    // Corners (4, 1) and (2, 5) with extension 1 give (1, 0) and (5, 6). With extension -2, x
    // would run from 4 to 2, and such a rectangle holds no point.
    bottomLeft = Point2D(std::min(ax, bx) - extension, std::min(ay, by) - extension);
    topRight = Point2D(std::max(ax, bx) + extension, std::max(ay, by) + extension);
    calculateCenter();
}

void Rect::calculateCenter()
{
    center = Point2D(bottomLeft.x + (topRight.x - bottomLeft.x) * 0.5,
                     bottomLeft.y + (topRight.y - bottomLeft.y) * 0.5);
}

unsigned Rect::hasInside(const Point2D& p) const
{
    return p.x >= bottomLeft.x && p.x <= topRight.x && p.y >= bottomLeft.y && p.y <= topRight.y ? 1 : 0;
}

int Rect::cornersInside(const Rect& inner, const Rect& outer)
{
    const Point2D corners[4] = {inner.bottomLeft, Point2D(inner.bottomLeft.x, inner.topRight.y), inner.topRight,
                                Point2D(inner.topRight.x, inner.bottomLeft.y)};
    int count = 0;
    for (const Point2D& corner : corners)
        count += int(outer.hasInside(corner));
    return count;
}

unsigned Rect::hasInside(const Rect* other) const
{
    const int count = cornersInside(*other, *this);
    // Only corners count: a wide bar crossing a tall one, with no corner inside, gives 0.
    return count == 4 ? 1 : count > 0 ? 2 : 0;
}

unsigned Rect::insideRect(const Rect* other) const
{
    const int count = cornersInside(*this, *other);
    // This is tested before the partial case: squares from 0 to 4 and from 2 to 6 hold a corner of
    // each other and give 1, not 2.
    if (count == 4 || hasInside(other) != 0)
        return 1;
    return count > 0 ? 2 : 0;
}

void Rect::setBottomLeft(const QPointF& p)
{
    setBottomLeft(Point2D(p.x(), p.y()));
}

void Rect::setBottomLeft(const Point2D& p)
{
    // The corners are not reordered here: one set beyond topRight makes the width or height
    // negative, and hasInside then finds no point.
    bottomLeft = p;
    calculateCenter();
}

void Rect::setBottomLeft(float x, float y)
{
    setBottomLeft(Point2D(x, y));
}

void Rect::setTopRight(const QPointF& p)
{
    setTopRight(Point2D(p.x(), p.y()));
}

void Rect::setTopRight(const Point2D& p)
{
    topRight = p;
    calculateCenter();
}

void Rect::setTopRight(float x, float y)
{
    setTopRight(Point2D(x, y));
}
