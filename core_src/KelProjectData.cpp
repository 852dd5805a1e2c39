#include "KelProjectData.h"

#include "KelProjectChip.h"
#include "ToolOption.h"

KelProjectData::~KelProjectData()
{
    qDeleteAll(core_chips);
    qDeleteAll(core_options);
}
