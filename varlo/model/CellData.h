#pragma once

#include <QString>
#include <QStringList>

// The description of one chip cell as the chip commands declare it: name,
// type, anchor and orientation, which of the placed box's corners were
// swapped by normalisation, grid index, and the external names given later.
class CellData
{
public:
    // Appends `alias` (duplicates kept) and shows the aliases as
    // "[a | b | ...]".
    void addAlias(const QString& alias);

    QString type;
    int x = 0;
    int y = 0;
    QString displayText;
    QStringList aliases;
    QString name;
    int orientation = 0;
    int column = 0;
    int row = 0;
    int blockColumn = 0;
    int blockRow = 0;
    int tileColumn = 0;
    int tileRow = 0;
    // The placed box's first corner lies right of (above) its second: the
    // cell's rectangle holds the corners (CellObject::placedCorners).
    bool cornersSwappedX = false;
    bool cornersSwappedY = false;
};
