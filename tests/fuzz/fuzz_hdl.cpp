// The HDL parsers: the first byte picks the kind of file (Verilog,
// SystemVerilog, VHDL, Tcl netlist), the rest is its text. The file is
// parsed into a new record, then again into the same record.
#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::coreInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const endings[] = {"v", "sv", "vhd", "tcl"};
    const std::string path = fuzz::scratchPath(std::string("source.") + endings[data[0] % 4]);
    fuzz::writeFile(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const QString file = QString::fromStdString(path);
    HdlParser::ModulesHash index;
    HDLFileData* record = HdlParserFactory::getFactory(file)->parseFile(index, nullptr);
    HDLFileData* again = HdlParserFactory::getFactory(file)->parseFile(index, record);
    if (again != record) {
        HdlParser::releaseUnits(index, again);
        delete again;
    }
    HdlParser::releaseUnits(index, record);
    delete record;
    return 0;
}
