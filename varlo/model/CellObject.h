#pragma once

#include <QColor>
#include <QList>
#include <QObject>

struct CellColors;
class CellData;
class CellsGroup;
class InstanceData;
class Rect;
class Wire;

// One placement site of the chip: its rectangle, state flags and the
// circuit instance mapped onto it. Owns its rectangles and description.
class CellObject : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of `rect` and `data`; the hit rectangle is a copy of
    // `rect`.
    CellObject(Rect* rect, int tag, CellData* data);
    ~CellObject() override;

    // Each stores and signals only a change.
    void setSelected(bool value);
    void setAvailable(bool value);
    void setEditable(bool value);
    // Stores a different instance, signals, then tells the instance its cell.
    void setInstance(InstanceData* data);
    // Tells a held instance it is unmapped; always signals.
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
    bool selected = false;
    bool available = false;
    bool editable = true;
    CellData* data = nullptr;
    InstanceData* instance = nullptr;
    qint32 tag = 0;
    QList<Wire*> wires;
    unsigned fillVertexOffset = 0;
    unsigned frameVertexOffset = 0;
    unsigned fillColorOffset = 0;
    unsigned frameColorOffset = 0;
    quint32 fillVertexFloats = 12;
    quint32 frameVertexFloats = 24;
    quint32 frameColorFloats = 32;
    quint32 fillColorFloats = 16;
    CellsGroup* group = nullptr;
    // Waiting in the group's list of cells to write at the next paint.
    bool pendingWrite = false;

signals:
    void instanceDataChanged(CellObject*, InstanceData* data);
    void selectionChanged(CellObject*, bool selected);
    void editabilityChanged(CellObject*, bool editable);
    void availabilityChanged(CellObject*, bool available);
};
