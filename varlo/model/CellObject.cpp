#include "CellObject.h"

#include "CellColors.h"
#include "CellData.h"
#include "placement/InstanceData.h"
#include "foundation/Rect.h"

CellObject::CellObject(Rect* cellRect, int cellTag, CellData* cellData)
    : rect(cellRect)
    , hitRect(new Rect(cellRect->bottomLeft, cellRect->topRight, 0))
    , data(cellData)
    , tag(cellTag)
{
    setObjectName(QStringLiteral("CellObject"));
}

CellObject::~CellObject()
{
    // A cell deleted without reset still frees what it owns.
    delete rect;
    delete hitRect;
    delete data;
}

void CellObject::setSelected(bool value)
{
    if (selected == value)
        return;
    selected = value;
    emit selectionChanged(this, value);
}

void CellObject::setAvailable(bool value)
{
    if (available == value)
        return;
    available = value;
    emit availabilityChanged(this, value);
}

void CellObject::setEditable(bool value)
{
    if (editable == value)
        return;
    editable = value;
    emit editabilityChanged(this, value);
}

void CellObject::setInstance(InstanceData* data)
{
    if (instance == data)
        return;
    instance = data;
    emit instanceDataChanged(this, data);
    if (data)
        data->setCell(this);
}

void CellObject::clearInstance()
{
    InstanceData* held = instance;
    instance = nullptr;
    if (held)
        held->setCell(nullptr);
    emit instanceDataChanged(this, nullptr);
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
    delete hitRect;
    hitRect = nullptr;
    delete data;
    data = nullptr;
    selected = false;
    if (instance && instance->currentCell == this)
        instance->currentCell = nullptr;
    instance = nullptr;
    wires.clear();
    editable = true;
    fillVertexOffset = frameVertexOffset = fillColorOffset = frameColorOffset = 0;
    fillVertexFloats = 12;
    frameVertexFloats = 24;
    frameColorFloats = 32;
    fillColorFloats = 16;
    group = nullptr;
    pendingWrite = false;
}
