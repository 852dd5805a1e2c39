#pragma once

#include "Line.h"
#include "foundation/Rect.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

class CellObject;

enum WirePaintMode { DirectPaint = 0, CenteredPaint = 1 };
enum InstanceWiresMode { ConnectedLines = 0, FullWires = 1 };

// One net as the view shows it: the placed cells on it (a cell once per pin
// on the net), the driving cell, and two line layouts derived from their
// centres. computeLines touches nothing but the wire itself.
class Wire
{
public:
    Wire(const QString& name, CellObject* cell);
    ~Wire();
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Removes one occurrence of the cell (both sides); recomputes unless
    // deferred.
    void removeCell(CellObject* cell, bool deferred);
    // Rebuilds both layouts and the box from the cells and the source.
    void computeLines();
    // Smallest distance within `tolerance` from p to the layout of `mode`,
    // or -1.
    float distanceTo(const QPointF& p, float tolerance, int mode) const;
    // The lines of `mode` drawn for `cell` (all of them without a cell or in
    // FullWires mode).
    std::vector<const Line*> linesFor(int mode, int instanceMode, const CellObject* cell) const;
    // Distance within `tolerance` from p to one line (p inside the line's
    // box grown by the tolerance), or -1.
    static float lineDistance(const Line& line, const QPointF& p, float tolerance);
    // Whether the wire's box holds p; a flat box is widened across by the
    // tolerance first.
    bool boxHolds(const QPointF& p, float tolerance) const;
    // The layout of a paint mode; empty for an unknown mode.
    const std::vector<Line>& layout(int mode) const;

    QString name;
    QList<CellObject*> cells;
    CellObject* source = nullptr;
    std::vector<Line> centeredLines;
    std::vector<Line> directLines;
    std::optional<Rect> box;
    bool shown = true;
};
