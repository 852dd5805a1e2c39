/*
 * Hooks ProjectData into the start-up steps of the base class.
 */
#include "TerrantStartup.h"

#include "project/ProjectData.h"

void TerrantStartup::initProject(ProgramData* data)
{
    ProjectData::install(data);
}
