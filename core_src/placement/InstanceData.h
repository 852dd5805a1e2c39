#pragma once

#include "foundation/Enums.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CellObject;
class InoutData;
class InstanceLibData;
class CircuitTreeItem;

enum InstanceType {
    INSTANCE_DEFAULT = 0,
    INSTANCE_UNITED = 1,
    INSTANCE_IP = 2,
    INSTANCE_SOFT_IP_COMPONENT = 3
};

// One circuit instance as Varlo places it: its names, library type and pins
// (owned), the kind of chip cell it needs, the top-level port direction of
// an IO buffer (`bufType`), the shared library record, and the chip cell and
// tree item it is shown on (neither owned).
class InstanceData : public QObject
{
    Q_OBJECT

public:
    InstanceData() = default;
    // Copies the names, kinds, `bufType` and the same library record; the
    // pins are copied; no cell and no tree item.
    InstanceData(const InstanceData& other);
    InstanceData& operator=(const InstanceData&) = delete;
    ~InstanceData() override;

    // Rebuilds the pins from the external pins of `libData` (not null). An
    // ordinary instance puts its net on the pin named `pinName` when its
    // direction shares a bit with `bufType`, else on the first pin whose
    // direction equals `bufType`.
    void setLibData(InstanceLibData* libData, const QString& pinName);
    // As above, the net going to the first pin whose direction shares a bit
    // with `bufType`; `fromActionStack` is passed on in the signal.
    void setLibData(InstanceLibData* libData, bool fromActionStack);
    // Maps the instance onto `cell` (null: unmapped) and announces it.
    void setCell(CellObject* cell);

    QString name;
    QString shownName;
    InstanceType instType = INSTANCE_DEFAULT;
    QString type;
    bool typeCanBeChanged = true;
    QList<InoutData*> inouts;
    CellType cellType = CELL_NONE;
    PortType bufType = NONE_PORT;
    InstanceLibData* libData = nullptr;
    CellObject* currentCell = nullptr;
    CircuitTreeItem* treeWidgetItem = nullptr;

signals:
    void libDataChanged(InstanceData* instance, InstanceLibData* previous, InstanceLibData* current,
                        bool fromActionStack);
    void cellChanged();

private:
    // Steps shared by both setLibData: takes `data`, makes the pins from its
    // external pins and, for an ordinary instance, puts the net on the first
    // one whose direction shares a bit with `bufType` and that `accepts`.
    // The old pins go to `oldPins` (released after the signal); returns
    // whether the net was placed.
    bool rebuildPins(InstanceLibData* data, const std::function<bool(const InoutData*)>& accepts,
                     QList<InoutData*>* oldPins);
};
