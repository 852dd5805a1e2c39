// The HDL parsers: the first byte picks the kind of file (Verilog,
// SystemVerilog, VHDL, Tcl netlist), the rest is its text. The file is
// parsed into a new record, its units released, then parsed again into the
// same record: both parses must find the same units with the same ports and
// parameters, and leave the index as large.
#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"

namespace {

// The units of a record as text: kind, name, ports and parameters.
QStringList summary(const HDLFileData* record)
{
    QStringList lines;
    if (!record)
        return lines;
    for (const HdlConstruction* unit : record->getModuleDatas()) {
        QStringList line{QString::number(unit->type), unit->name};
        for (const ModulePort& port : unit->ports)
            line << QStringLiteral("%1:%2:%3:%4:%5")
                        .arg(port.name)
                        .arg(int(port.type))
                        .arg(port.length)
                        .arg(port.startIndexVector, port.endIndexVector);
        for (const HdlParam& param : unit->params)
            line << param.name + QLatin1Char('=') + param.value;
        lines << line.join(QLatin1Char(' '));
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    if (size < 1)
        return 0;
    static const char* const endings[] = {"v", "sv", "vhd", "tcl"};
    const std::string path = fuzz::scratchPath(std::string("source.") + endings[data[0] % 4]);
    fuzz::writeFile(path, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const QString file = QString::fromStdString(path);
    HdlParser::ModulesHash index;
    HDLFileData* record = HdlParserFactory::getFactory(file)->parseFile(index, nullptr);
    const QStringList first = summary(record);
    const int entries = index.size();
    if (record)
        HdlParser::releaseUnits(index, record);
    HDLFileData* again = HdlParserFactory::getFactory(file)->parseFile(index, record);
    if (summary(again) != first || index.size() != entries)
        std::abort();
    if (again != record && record) {
        HdlParser::releaseUnits(index, record);
        delete record;
    }
    if (again) {
        HdlParser::releaseUnits(index, again);
        delete again;
    }
    return 0;
}
