/*
 * Runs the open project's rebuild when asked and reports its end.
 */
#include "panels/HierarchyUpdateWorker.h"

#include "project/ProjectData.h"

HierarchyUpdateWorker::HierarchyUpdateWorker(ProgramData* data)
    : QObject(nullptr)
    , programData(data)
{
}

void HierarchyUpdateWorker::slotStartUpdate()
{
    if (ProjectData* project = ProjectData::of(programData))
        project->rebuildHierarchy();
    // Sent even without a project, as the panel waits for one answer to each request.
    emit updateFinished();
}
