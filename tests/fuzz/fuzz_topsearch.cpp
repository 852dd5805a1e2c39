// The top-module search alone: the input holds source files separated by
// lines "----", the first byte of each part picks its kind (Verilog,
// SystemVerilog, VHDL). Every candidate found must be a unit of the files.
#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"
#include "sources/TopModuleSearch.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data), size), "----");
    static const char* const endings[] = {"v", "sv", "vhd"};
    HdlParser::ModulesHash index;
    QList<HDLFileData*> records;
    QList<HdlConstruction*> units;
    for (std::size_t i = 0; i < parts.size() && i < 8; ++i) {
        if (parts[i].empty())
            continue;
        const std::string path =
            fuzz::scratchPath("top" + std::to_string(i) + "." + endings[static_cast<unsigned char>(parts[i][0]) % 3]);
        fuzz::writeFile(path, parts[i].substr(1));
        HDLFileData* record = HdlParserFactory::getFactory(QString::fromStdString(path))->parseFile(index, nullptr);
        if (!record)
            continue;
        records << record;
        units << record->modules;
    }
    for (HdlConstruction* candidate : findTopModuleCandidates(records))
        if (!units.contains(candidate))
            std::abort();
    for (HDLFileData* record : records) {
        HdlParser::releaseUnits(index, record);
        delete record;
    }
    return 0;
}
