/*
 * Holds one cell's state and passes visible changes to its group, which writes them to the buffers
 * later. The rectangle and description live either on the heap or inside the cell, and comparing
 * the pointers with the cell's own members tells which must be deleted. Colours are worked out
 * from the current flags at each request, so no stored colour can go out of date.
 */
#include "CellObject.h"

#include "CellColors.h"
#include "CellsGroup.h"
#include "placement/InstanceData.h"

CellObject::CellObject(Rect* cellRect, int cellTag, CellData* cellData)
    : rect(cellRect)
    , hitRect(cellRect)
    , data(cellData)
    , tag(cellTag)
{
}

// Members initialise in declaration order, so the pointers are set before ownRect and ownData
// exist; only their addresses are taken here.
CellObject::CellObject(const Rect& cellRect, int cellTag, CellData&& cellData)
    : rect(&ownRect)
    , hitRect(&ownRect)
    , data(&ownData)
    , tag(cellTag)
    , ownRect(cellRect)
    , ownData(std::move(cellData))
{
}

CellObject::~CellObject()
{
    // A cell deleted without reset still frees what it owns.
    freeParts();
}

void CellObject::freeParts()
{
    // hitRect shares the rectangle, so only rect is deleted. A second call, as from reset and then
    // the destructor, finds null pointers and deletes nothing.
    if (rect != &ownRect)
        delete rect;
    if (data != &ownData)
        delete data;
    else
        ownData = CellData();
    rect = hitRect = nullptr;
    data = nullptr;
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
    // Stored before setCell runs, so a call back with the same instance stops at the check above.
    instance = data;
    changed();
    if (data)
        data->setCell(this);
}

void CellObject::clearInstance()
{
    InstanceData* held = instance;
    // Dropped first, so code run by setCell already sees this cell as empty.
    instance = nullptr;
    if (held)
        held->setCell(nullptr);
    changed();
}

CellObject::Corners CellObject::placedCorners() const
{
    if (!rect || !data)
        return Corners {0, 0, 0, 0};
    const float left = float(rect->bottomLeft.x), right = float(rect->topRight.x);
    const float bottom = float(rect->bottomLeft.y), top = float(rect->topRight.y);
    // With left 10 and right 14, cornersSwappedX gives x1 = 14 and x2 = 10.
    return Corners {data->cornersSwappedX ? right : left, data->cornersSwappedY ? top : bottom,
                    data->cornersSwappedX ? left : right, data->cornersSwappedY ? bottom : top};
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
    freeParts();
    selected = false;
    // The instance may have moved to another cell since, and that link must stay.
    if (instance && instance->currentCell == this)
        instance->currentCell = nullptr;
    instance = nullptr;
    wires.clear();
    editable = true;
    slot = 0;
    group = nullptr;
    pendingWrite = false;
}
