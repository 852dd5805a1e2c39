/*
 * Resolves a tree row to live project records in steps: a folder by name, a file by path within
 * it, then a unit by position and name within that file, with null as soon as a step fails. The
 * setters store those names and copy the folder name and path from the parent row, so a row must
 * be attached to a filled parent first.
 */
#include "panels/ProjectTreeItem.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"

ProjectTreeItem::ProjectTreeItem(ProgramData* data, ProjectTreeItemType type)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
    , programData(data)
    , _type(type)
{
}

SubDirectory* ProjectTreeItem::dirData() const
{
    ProjectBase* project = programData ? programData->getProjectData() : nullptr;
    if (!project || _dirName.isEmpty())
        return nullptr;
    return project->getSubDirectoryByName(_dirName);
}

HDLFileData* ProjectTreeItem::fileData() const
{
    if (_type != FileItem && _type != ModuleItem)
        return nullptr;
    SubDirectory* dir = dirData();
    return dir ? dir->getFileDataByPath(_filePath) : nullptr;
}

HdlConstruction* ProjectTreeItem::moduleData() const
{
    if (_type != ModuleItem)
        return nullptr;
    HDLFileData* file = fileData();
    if (!file)
        return nullptr;
    // The position spares a scan and tells units of the same name apart. If a re-parse turns a, b
    // into x, a, b, index 1 holds a, so b is found by the name scan below.
    const QList<HdlConstruction*> units = file->modules.toList();
    if (_unitIndex >= 0 && _unitIndex < units.size() && units.at(_unitIndex)->name == _unitName)
        return units.at(_unitIndex);
    for (HdlConstruction* unit : units)
        if (unit->name == _unitName)
            return unit;
    return nullptr;
}

void ProjectTreeItem::setObjData(SubDirectory* dir)
{
    _dirName = dir && dir->data() ? dir->data()->name : QString();
}

void ProjectTreeItem::setObjData(HDLFileData* file)
{
    _filePath = file ? file->absoluteFilePath : QString();
    if (auto* folder = dynamic_cast<ProjectTreeItem*>(parent()))
        _dirName = folder->dirName();
}

void ProjectTreeItem::setObjData(HdlConstruction* unit, int position)
{
    _unitName = unit ? unit->name : QString();
    _unitIndex = position;
    if (auto* file = dynamic_cast<ProjectTreeItem*>(parent())) {
        _dirName = file->dirName();
        _filePath = file->filePath();
        // A unit that is not listed gives -1, and moduleData() then goes by name alone.
        if (position < 0)
            if (HDLFileData* record = file->fileData())
                _unitIndex = record->modules.toList().indexOf(unit);
    }
}
