#include "config/KelProjectData.h"

#include "celllib/CellGroup.h"
#include "config/KelProjectChip.h"
#include "config/ToolOption.h"
#include "hdl/HDLFileData.h"

KelProjectData::~KelProjectData()
{
    qDeleteAll(core_chips);
    qDeleteAll(core_options);
    // The groups' module records refer to the file records: groups first.
    qDeleteAll(core_cell_groups);
    qDeleteAll(core_file_datas);
}
