#pragma once

#include <QHash>
#include <QMultiHash>
#include <QString>
#include <QStringList>

class CellsGroup;
class InstanceData;
class InstanceLibData;

// What the editable IO rows of the circuit tree offer for an instance: the
// cell types (library types), the library cells, the pad pins and the
// cells. `own` is the row's instance, `current` the one its editors act on
// (a united instance while `own` is a unit of it). No widgets.
namespace iorow {

struct Libraries {
    QMultiHash<QString, QString> namesByCellType;
    QHash<QString, InstanceLibData*> byName;

    // The library names of a cell type, in the order they were registered.
    QStringList names(const QString& cellType) const;
};

// Cell types of `libTypes` with a library cell of the instance's direction
// (an IO instance or IP component); else the one of its library cell.
QStringList libTypes(const InstanceData* current, const QStringList& libTypes, const Libraries& libraries);
// Library cells for the instance's cell type and direction (IO), and its
// own library cell when that is none of them; else its own library cell.
QStringList types(const InstanceData* current, const Libraries& libraries);

struct PortChoice {
    QStringList entries;
    QString chosen;
};
// The pad pins the row's net can go to, and the one it is on. An inout
// IO of fixed type shows the pins carrying the net as one entry "A, B".
PortChoice ports(const InstanceData* own, const InstanceData* current, const QString& rowName);

// An empty entry, then the display texts of the group's cells; a plain
// instance is offered only editable cells with external names.
QStringList cells(const CellsGroup* group, const InstanceData* current);

} // namespace iorow
