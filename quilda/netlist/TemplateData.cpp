#include "TemplateData.h"

#include "CellInstance.h"
#include "text/strUtil.h"

CellInstance TemplateData::toInstance() const
{
    CellInstance element;
    element.cell = cell;
    element.type = libCell;
    element.kind = static_cast<unsigned>(instanceType) & 0xF;
    element.flags = flags;
    element.role = static_cast<unsigned>(role) & 0xF;
    element.direction = static_cast<unsigned>(direction) & 0xF;
    for (const PinData& pin : pins) {
        CellPort* port = new CellPort();
        port->name = pin.name.empty() ? nullptr : strCopy(pin.name.c_str());
        port->cellName = pin.cellName.empty() ? nullptr : strCopy(pin.cellName.c_str());
        port->direction = static_cast<unsigned>(pin.direction) & 0x7;
        port->role = static_cast<unsigned>(pin.role) & 0xF;
        io_list_move_back(pin.direction == 2 ? element.outputs : element.inputs, port);
    }
    return element;
}
