#pragma once
// Where Varlo's view draws a scene point or a cell's centre, in widget
// pixels, for tests that press, drop or read pixels there.

#include "model/CellObject.h"
#include "view/GraphicView.h"

#include <QPoint>
#include <QPointF>

namespace varlo_view {

// The widget pixel of a scene point (the camera maps linearly).
inline QPoint pixel(const GraphicView* view, const QPointF& s)
{
    const QPointF o = view->mapToScene(QPoint(0, 0));
    const QPointF d = view->mapToScene(QPoint(100, 100)) - o;
    return QPoint(qRound((s.x() - o.x()) * 100 / d.x()), qRound((s.y() - o.y()) * 100 / d.y()));
}

inline QPointF cellCentre(const CellObject* cell)
{
    return QPointF((cell->rect->bottomLeft.x + cell->rect->topRight.x) / 2,
                   (cell->rect->bottomLeft.y + cell->rect->topRight.y) / 2);
}

inline QPoint cellPixel(const GraphicView* view, const CellObject* cell)
{
    return pixel(view, cellCentre(cell));
}

} // namespace varlo_view
