#pragma once

#include "BoxOrientation.h"

#include <QList>
#include <QString>
#include <QStringList>

// The size and offsets of one cell type's box.
struct ChipBox {
    QString type;
    BoxOffsets offsets;
};

// What the chip description commands set before and while cells are placed:
// the grid parameters, the boxes, the types warned about and the extent of
// the placed cells.
struct ChipDescription {
    int maxI = 0, maxJ = 0, maxL = 0, maxR = 0, maxT = 0, maxB = 0;
    int maxLAB_I = 0, maxLAB_J = 0;
    int labMaxI = 1, labMaxJ = 1, max_le_size = 1;

    QList<ChipBox> boxes;
    QStringList warnedTypes;

    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    bool boundsValid = false;

    // Back to the state before a chip is read.
    void reset();
    // Sets the parameter called `name` (case-sensitive) to `value` read as a
    // decimal integer (0 when it is not one); unknown names change nothing.
    void setParameter(const QString& name, const QString& value);
    // Appends a box; the first box of a type is the one used.
    void addBox(const QString& type, int o1, int o2, int o3, int o4);
    // The first box of `type`, or null.
    const ChipBox* boxOf(const QString& type) const;
    // Widens the bounds by a point (the first one sets them).
    void extend(double x, double y);
};
