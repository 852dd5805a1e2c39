#pragma once

#include "hdl/HdlParser.h"

// Reads the port lists of a mapper Tcl netlist ("set zk_input { ... }" and
// its siblings) into one MODULE unit named after the file. The Tcl is not
// evaluated; every other line is ignored. The unit is entered in no index.
class TclParser : public HdlParser
{
public:
    explicit TclParser(const QString& filepath);

    // `data`, when given, is refilled whatever its type (its old units are
    // released); otherwise a new record of type TCL is made.
    HDLFileData* parseFile(ModulesHash& modulesHashMap, HDLFileData* data) override;
};
