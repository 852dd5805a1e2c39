// The module hierarchy: the rebuild, the cut of recursive instantiations and
// the ordered lists the synthesis scripts take.
#include "project/ProjectData.h"

#include "celllib/CellGroup.h"
#include "celllib/LibCell.h"
#include "config/KelProjectChip.h"
#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/VhdlFileData.h"
#include "project/HierarchyScan.h"
#include "sources/HdlLibrary.h"
#include "sources/HdlSubDirectory.h"

#include <QSet>
#include <QVector>

#include <chrono>
#include <mutex>
#include <thread>

void ProjectData::findModuleDependencies()
{
    std::unique_lock<std::recursive_mutex> lock(mutex);
    SubDirectory* hdl = getSubDirectoryByName(QStringLiteral("hdl"));
    if (!hdl || !hdl->topFile() || !hdl->topModule())
        return;
    const QList<HDLFileData*> records = hdl->_filesDatas;
    ModulesHash index;
    // The keys in the order they entered the index, the order they are
    // tried in: children come out in file order.
    QStringList keys;
    auto enter = [&index, &keys](const QString& key, HdlConstruction* unit) {
        if (index.contains(key))
            return;
        index.insert(key, unit);
        keys << key;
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
    scanReads = ScanReads();
    if (top) {
        top->setLevel(0, {});
        HierarchyScan scan(dynamic_cast<HdlSubDirectory*>(hdl), index, keys, &cancelRebuild, &scanReads);
        scan.scan(top->descriptionFileData);
        // A stopped scan's links are left as they are: the rebuild that
        // follows starts them again.
        if (cancelRebuild)
            return;
        scan.settleLevels();
    }
    checkDependenciesForRecursiveCalls(top, {});
}

void ProjectData::rebuildHierarchy()
{
    do {
        // A change that stopped the rebuild takes the mutex first.
        while (changesWaiting > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        findModuleDependencies();
    } while (rebuildStopped.exchange(false));
}

std::unique_lock<std::recursive_mutex> ProjectData::lockForChange() const
{
    std::unique_lock<std::recursive_mutex> held(mutex, std::try_to_lock);
    if (held.owns_lock())
        return held;
    // Held by a rebuild on another thread: it stops at its next statement
    // and runs again once this change is done.
    ++changesWaiting;
    rebuildStopped = true;
    cancelRebuild = true;
    held.lock();
    cancelRebuild = false;
    --changesWaiting;
    return held;
}

void ProjectData::checkDependenciesForRecursiveCalls(HdlConstruction* parentModule, QList<HdlConstruction*> prevModules,
                                                     QSet<HdlConstruction*>* done)
{
    if (!parentModule)
        return;
    QSet<HdlConstruction*> walked;
    if (!done)
        done = &walked;
    // Depth first without recursion. A frame walks a copy of its unit's
    // children; a child that re-enters the path is cut from the unit's list
    // when the frame ends, a child not yet walked gets a frame above.
    struct Frame {
        HdlConstruction* unit;
        QList<HdlConstruction*> children;
        int next;
        QList<HdlConstruction*> recursive;
    };
    QSet<HdlConstruction*> onPath(prevModules.cbegin(), prevModules.cend());
    QVector<Frame> stack;
    auto enter = [&](HdlConstruction* unit) {
        onPath.insert(unit);
        stack.append({unit, unit->children.toList(), 0, {}});
    };
    enter(parentModule);
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        if (frame.next >= frame.children.size()) {
            done->insert(frame.unit);
            for (HdlConstruction* child : qAsConst(frame.recursive))
                frame.unit->children.removeAll(child);
            onPath.remove(frame.unit);
            stack.removeLast();
            continue;
        }
        HdlConstruction* child = frame.children.at(frame.next++);
        if (!child)
            continue;
        if (onPath.contains(child)) {
            if (!frame.recursive.contains(child))
                frame.recursive << child;
        } else if (!done->contains(child)) {
            enter(child);
        }
    }
}

QList<HDLFileData*> ProjectData::getHierarchyHdlList()
{
    QList<HDLFileData*> result;
    HdlConstruction* top = getTopModule();
    if (!top)
        return result;
    std::unique_lock<std::recursive_mutex> lock(mutex);
    QList<HdlConstruction*> collected{top};
    QSet<HdlConstruction*> seen{top};
    int highest = top->level;
    for (int i = 0; i < collected.size(); ++i) {
        highest = qMax(highest, collected.at(i)->level);
        for (HdlConstruction* child : collected.at(i)->children)
            if (!seen.contains(child)) {
                seen.insert(child);
                collected << child;
            }
    }
    if (highest < 0)
        return result;
    // The units of each level in collection order, deepest level first.
    QVector<QList<HdlConstruction*>> byLevel(highest + 1);
    for (HdlConstruction* unit : qAsConst(collected))
        if (unit->level >= 0)
            byLevel[unit->level] << unit;
    QSet<HDLFileData*> listed;
    for (int level = highest; level >= 0; --level)
        for (HdlConstruction* unit : qAsConst(byLevel.at(level)))
            for (HDLFileData* file : {unit->definitionFileData, unit->descriptionFileData,
                                      unit->componentFileData, unit->configurationFileData})
                if (file && !listed.contains(file)) {
                    listed.insert(file);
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
