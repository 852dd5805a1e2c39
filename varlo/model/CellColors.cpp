/*
 * Chooses a cell's fill and frame colours from its state flags and compares whole colour sets.
 */
#include "CellColors.h"

// An uneditable cell that is available and filled gets cellUneditableFilledColor: availability is
// looked at only for editable cells.
QColor CellColors::fill(bool editable, bool available, bool filled) const
{
    if (!editable)
        return filled ? cellUneditableFilledColor : cellUneditableBaseColor;
    if (available)
        return filled ? cellAvailableFilledColor : cellAvailableBaseColor;
    return filled ? cellFilledColor : cellBaseColor;
}

// Follows the same precedence as fill, with selection in place of filling, so being filled does
// not change a frame.
QColor CellColors::frame(bool editable, bool available, bool selected) const
{
    if (!editable)
        return selected ? cellFrameUneditableSelectedColor : cellFrameUneditableBaseColor;
    if (available)
        return selected ? cellFrameAvailableSelectedColor : cellFrameAvailableBaseColor;
    return selected ? cellFrameSelectedColor : cellFrameBaseColor;
}

// Lists every colour of the struct. A new one has to be added here too, or sets that differ only
// in it would compare equal.
bool CellColors::operator==(const CellColors& o) const
{
    return cellBaseColor == o.cellBaseColor && cellFilledColor == o.cellFilledColor
        && cellUneditableBaseColor == o.cellUneditableBaseColor
        && cellUneditableFilledColor == o.cellUneditableFilledColor
        && cellAvailableBaseColor == o.cellAvailableBaseColor && cellAvailableFilledColor == o.cellAvailableFilledColor
        && cellFrameBaseColor == o.cellFrameBaseColor && cellFrameSelectedColor == o.cellFrameSelectedColor
        && cellFrameUneditableBaseColor == o.cellFrameUneditableBaseColor
        && cellFrameUneditableSelectedColor == o.cellFrameUneditableSelectedColor
        && cellFrameAvailableBaseColor == o.cellFrameAvailableBaseColor
        && cellFrameAvailableSelectedColor == o.cellFrameAvailableSelectedColor;
}
