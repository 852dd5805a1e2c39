/*
 * Starts tcl_name equal to name, and deletes the mode's functions and links on destruction.
 */
#include "celllib/CellWorkMode.h"

#include "celllib/FuncWorkMode.h"
#include "celllib/LinkWorkMode.h"

CellWorkMode::CellWorkMode(const QString& name)
    : name(name)
    , tcl_name(name)
{
}

CellWorkMode::~CellWorkMode()
{
    qDeleteAll(funcs);
    qDeleteAll(links);
}
