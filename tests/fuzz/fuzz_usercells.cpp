// The project's user-cell file (parseCellFiles) with the demo chip: the
// input is the file. At most one cell comes of each line naming
// zk_lib_cell, each with a group of the chip.
#include "CoreFuzzSupport.h"
#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "project/ProjectData.h"

namespace {

std::unique_ptr<ProgramData> model;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
        ProjectData::of(model.get())->setChip(QStringLiteral("K1C100"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz::scratchPath("cells.tcl");
    fuzz::writeFile(path, text);
    std::size_t named = 0;
    for (std::size_t at = text.find("zk_lib_cell"); at != std::string::npos; at = text.find("zk_lib_cell", at + 1))
        ++named;
    ProjectData* project = ProjectData::of(model.get());
    try {
        project->setCellsFile(QString::fromStdString(path));
        project->parseCellFiles();
    } catch (const fuzz::FatalStop&) {
    }
    if (static_cast<std::size_t>(project->userCells.size()) > named)
        std::abort();
    for (LibCell* cell : project->userCells) {
        if (!project->getCellGroupByName(cell->cellGroup ? cell->cellGroup->name : QString()))
            std::abort();
    }
    qDeleteAll(project->userCells);
    project->userCells.clear();
    return 0;
}
