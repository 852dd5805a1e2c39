/*
 * Sets up and tears down the record of a VHDL file, whose package lists are emptied together with
 * the lists of the base class.
 */
#include "hdl/VhdlFileData.h"

VhdlFileData::VhdlFileData(const QString& fname)
    : HDLFileData(fname)
    , vhdlPackages(this)
    , usedPackages(nullptr)
{
    type = VHDL;
}

void VhdlFileData::clear()
{
    HDLFileData::clear();
    vhdlPackages.clear();
    usedPackages.clear();
}

VhdlFileData::~VhdlFileData()
{
    // Must come before the clearing, which empties the lists.
    unlinkListedUnits();
    VhdlFileData::clear();
}

QList<HdlConstruction*> VhdlFileData::getModuleDatas() const
{
    return modules.toList() + vhdlPackages.toList();
}
