#pragma once

#include "CellData.h"
#include "foundation/Rect.h"

#include <QColor>
#include <QList>
#include <QMetaType>

struct CellColors;
class CellsGroup;
class InstanceData;
class Wire;

// One placement site of the chip: its rectangle, state flags and the
// circuit instance mapped onto it. A plain record (about 200 bytes with its
// description): a state change is handed straight to its group's queue of
// cells to redraw. Owns its rectangle and description.
class CellObject
{
public:
    // Takes ownership of `rect` and `data`; the hit rectangle is `rect`
    // itself (neither changes once placed).
    CellObject(Rect* rect, int tag, CellData* data);
    // The rectangle and description held in the cell itself (one
    // allocation a cell); `rect` and `data` point at them.
    CellObject(const Rect& rect, int tag, CellData&& data);
    ~CellObject();
    CellObject(const CellObject&) = delete;
    CellObject& operator=(const CellObject&) = delete;

    // Each stores only a change, and queues the cell for redrawing.
    void setSelected(bool value);
    void setAvailable(bool value);
    void setEditable(bool value);
    // Stores a different instance, queues the cell, then tells the instance
    // its cell.
    void setInstance(InstanceData* data);
    // Tells a held instance it is unmapped; always queues the cell.
    void clearInstance();

    // State colours; with `stateFree` the colours of an empty, unselected
    // cell (uneditable or base row).
    QColor fillColor(const CellColors& colors, bool stateFree = false) const;
    QColor frameColor(const CellColors& colors, bool stateFree = false) const;

    // Frees what the cell owns before deletion; a held instance is told
    // quietly that it has no cell.
    void reset();

    Rect* rect = nullptr;
    Rect* hitRect = nullptr;
    CellData* data = nullptr;
    InstanceData* instance = nullptr;
    QList<Wire*> wires;
    CellsGroup* group = nullptr;
    qint32 tag = 0;
    // The cell's place in its group's buffers: its slices start at 12 and
    // 24 vertex floats and at 16 and 32 colour bytes times this.
    unsigned slot = 0;
    unsigned fillVertexOffset() const { return 12 * slot; }
    unsigned frameVertexOffset() const { return 24 * slot; }
    unsigned fillColorOffset() const { return 16 * slot; }
    unsigned frameColorOffset() const { return 32 * slot; }
    bool selected = false;
    bool available = false;
    bool editable = true;
    // Waiting in the group's list of cells to write at the next paint.
    bool pendingWrite = false;

    // The placed box's corners before normalisation (x1 > x2 or y1 > y2
    // where the orientation turned the box over), from the rectangle.
    struct Corners {
        float x1, y1, x2, y2;
    };
    Corners placedCorners() const;

private:
    void changed();
    void freeParts();

    Rect ownRect;
    CellData ownData;
};

// Cells travel in signals (queued ones and spies need the type known).
Q_DECLARE_METATYPE(CellObject*)
