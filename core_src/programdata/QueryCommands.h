#pragma once
// Terrant's console commands that read the open project (user cells and
// their pins, the chip's cell groups and PVT corners, the project folder and
// name) and add a cell Liberty file to it. They reach the project through
// `zk_gui` (QueryCommandsHost.h) and print their errors to its console.

#include <tcl.h>

int cmd_zk_get_cells(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_cells_by_group(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_cell_pin_names(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_cell_pin_dirs(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_project_dir(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_project_name(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_add_cells_liberty(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_name(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_names(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_volt(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_volts(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_temp(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);
int cmd_zk_get_pvt_temps(ClientData clientData, Tcl_Interp* interp, int argc, const char** argv);

// Registers the thirteen commands with the process's registry, in order,
// with their help texts and no client data.
void registerQueryCommands();
