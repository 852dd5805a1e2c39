#pragma once

#include <QPointF>

class CellObject;

// One drawn segment of a wire: from p1 to p2, in the source colours when it
// belongs to the source side. A plain value, made on any thread.
struct Line {
    Line() = default;
    Line(const QPointF& a, const QPointF& b, bool source) : p1(a), p2(b), isSource(source) {}

    QPointF p1;
    QPointF p2;
    bool isSource = false;
    CellObject* sourceCell = nullptr;
    CellObject* cell = nullptr;
};
