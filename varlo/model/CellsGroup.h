#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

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

    // Takes ownership of `cell`; later keys replace earlier ones.
    void addCell(CellObject* cell);
    // Fills the buffers from every cell; does nothing without buffers.
    void rebuildBuffers(bool withState);
    // Rewrites one cell's slices; does nothing before the first rebuild.
    void updateCell(CellObject* cell);
    // While deferred, changed cells are only noted; ending it rebuilds the
    // buffers once when a cell changed (one upload instead of one per cell,
    // for loads that change many cells).
    void setUpdatesDeferred(bool deferred);
    void setAllAvailable(bool value);
    // Re-keys the cell shown as `name` after its aliases changed.
    void setCellAliases(const QString& name, const QStringList& oldAliases, const QString& newDisplayText);
    // Resets and deletes every cell and releases the buffers.
    void clear();

    // Not owned; the drawing side sets it.
    void setBuffers(CellBuffers* buffers) { this->buffers = buffers; }
    bool buffersBuilt() const { return built; }

    QObject* owner = nullptr;
    QString type;
    qint32 fillVertexFloats = 0;
    qint32 frameVertexFloats = 0;
    qint32 fillColorFloats = 0;
    qint32 frameColorFloats = 0;
    QList<CellObject*> cells;
    QMap<QString, CellObject*> byName;
    QMap<QString, CellObject*> byText;
    QMap<QString, CellObject*> byAlias;
    QMap<QPair<int, int>, CellObject*> byIndex;
    qint32 minColumn = 0;
    qint32 minRow = 0;
    qint32 maxColumn = 0;
    qint32 maxRow = 0;
    bool boundsValid = false;

public slots:
    void slotCellInstanceDataChanged(CellObject* cell, InstanceData* data);
    void slotCellSelectionChanged(CellObject* cell, bool selected);
    void slotCellEditabilityChanged(CellObject* cell, bool editable);
    void slotCellAvailabilityChanged(CellObject* cell, bool available);

private:
    const CellColors* colors;
    CellBuffers* buffers = nullptr;
    bool built = false;
    bool updatesDeferred = false;
    bool updatesPending = false;
};
