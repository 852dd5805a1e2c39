#pragma once

#include <QList>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "CellDrawOrder.h"
#include "CellNameTable.h"

#include <functional>
#include <memory>
#include <vector>

class CellBuffers;
class CellObject;
struct CellSlices;
struct CellColors;
class InstanceData;

// All cells of one cell type: owns them, indexes them by name, display text,
// alias and grid index, and keeps their floats in the drawing buffers.
class CellsGroup : public QObject
{
    Q_OBJECT

public:
    explicit CellsGroup(QObject* owner, const CellColors* colors = nullptr);
    ~CellsGroup() override;

    // Takes ownership of `cell`; later keys replace earlier ones. A cell
    // added after the buffers were built marks them stale: the next rebuild
    // gives it its slices.
    void addCell(CellObject* cell);
    // Takes ownership of `cell` unless the group holds its name already
    // (false, `cell` untouched): one look-up of the name.
    bool addNewCell(CellObject* cell);
    // Fills the buffers from every cell, in draw order when one is set;
    // does nothing without buffers. Drops a prepared order's first upload.
    void rebuildBuffers(bool withState);
    // Marks the group's first buffers as being prepared elsewhere: state
    // changes meanwhile are queued for the first flush after they arrive.
    void setPreparing(bool value) { preparing = value; }
    // Hands over the draw order prepared elsewhere; the next adoptPrepared()
    // fills the buffers in it with state-free colours.
    void setPrepared(CellDrawOrder order);
    // Fills the buffers in the prepared order when it still fits the group
    // (same cells, buffers set); false, and the order's upload dropped,
    // otherwise. Queued changes stay queued for the next flush, unless an
    // image flush took them or the buffers were filled meanwhile: then they
    // are filled with state.
    bool adoptPrepared();
    bool preparedPending() const { return prepared; }
    // Queues one cell's slices for the next flush; does nothing before the
    // first rebuild or while the buffers are stale.
    void updateCell(CellObject* cell);
    // Writes the queued cells (all buffers at once when many are queued);
    // the drawing side calls it once a frame. Returns the cells taken off
    // the queue. With `uploadLater` (nothing drawn from the buffers this
    // frame) the one upload for many cells waits for the next flush, and
    // before the first upload the queue is taken off all the same.
    int flushCells(bool uploadLater = false);
    int pendingCells() const { return int(dirty.size()); }
    // The box around the queued cells; false when none is queued.
    bool pendingBounds(GridBox* box) const;
    // Buffer order for culled drawing; takes effect at the next rebuild.
    void setDrawOrder(CellDrawOrder order);
    const CellDrawOrder& drawOrder() const { return order; }
    // While deferred, changed cells are only noted; ending it rebuilds the
    // buffers once when a cell changed (one upload instead of one per cell,
    // for loads that change many cells).
    void setUpdatesDeferred(bool deferred);
    void setAllAvailable(bool value);
    // The cell shown as `text`, the later added of two.
    CellObject* cellByText(const QString& text) const;
    // Re-keys the cell shown as `name` after its aliases changed.
    void setCellAliases(const QString& name, const QStringList& oldAliases, const QString& newDisplayText);
    // Resets and deletes every cell and releases the buffers.
    void clear();

    // Not owned; the drawing side sets it.
    void setBuffers(CellBuffers* buffers) { this->buffers = buffers; }
    bool buffersBuilt() const { return built; }
    bool buffersStale() const { return stale; }

    QObject* owner = nullptr;
    QString type;
    qint32 fillVertexFloats = 0;
    qint32 frameVertexFloats = 0;
    qint32 fillColorFloats = 0;
    qint32 frameColorFloats = 0;
    QList<CellObject*> cells;
    CellNameTable byName;
    // Display texts that differ from the cell's name (a cell shown by its
    // name is found through byName); cellByText looks in both.
    QHash<QString, CellObject*> byText;
    QHash<QString, CellObject*> byAlias;
    qint32 minColumn = 0;
    qint32 minRow = 0;
    qint32 maxColumn = 0;
    qint32 maxRow = 0;
    bool boundsValid = false;

private:
    // Everything of adding a cell but its name entry.
    void admit(CellObject* cell);
    const CellColors* colors;
    CellBuffers* buffers = nullptr;
    bool built = false;
    bool stale = false;
    bool preparing = false;
    bool prepared = false;
    std::vector<CellObject*> dirty;
    bool wholeUploadPending = false;
    CellDrawOrder order;
    // The order the buffers were filled in is valid for drawing.
    bool ordered = false;

    bool updatesDeferred = false;
    bool updatesPending = false;

    void upload(bool withState, bool raised);
    // Fills the buffers, the cell of slot k from sliceOf(cell).
    void store(const std::function<CellSlices(const CellObject&)>& sliceOf);

public:
    bool drawnInOrder() const { return ordered; }
};
