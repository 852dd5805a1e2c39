/*
 * Starts tcl_name equal to name; the destructor deletes funcs and links.
 */
#include "CellWorkMode.h"

#include "FuncWorkMode.h"
#include "LinkWorkMode.h"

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
