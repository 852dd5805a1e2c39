#pragma once

#include "hdl/VerilogParser.h"

// Reads a SystemVerilog file like a Verilog file and marks the record as
// SystemVerilog.
class SVerilogParser : public VerilogParser
{
public:
    explicit SVerilogParser(const QString& filepath);

    HDLFileData* parseFile(ModulesHash& modulesHashMap, HDLFileData* data) override;
};
