#include "KelProjectData.h"

#include "CellGroup.h"
#include "HDLFileData.h"
#include "KelProjectChip.h"
#include "ToolOption.h"

KelProjectData::~KelProjectData()
{
    qDeleteAll(core_chips);
    qDeleteAll(core_options);
    // The groups' module records refer to the file records: groups first.
    qDeleteAll(core_cell_groups);
    qDeleteAll(core_file_datas);
}
