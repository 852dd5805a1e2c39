#pragma once

#include "hdl/HDLFileData.h"

// The record of a VHDL file: also the packages it declares or gives a body
// and the packages its use clauses name (filled by the hierarchy scan).
class VhdlFileData : public HDLFileData
{
public:
    explicit VhdlFileData(const QString& fname);
    void clear() override;
    ~VhdlFileData() override;
    // modules, then vhdlPackages (usedPackages are not the file's own).
    QList<HdlConstruction*> getModuleDatas() const override;

    HdlUnitList vhdlPackages;
    HdlUnitList usedPackages; // refers to other files' packages
};
