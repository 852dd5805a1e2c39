#pragma once

#include <QList>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "CellDrawOrder.h"

#include <memory>
#include <vector>

class CellBuffers;
class CellObject;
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
    // The four float arrays of a group's buffers.
    struct Floats {
        std::vector<float> fillVertices, frameVertices;
        std::vector<std::uint8_t> fillColors, frameColors;
        std::size_t cells() const { return fillVertices.size() / 12; }
    };
    // The arrays of a first rebuild (state-free colours) of `cells` in
    // `order` (group order when the order does not fit). Reads only the
    // cells' rectangles and editability, so it may run off the GUI thread.
    static Floats stateFreeFloats(const std::vector<CellObject*>& cells, const CellDrawOrder& order,
                                  const CellColors& colors);

    // Fills the buffers from every cell, in draw order when one is set;
    // does nothing without buffers. Drops prepared arrays.
    void rebuildBuffers(bool withState);
    // Marks the group's first buffers as being prepared elsewhere: state
    // changes meanwhile are queued for the first flush after they arrive.
    void setPreparing(bool value) { preparing = value; }
    // Hands over arrays prepared for `order`; the next adoptPrepared()
    // uploads them.
    void setPrepared(CellDrawOrder order, Floats floats);
    // Uploads the prepared arrays when they still fit the group (same
    // cells, buffers set); false, and the arrays dropped, otherwise.
    bool adoptPrepared();
    // Queues one cell's slices for the next flush; does nothing before the
    // first rebuild or while the buffers are stale.
    void updateCell(CellObject* cell);
    // Writes the queued cells (all buffers at once when many are queued);
    // the drawing side calls it once a frame. Returns the cells taken off
    // the queue. With `uploadLater` (nothing drawn from the buffers this
    // frame) the one upload for many cells waits for the next flush.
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
    QHash<QString, CellObject*> byName;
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
    const CellColors* colors;
    CellBuffers* buffers = nullptr;
    bool built = false;
    bool stale = false;
    bool preparing = false;
    std::unique_ptr<Floats> prepared;
    std::vector<CellObject*> dirty;
    bool wholeUploadPending = false;
    CellDrawOrder order;
    // The order the buffers were filled in is valid for drawing.
    bool ordered = false;

    bool updatesDeferred = false;
    bool updatesPending = false;

    void upload(bool withState, bool raised);
    void store(const Floats& floats);

public:
    bool drawnInOrder() const { return ordered; }
};
