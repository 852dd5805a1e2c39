#include "CellModuleRecord.h"

// The HDL record types are not part of the core library yet: until they are,
// cells carry no module record and library files no file record.

HdlConstruction* createCellModuleRecord(const QString&, HDLFileData*)
{
    return nullptr;
}

void destroyCellModuleRecord(HdlConstruction*)
{
}

HDLFileData* createLibraryFileRecord(const QString&)
{
    return nullptr;
}
