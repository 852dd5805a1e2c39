// Loads a project (or adds HDL files to an empty one), rebuilds the module
// hierarchy on the worker thread and prints it.
//
//   hier_dump [--config FILE] [--top MODULE] PROJECT.zkprj | FILE...
//   hier_dump [--config FILE] --auto-top FILE...
//
// Without --config the demo installation's configuration is read. Output:
// "top NAME", then one "unit LEVEL NAME" line per unit of the hierarchy in
// depth-first order, then one "child PARENT CHILD" line per link; with
// --all then, for every unit of the folder in record order, "all LEVEL NAME:
// CHILD..." and the synthesis file list, "file PATH" deepest first; with
// --auto-top only the top-module candidates, one "candidate NAME" per line.
// Exit status: 0, 1 when the project does not load or no top is found.

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/ProgramData.h"
#include "project/ProjectData.h"
#include "sources/SubDirectory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

namespace {

// Depth first, each unit once, without recursion (a chain is as deep as
// the design); the units in the order printed.
QList<HdlConstruction*> printTree(QTextStream& out, HdlConstruction* root)
{
    QList<HdlConstruction*> order;
    QSet<HdlConstruction*> seen;
    QList<HdlConstruction*> stack{root};
    while (!stack.isEmpty()) {
        HdlConstruction* unit = stack.takeLast();
        if (seen.contains(unit))
            continue;
        seen.insert(unit);
        order << unit;
        out << "unit " << unit->level << ' ' << unit->name << '\n';
        for (int i = unit->children.size() - 1; i >= 0; --i)
            stack << unit->children.at(i);
    }
    return order;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString config = sourcePath("/demo/configs/config.ini");
    QString top;
    bool autoTop = false;
    bool all = false;
    QStringList inputs;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--config") && i + 1 < args.size())
            config = args.at(++i);
        else if (args.at(i) == QLatin1String("--top") && i + 1 < args.size())
            top = args.at(++i);
        else if (args.at(i) == QLatin1String("--auto-top"))
            autoTop = true;
        else if (args.at(i) == QLatin1String("--all"))
            all = true;
        else
            inputs << QFileInfo(args.at(i)).absoluteFilePath();
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (inputs.isEmpty()) {
        err << "usage: hier_dump [--config FILE] [--top MODULE | --auto-top] PROJECT.zkprj | FILE...\n";
        return 1;
    }

    ProgramData data(QFileInfo(config).absolutePath() + QStringLiteral("/../bin"));
    data.readConfiguration(config);
    ProjectData::install(&data);
    ProjectData* project = ProjectData::of(&data);

    if (inputs.size() == 1 && inputs.first().endsWith(QLatin1String(".zkprj"))) {
        if (project->load(inputs.first()) != 0) {
            err << "cannot load " << inputs.first() << '\n';
            return 1;
        }
    } else {
        for (const QString& file : inputs)
            if (project->addFile(QStringLiteral("hdl"), file) != 0) {
                err << "refused " << file << '\n';
                return 1;
            }
    }
    SubDirectory* hdl = project->getSubDirectoryByName(QStringLiteral("hdl"));
    if (autoTop) {
        for (HdlConstruction* unit : ProjectData::findTopModuleInFiles(hdl->filesDatas()))
            out << "candidate " << unit->name << '\n';
        return 0;
    }
    if (!top.isEmpty()) {
        HdlConstruction* unit = hdl->getModuleDataByName(top);
        if (!unit || !unit->definitionFileData) {
            err << "no module " << top << '\n';
            return 1;
        }
        project->setTopModule(unit->definitionFileData->absoluteFilePath, top);
    }
    if (!project->getTopModule()) {
        err << "no top module\n";
        return 1;
    }
    project->startHierarchyRebuild();
    project->waitForHierarchy();

    HdlConstruction* root = project->getTopModule();
    out << "top " << root->name << '\n';
    for (HdlConstruction* unit : printTree(out, root))
        for (HdlConstruction* child : unit->children)
            out << "child " << unit->name << ' ' << child->name << '\n';
    if (all) {
        for (HDLFileData* record : hdl->filesDatas())
            for (HdlConstruction* unit : record->getModuleDatas()) {
                out << "all " << unit->level << ' ' << unit->name << ':';
                for (HdlConstruction* child : unit->children)
                    out << ' ' << child->name;
                out << '\n';
            }
        for (HDLFileData* file : project->getHierarchyHdlList())
            out << "file " << file->absoluteFilePath << '\n';
    }
    return 0;
}
