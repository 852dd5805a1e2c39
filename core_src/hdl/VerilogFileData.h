#pragma once

#include "hdl/HDLFileData.h"

// The record of a Verilog or SystemVerilog file: also its defines and its
// file-level functions.
class VerilogFileData : public HDLFileData
{
public:
    explicit VerilogFileData(const QString& fname);
    void clear() override;
    ~VerilogFileData() override;
    // modules, then defines, then functions.
    QList<HdlConstruction*> getModuleDatas() const override;

    HdlUnitList defines;
    HdlUnitList functions;
};
