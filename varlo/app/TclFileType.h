#pragma once

#include <QMetaType>

// The kind of a file Varlo loads; chooses the loading dialog's title and the
// step after the load.
enum TclFileType {
    TCL_FILE_NONE = 0,
    TCL_FILE_NETLIST = 1,
    TCL_FILE_LIBRARY = 2,
    TCL_FILE_CHIP_PLACE = 3,
    TCL_FILE_CHIP_INDEX = 4,
    TCL_FILE_EXT_MAP = 5,
    TCL_FILE_PLACEMENT = 6,
    TCL_FILE_INOUT = 7,
    TCL_FILE_MACRO = 8,
    TCL_FILE_HDL = 9
};
Q_DECLARE_METATYPE(TclFileType)
