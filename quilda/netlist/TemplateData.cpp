/*
 * Builds a cell instance from a template, creating one port per pin entry and filing it under the
 * instance's inputs or outputs.
 */
#include "TemplateData.h"

#include "CellInstance.h"
#include "text/TextPool.h"
#include "text/strUtil.h"

CellInstance TemplateData::toInstance(TextPool* pool) const
{
    CellInstance element;
    // Assigned only on a difference, so that instances made in a row share one text instead of
    // each getting a new one.
    if (m_instanceCell != cell)
        m_instanceCell = cell;
    if (m_instanceType != libCell)
        m_instanceType = libCell;
    element.cell = m_instanceCell;
    element.type = m_instanceType;
    // Kind, role and direction keep their low four bits; larger values would be cut.
    element.kind = static_cast<unsigned>(instanceType) & 0xF;
    element.flags = flags;
    element.role = static_cast<unsigned>(role) & 0xF;
    element.direction = static_cast<unsigned>(direction) & 0xF;
    for (const PinData& pin : pins) {
        CellPort* port = new CellPort();
        // Empty texts become null, so a port has either a real name or none.
        const char* name = pin.name.empty() ? nullptr : pin.name.c_str();
        const char* cellName = pin.cellName.empty() ? nullptr : pin.cellName.c_str();
        if (pool) {
            port->setPooledText(&CellPort::name, pool->intern(name));
            port->setPooledText(&CellPort::cellName, pool->intern(cellName));
        } else {
            port->name = strCopy(name);
            port->cellName = strCopy(cellName);
        }
        port->direction = static_cast<unsigned>(pin.direction) & 0x7;
        port->role = static_cast<unsigned>(pin.role) & 0xF;
        io_list_move_back(pin.direction == 2 ? element.outputs : element.inputs, port);
    }
    return element;
}
