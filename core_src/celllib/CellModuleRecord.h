#pragma once
// Module and file records of the cell library: every library cell gets a
// module record (name, level -1, type MODULE, defined and described in the
// library file that made it), every evaluated library file a file record.
// The cell owns its record; the core owns the file records.

#include <QString>

class HDLFileData;
class HdlConstruction;

HdlConstruction* createCellModuleRecord(const QString& cellName, HDLFileData* file);
void destroyCellModuleRecord(HdlConstruction* record);
HDLFileData* createLibraryFileRecord(const QString& path);
