// A core's cell library: the cell-defines file (the first part of the
// input) and the library Tcl files (the further parts, separated by lines
// "----"), with values evaluated by the demo installation's model.
#include "celllib/CellGroup.h"
#include "celllib/CellLibraryCommands.h"
#include "celllib/CellLibraryLoader.h"
#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "programdata/ConfigExpressions.h"

namespace {

std::unique_ptr<ProgramData> model;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        registerCellLibraryCommands();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = fuzz::splitParts(input, "----");
    const std::string defines = fuzz::scratchPath("cells.def");
    fuzz::writeFile(defines, parts[0]);
    QStringList files;
    for (std::size_t i = 1; i < parts.size() && i < 8; ++i) {
        const std::string path = fuzz::scratchPath("lib" + std::to_string(i) + ".tcl");
        fuzz::writeFile(path, parts[i]);
        files << QString::fromStdString(path);
    }
    const fuzz::TclRun run(fuzz::coreInterp());
    try {
        CellLibraryLoader loader([](const QString& raw) { return model->expressions().evaluateConfigString(raw); });
        CellLibraryLoader::Result result = loader.load(QString::fromStdString(defines), files);
        qDeleteAll(result.groups);
        qDeleteAll(result.fileDatas);
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
