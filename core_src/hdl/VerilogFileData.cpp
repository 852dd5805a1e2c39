/*
 * Adds defines and functions to the base record, both built with the record as their
 * definingRecord.
 */
#include "hdl/VerilogFileData.h"

VerilogFileData::VerilogFileData(const QString& fname)
    : HDLFileData(fname)
    , defines(this)
    , functions(this)
{
    type = Verilog;
}

void VerilogFileData::clear()
{
    HDLFileData::clear();
    // Empties the list and the units' holder entries; no unit is deleted by this call.
    defines.clear();
    functions.clear();
}

VerilogFileData::~VerilogFileData()
{
    unlinkListedUnits();
    VerilogFileData::clear();
}

QList<HdlConstruction*> VerilogFileData::getModuleDatas() const
{
    return modules.toList() + defines.toList() + functions.toList();
}
