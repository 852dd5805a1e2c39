// The module hierarchy of a project: the Verilog, SystemVerilog and VHDL
// instance scans and the top search over its files. The input holds source
// files separated by lines "----"; a part whose first line is "== NAME"
// (letters, digits, "_" and "." only) is written as NAME, others as
// partN.v. The files go into the "hdl" folder of a project of the demo
// installation; then the hierarchy is rebuilt from the first file's top.
#include <QDir>
#include <QRegularExpression>

#include "CoreFuzzSupport.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

namespace {

std::unique_ptr<ProgramData> model;
QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::coreInit(argc, argv, [] {
        model = fuzz::demoModel();
        ProjectData::install(model.get());
    });
    folder = QString::fromStdString(fuzz::scratchPath("scan"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TclRun run(fuzz::coreInterp());
    const std::vector<std::string> parts =
        fuzz::splitParts(std::string(reinterpret_cast<const char*>(data), size), "----");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_]{1,32}\\.[A-Za-z]{1,4}$"));
    QStringList files;
    for (std::size_t i = 0; i < parts.size() && i < 8; ++i) {
        std::string text = parts[i];
        QString name = QStringLiteral("part%1.v").arg(i);
        if (text.rfind("== ", 0) == 0) {
            const std::size_t end = text.find('\n');
            const QString wanted = QString::fromStdString(text.substr(3, end == std::string::npos ? end : end - 3));
            text = end == std::string::npos ? std::string() : text.substr(end + 1);
            if (safeName.match(wanted).hasMatch())
                name = wanted;
        }
        const QString path = folder + QLatin1Char('/') + name;
        if (!files.contains(path))
            files << path;
        fuzz::writeFile(path.toStdString(), text);
    }
    try {
        ProjectData* project = ProjectData::of(model.get());
        project->setChip(QStringLiteral("K1C100"));
        for (const QString& path : files)
            project->addFile(QStringLiteral("hdl"), path);
        project->findModuleDependencies();
        project->getHierarchyHdlList();
        project->getHierarchyLibraryList();
        if (SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl")))
            ProjectData::findTopModuleInFiles(hdl->filesDatas());
        project->clear();
    } catch (const fuzz::FatalStop&) {
    }
    return 0;
}
