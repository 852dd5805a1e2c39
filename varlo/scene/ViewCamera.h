#pragma once

#include <QPoint>
#include <QPointF>

// The visible scene rectangle.
struct ViewRect {
    double left = 0, bottom = 0, right = 0, top = 0, centerX = 0, centerY = 0;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
};

// The extent of the chip the pan is bounded by.
struct ChipExtent {
    double left = 0, bottom = 0, right = 0, top = 0;
};

// The view's camera without OpenGL: zoom, centre, the orthographic view
// rectangle, units per pixel and the grid step. Every change ends in
// resize(), which the view follows with its GL projection.
class ViewCamera
{
public:
    static constexpr double WheelFactor = 1.15;
    static constexpr double ZoomInFactor = 1.5;
    static constexpr double ZoomOutFactor = 0.6666666865348816;
    // The zoom stays within these, so that the single-precision rectangle
    // keeps an extent.
    static constexpr double MinZoom = 1e-7;
    static constexpr double MaxZoom = 1e4;

    void reset();
    // The resize step for a widget of w x h pixels (h 0 taken as 1).
    void resize(int w, int h);
    // Centre on the chip with a 5 % margin; the caller updates the projection
    // twice (the grid step follows the old rectangle).
    void fitInView(const ChipExtent& chip);
    void zoomBy(double factor);
    // One wheel step about a widget pixel; delta 0 does nothing.
    void wheel(const QPointF& widgetPos, int delta, const ChipExtent& chip);
    void zoomToRect(const QPointF& a, const QPointF& b);
    // Free: move the centre; bounded: per axis, only while the new centre
    // stays within the chip.
    void panBy(double dx, double dy, bool free, const ChipExtent& chip);
    void centerOn(const QPointF& p, const ChipExtent& chip);
    QPointF mapToScene(const QPoint& widgetPos) const;
    QPointF mapToScene(const QPointF& widgetPos) const;

    double zoom = 1.0;
    double centerX = 0, centerY = 0;
    double unitsPerPixelX = 0, unitsPerPixelY = 0;
    double widgetWidth = 0, widgetHeight = 0;
    ViewRect rect;
    double gridStep = 1, majorGridStep = 10;

private:
    void setZoom(double value);
};
