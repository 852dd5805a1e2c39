/*
 * Keeps the view rectangle in step with zoom, centre and widget size, and maps widget pixels to
 * scene points. Changes to zoom and centre touch only those fields; resize() derives the
 * rectangle, the units per pixel and the grid step from them. wheel() and zoomToRect() run
 * resize() after zooming but move the centre afterwards, so another resize() is needed before the
 * rectangle shows the new centre.
 */
#include "ViewCamera.h"

#include <algorithm>
#include <cmath>

void ViewCamera::reset()
{
    *this = ViewCamera();
}

void ViewCamera::setZoom(double value)
{
    // A NaN must be stopped here, since clamp does not turn it into a number in range.
    if (!std::isfinite(value) || value <= 0)
        return;
    zoom = std::clamp(value, MinZoom, MaxZoom);
}

void ViewCamera::resize(int w, int h)
{
    if (h == 0)
        h = 1;
    if (w == 0)
        w = 1;
    widgetWidth = w;
    widgetHeight = h;

    // The grid step follows the rectangle before this step; a rectangle
    // without extent keeps the last step.
    const double extent = w > h ? rect.width() : rect.height();
    if (extent > 0 && std::isfinite(extent)) {
        // An extent of 800 gives log10(160) = 2.2, so a step of 100; an extent of 1 gives -0.7,
        // truncated towards zero to 0, so a step of 1.
        const double n = std::trunc(std::log10(extent / 5));
        if (std::isfinite(n) && std::abs(n) < 300) {
            gridStep = std::pow(10.0, n);
            majorGridStep = 10 * gridStep;
        }
    }

    const float a = float(w) / float(h);
    const double s = 0.5 / zoom;
    double halfW, halfH;
    // The shorter widget side shows 1/zoom scene units and the longer one more in proportion: 800
    // x 400 pixels at zoom 1 show 2 x 1 units.
    if (h >= w) {
        halfW = s;
        halfH = s / a;
    } else {
        halfH = s;
        halfW = s * a;
    }
    ViewRect r;
    r.left = float(centerX - halfW);
    r.right = float(centerX + halfW);
    r.bottom = float(centerY - halfH);
    r.top = float(centerY + halfH);
    // Taken from the edges already rounded to float, so it can differ slightly from the camera's
    // own centre.
    r.centerX = (r.left + r.right) / 2;
    r.centerY = (r.bottom + r.top) / 2;
    rect = r;
    unitsPerPixelX = 2 * halfW / w;
    unitsPerPixelY = 2 * halfH / h;
}

void ViewCamera::fitInView(const ChipExtent& chip)
{
    const double ex = 1.05 * (chip.right - chip.left);
    const double ey = 1.05 * (chip.top - chip.bottom);
    centerX = (chip.left + chip.right) / 2;
    centerY = (chip.bottom + chip.top) / 2;
    const double W = std::max(widgetWidth, 1.0), H = std::max(widgetHeight, 1.0);
    // Visible width and height are k/zoom with these k.
    const double kw = W <= H ? 1.0 : W / H;
    const double kh = W <= H ? H / W : 1.0;
    double z = 0;
    // The smaller ratio makes both axes fit: an 800 x 400 widget has kw = 2 and kh = 1, so a 100 x
    // 100 chip gets min(2/105, 1/105) = 1/105.
    if (ex > 0 && ey > 0)
        z = std::min(kw / ex, kh / ey);
    else if (ex > 0)
        z = kw / ex;
    else if (ey > 0)
        z = kh / ey;
    // An empty or one-point chip keeps the zoom.
    if (z > 0)
        setZoom(z);
}

void ViewCamera::zoomBy(double factor)
{
    setZoom(zoom * factor);
}

void ViewCamera::wheel(const QPointF& pos, int delta, const ChipExtent& chip)
{
    if (delta == 0)
        return;
    // Kept to measure how much the rectangle changes. Moving the centre by the pointer's share of
    // that change holds the scene point under the pointer still, unless panBy() refuses the move
    // at the chip's bounds.
    const ViewRect old = rect;
    zoomBy(delta > 0 ? WheelFactor : 1 / WheelFactor);
    resize(int(widgetWidth), int(widgetHeight));
    // Read after resize(), which raises a zero size to 1, so the divisions below have a nonzero
    // divisor.
    const double halfW = widgetWidth / 2, halfH = widgetHeight / 2;
    const double dx = ((pos.x() - halfW) / halfW) * (old.width() - rect.width()) / 2;
    const double dy = -((pos.y() - halfH) / halfH) * (old.height() - rect.height()) / 2;
    panBy(dx, dy, false, chip);
}

void ViewCamera::zoomToRect(const QPointF& a, const QPointF& b)
{
    const double w = std::abs(b.x() - a.x()), h = std::abs(b.y() - a.y());
    // A rectangle without width or height only moves the centre and leaves the zoom.
    if (w > 0 && h > 0)
        zoomBy(float(std::min(rect.width() / w, rect.height() / h)));
    resize(int(widgetWidth), int(widgetHeight));
    centerX = (a.x() + b.x()) / 2;
    centerY = (a.y() + b.y()) / 2;
}

void ViewCamera::panBy(double dx, double dy, bool free, const ChipExtent& chip)
{
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (free) {
        centerX += dx;
        centerY += dy;
        return;
    }
    if (dx == 0 && dy == 0)
        return;
    // Bounds are checked from the rectangle's centre, which is as old as the last resize().
    const double nx = rect.centerX + dx, ny = rect.centerY + dy;
    if (nx >= chip.left && nx <= chip.right)
        centerX += dx;
    if (ny >= chip.bottom && ny <= chip.top)
        centerY += dy;
}

void ViewCamera::centerOn(const QPointF& p, const ChipExtent& chip)
{
    const double dx = p.x() - rect.centerX, dy = p.y() - rect.centerY;
    if (dx == 0 && dy == 0)
        return;
    panBy(dx, dy, false, chip);
}

QPointF ViewCamera::mapToScene(const QPoint& p) const
{
    // Widget y grows downwards and scene y upwards, so pixel row 0 maps to the top edge.
    return QPointF(p.x() * unitsPerPixelX + rect.left, (widgetHeight - p.y()) * unitsPerPixelY + rect.bottom);
}

QPointF ViewCamera::mapToScene(const QPointF& p) const
{
    // Pixels rounded half away from zero.
    return mapToScene(QPoint(int(std::round(p.x())), int(std::round(p.y()))));
}
