/*
 * Copies a unit's name and the path, file name and type of its two files into the item. A null
 * unit leaves the name empty, and a missing file leaves its path empty and its type unknown.
 */
#include "panels/HierarchyTreeWidgetItem.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"

HierarchyTreeWidgetItem::HierarchyTreeWidgetItem(const HdlConstruction* module)
    : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    if (!module)
        return;
    moduleData.name = module->name;
    if (const HDLFileData* file = module->definitionFileData) {
        moduleData.definitionPath = file->absoluteFilePath;
        moduleData.definitionFileName = file->filename;
        moduleData.definitionType = file->type;
    }
    if (const HDLFileData* file = module->descriptionFileData) {
        moduleData.descriptionPath = file->absoluteFilePath;
        moduleData.descriptionFileName = file->filename;
        moduleData.descriptionType = file->type;
    }
}
