/*
 * Makes and deletes the module records of library cells and makes file records; a new module
 * record has level -1 and one file as both definition and description.
 */
#include "CellModuleRecord.h"

#include "HDLFileData.h"
#include "HdlConstruction.h"

HdlConstruction* createCellModuleRecord(const QString& cellName, HDLFileData* file)
{
    auto* record = new HdlConstruction(HdlConstruction::MODULE);
    record->name = cellName;
    record->level = -1;
    record->definitionFileData = file;
    record->descriptionFileData = file;
    return record;
}

void destroyCellModuleRecord(HdlConstruction* record)
{
    delete record;
}

HDLFileData* createLibraryFileRecord(const QString& path)
{
    return new HDLFileData(path);
}
