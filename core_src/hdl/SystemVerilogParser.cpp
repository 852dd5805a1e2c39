#include "hdl/SystemVerilogParser.h"

#include "hdl/HDLFileData.h"
#include "hdl/VerilogFileData.h"

SVerilogParser::SVerilogParser(const QString& filepath)
    : VerilogParser(filepath)
{
}

HDLFileData* SVerilogParser::parseFile(ModulesHash& modulesHashMap, HDLFileData* data)
{
    HDLFileData* record = VerilogParser::parseFile(modulesHashMap, data);
    // A plain record means the file could not be read.
    if (dynamic_cast<VerilogFileData*>(record))
        record->type = SystemVerilog;
    return record;
}
