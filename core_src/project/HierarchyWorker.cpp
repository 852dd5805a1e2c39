#include "project/HierarchyWorker.h"

#include "project/ProjectData.h"

#include <QMetaObject>
#include <QThread>

HierarchyWorker::HierarchyWorker(ProjectData* owner)
    : project(owner)
{
}

HierarchyWorker::~HierarchyWorker()
{
    wait();
    delete thread;
}

bool HierarchyWorker::start()
{
    if (isRunning())
        return false;
    delete thread;
    ProjectData* target = project;
    thread = QThread::create([target]() {
        target->findModuleDependencies();
        QMetaObject::invokeMethod(target, "hierarchyReady", Qt::QueuedConnection);
    });
    thread->start();
    return true;
}

void HierarchyWorker::wait()
{
    if (thread)
        thread->wait();
}

bool HierarchyWorker::isRunning() const
{
    return thread && thread->isRunning();
}
