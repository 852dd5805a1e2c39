#include "CellColors.h"

QColor CellColors::fill(bool editable, bool available, bool filled) const
{
    if (!editable)
        return filled ? cellUneditableFilledColor : cellUneditableBaseColor;
    if (available)
        return filled ? cellAvailableFilledColor : cellAvailableBaseColor;
    return filled ? cellFilledColor : cellBaseColor;
}

QColor CellColors::frame(bool editable, bool available, bool selected) const
{
    if (!editable)
        return selected ? cellFrameUneditableSelectedColor : cellFrameUneditableBaseColor;
    if (available)
        return selected ? cellFrameAvailableSelectedColor : cellFrameAvailableBaseColor;
    return selected ? cellFrameSelectedColor : cellFrameBaseColor;
}
