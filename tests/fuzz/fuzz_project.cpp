// Project files: the input is a ".zkprj" file loaded into the project model
// in a scratch folder with one source file; a successful load saves.
#include <QDir>

#include "CoreFuzzSupport.h"
#include "project/ProjectData.h"

namespace {

std::unique_ptr<ProgramData> model;
QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv);
    model = fuzz::demoModel();
    ProjectData::install(model.get());
    folder = QString::fromStdString(fuzz::scratchPath("project"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/src"));
    fuzz::writeFile((folder + QStringLiteral("/src/top.v")).toStdString(), "module top(input a); sub u(.a(a)); endmodule\n");
    const QString path = folder + QStringLiteral("/p.zkprj");
    fuzz::writeFile(path.toStdString(), std::string(reinterpret_cast<const char*>(data), size));
    try {
        ProjectData* project = ProjectData::of(model.get());
        if (project->load(path) == 0) {
            project->findModuleDependencies();
            project->getHierarchyHdlList();
        }
        project->clear();
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
