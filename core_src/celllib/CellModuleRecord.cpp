/*
 * Creates and frees the heap records behind cells and library files. The caller owns each returned
 * pointer; a module record refers to its file without owning it.
 */
#include "celllib/CellModuleRecord.h"

#include "hdl/HdlConstruction.h"
#include "hdl/HDLFileData.h"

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
