// The module hierarchy: the rebuild, the cut of recursive instantiations and
// the ordered lists the synthesis scripts take.
#include "project/ProjectData.h"

#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/VhdlFileData.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

#include <mutex>

void ProjectData::findModuleDependencies()
{
    std::unique_lock<std::recursive_mutex> lock(mutex);
    SubDirectory* hdl = getSubDirectoryByName(QStringLiteral("hdl"));
    if (!hdl || !hdl->topFile() || !hdl->topModule())
        return;
    const QList<HDLFileData*> records = hdl->_filesDatas;
    ModulesHash index;
    hierarchyKeys.clear();
    auto enter = [&index, this](const QString& key, HdlConstruction* unit) {
        if (index.contains(key))
            return;
        index.insert(key, unit);
        hierarchyKeys << key;
    };
    for (HDLFileData* record : records) {
        if (auto* vhdl = dynamic_cast<VhdlFileData*>(record))
            vhdl->usedPackages.clear();
        for (HdlConstruction* unit : record->getModuleDatas()) {
            enter(record->type == VHDL ? unit->name.toLower() : unit->name, unit);
            unit->children.clear();
            unit->level = -1;
        }
    }
    if (kelProjectChip)
        for (CellGroup* group : kelProjectChip->chip_cell_groups)
            for (LibCell* cell : group->libCells)
                if (cell->data)
                    enter(cell->name, cell->data);

    HdlConstruction* top = hdl->topModule();
    if (!top->definitionFileData || top->definitionFileData->absoluteFilePath != hdl->topFile()->absoluteFilePath)
        top = nullptr;
    scannedFiles.clear();
    definitionScans.clear();
    scanReads = ScanReads();
    if (top) {
        top->setLevel(0, {});
        if (top->descriptionFileData)
            scanFile(top->descriptionFileData, index, {});
    }
    checkDependenciesForRecursiveCalls(top, {});
    scannedFiles.clear();
    definitionScans.clear();
    hierarchyKeys.clear();
}

void ProjectData::scanFile(HDLFileData* data, ModulesHash& modulesHashMap, const QStringList& parsedFiles)
{
    if (!data)
        return;
    switch (data->type) {
    case Verilog:
        parseVerilogForModules(data, modulesHashMap, parsedFiles);
        break;
    case SystemVerilog:
        parseSystemVerilogForModules(data, modulesHashMap, parsedFiles);
        break;
    case VHDL:
        parseVHDLForModules(data, modulesHashMap, {});
        break;
    default:
        break;
    }
}

QStringList ProjectData::indexKeys(const ModulesHash& modulesHashMap) const
{
    if (!hierarchyKeys.isEmpty())
        return hierarchyKeys;
    QStringList keys = modulesHashMap.uniqueKeys();
    return keys;
}

void ProjectData::checkDependenciesForRecursiveCalls(HdlConstruction* parentModule, QList<HdlConstruction*> prevModules,
                                                     QSet<HdlConstruction*>* done)
{
    if (!parentModule)
        return;
    QSet<HdlConstruction*> walked;
    if (!done)
        done = &walked;
    prevModules << parentModule;
    QList<HdlConstruction*> recursive;
    const QList<HdlConstruction*> children = parentModule->children.toList();
    for (HdlConstruction* child : children) {
        if (prevModules.contains(child)) {
            if (!recursive.contains(child))
                recursive << child;
        } else if (!done->contains(child)) {
            checkDependenciesForRecursiveCalls(child, prevModules, done);
        }
    }
    done->insert(parentModule);
    for (HdlConstruction* child : recursive)
        parentModule->children.removeAll(child);
}

QList<HDLFileData*> ProjectData::getHierarchyHdlList()
{
    QList<HDLFileData*> result;
    HdlConstruction* top = getTopModule();
    if (!top)
        return result;
    std::unique_lock<std::recursive_mutex> lock(mutex);
    QList<HdlConstruction*> collected{top};
    int highest = top->level;
    for (int i = 0; i < collected.size(); ++i) {
        highest = qMax(highest, collected.at(i)->level);
        for (HdlConstruction* child : collected.at(i)->children)
            if (!collected.contains(child))
                collected << child;
    }
    if (highest < 0)
        return result;
    for (int level = highest; level >= 0; --level)
        for (HdlConstruction* unit : collected) {
            if (unit->level != level)
                continue;
            for (HDLFileData* file : {unit->definitionFileData, unit->descriptionFileData,
                                      unit->componentFileData, unit->configurationFileData})
                if (file && !result.contains(file))
                    result << file;
        }
    return result;
}

QList<HdlLibrary*> ProjectData::getHierarchyLibraryList()
{
    QList<HdlLibrary*> result;
    auto* hdl = dynamic_cast<HdlSubDirectory*>(getSubDirectoryByName(QStringLiteral("hdl")));
    if (!hdl)
        return result;
    HdlConstruction* top = getTopModule();
    std::unique_lock<std::recursive_mutex> lock(mutex);
    for (HdlLibrary* library : hdl->libraries) {
        if (top && top->definitionFileData)
            for (HDLFileData* record : library->fileDatas)
                if (record->absoluteFilePath == top->definitionFileData->absoluteFilePath) {
                    library->topModule = top;
                    break;
                }
        result.prepend(library);
    }
    return result;
}
