#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class CellsGroup;

// What a placement file is written with besides the cells.
struct PlacementFileSettings {
    QString circuitName;
    QDateTime when;
    // Pin planner: instances on cells of these types are written with the
    // "ZK_BUF_" prefix their IO buffers have in the place-route flow.
    bool pinPlanner = false;
    QStringList ioTypes;
};

// The placement file: the header, then for every group with cells its
// "#<type>:" comment and one "zk_map_inst <instance> <cell>" line per
// occupied cell, in group and cell order; "###END" last. Names are written
// as Tcl words that mean exactly the name. UTF-8.
QByteArray placementFileText(const QList<CellsGroup*>& groups, const PlacementFileSettings& settings);

// The IP placement file: as above with the "IP file" header, only the cells
// holding soft-IP components written (no pin-planner prefix).
QByteArray ipPlacementFileText(const QList<CellsGroup*>& groups, const QString& circuitName, const QDateTime& when);
