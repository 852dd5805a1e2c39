#pragma once

#include "Wire.h"
#include "WireIndex.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class CellObject;
class WireRenderer;

// Every wire of the open circuit: joins placed cells to their nets,
// recomputes geometry (in parallel after loads), finds the wire under a
// point and keeps the highlighted set. GL work goes through the renderer.
class WireSystem
{
public:
    explicit WireSystem(WireRenderer* renderer = nullptr);
    ~WireSystem();
    WireSystem(const WireSystem&) = delete;
    WireSystem& operator=(const WireSystem&) = delete;

    void setRenderer(WireRenderer* r) { renderer = r; }

    // Joins the cell, through its instance's pins, to their nets. Pins
    // without a net join nothing.
    void addCellWires(CellObject* cell, bool deferred);
    // The reverse, while the cell still holds its instance.
    void removeCellWires(CellObject* cell, bool deferred);
    // Recomputes every wire on `threads` threads (default: one per
    // processor), contiguous slices, the last taking the remainder.
    void genLines(int threads = -1);
    // The [first, last) index ranges genLines gives each of n threads.
    static std::vector<std::pair<int, int>> slices(int threads, int wires);
    void compileLists();
    // Highlights the named wires that have at least two cells.
    void setHighlightedWires(const QStringList& names);
    // The first shown wire, in list order, with a line within `tolerance`
    // of p (through the segment index of the mode, rebuilt after changes).
    Wire* wireAt(const QPointF& p, float tolerance, int mode) const;
    // Tells the index that wire layouts were recomputed outside this class.
    void linesChanged();
    Wire* wireByName(const QString& name) const { return byName.value(name); }
    void clear();

    QList<Wire*> wires;
    QList<Wire*> highlighted;
    QHash<QString, Wire*> byName;

private:
    WireRenderer* renderer;
    // One per paint mode, built on the first query after a change.
    mutable std::unique_ptr<WireIndex> indexes[2];
};
