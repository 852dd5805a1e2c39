#pragma once

#include <QList>
#include <QMimeData>
#include <QString>

class CellObject;
class InstanceData;

// One instance carried by a drag or the clipboard, with its source cell and
// its offsets from the payload's anchor cell.
struct DragPayloadEntry {
    CellObject* cell = nullptr;
    InstanceData* instance = nullptr;
    int column = 0, row = 0, columnOffset = 0, rowOffset = 0;
    int x = 0, y = 0, xOffset = 0, yOffset = 0;
    // The offsets are valid and place the entry.
    bool hasGeometry = false;
};

// Instances moving between cells, or from the circuit tree onto the chip.
struct DragPayload {
    DragPayload() = default;
    // From cells (the cut, drags started in the view): offsets from anchor.
    static DragPayload fromCells(const QList<CellObject*>& cells, CellObject* anchor);
    // From instances (drags started in the tree): no geometry.
    static DragPayload fromInstances(const QList<InstanceData*>& instances, CellObject* anchor);

    // The carried instances, an IP block as its components; empty when an
    // entry carries none.
    QList<InstanceData*> instances() const;
    // The cell type the payload needs; empty when unknown.
    QString cellType() const;
    bool fitsCell(const CellObject* cell) const;
    bool isEmpty() const { return entries.isEmpty(); }

    QList<DragPayloadEntry> entries;
    CellObject* anchor = nullptr;
};

// The drag's data: cells when the drag started in the view, else instances.
class WidgetMimeData : public QMimeData
{
    Q_OBJECT

public:
    static const QString mimeType; // "application/instance_data"

    WidgetMimeData();
    QList<CellObject*> cells;
    QList<InstanceData*> instances;
    CellObject* anchor = nullptr;

    DragPayload payload() const;
};
