#pragma once
// The Tcl commands zk_lib_cell and zk_lib_ip, through which a core's library
// Tcl files define cells while the core's cell library is loaded.

#include <tcl.h>

#include <QList>
#include <QStringList>

class CellGroup;
class HDLFileData;
class LibCell;

// Loading context, set only while a core's library files are evaluated
// (see CellLibraryLoadScope); null otherwise.
extern QList<CellGroup*>* currentCellGroupsList;
extern QList<LibCell*>* currentIpCells;
extern HDLFileData* currentCellFileData;
// Groups whose ZkPinInfo pin list has been read; emptied before each core.
extern QStringList parsedCellGroups;

// zk_lib_cell CELL GROUP PINS INNER ?FUNCTIONS?
int cmd_zk_lib_cell(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
// zk_lib_ip NAME PORTS INSTANCES TUPLES
int cmd_zk_lib_ip(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

// Registers both commands with the process's registry (empty help texts).
void registerCellLibraryCommands();

// Sets the loading context for its lifetime and clears it again, so that the
// commands evaluated later (typed in a console) find no stale lists.
class CellLibraryLoadScope
{
public:
    CellLibraryLoadScope(QList<CellGroup*>* groups, QList<LibCell*>* ipCells);
    ~CellLibraryLoadScope();
    CellLibraryLoadScope(const CellLibraryLoadScope&) = delete;
    CellLibraryLoadScope& operator=(const CellLibraryLoadScope&) = delete;

    void setCurrentFile(HDLFileData* file);
};
