#pragma once

#include <QColor>

// The twelve program-wide cell colours (the view's style sheet sets them);
// the defaults are the built-in values.
struct CellColors {
    QColor cellBaseColor {64, 64, 64};
    QColor cellFilledColor {200, 128, 0};
    QColor cellUneditableBaseColor {0, 0, 0, 0};
    QColor cellUneditableFilledColor {200, 128, 0};
    QColor cellAvailableBaseColor {64, 64, 64};
    QColor cellAvailableFilledColor {200, 128, 0};
    QColor cellFrameBaseColor {200, 0, 0};
    QColor cellFrameSelectedColor {0, 255, 0};
    QColor cellFrameUneditableBaseColor {200, 0, 0};
    QColor cellFrameUneditableSelectedColor {0, 255, 0};
    QColor cellFrameAvailableBaseColor {0, 255, 255};
    QColor cellFrameAvailableSelectedColor {0, 255, 0};

    // Fill and frame colour of a cell in the given state: the uneditable row
    // wins over the available one.
    QColor fill(bool editable, bool available, bool filled) const;
    QColor frame(bool editable, bool available, bool selected) const;
    bool operator==(const CellColors& other) const;
    bool operator!=(const CellColors& other) const { return !(*this == other); }
};
