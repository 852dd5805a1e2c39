#pragma once

#include "ActionStack.h"
#include "DragPayload.h"
#include "WireSystem.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>

class CellObject;
class ChipModel;
class InstanceData;
class SceneHost;
class WireRenderer;

// The model behind the placement view: the chip's cells (held by the chip
// model), the selection, the mapping of instances onto cells with its undo
// history, and the wires. Draws nothing itself.
class GraphicScene : public QObject
{
    Q_OBJECT

public:
    GraphicScene(ChipModel* chip, SceneHost* host);
    ~GraphicScene() override;

    ChipModel* chipModel() const { return chip; }
    WireSystem* wireSystem() { return &wires; }
    WireRenderer* wireRenderer() const { return renderer; }
    void setWireRenderer(WireRenderer* r);
    ActionStack* actionStack() const { return stack; }
    void repaint();

    // The cell at (column, row), latest added first; of `type` unless empty.
    CellObject* cellAt(int column, int row, const QString& type = QString()) const;
    // Empties the scene: instances unbound, history, wires and cells gone.
    void clearScene();
    // Unmaps everything before a load; undoable unless the history is
    // cleared.
    void resetCells(bool clearHistory);

    // The mapping of a circuit set aside while another one opens: which
    // cell held which instance, the selection, the clipboard and the undo
    // history. The instances must outlive it.
    struct PlacementAside {
        QList<QPair<CellObject*, InstanceData*>> placed;
        QList<CellObject*> selection;
        DragPayload clipboard;
        ActionStack::History history;
    };
    // Takes the mapping aside and unmaps everything, as resetCells(true).
    PlacementAside setPlacementAside();
    // Maps the pairs set aside again (on cells that are free) and puts the
    // history, the clipboard and the selection back; the wires follow.
    void bringPlacementBack(PlacementAside aside);

    void setSelection(const QList<CellObject*>& cells, bool fromTree);
    void selectAll();
    void selectCell(CellObject* cell, bool fromTree);
    void selectCellOrBlock(CellObject* cell);
    void toggleCellAt(const QPointF& p);
    void toggleCellSelection(CellObject* cell);
    void selectByFrame();
    void selectByFrameOnRelease(bool add);
    void keepOccupiedSelection();
    // A selected cell holds an instance: what Unmap acts on.
    bool selectionHoldsInstance() const { return selectedHeld > 0; }

    // The two primitives; no record.
    void placeInstance(CellObject* cell, InstanceData* instance, bool immediate);
    void removeInstance(CellObject* cell, bool immediate);
    // Instance i onto cell i (pairs beyond the shorter list are ignored);
    // kind 3 when pasting, else kind 1.
    void mapInstancesToCells(const QList<InstanceData*>& instances, const QList<CellObject*>& cells, bool isPaste);
    void unmapCell(CellObject* cell);
    void unmapSelectedCells();
    void unmapAllCells();
    void pushAction(ActionRecord* record);
    void clearActionStack();
    void undo();
    void redo();

    // Clipboard and drops. Mode 0 places by grid offsets and searches free
    // cells; mode 1 places by positions and fails rather than search.
    void cut();
    void paste();
    QList<CellObject*> targetCells(const DragPayload& payload, CellObject* target, int mode) const;
    // The first index from `start` (rows fastest, wrapping once) whose cell
    // of `type` is neither taken nor holding an instance other than
    // `moving` ones; (-1, -1) when none.
    QPoint findFreeIndex(const QString& type, QPoint start, const QList<CellObject*>& taken,
                         const QList<InstanceData*>& moving = {}) const;
    static CellObject* cutAnchor(const QList<CellObject*>& cells);
    // The paste's anchor among the selected cells.
    CellObject* pasteAnchor() const;
    CellObject* cellAtPoint(const QPointF& p) const;
    // Mode 1 with Alt after a selection made in the view.
    int dragMode(bool altHeld) const;
    void dragEntered(const DragPayload& payload);
    bool dragMoveOver(const DragPayload& payload, const QPointF& p, bool altHeld);
    void dragLeft();
    void dropPayload(const DragPayload& payload, const QPointF& p, bool altHeld);
    const DragPayload& clipboardPayload() const { return clipboard; }

    // One zk_map_inst request; reports on the console, records nothing.
    void mapInstanceToCellByName(InstanceData* instance, const QString& cellName, bool immediate);

    // Wire hooks of the view and the wires dock.
    Wire* wireAt(const QPointF& p, float tolerance) const;
    void setWireChecked(const QString& name, bool shown);
    void setAllWiresChecked(bool shown);
    void setSelectedWires(const QStringList& names);
    void rebuildWires();
    // Room for `count` more placed cells and their wires, before a batch
    // places them (no rehashing per cell).
    void reservePlacements(int count);

    QList<CellObject*> selection;
    QList<CellObject*> occupiedCells;
    bool frameActive = false;
    bool dynamicFrameActive = false;
    double frameX1 = 0, frameY1 = 0, frameX2 = 0, frameY2 = 0;
    int wirePaintMode = DirectPaint;
    int instanceWiresMode = ConnectedLines;
    bool chipVisible = true;
    bool cellsWithInstanceVisible = true;
    bool wiresVisible = true;
    bool highlightSelectedWires = true;
    bool infoWidgetVisible = false;
    bool highlightHoveredWires = true;
    bool paintDraggedWires = true;
    bool gridVisible = true;
    bool legendVisible = true;
    Wire* hoveredWire = nullptr;
    QList<Wire*> draggedWires;
    QList<CellObject*> draggedWireCells;
    QString availableType;
    QPoint legendPoint {20, 20};

signals:
    void signalUniteInstances(InstanceData* inst1, InstanceData* inst2, CellObject* dest);

private:
    // The cells of a soft-IP block (each once), or the cell alone.
    QList<CellObject*> blockCells(CellObject* cell) const;
    void unbindAll();
    // The host hears when the count of selected cells that hold an
    // instance turns zero or leaves it.
    void setSelectedHeld(int count);
    void errorBox(const QString& text) const;
    QPoint chipExtentIndex() const;

    DragPayload clipboard;

    ChipModel* chip;
    SceneHost* host;
    // The cells of occupiedCells, for membership tests.
    QSet<CellObject*> occupiedSet;
    int selectedHeld = 0;
    WireSystem wires;
    WireRenderer* renderer = nullptr;
    ActionStack* stack;
};
