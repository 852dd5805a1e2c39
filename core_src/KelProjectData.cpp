#include "KelProjectData.h"

#include "CellGroup.h"
#include "KelProjectChip.h"
#include "ToolOption.h"

KelProjectData::~KelProjectData()
{
    qDeleteAll(core_chips);
    qDeleteAll(core_options);
    qDeleteAll(core_cell_groups);
}
