#pragma once

#include <memory>

#include <QString>

#include "hdl/HdlParser.h"

// Picks the parser of a source file by the ending of its path.
class HdlParserFactory
{
public:
    // ".v", ".vh", ".vlg": Verilog; ".sv", ".svh": SystemVerilog; ".vhd",
    // ".vhdl": VHDL; ".tcl": netlist port lists (case-sensitive). Any other
    // path throws std::runtime_error with the text
    // "ERROR: File format does not support <path>."
    static std::unique_ptr<HdlParser> getFactory(const QString& path);
};
