#pragma once

#include <atomic>
#include <thread>

class ProjectData;

// Runs the hierarchy rebuild of one project on its own thread. One rebuild
// at a time; the project's hierarchyReady() follows each. Deleting the
// worker waits for a running rebuild.
class HierarchyWorker
{
public:
    explicit HierarchyWorker(ProjectData* project);
    ~HierarchyWorker();
    HierarchyWorker(const HierarchyWorker&) = delete;
    HierarchyWorker& operator=(const HierarchyWorker&) = delete;

    // false when a rebuild is still running (nothing started).
    bool start();
    void wait();
    bool isRunning() const { return running; }

private:
    ProjectData* project;
    std::thread thread;
    std::atomic<bool> running{false};
};
