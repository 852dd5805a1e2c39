#include "CellObject.h"

#include "CellColors.h"
#include "CellData.h"
#include "CellsGroup.h"
#include "placement/InstanceData.h"
#include "foundation/Rect.h"

CellObject::CellObject(Rect* cellRect, int cellTag, CellData* cellData)
    : rect(cellRect)
    , hitRect(cellRect)
    , data(cellData)
    , tag(cellTag)
{
}

CellObject::~CellObject()
{
    // A cell deleted without reset still frees what it owns.
    delete rect;
    delete data;
}

void CellObject::changed()
{
    if (group)
        group->updateCell(this);
}

void CellObject::setSelected(bool value)
{
    if (selected == value)
        return;
    selected = value;
    changed();
}

void CellObject::setAvailable(bool value)
{
    if (available == value)
        return;
    available = value;
    changed();
}

void CellObject::setEditable(bool value)
{
    if (editable == value)
        return;
    editable = value;
}

void CellObject::setInstance(InstanceData* data)
{
    if (instance == data)
        return;
    instance = data;
    changed();
    if (data)
        data->setCell(this);
}

void CellObject::clearInstance()
{
    InstanceData* held = instance;
    instance = nullptr;
    if (held)
        held->setCell(nullptr);
    changed();
}

QColor CellObject::fillColor(const CellColors& colors, bool stateFree) const
{
    if (stateFree)
        return colors.fill(editable, false, false);
    return colors.fill(editable, available, instance != nullptr);
}

QColor CellObject::frameColor(const CellColors& colors, bool stateFree) const
{
    if (stateFree)
        return colors.frame(editable, false, false);
    return colors.frame(editable, available, selected);
}

void CellObject::reset()
{
    delete rect;
    rect = nullptr;
    hitRect = nullptr;
    delete data;
    data = nullptr;
    selected = false;
    if (instance && instance->currentCell == this)
        instance->currentCell = nullptr;
    instance = nullptr;
    wires.clear();
    editable = true;
    slot = 0;
    group = nullptr;
    pendingWrite = false;
}
