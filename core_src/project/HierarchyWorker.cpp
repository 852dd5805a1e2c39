/*
 * Runs the rebuild on a std::thread and reports its end through a queued call, so hierarchyReady
 * runs in the project's own thread.
 */
#include "project/HierarchyWorker.h"

#include "project/ProjectData.h"

#include <QMetaObject>

HierarchyWorker::HierarchyWorker(ProjectData* owner)
    : project(owner)
{
}

HierarchyWorker::~HierarchyWorker()
{
    wait();
}

bool HierarchyWorker::start()
{
    if (running)
        return false;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    wait();
    running = true;
    ProjectData* target = project;
    thread = std::thread([this, target]() {
        target->rebuildHierarchy();
        running = false;
        QMetaObject::invokeMethod(target, "hierarchyReady", Qt::QueuedConnection);
    });
    return true;
}

void HierarchyWorker::wait()
{
    if (thread.joinable())
        thread.join();
}
