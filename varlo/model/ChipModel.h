#pragma once

#include "CellColors.h"
#include "ChipDescription.h"
#include "foundation/Rect.h"

#include <QList>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <vector>

class CellObject;
class CellsGroup;
class CellIndex;
class ChipReporter;

// The cells of the open chip as the chip description commands build them:
// the description state, one group per cell type, the chip rectangle and the
// hit-test index.
class ChipModel
{
public:
    enum CellKind { LogicCell, IoCell, MacroCell, InternalMacroCell };
    // Result of a placement that could not compute the grid values.
    static constexpr int GridParameterZero = 2;

    explicit ChipModel(ChipReporter* reporter = nullptr);
    ~ChipModel();
    ChipModel(const ChipModel&) = delete;
    ChipModel& operator=(const ChipModel&) = delete;

    void setReporter(ChipReporter* r) { reporter = r; }
    // Names of the cells the current chip lists as not editable.
    void setNotEditableCells(const QStringList& names) { notEditable = names; }

    // Empties everything before a new chip is read.
    void reset();

    void setChipParameter(const QString& name, const QString& value);
    void addChipBox(const QString& type, int o1, int o2, int o3, int o4);
    // Creates one cell; returns 0, or GridParameterZero (reported, nothing
    // created) for a logic cell while a grid divisor is 0.
    int placeCell(CellKind kind, const QString& name, int x, int y, int orientation, int column, int row,
                  const QString& type);

    // Adds a built cell to the group of its type; a cell whose name its group
    // already holds is deleted and false returned.
    bool addCell(CellObject* cell);
    // About `count` cells are coming (a chip file's lines): the index list
    // is sized for them at once. 0 when they are in: what was not used goes.
    void reserveCells(int count);
    // Adds an external name (of the chip's ext map) to the first cell of
    // that name; nothing when there is none.
    void addExternalName(const QString& cellName, const QString& externalName);
    // Builds the spatial index over the chip rectangle. A cell added later
    // makes the index stale; the next query rebuilds it.
    void buildCellIndex();
    // Starts building the index and the groups' draw orders on a worker
    // thread. The first query needing the index
    // waits for them; takeGeometry takes them in once ready.
    void prepareGeometry();
    // Takes in the worker's results: the index, and the draw orders each
    // group fills its buffers in at its next adoptPrepared(). Without
    // `wait`, false while the worker still runs. Results that cells added
    // meanwhile made stale are dropped and the index built here.
    bool takeGeometry(bool wait) const;
    bool geometryPending() const { return job != nullptr; }
    const CellIndex* cellIndex() const { return currentIndex(); }

    // Defers (or ends deferring) the buffer updates of every group.
    void setCellUpdatesDeferred(bool deferred);

    CellObject* cellAt(double x, double y) const;
    // The cell of that own name in the first group (creation order) that
    // has one; external names and display texts are not searched.
    CellObject* cellByName(const QString& name) const;
    QList<CellObject*> cellsIn(const Rect& query) const;
    int cellCount() const;
    // The cells at a grid index, the latest added first.
    QList<CellObject*> cellsAtIndex(int column, int row) const;

    const ChipDescription& description() const { return chip; }
    const QList<CellsGroup*>& groups() const { return cellGroups; }
    CellsGroup* group(const QString& type) const { return groupsByType.value(type); }
    const QStringList& interchangeableTypes() const { return interchangeable; }
    const Rect& chipRect() const { return rect; }
    bool chipRectValid() const { return rectValid; }
    const CellColors& colors() const { return cellColors; }
    CellColors& colors() { return cellColors; }

private:
    void clearCells();
    const CellIndex* currentIndex() const;

    ChipReporter* reporter;
    ChipDescription chip;
    CellColors cellColors;
    QStringList notEditable;
    QList<CellsGroup*> cellGroups;
    QHash<QString, CellsGroup*> groupsByType;
    // Cells by grid index: appended as added, sorted by index (stably, so
    // in the order added) at the first look-up after an addition.
    struct IndexedCell {
        quint64 key;
        CellObject* cell;
    };
    static quint64 indexKey(int column, int row) { return quint64(quint32(column)) << 32 | quint32(row); }
    mutable std::vector<IndexedCell> cellsByIndex;
    // Cells still expected by reserveCells.
    mutable bool cellsByIndexSorted = true;
    QStringList interchangeable;
    Rect rect;
    bool rectValid = false;
    mutable std::unique_ptr<CellIndex> index;
    mutable bool indexStale = false;

    struct Geometry;
    struct GeometryJob;
    mutable std::unique_ptr<GeometryJob> job;
    void dropGeometryJob() const;
    void installIndex() const;
};
